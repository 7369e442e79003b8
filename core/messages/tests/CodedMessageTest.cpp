#include "core/messages/CodedMessage.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

using ui::MessageButtons;
using ui::MessageIcon;

std::string Padded(std::string gb) {
    if (gb.size() < 50) gb.resize(50, ' ');
    return gb;
}

class CodedMessageTest : public ::testing::Test {
protected:
    // The one message shown since the last call.
    test::ShownMessage Last() {
        EXPECT_EQ(dialogs.Messages().size(), shown + 1);
        shown = dialogs.Messages().size();
        return dialogs.Messages().back();
    }
    test::ScriptedDialogs dialogs;
    std::size_t shown = 0;
};

TEST_F(CodedMessageTest, ACodeWithoutATextShowsOnlyTheCallersText) {
    for (const int code : {0, 9, 104, -1}) {
        dialogs.Answer(ui::mrOk);
        EXPECT_EQ(ShowCodedMessage(code, kMessageError, "%s", "ABC"), ui::mrOk);
        const test::ShownMessage m = Last();
        EXPECT_EQ(m.text, Padded("ABC")) << code;
        EXPECT_EQ(m.title, Gb("提示信息"));
    }
}

TEST_F(CodedMessageTest, TheCallersTextComesBeforeTheCodesText) {
    dialogs.Answer(ui::mrOk);
    ShowCodedMessage(kMsgNotFound, kMessageError, "%s", Gb("数据库").c_str());
    EXPECT_EQ(Last().text, Padded(Gb("数据库不存在")));

    dialogs.Answer(ui::mrOk);
    ShowCodedMessage(0, kMessageInformation, "%s%d%s", Gb("共").c_str(), 12, Gb("户").c_str());
    EXPECT_EQ(Last().text, Padded(Gb("共12户")));

    dialogs.Answer(ui::mrYes);
    ShowCodedMessage(kMsgExistsOverwrite, kMessageYesNo, "%s", "SJK98A.DBF");
    EXPECT_EQ(Last().text, Padded("SJK98A.DBF" + Gb("已存在,覆盖吗?")));
}

TEST_F(CodedMessageTest, ACodeWithAPlaceholderTakesTheCallersText) {
    dialogs.Answer(ui::mrOk);
    ShowCodedMessage(kMsgDuplicateCodes, kMessageError, "%s", "310101");
    EXPECT_EQ(Last().text, Padded(Gb("有重码,请剔除--") + "310101"));
}

TEST_F(CodedMessageTest, UserTextIsNeverAFormatAndNeverCut) {
    dialogs.Answer(ui::mrOk);
    ShowCodedMessage(0, kMessageError, "%s", "100%s%n%d");
    EXPECT_EQ(Last().text, Padded("100%s%n%d"));

    const std::string longName(3000, 'N');
    dialogs.Answer(ui::mrOk);
    ShowCodedMessage(kMsgNotFound, kMessageError, "%s", longName.c_str());
    EXPECT_EQ(Last().text, longName + Gb("不存在"));

    const std::string fifty(50, 'x');
    dialogs.Answer(ui::mrOk);
    ShowCodedMessage(0, kMessageError, "%s", fifty.c_str());
    EXPECT_EQ(Last().text, fifty);
}

TEST_F(CodedMessageTest, EachKindHasItsIconAndButtons) {
    struct Case {
        int kind;
        MessageIcon icon;
        MessageButtons buttons;
        int answer;
    };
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
        dialogs.Answer(c.answer);
        ShowCodedMessage(kMsgConfirmDelete, c.kind);
        const test::ShownMessage m = Last();
        EXPECT_EQ(m.icon, c.icon) << c.kind;
        EXPECT_EQ(m.buttons, c.buttons) << c.kind;
        EXPECT_EQ(m.title, Gb("提示信息")) << c.kind;
    }
}

TEST_F(CodedMessageTest, AnswersAreLetters) {
    struct Case {
        int kind;
        int result;  // the button pressed (mrNone: Esc)
        int answer;
    };
    const Case cases[] = {
        {kMessageYesNo, ui::mrYes, 'Y'},
        {kMessageYesNo, ui::mrNo, 'N'},
        {kMessageYesNo, ui::mrNone, 'N'},
        {kMessageYesNoCancel, ui::mrYes, 'Y'},
        {kMessageYesNoCancel, ui::mrNo, 'N'},
        {kMessageYesNoCancel, ui::mrCancel, 'C'},
        {kMessageYesNoCancel, ui::mrNone, 'C'},
        {kMessageError, ui::mrOk, 1},
        {kMessageInformation, ui::mrOk, 1},
        {7, ui::mrOk, 1},
    };
    for (const Case& c : cases) {
        if (c.result == ui::mrNone) {
            dialogs.AnswerKey(Qt::Key_Escape);
        } else {
            dialogs.Answer(c.result);
        }
        EXPECT_EQ(ShowCodedMessage(kMsgModifiedSave, c.kind, "%s", "T1"), c.answer)
            << c.kind << " " << c.result;
        Last();
    }
}

}  // namespace
}  // namespace qv
