// The room a screen-filling form leaves for its window frame, from the frames of the windows
// already shown: a maximized main window (no borders) must not make the form's frame run past
// the bottom of the screen.

#include "platform/ui/ScreenFit.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

#include "platform/ui/TForm.h"

namespace qv::ui {
namespace {

TEST(ScreenFitTest, TheFrameAllowedIsTheWidestOfTheUsualKindAndNeverLessThanUsual) {
    const QMargins usual = UsualFrame(96);
    EXPECT_EQ(usual, QMargins(4, 26, 4, 4));
    struct Case {
        const char* what;
        std::vector<ShownFrame> shown;
        QMargins allowed;
    };
    const Case cases[] = {
        {"nothing shown", {}, usual},
        {"a maximized main window: a title bar only", {{QMargins(0, 19, 0, 0), true}}, usual},
        {"a thin frame", {{QMargins(1, 20, 1, 1), false}}, usual},
        {"a thick frame", {{QMargins(6, 37, 6, 8), false}}, QMargins(6, 37, 6, 8)},
        {"a maximized window beside a dialog of the usual kind",
         {{QMargins(0, 40, 0, 0), true}, {QMargins(5, 30, 5, 9), false}},
         QMargins(5, 30, 5, 9)},
        {"the widest side of each", {{QMargins(8, 20, 2, 2), false}, {QMargins(2, 32, 2, 7), false}}, QMargins(8, 32, 4, 7)},
    };
    for (const Case& c : cases) EXPECT_EQ(FrameToAllow(c.shown, usual), c.allowed) << c.what;
}

// A window manager that puts the form lower than asked (below a panel of its own) leaves its
// frame on the work area: the form keeps that place and gives up the height that would run off
// the screen. Once the person has pressed a key on it, where the window goes is theirs.
TEST(ScreenFitTest, AShownFormKeepsItsFrameOnTheWorkAreaUntilThePersonWorksInIt) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TForm form;
    auto* edit = new QLineEdit(&form);
    ASSERT_TRUE(FillScreen(form, 480));
    form.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(form.frameGeometry()));
    EXPECT_EQ(form.frameGeometry().topLeft(), area.topLeft());
    const int height = form.height();

    form.move(form.pos() + QPoint(0, 40));
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(form.frameGeometry())) << "the frame's bottom runs off the screen";
    EXPECT_EQ(form.frameGeometry().top(), area.top() + 40) << "the place the manager chose";
    EXPECT_LT(form.height(), height);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(edit, &press);
    QCoreApplication::processEvents();
    form.move(form.pos() + QPoint(0, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(form.frameGeometry().top(), area.top() + 140) << "moved by the person";
    form.hide();
}

}  // namespace
}  // namespace qv::ui
