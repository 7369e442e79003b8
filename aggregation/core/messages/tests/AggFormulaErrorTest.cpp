// The formula check's error box: the text of each code, the line number in front of the
// line errors, the padding, and the answer.

#include "aggregation/core/messages/AggFormulaError.h"

#include <string>

#include <gtest/gtest.h>

#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"
#include "testing/MessageScript.h"

namespace qv {
namespace {

std::string Padded(std::string gb) {
    if (gb.size() < 50) gb.resize(50, ' ');
    return gb;
}

class AggFormulaErrorTest : public ::testing::Test {
protected:
    void TearDown() override { AggFormulaErrorCode = 0; }
    test::MessageScript messages;
};

TEST_F(AggFormulaErrorTest, LineErrorsNameTheLineAndWholeErrorsDoNot) {
    const std::string lineMark = "(3)" + Gb("行错") + ":";
    const struct {
        int code;
        std::string text;
    } cases[] = {
        {7, lineMark + Padded(Gb("找不到等号"))},
        {1, lineMark + Padded(Gb("括号不匹配"))},
        {17, lineMark + Padded(Gb("提取因子错"))},
        {20, lineMark + Padded(Gb("跨任务年度或任务标识符错"))},
        {21, Padded(Gb("没有选择跨任务测算任务"))},
        {25, Padded(Gb("允许参加测算的任务仅有一个,不能跨任务测算"))},
        {28, Padded(Gb("年度任务不能含有月份或季度说明"))},
        {0, lineMark + Padded("")},
        {18, lineMark + Padded("")},
        {29, lineMark + Padded("")},
        {-4, lineMark + Padded("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        AggFormulaErrorCode = c.code;
        messages.Answer(ui::mrNo);
        EXPECT_EQ(ReportAggFormulaError(3), kAnswerNo);
        const test::ShownMessage& m = messages.Shown().back();
        EXPECT_EQ(m.text, c.text);
        EXPECT_EQ(m.title, Gb("提示信息"));
        EXPECT_EQ(m.buttons, ui::MessageButtons::YesNo);
        EXPECT_EQ(m.icon, ui::MessageIcon::Question);
    }
}

TEST_F(AggFormulaErrorTest, YesIsYAndAnythingElseN) {
    AggFormulaErrorCode = 5;
    messages.Answer(ui::mrYes);
    EXPECT_EQ(ReportAggFormulaError(12), kAnswerYes);
    EXPECT_EQ(messages.Shown().back().text, "(12)" + Gb("行错") + ":" + Padded(Gb("下标错")));
    messages.Answer(ui::mrCancel);
    EXPECT_EQ(ReportAggFormulaError(12), kAnswerNo);
}

TEST_F(AggFormulaErrorTest, EveryCodeHasItsOwnText) {
    // The aggregation texts differ from the estimation formulas' table where the codes mean
    // other things.
    EXPECT_EQ(AggFormulaErrorText(13), Gb("元素中含有年度或任务标识符"));
    EXPECT_EQ(AggFormulaErrorText(14), Gb("元素中年度错"));
    EXPECT_EQ(AggFormulaErrorText(17), Gb("提取因子错"));
    EXPECT_EQ(AggFormulaErrorText(21), Gb("没有选择跨任务测算任务"));
    // Where the codes mean the same, the texts are the compiler's.
    EXPECT_EQ(AggFormulaErrorText(15), Gb("代码含义说明错"));
    EXPECT_EQ(AggFormulaErrorText(19), Gb("(*)号替换错"));
    EXPECT_EQ(AggFormulaErrorText(22), Gb("当前任务没有入集,不能跨任务测算"));
    for (int code = 1; code <= 28; ++code) {
        EXPECT_EQ(AggFormulaErrorText(code).empty(), code == 18) << code;
    }
}

}  // namespace
}  // namespace qv
