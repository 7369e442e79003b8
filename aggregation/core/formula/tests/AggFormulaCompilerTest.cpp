// The aggregation formula compiler: sources to compiled texts or error codes, for every error
// it sets and the edge cases of its cells, ranges, IF chains and limits; the table sizes read
// from BT.HZB.

#include <string>

#include <gtest/gtest.h>

#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/formula/tests/AggFormulaFixture.h"
#include "core/context/TaskContext.h"
#include "core/formula/cffx.h"
#include "core/layout/TableDirectoryRecords.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "testing/RefusedFiles.h"

namespace qv {
namespace {

using test::AggFormulaFixture;
using test::DirectoryEntry;

struct Case {
    const char* source;
    int kind;
    const char* expected;  // readable compiled text, or "error N"
};

class AggFormulaCompilerTest : public AggFormulaFixture {};

TEST_F(AggFormulaCompilerTest, SourcesCompileToTheirTexts) {
    // Monthly task, period 5; A 3 x 2, B 5 x 5, C floating (4, 1).
    const Case cases[] = {
        {"", 1, ""},
        {"   ", 3, ""},
        {"A(1,1)", 3, "[#A1]"},
        {"a(3,2)", 3, "[#A6]"},
        {"B(2,3)+b(5,5)", 3, "[#B8]|[#B25]|+"},
        {"C(4)", 3, "[#C4]"},
        {"A(2,1)=A(1,1)*2", 2, "[#A3]|[#A1]|[2]|{*}|:"},
        {"A(1,1)>A0(1,1)", 1, "[#A1]|[#A1.00]|>"},
        {"A00(1,2)", 3, "[#A2.00]"},
        {"A(1,1)&A(1,2)", 3, "[#A1]|[#A2]|+"},
        {"(A(1,1)&A(3,1))/2", 3, "[#A1]|[#A3]|+|[#A5]|+|[2]|{/}"},
        {"A0(1,1)&A0(1,2)", 3, "[#A1.00]|[#A2.00]|+"},
        {"-A(1,1)", 3, "[#A1]|{NEG}"},
        {"A(1,1)-A(1,2)", 3, "[#A1]|[#A2]|-"},
        {"A(1,1)^-2", 3, "[#A1]|[2]|{NEG}|^"},
        {"A(1,1)<>A(1,2) AND NOT A(2,1)>=1 OR A(2,2)<=?", 1,
         "[#A1]|[#A2]|{<>}|[#A3]|{NOT}|[1]|{>=}|{AND}|[#A4]|[?]|{<=}|{OR}"},
        {"ABS(A(1,1))+INT(A(1,2))", 3, "[#A1]|{ABS}|[#A2]|{INT}|+"},
        {"IF A(1,1)>0 THEN A(1,2)=1 ELSE A(1,2)=2", 2,
         "[#A1]|[0]|>||{IF}|[#A2]|[1]|:|{THEN}|[#A2]|[2]|:|{ELSE}"},
        {"IF A(1,1)>0 THEN A(1,2)=1", 2, "[#A1]|[0]|>||{IF}|[#A2]|[1]|:|{THEN}"},
        {"IF A(1,1)>0 THEN A(1,2) ELSE IF A(2,1)>0 THEN 1 ELSE 2", 1,
         "[#A1]|[0]|>||{IF}|[#A2]||{THEN}|[#A3]|[0]|>||{IF}|[1]||{THEN}|[2]||{ELSE}|{ELSE}"},
        {"\"AB\"", 3, "[\"AB\"]"},
        {"A(1,1)=[1.5]", 1, "[#A1]|[1.5]|="},
        {"5", 2, "[5]"},  // a compute formula without a target is an expression
        // A range whose left end lies beyond its right end leaves a lone ")".
        {"A(1,2)&A(1,1)", 3, "error 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compile(c.source, c.kind), c.expected) << c.source;
    }
}

TEST_F(AggFormulaCompilerTest, EveryErrorCode) {
    const Case cases[] = {
        {"(A(1,1)", 3, "error 1"},
        {"A(1,1))", 3, "error 1"},
        {"1&A(1,2)", 3, "error 1"},         // no "(" before the "&"
        {"(1)&A(1,2)", 3, "error 1"},       // no letter before its "("
        {"A(1,1)&A(1,2", 3, "error 1"},     // balance, then no ")" after the right end
        {"A(1,1) A(1,2)", 3, "error 2"},    // two operands
        {"A(1,1)+", 3, "error 2"},          // may not end here
        {"IF A(1,1)>0 A(1,2)=1", 2, "error 2"},
        {"IF A(1,1)>0 THEN A(1,2)=1 A(1,1)=2", 2, "error 2"},
        {"A(1,1)=A(1,2)\xA3\xAB" "A(2,1)", 2, "error 2"},  // a full-width plus begins no token
        {"A(1,1)#", 3, "error 2"},
        {"A(1,1):A(1,2)", 3, "error 2"},    // a lone ":" has no place in an expression
        {"A(1,1)&B(1,2)", 3, "error 3"},
        {"A(1,1)&A(2,2)", 3, "error 4"},
        {"A(0,1)", 3, "error 5"},
        {"A(1,0)", 3, "error 5"},
        {"A(4,1)", 3, "error 5"},
        {"A(1,3)", 3, "error 5"},
        {"C(1,2)", 3, "error 5"},           // a floating table has one column
        {"A(1,1)&A(1,3)", 3, "error 5"},
        {"\"AB", 3, "error 6"},
        {"A(1,1)", 2, "error 7"},
        {"A(1,1)+1", 2, "error 2"},          // only "=" may follow the target
        {"A1(1,1)", 3, "error 9"},
        {"A0.5(1,1)", 3, "error 9"},
        {"A", 3, "error 10"},               // no "("
        {"AB(1,1)", 3, "error 10"},
        {"A(X,1)", 3, "error 10"},
        {"A(1,Y)", 3, "error 10"},
        {"A((1),2)", 3, "error 10"},
        {"A(1,1)&A(1,900)", 3, "error 5"},
        {"D(1,1)", 3, "error 11"},          // no such table
        {"Z(1,1)", 3, "error 11"},          // past Y
        {"$(1,1)", 3, "error 11"},
        {"$", 3, "error 10"},
        {"IF A(1,1)>0", 1, "error 12"},
        {"IF IF 1 THEN 2 THEN 3", 1, "error 12"},                      // IF inside a condition
        {"IF 1 THEN IF 2 THEN A(1,1)=1", 2, "error 12"},               // IF in a THEN branch
        {"THEN 1", 3, "error 12"},
        {"A(1,1)+1", 4, "error 2"},         // only kinds 1 to 3
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compile(c.source, c.kind), c.expected) << c.source;
    }
}

TEST_F(AggFormulaCompilerTest, PeriodsDecidePreviousCellsAndTheCurrentPeriod) {
    SetPeriod(0);  // an annual task
    EXPECT_EQ(Compile("?+1", 3), "error 28");
    EXPECT_EQ(Compile("A0(1,1)", 3), "error 10");
    EXPECT_EQ(Compile("A1(1,1)", 3), "error 10");
    EXPECT_EQ(Compile("A(1,1)", 3), "[#A1]");
    SetPeriod(1);
    EXPECT_EQ(Compile("A0(1,1)+?", 3), "[#A1.00]|[?]|+");
}

TEST_F(AggFormulaCompilerTest, WhatOverflowsTheFixedSizesIsAnElementError) {
    // A range expanding past the compiled text's room, a long name, a long bracketed text and a
    // formula needing more than the evaluator's operands.
    cx.Tables[1] = {1, 900};
    EXPECT_EQ(Compile("B(1,1)&B(1,900)", 3), "error 10");
    EXPECT_EQ(Compile("A" + std::string(60, '0') + "(1,1)", 3), "error 10");
    EXPECT_EQ(Compile("[" + std::string(60, '1') + "]", 3), "error 10");
    EXPECT_EQ(Compile(std::string(3000, ' ') + "A(1,1)", 3), "error 10");
    std::string deep;
    for (int i = 0; i < 25; ++i) {
        deep += "A(1,1)+(";
    }
    deep += "1" + std::string(25, ')');
    EXPECT_EQ(Compile(deep, 3), "error 10");
    // Below the limits the same shapes compile.
    EXPECT_NE(Compile("B(1,1)&B(1,100)", 3).substr(0, 5), "error");
}

// The copies of a wildcard formula compiled from the first one's pattern: where the pattern
// serves a copy, its text is the one the full compile gives; where it cannot tell (another
// shape, a name that fails, a limit), it declines with nothing said and the full compile decides.
TEST_F(AggFormulaCompilerTest, CopiesFromAPatternCompileAsTheFullCompileDoes) {
    cx.Tables[1] = {5, 25};
    const std::string longRow = "B(" + std::string(36, '0') + "1,1)";
    const struct {
        const char* pattern;
        int kind;
        std::string copy;
        bool served;
    } cases[] = {
        {"A(1,1)>=0", 1, "A(2,2)>=0", true},
        {"A(1,1)>=0", 1, "a(3,1)>=10", true},              // lower case; another number
        {"A(1,1)>=0", 1, "A(4,1)>=0", false},              // past the table: error 5
        {"A(1,1)>=0", 1, "A(0,1)>=0", false},
        {"A(1,1)>=0", 1, "A(-1,1)>=0", false},             // a sign is not a digit
        {"A(1,1)>=0", 1, "A(1,1)>0", false},               // another operator
        {"A(1,1)>=0", 1, "A(1,1)>=0 ", false},
        {"B(1,1)>0", 1, longRow + ">0", false},            // a name past its length
        {"B(1,2)+B(1,3)>1.5", 1, "B(5,24)+B(5,25)>12.25", true},
        {"A(1,2)=A(1,1)*2", 2, "A(3,2)=A(3,1)*20", true},
        {"IF A(1,1)>0 THEN A(1,2)=1 ELSE A(1,2)=2", 2, "IF A(2,1)>0 THEN A(2,2)=3 ELSE A(2,2)=45", true},
        {"A0(1,1)+B(2,2)*3", 3, "A0(2,1)+B(3,3)*3", true},
        {"A0(1,1)+B(2,2)*3", 3, "A5(2,1)+B(3,3)*3", false},  // a period mark other than 0: error 9
        {"ABS(A(1,1)-A(1,2))<=?", 1, "ABS(A(3,1)-A(3,2))<=?", true},
        {"A(1,1)&A(1,2)", 3, "A(2,1)&A(2,2)", false},      // ranges are parsed again
        {"\"X1\"", 3, "\"X2\"", false},                  // so are quoted texts
        {"B(1,1 1)", 3, "B(1,1 2)", false},                // blanks that join digits
        {"B(1,1)", 3, "B(01,1)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " -> " + c.copy);
        std::string source = c.pattern;
        std::string first;
        FormulaPattern pattern;
        std::string reference = c.pattern;
        std::string expected;
        ASSERT_EQ(CompileAggFormula(cx, reference, expected, c.kind), 1);
        ASSERT_EQ(cx.CompilePattern(source, first, c.kind, pattern), 1);
        EXPECT_EQ(first, expected) << "the pattern's own compile is the full one";

        std::string full = c.copy;
        std::string fullOut;
        const int fullResult = CompileAggFormula(cx, full, fullOut, c.kind);
        const int fullError = cx.ErrorState();
        std::string out = "junk";
        const int served = cx.CompileCopy(c.copy, out, pattern);
        EXPECT_EQ(served == 1, c.served);
        if (served == 1) {
            EXPECT_EQ(fullResult, 1);
            EXPECT_EQ(test::Readable(out), test::Readable(fullOut));
        } else {
            EXPECT_EQ(out, "");
            EXPECT_EQ(cx.ErrorState(), 0);
        }
        // Declining leaves the compiler as it was: the full compile gives what it gave before.
        std::string again = c.copy;
        std::string againOut;
        EXPECT_EQ(CompileAggFormula(cx, again, againOut, c.kind), fullResult);
        EXPECT_EQ(cx.ErrorState(), fullError);
        EXPECT_EQ(againOut, fullOut);
    }
}

TEST_F(AggFormulaCompilerTest, ResetClearsTheLastError) {
    std::string text = "A(9,9)";
    std::string out;
    EXPECT_EQ(CompileAggFormula(cx, text, out, 3), 0);
    EXPECT_EQ(cx.ErrorState(), 5);
    ResetAggFormulaCompiler(cx);
    EXPECT_EQ(cx.ErrorState(), 0);
    text = "a(1,1)";
    EXPECT_EQ(CompileAggFormula(cx, text, out, 3), 1);
    EXPECT_EQ(text, "A(1,1)");  // upper-cased in place
    EXPECT_EQ(out, "[#A1]");
}

TEST_F(AggFormulaCompilerTest, SharedSyntaxTableAndOperandEnd) {
    EXPECT_EQ(cffx::NextSyntaxState(0, 1), 1);
    EXPECT_EQ(cffx::NextSyntaxState(1, 0), -1);
    EXPECT_EQ(cffx::NextSyntaxState(3, 8), 9);
    EXPECT_EQ(cffx::NextSyntaxState(6, 8), 8);
    EXPECT_EQ(cffx::NextSyntaxState(7, 0), 0);
    EXPECT_EQ(cffx::NextSyntaxState(2, 9), 0);
    EXPECT_TRUE(cffx::IsOperandEnd(0, 3));
    EXPECT_TRUE(cffx::IsOperandEnd('+', 1));
    EXPECT_TRUE(cffx::IsOperandEnd(21, 1));
    EXPECT_TRUE(cffx::IsOperandEnd(')', 0));
    EXPECT_FALSE(cffx::IsOperandEnd(')', 1));
    EXPECT_FALSE(cffx::IsOperandEnd(':', 0));
    EXPECT_FALSE(cffx::IsOperandEnd(22, 0));
    EXPECT_FALSE(cffx::IsOperandEnd('*', 0));  // "*" is code 1 by then
}

TEST_F(AggFormulaCompilerTest, TableSizesComeFromTheDirectory) {
    WriteDirectory({{'Y', 'X', 3, 2}, {'Y', 'F', 5, 4}, {0, 'X', 7, 7}, {'N', 'C', 6, 3}});
    EXPECT_EQ(LoadAggTableSizes(cx, 0, true), 1);
    EXPECT_EQ(cx.Tables[0].Rows, 3);
    EXPECT_EQ(cx.Tables[0].Columns, 2);
    EXPECT_EQ(cx.Tables[1].Rows, 4);  // floating: (columns, 1)
    EXPECT_EQ(cx.Tables[1].Columns, 1);
    EXPECT_EQ(cx.Tables[2].Rows, 0);  // not defined
    EXPECT_EQ(cx.Tables[3].Columns, 3);
    EXPECT_EQ(Compile("C(1,1)", 3), "error 11");
    EXPECT_EQ(Compile("B(4)+D(6,3)", 3), "[#B4]|[#D18]|+");

    EXPECT_EQ(LoadAggTableSizes(cx, 2, true), 1);  // table 2 alone
    EXPECT_EQ(cx.Tables[0].Rows, 0);
    EXPECT_EQ(cx.Tables[1].Rows, 4);
    EXPECT_EQ(LoadAggTableSizes(cx, 5, true), 0);  // fewer than 5 tables
    EXPECT_EQ(LoadAggTableSizes(cx, 0, false), 1);
    EXPECT_EQ(cx.Tables[1].Rows, 0);
}

TEST_F(AggFormulaCompilerTest, DirectoryBeyondYIsNotRead) {
    std::vector<DirectoryEntry> tables(30, DirectoryEntry{'Y', 'X', 2, 2});
    WriteDirectory(tables);
    EXPECT_EQ(LoadAggTableSizes(cx, 0, true), 1);
    EXPECT_EQ(cx.Tables[24].Rows, 2);
    EXPECT_EQ(LoadAggTableSizes(cx, 27, true), 1);
    for (const auto& size : cx.Tables) {
        EXPECT_EQ(size.Rows, 0);
    }
}

// A directory that is there but refused is no task without tables: formulas compiled against
// none would be wrong ones, so the caller is told which fault and which file.
TEST_F(AggFormulaCompilerTest, ARefusedDirectoryIsToldApartFromAMissingOne) {
    WriteDirectory({{'Y', 'X', 3, 2}, {'Y', 'X', 2, 2}, {'Y', 'X', 4, 4}});
    const std::string whole = machine.ReadFile(std::string(test::kAggPara) + "BT.HZB");
    for (const test::RefusedFileCase& c : test::RefusedFileCases(whole, kTableParamLength)) {
        SCOPED_TRACE(c.what);
        machine.WriteFile(std::string(test::kAggPara) + "BT.HZB", c.bytes);
        cx.Tables[0] = {3, 3};
        TableDirectoryRecords refused;
        {
            const test::ReadsFailing failing(c.failReads);
            EXPECT_EQ(LoadAggTableSizes(cx, 0, true, &refused), -1);
        }
        EXPECT_EQ(refused.Status, c.damaged ? TableDirectoryRecords::State::Damaged : TableDirectoryRecords::State::Unread);
        EXPECT_EQ(refused.Path, std::string(test::kAggPara) + "BT.HZB");
        EXPECT_EQ(cx.Tables[0].Rows, 0);
    }
}

TEST_F(AggFormulaCompilerTest, MissingDirectoryLoadsNothing) {
    cx.Tables[0] = {3, 3};
    EXPECT_EQ(LoadAggTableSizes(cx, 0, true), 0);
    EXPECT_EQ(cx.Tables[0].Rows, 0);
}

}  // namespace
}  // namespace qv
