/*
 * Drives an IP address field through a real form with key presses and mouse clicks, then compares
 * its text. The field shows an address in 15 places: four groups of three, padded with blanks on
 * the right, with dots at places 3, 7 and 11. The tests load such a text through Shown, bring the
 * caret in by click or Tab, type, and check the result with the blanks taken out. The form has to
 * be active and the focus in the field before typing means anything.
 */
#include "controls/small/TAddressEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>
#include <QtTest/QTest>

#include "testing/Keyboard.h"

namespace qv {
namespace {

// A form with a name edit and the address edit after it in the tab order, as the settings form
// has them.
struct AddressForm {
    // The edits already exist here, made by the member initialisers. Waiting for activation
    // matters because a widget gets the keyboard focus only in an active window.
    AddressForm() {
        name->setGeometry(8, 8, 160, 24);
        address->setGeometry(8, 40, 160, 24);
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    std::string Text() const { return address->text().toStdString(); }
    std::string Stored() const { return address->text().remove(' ').toStdString(); }

    // Declared before the edits because it is their parent, and it deletes them when it is
    // destroyed.
    QWidget form;
    QLineEdit* name = new QLineEdit(&form);
    TAddressEdit* address = new TAddressEdit(&form);
};

// How the caret came into the field before typing.
void ClickAt(AddressForm& f, int position) {
    f.address->setFocus(Qt::MouseFocusReason);
    f.address->setCursorPosition(position);
}
// Starts from the edit before, so that a real Tab press brings the focus in by the tab order.
void TabInto(AddressForm& f) {
    f.name->setFocus(Qt::TabFocusReason);
    test::PressOnForm(f.form, Qt::Key_Tab);
}

TEST(TAddressEditTest, TypedAddressesComeOutAsTyped) {
    const struct {
        const char* name;
        const char* shown;
        std::function<void(AddressForm&)> enter;
        const char* typed;
        const char* stored;
    } cases[] = {
        {"over the zeros, caret behind the first", "0.0.0.0", [](auto& f) { ClickAt(f, 1); }, "127.0.0.1", "127.0.0.1"},
        {"over the zeros, caret before the first", "0.0.0.0", [](auto& f) { ClickAt(f, 0); }, "127.0.0.1", "127.0.0.1"},
        {"tabbed in over an old address", "192.168.100.200", TabInto, "10.0.0.25", "10.0.0.25"},
        {"full groups go on by themselves", "0.0.0.0", TabInto, "192168100200", "192.168.100.200"},
        {"a dot after a full group is already done", "0.0.0.0", TabInto, "202.96.0.133", "202.96.0.133"},
        {"letters and blanks are not taken", "0.0.0.0", TabInto, "1a0. 0x.0.9", "10.0.0.9"},
        {"a dot in an empty group waits", "0.0.0.0", TabInto, ".10.1.2.3", "10.1.2.3"},
        {"a group typed again from its caret", "10.1.2.3", [](auto& f) { ClickAt(f, 9); }, "44", "10.1.44.3"},
        {"no fifth group", "0.0.0.0", TabInto, "1.2.3.4.5", "1.2.3.45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddressForm f;
        f.address->setText(TAddressEdit::Shown(c.shown));
        c.enter(f);
        ASSERT_EQ(&test::KeyboardFocus(f.form), f.address);
        test::TypeOnForm(f.form, c.typed);
        EXPECT_EQ(f.Stored(), c.stored);
        // Whatever was typed, the layout keeps its full 15 places.
        EXPECT_EQ(f.Text().size(), 15u) << f.Text();
    }
}

// A real click anywhere in the field, the caret landing at each of its places, then a whole
// address typed: the address comes out as typed, whatever group the click fell in.
TEST(TAddressEditTest, AnAddressTypedAfterAClickAnywhereIsThatAddress) {
    const struct {
        const char* shown;
        const char* typed;
        const char* stored;
    } cases[] = {
        {"0.0.0.0", "127.0.0.1", "127.0.0.1"},
        {"192.168.100.200", "10.0.0.25", "10.0.0.25"},
        {"0.0.0.0", "202.96.0.133", "202.96.0.133"},
        {"0.0.0.0", "192168001001", "192.168.001.001"},
    };
    for (const auto& c : cases) {
        const int width = TAddressEdit::Shown(c.shown).size();
        // Runs to width inclusive, since the caret can also stand behind the last character: 16
        // places for a text of 15.
        for (int place = 0; place <= width; ++place) {
            SCOPED_TRACE(std::string(c.typed) + " after a click at place " + std::to_string(place) + " of " + c.shown);
            AddressForm f;
            f.address->setText(TAddressEdit::Shown(c.shown));
            f.address->setCursorPosition(place);
            // Setting the caret first yields the pixel to click for this place. The caret and the
            // focus are then moved away, so that the click alone has to bring them back.
            const QPoint at = f.address->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            f.address->setCursorPosition(0);
            f.name->setFocus(Qt::TabFocusReason);
            QTest::mouseClick(f.address, Qt::LeftButton, Qt::NoModifier, at);
            ASSERT_EQ(&test::KeyboardFocus(f.form), f.address);
            // Shows that the pixel really led to the intended place; otherwise the case would test
            // another one.
            ASSERT_EQ(f.address->cursorPosition(), place);
            test::TypeOnForm(f.form, c.typed);
            EXPECT_EQ(f.Stored(), c.stored);
        }
    }
    // A click into a group and a few digits still mend that group only.
    AddressForm f;
    f.address->setText(TAddressEdit::Shown("10.1.2.3"));
    f.address->setCursorPosition(9);
    const QPoint at = f.address->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    f.address->setCursorPosition(0);
    QTest::mouseClick(f.address, Qt::LeftButton, Qt::NoModifier, at);
    test::TypeOnForm(f.form, "44");
    EXPECT_EQ(f.Stored(), "10.1.44.3");
}

TEST(TAddressEditTest, BackspaceAndDeleteMendADigitInPlace) {
    AddressForm f;
    f.address->setText(TAddressEdit::Shown("10.1.2.3"));
    // The last group starts at place 12, so 13 is behind its 3.
    ClickAt(f, 13);  // behind the last group's digit
    test::PressOnForm(f.form, Qt::Key_Backspace);
    test::TypeOnForm(f.form, "4");
    EXPECT_EQ(f.Stored(), "10.1.2.4");
    // Backspace at a group's start steps back into the group before and goes on erasing there.
    ClickAt(f, 8);
    test::PressOnForm(f.form, Qt::Key_Backspace);
    test::PressOnForm(f.form, Qt::Key_Backspace);
    test::TypeOnForm(f.form, "99");
    EXPECT_EQ(f.Stored(), "10.99.2.4");
    // Delete at place 0 removes the 1 of "10 "; the 0 moves up and a blank fills the group, so the
    // dots stay where they are.
    ClickAt(f, 0);
    test::PressOnForm(f.form, Qt::Key_Delete);
    EXPECT_EQ(f.Text(), "0  .99 .2  .4  ");
}

TEST(TAddressEditTest, PastedTextIsTypedAndStoredTextsShowInTheirPlaces) {
    AddressForm f;
    // The leading blank and the line break must be dropped, as they would be when typed.
    QGuiApplication::clipboard()->setText(" 172.16.0.1\n");
    TabInto(f);
    test::PressOnForm(f.form, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.Text(), "172.16 .0  .1  ");
    EXPECT_EQ(TAddressEdit::Shown("10.1.2.3").toStdString(), "10 .1  .2  .3  ");
    // Texts that are not four groups of at most three digits come back unpadded and unchanged.
    EXPECT_EQ(TAddressEdit::Shown("").toStdString(), "");
    EXPECT_EQ(TAddressEdit::Shown("1.2.3").toStdString(), "1.2.3");
    EXPECT_EQ(TAddressEdit::Shown("1234.1.1.1").toStdString(), "1234.1.1.1");
}

}  // namespace
}  // namespace qv
