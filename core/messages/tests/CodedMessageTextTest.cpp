/*
 * Checks the text, title, icon and buttons that ShowCodedMessage gives its box, comparing texts
 * byte for byte in GB2312. Each test queues an answer in the MessageScript, shows a message and
 * takes it with Last(), which also checks that exactly one box has appeared since the call before.
 */
#include "core/messages/CodedMessage.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"
#include "testing/MessageScript.h"

namespace qv {
namespace {

using ui::MessageButtons;
using ui::MessageIcon;

// States the 50-byte width independently of the code under test, so a change of the width there
// makes these tests fail.
std::string Padded(std::string gb) {
    if (gb.size() < 50) gb.resize(50, ' ');
    return gb;
}

class CodedMessageTextTest : public ::testing::Test {
protected:
    // The one message shown since the last call.
    test::ShownMessage Last() {
        // A message shown without a call of Last() makes the next call fail, because the list has
        // then grown by two. The count is brought up to date even after a failure, so one miss is
        // not reported again by later calls.
        EXPECT_EQ(messages.Shown().size(), shown + 1);
        shown = messages.Shown().size();
        return messages.Shown().back();
    }
    test::MessageScript messages;
    std::size_t shown = 0;
};

TEST_F(CodedMessageTextTest, ACodeWithoutATextShowsOnlyTheCallersText) {
    // Codes that have no text of their own, a negative one included, must leave the caller's text
    // standing alone.
    for (const int code : {0, 9, 104, -1}) {
        messages.Answer(ui::mrOk);
        EXPECT_EQ(ShowCodedMessage(code, kMessageError, "%s", "ABC"), ui::mrOk);
        const test::ShownMessage m = Last();
        EXPECT_EQ(m.text, Padded("ABC")) << code;
        EXPECT_EQ(m.title, Gb("提示信息"));
    }
}

TEST_F(CodedMessageTextTest, TheCallersTextComesBeforeTheCodesText) {
    messages.Answer(ui::mrOk);
    ShowCodedMessage(kMsgNotFound, kMessageError, "%s", Gb("数据库").c_str());
    EXPECT_EQ(Last().text, Padded(Gb("数据库不存在")));

    messages.Answer(ui::mrOk);
    ShowCodedMessage(0, kMessageInformation, "%s%d%s", Gb("共").c_str(), 12, Gb("户").c_str());
    EXPECT_EQ(Last().text, Padded(Gb("共12户")));

    messages.Answer(ui::mrYes);
    ShowCodedMessage(kMsgExistsOverwrite, kMessageYesNo, "%s", "SJK98A.DBF");
    EXPECT_EQ(Last().text, Padded("SJK98A.DBF" + Gb("已存在,覆盖吗?")));
}

TEST_F(CodedMessageTextTest, ACodeWithAPlaceholderTakesTheCallersText) {
    messages.Answer(ui::mrOk);
    // Here the caller's text goes inside the code's text, after the dashes, and not in front of it
    // as with the codes above.
    ShowCodedMessage(kMsgDuplicateCodes, kMessageError, "%s", "310101");
    EXPECT_EQ(Last().text, Padded(Gb("有重码,请剔除--") + "310101"));
}

TEST_F(CodedMessageTextTest, UserTextIsNeverAFormatAndNeverCut) {
    messages.Answer(ui::mrOk);
    // The argument itself holds conversion marks. If the finished text were used as a format
    // again, %s and %n would reach for arguments that do not exist.
    ShowCodedMessage(0, kMessageError, "%s", "100%s%n%d");
    EXPECT_EQ(Last().text, Padded("100%s%n%d"));

    const std::string longName(3000, 'N');
    messages.Answer(ui::mrOk);
    ShowCodedMessage(kMsgNotFound, kMessageError, "%s", longName.c_str());
    EXPECT_EQ(Last().text, longName + Gb("不存在"));

    // The boundary of the padding: exactly 50 bytes must get no blank.
    const std::string fifty(50, 'x');
    messages.Answer(ui::mrOk);
    ShowCodedMessage(0, kMessageError, "%s", fifty.c_str());
    EXPECT_EQ(Last().text, fifty);
}

TEST_F(CodedMessageTextTest, EachKindHasItsIconAndButtons) {
    struct Case {
        int kind;
        MessageIcon icon;
        MessageButtons buttons;
        int answer;
    };
    // The kinds 0, 5 and -3 are none of the named ones and must fall back to a box with OK and no
    // icon.
    const Case cases[] = {
        {kMessageError, MessageIcon::Stop, MessageButtons::Ok, ui::mrOk},
        {kMessageInformation, MessageIcon::Information, MessageButtons::Ok, ui::mrOk},
        {kMessageYesNo, MessageIcon::Question, MessageButtons::YesNo, ui::mrYes},
        {kMessageYesNoCancel, MessageIcon::Question, MessageButtons::YesNoCancel, ui::mrYes},
        {0, MessageIcon::None, MessageButtons::Ok, ui::mrOk},
        {5, MessageIcon::None, MessageButtons::Ok, ui::mrOk},
        {-3, MessageIcon::None, MessageButtons::Ok, ui::mrOk},
    };
    for (const Case& c : cases) {
        messages.Answer(c.answer);
        ShowCodedMessage(kMsgConfirmDelete, c.kind);
        const test::ShownMessage m = Last();
        EXPECT_EQ(m.icon, c.icon) << c.kind;
        EXPECT_EQ(m.buttons, c.buttons) << c.kind;
        EXPECT_EQ(m.title, Gb("提示信息")) << c.kind;
    }
}

}  // namespace
}  // namespace qv
