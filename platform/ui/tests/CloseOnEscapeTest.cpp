// Escape closes a form through its key-press handler; any other key is left to the form.

#include "platform/ui/CloseOnEscape.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include "platform/ui/TForm.h"

namespace qv::ui {
namespace {

// CloseOnEscape changes the key it is given: 27 comes back as 0 once the form is closed, while 13
// and 'a' come back as they went in.
TEST(CloseOnEscapeTest, EscapeIsTakenAndClosesTheFormOtherKeysPassThrough) {
    struct Case {
        char key;
        char left;
        bool closes;
    } const cases[] = {{27, 0, true}, {13, 13, false}, {'a', 'a', false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        // Each case needs a form of its own, since the Escape case leaves its form hidden.
        TForm form;
        form.show();
        char key = c.key;
        CloseOnEscape(form, key);
        EXPECT_EQ(key, c.left);
        EXPECT_EQ(form.isVisible(), !c.closes);
    }
}

TEST(CloseOnEscapeTest, AFormSetToCloseOnEscapeClosesBeforeItsFocusedControlSeesTheKey) {
    for (const bool set : {true, false}) {
        SCOPED_TRACE(set);
        TForm form;
        // Key preview is on in both rounds, so the close-on-escape setting alone decides the
        // outcome.
        form.SetKeyPreview(true);
        form.SetCloseOnEscape(set);
        auto* edit = new QLineEdit(&form);
        form.show();
        edit->setFocus();
        // The event goes to the focused edit, not to the form, so a closed form proves that it saw
        // the key first.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
        QApplication::sendEvent(edit, &escape);
        EXPECT_EQ(form.isVisible(), !set);
        // Other keys stay the control's.
        if (!set) continue;
        // The first form is closed by now, so the letter needs a new one that is still showing.
        TForm other;
        other.SetKeyPreview(true);
        other.SetCloseOnEscape(true);
        auto* typed = new QLineEdit(&other);
        other.show();
        typed->setFocus();
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(typed, &letter);
        EXPECT_TRUE(other.isVisible());
        EXPECT_EQ(typed->text(), "a");
    }
}

}  // namespace
}  // namespace qv::ui
