// Table elements, estimation cells and code operands, each compiled alone as a value formula.

#include <string>

#include "core/formula/tests/FormulaFixture.h"

namespace qv {
namespace {

using test::FormulaFixture;

// Feeds short formula sources to the compiler and compares the readable output, or the error
// number, with an expected text. Tables and code fields come from the fixture's SetUp, which runs
// before each test. The task kind, formula use, scope and estimation settings that a test changes
// stay in force for its later calls, so the order of the statements matters. No participating
// tasks are loaded here, which limits how far the scope cases can go.
class ElementTest : public FormulaFixture {};

TEST_F(ElementTest, TableElementsBecomeValueNumbers) {
    // A cell becomes first value + (row - 1) * columns + (column - 1), padded to three digits:
    // D(3,2) is 11 + 2 * 5 + 1 = 22 and the last cell, D(4,5), is 30. A missing column counts as
    // 1, so D(3) is 21.
    cx.Tables[3] = {4, 5, 11};  // D
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"D(3,2)", "[#022]"},
        {"D(3)", "[#021]"},
        {"D(1,1)", "[#011]"},
        {"D(4,5)", "[#030]"},
        {"D(0,1)", "error 5"},
        {"D(-1,1)", "error 5"},
        {"D(5,1)", "error 5"},
        {"D(1,6)", "error 5"},
        {"D(1,0)", "error 5"},
        {"D(99999999999,1)", "error 5"},
        {"D(1,X)", "error 10"},
        {"D(,1)", "error 10"},
        {"D(1,)", "error 10"},
        {"D(1,2,3)", "error 10"},
        {"E(1,1)", "error 11"},
        {"Y(1,1)", "error 11"},
        {"A03(1,1)", "[#001.03]"},
        {"A12(1,1)", "[#001.12]"},
        {"A-12(1,1)", "[#001.-12]"},
        {"AMM(1,1)", "[#001.MM]"},
        {"A0(1,1)", "[#001.00]"},
        {"A13(1,1)", "error 26"},
        {"A-13(1,1)", "error 26"},
        {"AX(1,1)", "error 11"},
        {"AM(1,1)", "error 11"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Compile(c.source, kValueFormula), c.expected) << c.source;
    }
}

TEST_F(ElementTest, PeriodQualifiersDependOnTheTaskAndTheUse) {
    SetTask(kPeriodAnnual, 0);
    EXPECT_EQ(Compile("A03(1,1)", kValueFormula), "error 27");
    // A quarterly task takes period 03 and refuses 13 with error 27, where a monthly one gives 26.
    SetTask(kPeriodQuarterly, 2);
    EXPECT_EQ(Compile("A03(1,1)", kValueFormula), "[#001.03]");
    EXPECT_EQ(Compile("A13(1,1)", kValueFormula), "error 27");
    EXPECT_EQ(Compile("AZ(1,1)", kValueFormula), "error 11");

    // Outside per-unit pages a table needs a cross-period scope for qualifiers.
    cx.FormulaUse = 30;
    EXPECT_EQ(Compile("A03(1,1)", kValueFormula), "error 33");
    SetTask(kPeriodMonthly, 5);
    EXPECT_EQ(Compile("A03(1,1)", kValueFormula), "error 32");
    // FormulaUse 30 stays set, so it is the scope alone that turns error 32 into a compiled
    // element.
    cx.ScopeCode = 1000;
    EXPECT_EQ(Compile("A03(1,1)", kValueFormula), "[#001.03]");
    EXPECT_EQ(cx.UsedTaskCount(), 1) << "a qualifier marks task 1 used";
    EXPECT_EQ(cx.UsedTask(0), 1);
}

TEST_F(ElementTest, YearPrefixesNeedACrossYearScope) {
    EXPECT_EQ(Compile("2001:A(1,1)", kValueFormula), "error 13");
    // The scope is set without loading participating tasks, so the year prefix is now allowed but
    // finds no task.
    cx.ScopeCode = 20000;
    EXPECT_EQ(Compile("2001:A(1,1)", kValueFormula), "error 14") << "no participating task of 2001";
    EXPECT_EQ(Compile("201:A(1,1)", kValueFormula), "error 18") << "the colon is no year qualifier";
}

TEST_F(ElementTest, EstimationCellsByTableType) {
    // Kind 4 names cells AA, kind 5 ST; both compile to AA(r,c).
    EXPECT_EQ(Compile("AA(2)", kValueFormula), "error 11") << "a table element in kind 3";
    cx.EstimationType = 'H';
    cx.EstimationRows = 3;
    cx.EstimationColumns = 8;
    std::string source = "AA(8)=1";
    std::string output;
    EXPECT_EQ(cx.CompileFormula(source, output, kAreaExtractFormula), 1);
    EXPECT_EQ(output, "[AA(8,1)]|[1]|:");
    // Rows stay 3 and columns 8 throughout. In kind 4, H takes one subscript up to the 8 columns
    // and C one up to the 3 rows, so AA(9) and AA(4) fail; H in kind 5 and X take row and column.
    // A single subscript n comes out as (n,1).
    const struct {
        char type;
        int kind;
        const char* source;
        const char* expected;
    } cases[] = {
        {'H', 4, "AA(9)=1", "error 5"},
        {'H', 4, "AA(1,2)=1", "error 5"},
        {'F', 4, "AA(8)=1", "[AA(8,1)]|[1]|:"},
        {'F', 5, "ST(8)=1", "[AA(8,1)]|[1]|:"},
        {'F', 5, "ST(1,2)=1", "error 5"},
        {'H', 5, "ST(3,8)=1", "[AA(3,8)]|[1]|:"},
        {'H', 5, "ST(4,1)=1", "error 5"},
        {'L', 4, "AA(3)=1", "[AA(3,1)]|[1]|:"},
        {'C', 4, "AA(4)=1", "error 5"},
        {'X', 4, "AA(3,8)=1", "[AA(3,8)]|[1]|:"},
        {'X', 4, "AA(3,9)=1", "error 5"},
        {'X', 4, "AA(0,1)=1", "error 5"},
        {'X', 4, "AAA(1,1)=1", "error 10"},
        {'X', 4, "AA(X)=1", "error 10"},
        {'X', 5, "SX(1,1)=1", "error 10"},
        {'X', 5, "ST(2,1)=1", "[AA(2,1)]|[1]|:"},
    };
    for (const auto& c : cases) {
        cx.EstimationType = c.type;
        EXPECT_EQ(Compile(c.source, c.kind), c.expected) << c.type << " " << c.source;
    }
}

TEST_F(ElementTest, CodeOperands) {
    // Z1 is 5 wide, so M$(Z1,2,4) ends at 2 + 4 - 1 = 5 and passes, while M$(Z1,3,4) would end at
    // 6. $Z2 fails with 16 because Z2 has no enumerable digits, and Z3 with 15 because it is not
    // defined.
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"Z1", "[Z1]"},
        {"Z2", "[Z2]"},
        {"Z3", "error 15"},
        {"Z0", "error 15"},
        {"Z51", "error 15"},
        {"ZX", "error 10"},
        {"$Z1", "[$Z1]"},
        {"$Z2", "error 16"},
        {"$Z3", "error 15"},
        {"VAL(Z1)", "[VAL(Z1)]"},
        {"VAL(Z3)", "error 15"},
        {"VAL($Z1)", "error 10"},
        {"VAL(L$(Z1,2))", "error 1"},
        {"L$(Z1,5)", "[L$(Z1,5)]"},
        {"L$(Z1,6)", "error 15"},
        {"R$(Z1,0)", "error 15"},
        {"R$(Z2,8)", "[R$(Z2,8)]"},
        {"M$(Z1,2,4)", "[M$(Z1,2,4)]"},
        {"M$(Z1,3,4)", "error 15"},
        {"M$(Z1,1)", "error 15"},
        {"L$(Z1,2X)", "error 10"},
        {"M$(Z1,1,2,3)", "error 10"},
        {"L$(Z1)", "error 15"},
        {"M$(Z1,999999999999,999999999999)", "error 15"},
        {"$N", "[$N]"},
        {"$DJ", "[$DJ]"},
        {"$X", "error 10"},
        {"VALUE", "error 10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Compile(c.source, kValueFormula), c.expected) << c.source;
    }
}

}  // namespace
}  // namespace qv
