// The aggregation program's prompt: its text, padding, buttons and icons by style, and answers.

#include "aggregation/core/messages/ShowPrompt.h"

#include <string>

#include <gtest/gtest.h>

#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"
#include "testing/MessageScript.h"

namespace qv {
namespace {

using ui::MessageButtons;
using ui::MessageIcon;

// Fills with blanks to 50 bytes and leaves longer texts alone: the three characters of "盘符错" are 6
// bytes in GB2312 and get 44 blanks.
std::string Padded(std::string gb) {
    if (gb.size() < 50) gb.resize(50, ' ');
    return gb;
}

class ShowPromptTest : public ::testing::Test {
protected:
    // Each test gives its answer here before the prompt runs and reads back afterwards what was
    // shown.
    test::MessageScript messages;
};

TEST_F(ShowPromptTest, StylesChooseButtonsAndIconAndTheAnswerFollowsThem) {
    // Question styles turn the modal result into a letter, while OK styles return it unchanged.
    // The styles 0, 9 and -1 lie outside 1 to 4 and check the fallback on both sides of the range.
    const struct {
        int style;
        int modalAnswer;  // what the box gives
        int result;       // what the prompt returns
        MessageButtons buttons;
        MessageIcon icon;
    } cases[] = {
        {1, ui::mrOk, ui::mrOk, MessageButtons::Ok, MessageIcon::Stop},
        {2, ui::mrOk, ui::mrOk, MessageButtons::Ok, MessageIcon::Information},
        {3, ui::mrYes, 'Y', MessageButtons::YesNo, MessageIcon::Question},
        {3, ui::mrNo, 'N', MessageButtons::YesNo, MessageIcon::Question},
        {4, ui::mrYes, 'Y', MessageButtons::YesNoCancel, MessageIcon::Question},
        {4, ui::mrNo, 'N', MessageButtons::YesNoCancel, MessageIcon::Question},
        {4, ui::mrCancel, 'C', MessageButtons::YesNoCancel, MessageIcon::Question},  // Esc, close box
        {0, ui::mrOk, ui::mrOk, MessageButtons::Ok, MessageIcon::None},
        {9, ui::mrOk, ui::mrOk, MessageButtons::Ok, MessageIcon::None},
        {-1, ui::mrOk, ui::mrOk, MessageButtons::Ok, MessageIcon::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // Emptied for each case, so that the one box expected at index 0 belongs to this case and
        // not to an earlier one.
        messages.Clear();
        messages.Answer(c.modalAnswer);
        EXPECT_EQ(ShowPrompt(kPromptPlain, c.style, "%s", Gb("盘符错").c_str()), c.result);
        ASSERT_EQ(messages.Shown().size(), 1u);
        const test::ShownMessage& m = messages.Shown()[0];
        EXPECT_EQ(m.text, Padded(Gb("盘符错")));
        EXPECT_EQ(m.title, Gb("提示信息"));
        EXPECT_EQ(m.buttons, c.buttons);
        EXPECT_EQ(m.icon, c.icon);
    }
}

TEST_F(ShowPromptTest, TextIsTheExpandedFormatWithTheNoMemoryTextOnlyForKindOne) {
    // The no-memory text is joined on before the padding: "(7)" and its 12 bytes make 15, and 35
    // blanks follow.
    const struct {
        int kind;
        const char* format;
        std::string expected;
    } cases[] = {
        {kPromptPlain, "", Padded("")},
        {kPromptNoMemory, "", Padded(Gb("内存空间不够"))},
        {kPromptNoMemory, "(%d)", Padded("(7)" + Gb("内存空间不够"))},
        {2, "(%d)", Padded("(7)")},   // any other kind acts as 0
        {-1, "(%d)", Padded("(7)")},
    };
    for (const auto& c : cases) {
        messages.Answer(ui::mrOk);
        // The 7 is passed with the empty format too; printf formatting ignores surplus arguments.
        ShowPrompt(c.kind, kMessageError, c.format, 7);
        EXPECT_EQ(messages.Shown().back().text, c.expected) << c.kind << " " << c.format;
    }
}

TEST_F(ShowPromptTest, LongTextsAreShownWholeAndArgumentsAreNeverFormats) {
    // The name is 68 bytes long, so the text passes 50 and gets no padding. Its percent signs
    // would ask for arguments that were not passed if the name were ever expanded as a format.
    const std::string name = "50%s%d%n" + std::string(60, 'X');  // a name a person typed
    messages.Answer(ui::mrYes);
    EXPECT_EQ(ShowPrompt(kPromptPlain, kMessageYesNo, Gb("确实要删除集:(%s)吗?").c_str(), name.c_str()), 'Y');
    // The name comes back byte for byte, with its percent sequences intact and nothing cut off.
    EXPECT_EQ(messages.Shown().back().text, Gb("确实要删除集:(") + name + Gb(")吗?"));
}

}  // namespace
}  // namespace qv
