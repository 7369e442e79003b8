/*
 * Drives ReportFormulaError through scripted dialogs and checks the whole text, and that both the
 * No button and Esc give 'N'.
 */
#include "core/messages/FormulaError.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

class FormulaErrorTest : public ::testing::Test {
protected:
    void TearDown() override { FormulaErrorState = 0; }
    test::ScriptedDialogs dialogs;
};

TEST_F(FormulaErrorTest, ALineErrorReadsLineColonText) {
    FormulaErrorState = 5;
    dialogs.Answer(ui::mrNo);
    EXPECT_EQ(ReportFormulaError(3), 'N');
    // 下标错 takes 6 bytes in GB2312, so 44 blanks bring it to 50; the mark in front is not counted.
    EXPECT_EQ(dialogs.Messages().back().text, "(3)" + Gb("行:下标错") + std::string(44, ' '));

    FormulaErrorState = 17;
    dialogs.AnswerKey(Qt::Key_Escape);
    EXPECT_EQ(ReportFormulaError(1234567), 'N');
    EXPECT_EQ(dialogs.Messages().back().text, "(1234567)" + Gb("行:") + std::string(50, ' '));
}

}  // namespace
}  // namespace qv
