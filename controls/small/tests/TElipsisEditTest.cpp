/*
 * Checks a one-line edit with an ellipsis button inside its right edge: where the button sits,
 * when it can be clicked and which cursor shows over it. A shared helper derives the expected
 * button rectangle from the size of the edit, so the same check serves before and after a resize.
 */
#include "controls/small/TElipsisEdit.h"

#include <gtest/gtest.h>

#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

// The button square at the right edge, the text kept clear of it.
void ExpectButtonPlaced(const TElipsisEdit& edit) {
    const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
    const QRect button = edit.Button()->geometry();
    EXPECT_EQ(button, QRect(edit.width() - edit.height() + frame, frame, edit.height() - 2 * frame,
                            edit.height() - 2 * frame));
    EXPECT_EQ(edit.textMargins().right(), button.width());
}

TEST(TElipsisEditTest, StartsOneLineWithASquareEllipsisButton) {
    TElipsisEdit edit;
    edit.show();
    EXPECT_EQ(edit.size(), QSize(150, 24));
    EXPECT_EQ(ui::FromQString(edit.Button()->text()), Gb("…"));
    ExpectButtonPlaced(edit);
    // The button and the margin must follow the new size, not just the starting one.
    edit.resize(220, 30);
    ExpectButtonPlaced(edit);
}

TEST(TElipsisEditTest, TheButtonRunsOnElipsisClickAndFollowsTheEnabledState) {
    QWidget form;
    auto* edit = new TElipsisEdit(&form);
    edit->setObjectName("Font");
    form.show();
    int clicks = 0;
    edit->OnElipsisClick = [&] { ++clicks; };
    test::SendClick(*edit->Button());
    EXPECT_EQ(clicks, 1);
    edit->setEnabled(false);
    EXPECT_FALSE(edit->Button()->isEnabled());
    // The handler is still set, so an unchanged count shows that the disabled button swallowed the
    // click.
    test::SendClick(*edit->Button());
    EXPECT_EQ(clicks, 1);
    edit->setEnabled(true);
    EXPECT_TRUE(edit->Button()->isEnabled());
}

TEST(TElipsisEditTest, ArrowOverTheButtonTextCursorElsewhere) {
    TElipsisEdit edit;
    EXPECT_EQ(edit.Button()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(edit.cursor().shape(), Qt::IBeamCursor);
}

TEST(TElipsisEditTest, EnterIsNoText) {
    TElipsisEdit edit;
    edit.SetText(Gb("宋体, 9"));
    test::SendKey(edit, Qt::Key_Return);
    EXPECT_EQ(edit.Text(), Gb("宋体, 9"));
}

}  // namespace
}  // namespace qv
