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

TEST_F(FormulaErrorTest, AnErrorOfTheWholeScopeNamesNoLineAndAStateWithoutTextShowsNone) {
    struct Case {
        int state;
        std::string text;
    };
    const Case cases[] = {
        {22, Padded(Gb("当前任务没有入集,不能跨任务测算"))},
        {40, Padded(Gb("请先设置提取公式"))},
        {17, "(12)" + Gb("行") + ":" + Padded("")},
        {-1, "(12)" + Gb("行") + ":" + Padded("")},
    };
    for (const Case& c : cases) {
        FormulaErrorState = c.state;
        dialogs.Answer(ui::mrYes);
        EXPECT_EQ(ReportFormulaError(12), 'Y');
        ASSERT_FALSE(dialogs.Messages().empty());
        const test::ShownMessage& m = dialogs.Messages().back();
        EXPECT_EQ(m.text, c.text) << c.state << " " << m.TextUtf8();
        EXPECT_EQ(m.title, Gb("提示信息"));
        EXPECT_EQ(m.buttons, ui::MessageButtons::YesNo);
        EXPECT_EQ(m.icon, ui::MessageIcon::Question);
    }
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
