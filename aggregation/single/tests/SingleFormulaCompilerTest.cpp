// The extraction formulas' compiler: a table of lines with what each compiles to or the code it
// fails with, and random and mutated lines, whose compiled texts must always be what the run
// can take apart (bracketed operands and operators ended by '|', one value left, ':' last).

#include "aggregation/single/SingleFormulaCompiler.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "testing/MachineRoot.h"
#include "testing/SampleSize.h"
#include "testing/TextMutation.h"

namespace qv::sumbrant {
namespace {

// One row of the table: `source` is compiled with `period` set, and the return value and error
// code are checked for it. The compiled text is compared just for rows whose result is 1, so
// `expected` has no effect on a failing row.
struct CompileCase {
    const char* name;
    // 0 stands for an annual task, in which a "?" operand fails with kSinglePeriodError; the rows
    // with "?" and period 4 compile.
    int period;
    std::string source;
    int result;            // 1 compiled, 0 failed
    std::string expected;  // the compiled text, or empty
    int error;
};

// Strings rather than the bare character constants, because adding a character to a string literal
// would move the pointer instead of joining text.
const std::string kMul(1, kSingleMultiply);
const std::string kDiv(1, kSingleDivide);

// Compiled operators follow their operands. "T1.1=[1]+[2]*([3]-[4])/[5]" puts the target first,
// then 1 2 3 4, the minus of the parentheses, the multiplication, 5, the division and last the
// plus that waited for them all. A cell's row and column swap the dot for a semicolon, and
// "@\XY01\03B1~3T2.5" becomes "@XY01::B03(1~3;2;5)": the table letter moves ahead of the period
// digits, and the task part stays empty when the line names none.
std::vector<CompileCase> CompileCases() {
    // Several rows sit at a limit. A list of 8191 numbers compiles and one of 9000 does not;
    // "1~5000,1~5000" fails though each piece alone is below 8191, so the pieces count together.
    // 2147483648 is one more than a signed 32-bit integer holds. A blank line counts as compiled,
    // with an empty text and no error.
    return {
        {"TargetAlone", 3, "T1.2", 0, "", kSingleNoEqualsError},
        {"NothingAfterEquals", 3, "T1.2=", 0, "", kSingleSyntaxError},
        {"ParenthesisNotClosed", 3, "T1.2=(#1T1.1", 0, "", kSingleParenthesisError},
        {"ParenthesisClosedTwice", 3, "T1.2=(#1T1.1))", 0, "", kSingleParenthesisError},
        {"RangesToAConstant", 3, "T1~3.2,4=[0]", 1, "[T1~3;2,4]|[*0*]|:", 0},
        {"ResultTimesConstant", 3, "T1.1=#1T2.2*[2]", 1, "[T1;1]|[#1(2;2)]|[*2*]|" + kMul + "|:", 0},
        {"AggDataPlusConstant", 3, "T1.2=@A1T3.4+[100]", 1, "[T1;2]|[@::A(1;3;4)]|[*100*]|+|:", 0},
        {"AggDataOfAnotherTaskAndPeriod", 3, "T1.1=@\\XY01\\03B1~3T2.5", 1, "[T1;1]|[@XY01::B03(1~3;2;5)]|:", 0},
        {"AggDataOnePeriodDigit", 3, "T1.1=@5B1T2.5", 0, "", kSingleOperandError},
        {"AggDataThreePeriodDigits", 3, "T1.1=@005B1T2.5", 0, "", kSingleOperandError},
        {"AggDataNoTableLetter", 3, "T1.1=@1T2.5", 0, "", kSingleOperandError},
        {"AggDataBadIdentifier", 3, "T1.1=@\\X:Y\\A1T2.5", 0, "", kSingleOperandError},
        {"PeriodInAnnualTask", 0, "T1.1=?", 0, "", kSinglePeriodError},
        {"PeriodInQuarter4", 4, "T1.1=?", 1, "[T1;1]|[*?*]|:", 0},
        {"PeriodDropsWhatFollows", 4, "T1.1=?XYZ", 1, "[T1;1]|[*?*]|:", 0},
        {"PrefixOnTarget", 3, "#1T1.1=[5]", 0, "", kSingleOperandError},
        {"ConstantAsTarget", 3, "[5]=T1.1", 0, "", kSingleOperandError},
        {"PeriodAsTarget", 3, "?=[5]", 0, "", kSingleOperandError},
        {"CellWithoutSource", 3, "T1.1=T2.2", 0, "", kSingleOperandError},
        {"UnknownPrefix", 3, "T1.1=X1T2.2", 0, "", kSingleOperandError},
        {"BracketNotClosed", 3, "T1.1=[5", 0, "", kSingleOperandError},
        {"NoCellPart", 3, "T1.1=#1", 0, "", kSingleOperandError},
        {"BadNumberList", 3, "T1,.2=[1]", 0, "", kSingleOperandError},
        {"NoColumnList", 3, "T1=[1]", 0, "", kSingleOperandError},
        {"ListTooLong", 3, "T1~9000.1=[1]", 0, "", kSingleOperandError},
        {"ListJustFits", 3, "T1~8191.1=[1]", 1, "[T1~8191;1]|[*1*]|:", 0},
        {"ListTooLongInPieces", 3, "T1~5000,1~5000.1=[1]", 0, "", kSingleOperandError},
        {"NumberTooLarge", 3, "T1.2147483648=[1]", 0, "", kSingleOperandError},
        {"OperatorFirst", 3, "+T1.1=[1]", 0, "", kSingleSyntaxError},
        {"OperatorAfterOperator", 3, "T1.1=[1]+*[2]", 0, "", kSingleSyntaxError},
        {"ParenthesisAfterOperand", 3, "T1.1=([1])([2])", 0, "", kSingleSyntaxError},
        {"EndAfterOperator", 3, "T1.1=[1]+", 0, "", kSingleSyntaxError},
        {"CommentGivenToTheCompiler", 3, "// T1.1=[1]", 0, "", kSingleSyntaxError},
        {"BlankLine", 3, "   ", 1, "", 0},
        {"LowerCaseAndBlanks", 3, " t1 . 1 = #2t1.4 / ( [3] - ^a.dat t1.1 ) ", 1,
         "[T1;1]|[#2(1;4)]|[*3*]|[^A.DAT(1;1)]|-|" + kDiv + "|:", 0},
        {"PrecedenceAndParentheses", 3, "T1.1=[1]+[2]*([3]-[4])/[5]", 1,
         "[T1;1]|[*1*]|[*2*]|[*3*]|[*4*]|-|" + kMul + "|[*5*]|" + kDiv + "|+|:", 0},
        {"ResultByName", 3, "T2.1~3=#ABC.002T1~3.5", 1, "[T2;1~3]|[#ABC.002(1~3;5)]|:", 0},
        {"NameThatBreaksTheCompiledText", 3, "T1.1=#A|B T1.1", 0, "", kSingleOperandError},
    };
}

class SingleFormulaCompileTable : public ::testing::TestWithParam<CompileCase> {};

TEST_P(SingleFormulaCompileTable, CompilesOrFailsWithItsCode) {
    const CompileCase& c = GetParam();
    SingleFormulaCompiler cx;
    ResetSingleFormulaCompiler(cx);
    // Must come after the reset, which puts the context's period into `cx` and would overwrite the
    // row's own.
    cx.Period = c.period;
    // The compiler rewrites its source in place, and the parameter is const, so it works on a
    // copy.
    std::string source = c.source;
    std::string output;
    ASSERT_EQ(CompileSingleFormula(cx, source, output), c.result) << c.source << " -> " << output;
    EXPECT_EQ(cx.Error, c.error);
    if (c.result == 1) {
        EXPECT_EQ(output, c.expected);
    }
}

// The row names become test names, so each must be unique and made of letters, digits or
// underscores; googletest rejects others.
INSTANTIATE_TEST_SUITE_P(Lines, SingleFormulaCompileTable, ::testing::ValuesIn(CompileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// One compiler object serves all three lines on purpose: the last line compiles with Error back at
// 0 although the two before it failed and no reset came between.
TEST(SingleFormulaCompilerTest, LongLinesAndLongCompiledTextsAreRefused) {
    SingleFormulaCompiler cx;
    // Set to a period other than 0, so that the "?" operands below cannot fail with
    // kSinglePeriodError instead of the length's code.
    cx.Period = 1;
    // A line of more than 1000 characters.
    std::string line = "T1.1=[1]" + std::string(995, ' ');
    std::string output;
    EXPECT_EQ(CompileSingleFormula(cx, line, output), 0);
    EXPECT_EQ(cx.Error, kSingleSyntaxError);
    // 120 "?" operands: a short line whose compiled text passes 1000 characters.
    line = "T1.1=?";
    // The line grows to 6 + 180 * 2 = 366 characters, well within the limit. Its compiled text
    // would need 7 for the target, 181 * 6 for the operands, 180 * 2 for the operators and 1 for
    // the end mark: 1454.
    for (int i = 0; i < 180; ++i) line += "+?";
    ASSERT_LE(line.size(), kSingleFormulaMostBytes);
    EXPECT_EQ(CompileSingleFormula(cx, line, output), 0);
    EXPECT_EQ(cx.Error, kSingleSyntaxError);
    // The error of one line does not stay for the next.
    line = "T1.1=?";
    EXPECT_EQ(CompileSingleFormula(cx, line, output), 1);
    EXPECT_EQ(cx.Error, 0);
}

// The "?" operand shows which period the reset took: with 0 in the context it fails, with 12 it
// compiles.
TEST(SingleFormulaCompilerTest, ResetTakesTheContextsPeriod) {
    test::MachineRoot root;
    Context().CurrentPeriod = 0;
    SingleFormulaCompiler cx;
    ResetSingleFormulaCompiler(cx);
    std::string line = "T1.1=?";
    std::string output;
    EXPECT_EQ(CompileSingleFormula(cx, line, output), 0);
    EXPECT_EQ(cx.Error, kSinglePeriodError);
    Context().CurrentPeriod = 12;
    ResetSingleFormulaCompiler(cx);
    line = "t1.1=?";
    EXPECT_EQ(CompileSingleFormula(cx, line, output), 1);
    EXPECT_EQ(line, "T1.1=?");  // upper-cased in place
}

// What the run needs of a compiled text: the target, then operands and operators each ended by
// '|', a stack that never runs dry and holds one value at the end, ':' last.
::testing::AssertionResult RunCanTakeApart(const std::string& compiled) {
    // A blank line compiles to an empty text, which is a valid result.
    if (compiled.empty()) return ::testing::AssertionSuccess();
    if (compiled.size() > kSingleFormulaMostBytes) return ::testing::AssertionFailure() << "too long";
    if (compiled.back() != ':') return ::testing::AssertionFailure() << "no end mark";
    // Without the end mark, what remains must be items that each end with a bar: "[T1;1]|[*1*]|:"
    // gives "[T1;1]" and "[*1*]".
    const std::string body = compiled.substr(0, compiled.size() - 1);
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < body.size()) {
        const std::size_t bar = body.find('|', start);
        if (bar == std::string::npos) return ::testing::AssertionFailure() << "item not ended";
        items.push_back(body.substr(start, bar - start));
        start = bar + 1;
    }
    // Fewer than two items means a target with no value to store. An empty first item already
    // fails the "[T" test, so back() is not reached for it.
    if (items.size() < 2 || items[0].rfind("[T", 0) != 0 || items[0].back() != ']' ||
        items[0].find(';') == std::string::npos) {
        return ::testing::AssertionFailure() << "bad target";
    }
    // Counts the values on the stack without computing them: "[*1*]|[*2*]|+|" takes it through 1,
    // 2 and 1.
    int depth = 0;
    for (std::size_t i = 1; i < items.size(); ++i) {
        const std::string& item = items[i];
        if (item.size() == 1 && (item[0] == kSingleMultiply || item[0] == kSingleDivide || item[0] == '+' || item[0] == '-')) {
            if (depth < 2) return ::testing::AssertionFailure() << "operator without operands";
            // Two operands are taken and one result is put back, a net loss of one.
            --depth;
        } else if (item.size() >= 3 && item.front() == '[' && item.back() == ']' &&
                   item.find_first_of("[]", 1) == item.size() - 1) {
            // The first bracket after the opening one has to be the last character, so an operand
            // with a bracket inside its name is refused.
            ++depth;
        } else {
            return ::testing::AssertionFailure() << "bad item " << item;
        }
    }
    // More than one value here means operands that no operator joined, as "[*1*]|[*2*]|" leaves 2.
    if (depth != 1) return ::testing::AssertionFailure() << "leaves " << depth << " values";
    return ::testing::AssertionSuccess();
}

// Every fourth line is random characters, the others are mutated seeds. Accepted lines must pass
// RunCanTakeApart and refused ones must carry an error code.
TEST(SingleFormulaCompilerFuzz, RandomAndMutatedLinesCompileToWhatTheRunTakes) {
    const std::vector<std::string> seeds = {
        "T1~3.1~4=@A1~3T2.1~4",   "T1~3.1=#2T1~3.4",         "T1.1=#1T2.2*[2]",
        "T1.2=@\\XY01\\03B1~3T2.5", "T2.1=(^C:\\A.DAT T1.1+[3])/?", "T1,3.2=@00A2T1.1,2-#R.001T4.4",
    };
    // Includes the compiled text's own separators, bar, semicolon and colon, so that names holding
    // them are tried too.
    const std::string interesting = "T.~,0123456789[]?#^@\\()+-*/=:|; AB";
    // The fixed seed repeats the same sequence of random numbers in each run, so a failing line
    // can be met again.
    std::mt19937 random(57);
    const int samples = test::SampleSize({200000, 20000, 4000});
    // Guards against a hollow pass: if nearly every line were refused, the structural check would
    // hardly run. With 4000 samples more than 200 must compile.
    int compiled = 0;
    for (int i = 0; i < samples; ++i) {
        std::string line;
        if (i % 4 == 0) {
            const int length = std::uniform_int_distribution<int>(0, 60)(random);
            for (int k = 0; k < length; ++k) {
                line += interesting[std::uniform_int_distribution<std::size_t>(0, interesting.size() - 1)(random)];
            }
        } else {
            line = test::MutatedText(seeds[static_cast<std::size_t>(i) % seeds.size()], interesting, random);
        }
        SingleFormulaCompiler cx;
        // With six seeds, a seed meets the same period every time, since 3 divides 6. The one with
        // "?" has index 4 and so gets period 1; adding or reordering seeds shifts this.
        cx.Period = i % 3;
        // Kept for the failure messages, as compiling may change `line`.
        const std::string original = line;
        std::string output;
        const int result = CompileSingleFormula(cx, line, output);
        if (result == 1) {
            ++compiled;
            EXPECT_EQ(cx.Error, 0);
            ASSERT_TRUE(RunCanTakeApart(output)) << original << " -> " << output;
        } else {
            ASSERT_NE(cx.Error, 0) << original;
        }
    }
    // The mutations keep enough lines valid to exercise what is compiled.
    EXPECT_GT(compiled, samples / 20);
}

}  // namespace
}  // namespace qv::sumbrant
