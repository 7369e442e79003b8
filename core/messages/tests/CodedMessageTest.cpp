// How a person answers the boxes with keys; the texts are checked in CodedMessageTextTest.

#include "core/messages/CodedMessage.h"

#include <gtest/gtest.h>

#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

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
