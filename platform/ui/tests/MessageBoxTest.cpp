/*
 * Checks message boxes by two routes. MessageBox is answered from a ScriptedDialogs script, with a
 * button result or a key, and the script records what was shown and what came back. ExecMessage is
 * given a callback that receives the QMessageBox itself, so its texts and buttons can be examined.
 * The last two tests cover scripts that do not fit the box: each must end with a result and a
 * reported failure, not wait.
 */
#include "platform/messagebox/MessageBox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>

#include "platform/text/Gb2312.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/QtText.h"
#include "testing/ScriptedDialogs.h"

namespace qv::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(MessageBoxTest, KeysGiveTheResultsOfTheBox) {
    struct Case {
        MessageButtons buttons;
        int key;
        int expected;
    };
    // Escape gives Cancel where there is one, No in a Yes/No box, and OK where that is the only
    // button.
    const Case cases[] = {
        {MessageButtons::YesNoCancel, Qt::Key_Escape, mrCancel},
        {MessageButtons::YesNoCancel, Qt::Key_Return, mrYes},  // the first button is the default
        {MessageButtons::OkCancel, Qt::Key_Escape, mrCancel},
        {MessageButtons::OkCancel, Qt::Key_Return, mrOk},
        {MessageButtons::YesNo, Qt::Key_Escape, mrNo},  // no Cancel: Esc answers No
        {MessageButtons::Ok, Qt::Key_Escape, mrOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.buttons) << " key " << c.key);
        test::ScriptedDialogs dialogs;
        // A key is scripted rather than a result, so the box's own default and escape buttons
        // decide the outcome.
        dialogs.AnswerKey(c.key);
        EXPECT_EQ(MessageBox(Gb("要保存吗？"), Gb("提示"), c.buttons, MessageIcon::Question), c.expected);
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].result, c.expected);
    }
}

TEST(MessageBoxTest, EveryMessageShownIsRecorded) {
    test::ScriptedDialogs dialogs;
    // Answers are taken in order: No for the first box, OK for the second.
    dialogs.Answer(mrNo);
    dialogs.Answer(mrOk);
    EXPECT_EQ(MessageBox(Gb("数据已修改，是否存盘？"), Gb("请确认"), MessageButtons::YesNoCancel, MessageIcon::Question),
              mrNo);
    EXPECT_EQ(MessageBox(Gb("文件不存在"), Gb("错误"), MessageButtons::Ok, MessageIcon::Stop), mrOk);
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    const test::ShownMessage& first = dialogs.Messages()[0];
    EXPECT_EQ(first.text, Gb("数据已修改，是否存盘？"));
    EXPECT_EQ(first.TextUtf8(), "数据已修改，是否存盘？");
    EXPECT_EQ(first.title, Gb("请确认"));
    EXPECT_EQ(first.buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(first.icon, MessageIcon::Question);
    EXPECT_EQ(first.result, mrNo);
    EXPECT_EQ(dialogs.Messages()[1].icon, MessageIcon::Stop);
}

TEST(MessageBoxTest, TheBoxShowsTheTextTitleAndChineseButtons) {
    const MessageSpec spec{Gb("删除该任务吗？"), Gb("删除"), MessageButtons::YesNoCancel, MessageIcon::Warning};
    QStringList captions;
    const int result = ExecMessage(spec, [&](QMessageBox& box) {
        EXPECT_EQ(box.text(), QString::fromUtf8("删除该任务吗？"));
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8("删除"));
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        for (QAbstractButton* b : box.buttons()) captions << b->text();
        // The click answers the box from inside the callback; without it the box would have no
        // answer.
        MessageButtonFor(box, mrNo)->click();
    });
    EXPECT_EQ(result, mrNo);
    // The order of the buttons follows the platform's style, so both lists are sorted before they
    // are compared.
    captions.sort();
    QStringList expected = {QString::fromUtf8("是(&Y)"), QString::fromUtf8("否(&N)"), QString::fromUtf8("取消")};
    expected.sort();
    EXPECT_EQ(captions, expected);
}

TEST(MessageBoxTest, UnansweredMessageFailsTheTestAndGivesCancel) {
    test::ScriptedDialogs dialogs;
    int result = mrNone;
    // The box has no Cancel button, yet an unanswered one gives mrCancel, unlike Escape, which
    // would give mrNo. CaptureFailures collects the expected failure so that this test can still
    // pass.
    const auto failures = test::CaptureFailures(
        [&] { result = MessageBox(Gb("意外的提示"), Gb("提示"), MessageButtons::YesNo, MessageIcon::None); });
    EXPECT_EQ(result, mrCancel);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], HasSubstr("意外的提示"));
    EXPECT_EQ(dialogs.Messages().size(), 1u);
}

TEST(MessageBoxTest, AnswerWithAButtonTheBoxLacksFailsWithoutHanging) {
    test::ScriptedDialogs dialogs;
    // Yes is not among the buttons of an OK box, so the result falls back to mrOk and the failure
    // says why.
    dialogs.Answer(mrYes);
    int result = mrNone;
    const auto failures = test::CaptureFailures(
        [&] { result = MessageBox(Gb("完成"), Gb("提示"), MessageButtons::Ok, MessageIcon::Information); });
    EXPECT_EQ(result, mrOk);
    EXPECT_THAT(failures, ::testing::Contains(HasSubstr("no button")));
}

}  // namespace
}  // namespace qv::ui
