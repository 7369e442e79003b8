/*
 * Checks which states drop the line mark, and the title, buttons and icon of the box, with Yes as
 * the scripted answer. The state is a global, so TearDown sets it back to 0 to keep it from
 * reaching the next test.
 */
#include "core/messages/FormulaError.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"
#include "testing/MessageScript.h"

namespace qv {
namespace {

std::string Padded(std::string gb) {
    if (gb.size() < 50) gb.resize(50, ' ');
    return gb;
}

class FormulaErrorTextTest : public ::testing::Test {
protected:
    void TearDown() override { FormulaErrorState = 0; }
    test::MessageScript messages;
};

TEST_F(FormulaErrorTextTest, AnErrorOfTheWholeScopeNamesNoLineAndAStateWithoutTextShowsNone) {
    struct Case {
        int state;
        std::string text;
    };
    // 22 lies within 21 to 25 and 40 is named singly, so neither shows the mark. 17 has an empty
    // table entry and -1 is outside the table, so both show the mark and 50 blanks.
    const Case cases[] = {
        {22, Padded(Gb("当前任务没有入集,不能跨任务测算"))},
        {40, Padded(Gb("请先设置提取公式"))},
        {17, "(12)" + Gb("行") + ":" + Padded("")},
        {-1, "(12)" + Gb("行") + ":" + Padded("")},
    };
    for (const Case& c : cases) {
        FormulaErrorState = c.state;
        messages.Answer(ui::mrYes);
        EXPECT_EQ(ReportFormulaError(12), 'Y');
        ASSERT_FALSE(messages.Shown().empty());
        const test::ShownMessage& m = messages.Shown().back();
        EXPECT_EQ(m.text, c.text) << c.state << " " << m.TextUtf8();
        EXPECT_EQ(m.title, Gb("提示信息"));
        EXPECT_EQ(m.buttons, ui::MessageButtons::YesNo);
        EXPECT_EQ(m.icon, ui::MessageIcon::Question);
    }
}

}  // namespace
}  // namespace qv
