#include "core/messages/FormulaError.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

std::string Padded(std::string gb) {
    if (gb.size() < 50) gb.resize(50, ' ');
    return gb;
}

class FormulaErrorTest : public ::testing::Test {
protected:
    void TearDown() override { FormulaErrorState = 0; }
    test::ScriptedDialogs dialogs;
};

TEST_F(FormulaErrorTest, EveryStateShowsItsText) {
    struct Case {
        int state;
        const char* utf8;
        bool whole;
    };
    const Case cases[] = {
        {0, "", false},
        {1, "括号不匹配", false},
        {2, "语法检查有错", false},
        {3, "连加符两端表符号不一致", false},
        {4, "连加符两端找不到相同下标", false},
        {5, "下标错", false},
        {6, "引号不匹配", false},
        {7, "找不到等号", false},
        {8, "等号左端错", false},
        {9, "单元交换两端元素不匹配", false},
        {10, "元素错", false},
        {11, "表符号错", false},
        {12, "条件语句错", false},
        {13, "元素中含有年度或集标识符", false},
        {14, "年度错", false},
        {15, "代码含义说明错", false},
        {16, "代码字段超界", false},
        {17, "", false},
        {18, "公式含有不可识别的字符", false},
        {19, "(*)号替换错", false},
        {20, "集标识符或年度错", false},
        {21, "提取公式中没有说明参加测算的集、年、月、季", true},
        {22, "当前任务没有入集,不能跨任务测算", true},
        {23, "当前任务没有入集,不能做跨年度简表", true},
        {24, "所有元素中没有年度说明", true},
        {25, "允许参加测算的任务仅有一个,不能跨任务测算", true},
        {26, "跨月份测算月份说明错", false},
        {27, "跨季度测算季度说明错", false},
        {28, "年度任务不能含有月份或季度说明", false},
        {29, "非同户测算,不同年度不能在一行说明", false},
        {30, "非同户测算,不同月份不能在一行说明", false},
        {31, "非同户测算,不同季度不能在一行说明", false},
        {32, "非跨月份测算,元素中不能含有月份说明", false},
        {33, "非跨季度测算,元素中不能含有季度说明", false},
        {34, "同户同时提取,口径不允许$$说明", false},
        {35, "同户不同时提取,口径不允许出现不同集、年、季、月的元素", false},
        {36, "同户同时提取,不允许有连续的$$说明", false},
        {37, "有连续的$$说明,不允许同户同时提取", false},
        {38, "简表不允许出现$$说明", false},
        {39, "单任务测算,不允许出现多个年度或多个集", true},
        {40, "请先设置提取公式", true},
        {41, "提取公式中没有使用该集或年度", false},
        {42, "", false},
        {-1, "", false},
    };
    for (const Case& c : cases) {
        FormulaErrorState = c.state;
        dialogs.Answer(ui::mrYes);
        EXPECT_EQ(ReportFormulaError(12), 'Y');
        ASSERT_FALSE(dialogs.Messages().empty());
        const test::ShownMessage& m = dialogs.Messages().back();
        const std::string expected = (c.whole ? "" : "(12)" + Gb("行") + ":") + Padded(Gb(c.utf8));
        EXPECT_EQ(m.text, expected) << c.state << " " << m.TextUtf8();
        EXPECT_EQ(m.title, Gb("提示信息"));
        EXPECT_EQ(m.buttons, ui::MessageButtons::YesNo);
        EXPECT_EQ(m.icon, ui::MessageIcon::Question);
    }
    EXPECT_EQ(dialogs.Messages().size(), std::size(cases));
}

TEST_F(FormulaErrorTest, ALineErrorReadsLineColonText) {
    FormulaErrorState = 5;
    dialogs.Answer(ui::mrNo);
    EXPECT_EQ(ReportFormulaError(3), 'N');
    EXPECT_EQ(dialogs.Messages().back().text, "(3)" + Gb("行:下标错") + std::string(44, ' '));

    FormulaErrorState = 17;
    dialogs.AnswerKey(Qt::Key_Escape);
    EXPECT_EQ(ReportFormulaError(1234567), 'N');
    EXPECT_EQ(dialogs.Messages().back().text, "(1234567)" + Gb("行:") + std::string(50, ' '));
}

}  // namespace
}  // namespace qv
