// The evaluator's numeric and text rules, every operand and operator, the IF chain, targets and
// the bounds of every entry.

#include "core/evaluator/BdsQz.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/evaluator/BoundFormula.h"
#include "core/evaluator/FormulaProgram.h"
#include "core/evaluator/FormulaText.h"
#include "core/evaluator/tests/EvaluatorFixture.h"
#include "core/formula/CompiledFormat.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/RecordFileIo.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/SpoiledMeaningList.h"

namespace qv {
namespace {

using namespace formula;

// Operator items of the compiled text.
const std::string MUL(1, kMultiply), DIV(1, kDivide), NEG(1, kNegate), NE(1, kNotEqual), GE(1, kGreaterEqual),
    LE(1, kLessEqual), AND(1, kAnd), OR(1, kOr), NOT(1, kNot), ABS(1, kAbs), INT(1, kInt), IF(1, kIf),
    THEN(1, kThen), ELSE(1, kElse);

// Items joined by "|", as the compiler writes them.
std::string F(std::initializer_list<std::string_view> items) {
    std::string text;
    for (std::string_view item : items) {
        // An empty item writes its separator even at the start, where it would otherwise vanish:
        // {"", IF} becomes two separators and then the IF byte, while {"[1]", "[2]"} gets a single
        // separator between its items.
        if (!text.empty() || item.empty()) {
            text += kItemSeparator;
        }
        text += item;
    }
    return text;
}

// Field 4 is value 1, so an operand [#001] reads field 4 and, with four values, [#004] reads field
// 7, the last one.
constexpr int kFirstValue = test::kCodeFields + 1;

class EvaluatorTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        Context().CurrentTask.Year = "2004";
        Context().CurrentTask.FolderId = "TASK7";
        Context().CurrentPeriod = 5;
        Context().CurrentTaskSet.SetId = "SETA";
        record.Code(1, "abc").Code(2, "XABCY").Code(3, "1234567");
        record.Value(1, 10).Value(2, 2.5).Value(3, -4).Value(4, 0);
    }

    // Runs one compiled text on the fixture's record. The outcome goes into the shared result,
    // which is overwritten by the next call, so the tests check the returned kind before they read
    // its members.
    int Evaluate(std::string_view compiled, int mode = 0) {
        return evaluator().EvaluateFormula(compiled, record.Bytes(), result, mode, kFirstValue,
                                           static_cast<int>(fields.size()), fields);
    }

    // Made on first use, not with the fixture, because the evaluator takes its year and period
    // from the context when it is constructed. A test that changes the context has to do so before
    // its first call here.
    BdsQz& evaluator() {
        if (!bdsqz) {
            bdsqz = std::make_unique<BdsQz>();
        }
        return *bdsqz;
    }

    std::vector<FieldDescriptor> fields = test::EnterpriseLayout(4);
    // Declared after fields, which its initialiser reads.
    test::EnterpriseRecord record{fields};
    FormulaResult result;
    std::unique_ptr<BdsQz> bdsqz;
};

struct NumberCase {
    std::string compiled;
    double number;
};

// Operands go on a stack and an operator takes the topmost ones: [1]|[2]|[3]|*|+ multiplies 2 by 3
// first and gives 7. Value numbers outside the record read as 0 and do not fail the formula;
// adding 1 in those cases shows that the evaluation went on.
TEST_F(EvaluatorTest, ArithmeticAndTheNumericRules) {
    const NumberCase cases[] = {
        {F({"[2]", "[3]", "+"}), 5},
        {F({"[2]", "[3]", "-"}), -1},
        {F({"[2]", "[3]", MUL}), 6},
        {F({"[5]", "[2]", DIV}), 2.5},
        {F({"[5]", "[0.00001]", DIV}), 0},            // a divisor near 0 gives 0
        {F({"[5]", "[0.00004]", NEG, DIV}), 0},
        {F({"[5]", "[0.0001]", DIV}), 50000},
        {F({"[3]", NEG}), -3},
        {F({"[3]", NEG, ABS}), 3},
        {F({"[2.49999]", INT}), 3},                   // 2.49999 + 0.50001 = 3
        {F({"[2.4999]", INT}), 2},
        {F({"[2.5]", INT}), 3},
        {F({"[2.5]", NEG, INT}), -2},
        {F({"[2]", "[3]", "^"}), 8},                  // power
        {F({"[27]", "[3]", "!"}), 3},                 // root
        {F({"[8]", NEG, "[3]", "!"}), -8},            // no root of a value not above 0
        {F({"[8]", "[0.001]", "!"}), 8},              // nor of an order near 0
        {F({"[1]", "[2]", "[3]", MUL, "+"}), 7},
        {F({"[.5]", "[1.]", "+"}), 1.5},
        {F({"[#001]"}), 10},                          // scaled integer field
        {F({"[#002]", "[#003]", "+"}), -1.5},         // double fields
        {F({"[#005]", "[1]", "+"}), 1},               // outside the value fields: 0
        {F({"[#000]", "[1]", "+"}), 1},
        {F({"[#99999999999]", "[1]", "+"}), 1},
        {F({"[?]"}), 5},
        {F({"[$M]"}), 5},
        {F({"[$N]"}), 2004},
        {F({"[$DN]"}), 2004},
        {F({"[$DM]"}), 5},
        {F({"[VAL(Z3)]", "[1]", "+"}), 1234568},
        {F({"[VAL(L$(Z3,2))]"}), 12},
        {F({"[VAL(Z2)]"}), 0},                        // no digits
        {F({"[#001.2004]"}), 10},                     // the evaluator's own year
        {F({"[#001.2003]", "[1]", "+"}), 1},          // another year: 0
        {F({"[#001.MM]"}), 10},                       // the current period
        {F({"[#001.05]"}), 10},
        {F({"[#001.-1]", "[1]", "+"}), 1},            // no database of that period: 0
        {F({"[#001.X]", "[1]", "+"}), 1},             // an unreadable qualifier: 0
    };
    // INT adds 0.50001 and rounds down. For -2.5 the sum is -1.99999 and the result -2, where
    // cutting toward zero would give -1. The small-divisor rule looks at magnitude: -0.00004 gives
    // 0, while 0.0001 still divides.
    for (const NumberCase& c : cases) {
        EXPECT_EQ(Evaluate(c.compiled), kResultNumber) << c.compiled;
        EXPECT_DOUBLE_EQ(result.Number, c.number) << c.compiled;
    }
}

struct LogicCase {
    std::string compiled;
    int truth;  // -1 or 0
};

// Any nonzero number counts as true, so 0 OR 0.5 holds, and the logical mode turns the final value
// into -1 or 0. For texts a longer one sorts after its own beginning, which is why "abc" <= "AB"
// is false.
TEST_F(EvaluatorTest, ComparisonsAndLogic) {
    const LogicCase cases[] = {
        {F({"[1]", "[1.004]", "="}), -1},  // equal within 0.005
        {F({"[1]", "[1.004]", NE}), 0},
        {F({"[1]", "[1.006]", "="}), 0},
        {F({"[1]", "[1.006]", NE}), -1},
        {F({"[1]", "[0.9999]", ">"}), -1},  // the others compare exactly
        {F({"[1]", "[1.0001]", "<"}), -1},
        {F({"[2]", "[2]", GE}), -1},
        {F({"[2]", "[2.001]", GE}), 0},
        {F({"[2]", "[2]", LE}), -1},
        {F({"[3]", "[2]", LE}), 0},
        {F({"[1]", "[2]", AND}), -1},
        {F({"[1]", "[0]", AND}), 0},
        {F({"[0]", "[0.5]", OR}), -1},
        {F({"[0]", "[0]", OR}), 0},
        {F({"[0]", NOT}), -1},
        {F({"[3]", NOT}), 0},
        {F({"[#002]", "[2.5]", "=", "[#001]", "[10]", "=", AND}), -1},
        {F({"[#001]", "[0]", ">"}), -1},
        // Texts: equal ignoring case; code field 2 compares by containment.
        {F({"[Z1]", "[\"ABC\"]", "="}), -1},
        {F({"[Z1]", "[\"ABC\"]", NE}), 0},
        {F({"[Z1]", "[\"ABD\"]", "<"}), -1},
        {F({"[Z1]", "[\"ABD\"]", ">"}), 0},
        {F({"[Z1]", "[\"ABC\"]", GE}), -1},
        {F({"[Z1]", "[\"AB\"]", LE}), 0},
        {F({"[Z2]", "[\"ABC\"]", "="}), -1},
        {F({"[Z2]", "[\"abc\"]", "="}), -1},
        {F({"[Z2]", "[\"ABD\"]", "="}), 0},
        {F({"[Z2]", "[\"XABCY\"]", "="}), -1},
        {F({"[Z3]", "[\"123\"]", "="}), 0},  // other code fields compare whole
        {F({"[L$(Z3,3)]", "[\"123\"]", "="}), -1},
        {F({"[$J]", "[\"TASK7\"]", "="}), -1},
        {F({"[$DJ]", "[\"SETA\"]", "="}), -1},
        // A comparison gives a number, so a logical operator after it compares numbers.
        {F({"[Z1]", "[\"ABC\"]", "=", "[Z3]", "[\"X\"]", "=", OR}), -1},
    };
    for (const LogicCase& c : cases) {
        EXPECT_EQ(Evaluate(c.compiled, kLogicalMode), kResultInteger) << c.compiled;
        EXPECT_EQ(result.Integer, c.truth) << c.compiled;
        // Some cases begin with a value operand, such as [#002], which must not be taken for a
        // target.
        EXPECT_EQ(result.Target, 0) << "mode 2 records no target: " << c.compiled;
    }
}

struct TextCase {
    std::string compiled;
    std::string text;
};

TEST_F(EvaluatorTest, TextOperands) {
    // Fills all ten characters of Z3, so the cuts can be checked against its full width.
    // M$(Z3,9,5) starts at the ninth character and finds only "90", and a start at 11 gives an
    // empty text.
    record.Code(3, "1234567890");
    const TextCase cases[] = {
        {F({"[Z1]"}), "abc"},
        {F({"[Z2]"}), "XABCY"},  // the "$" of code field 2 is not part of the result
        {F({"[\"$AB\"]"}), "AB"},
        {F({"[\"A B|C\"]"}), "A B|C"},
        {F({"[L$(Z3,3)]"}), "123"},
        {F({"[L$(Z3,12)]"}), "1234567890"},
        {F({"[R$(Z3,3)]"}), "890"},
        {F({"[R$(Z3,10)]"}), "1234567890"},  // the last min(k, length) characters
        {F({"[R$(Z3,12)]"}), "1234567890"},
        {F({"[M$(Z3,2,3)]"}), "234"},
        {F({"[M$(Z3,9,5)]"}), "90"},
        {F({"[M$(Z3,11,2)]"}), ""},
        {F({"[$J]"}), "TASK7"},
        {F({"[SOMETHING]"}), "SOMETHING"},  // anything else is its own text
        {F({"[AA(1,2)]"}), "AA(1,2)"},
        {F({"[$Z1]"}), ""},  // no meaning file: an empty meaning
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(Evaluate(c.compiled), kResultText) << c.compiled;
        EXPECT_EQ(result.TextView(), c.text) << c.compiled;
    }
}

TEST_F(EvaluatorTest, StackTextsAreCutTo49Characters) {
    // Longer than the limit, so eleven characters have to go.
    const std::string long60(60, 'Q');
    ASSERT_EQ(Evaluate(F({"[\"" + long60 + "\"]"})), kResultText);
    EXPECT_EQ(result.TextView(), std::string(49, 'Q'));
    // A double-byte character is never split.
    const std::string chinese = std::string(48, 'Q') + "\xD6\xD0" + "Q";
    // The two-byte character occupies bytes 49 and 50. A plain cut at 49 would keep its first byte
    // alone, so the whole character is dropped and 48 remain.
    ASSERT_EQ(Evaluate(F({"[\"" + chinese + "\"]"})), kResultText);
    EXPECT_EQ(result.TextView(), std::string(48, 'Q'));
}

TEST_F(EvaluatorTest, AssignmentsRecordTheFirstValueAsTarget) {
    // The first operand names the target and the colon closes the assignment: 10 + 2.5 = 12.5 is
    // meant for value 4. The evaluator only reports the two, and storing is left to the caller.
    ASSERT_EQ(Evaluate(F({"[#004]", "[#001]", "[#002]", "+", ":"})), kResultNumber);
    EXPECT_EQ(result.Target, 4);
    EXPECT_DOUBLE_EQ(result.Number, 12.5);

    // A target outside the value fields fails instead of handing the caller a bad field.
    EXPECT_EQ(Evaluate(F({"[#005]", "[1]", ":"})), kResultNone);
    EXPECT_EQ(Evaluate(F({"[#000]", "[1]", ":"})), kResultNone);
    EXPECT_EQ(Evaluate(F({"[1]", "[2]", ":"})), kResultNone) << "an assignment without a target";
    // Without an assignment the first value is only an operand.
    ASSERT_EQ(Evaluate(F({"[#009]", "[1]", "+"})), kResultNumber);
    // Value 9 does not exist and reads 0, so the sum is 1. The same operand as the target of an
    // assignment would fail.
    EXPECT_DOUBLE_EQ(result.Number, 1);
}

TEST_F(EvaluatorTest, IfChains) {
    // IF A(1,1)>0 THEN A(1,2)=1 ELSE A(1,2)=0, with A(1,1) as value 1 (10) or value 3 (-4).
    const auto chain = [](std::string_view condition) {
        // The condition comes first, then an empty item and IF, then each branch followed by its
        // closing THEN or ELSE.
        return F({condition, "[0]", ">", "", IF, "[#002]", "[1]", ":", THEN, "[#002]", "[0]", ":", ELSE});
    };
    // Value 1 is 10, so the condition holds and the THEN branch gives 1; value 3 is -4 and leads
    // to the ELSE branch with 0.
    ASSERT_EQ(Evaluate(chain("[#001]")), kResultNumber);
    EXPECT_DOUBLE_EQ(result.Number, 1);
    EXPECT_EQ(result.Target, 2) << "the target of the branch, not of the condition";
    ASSERT_EQ(Evaluate(chain("[#003]")), kResultNumber);
    EXPECT_DOUBLE_EQ(result.Number, 0);
    EXPECT_EQ(result.Target, 2);

    // Without ELSE a false condition leaves nothing to store.
    EXPECT_EQ(Evaluate(F({"[#003]", "[0]", ">", "", IF, "[#002]", "[1]", ":", THEN})), kResultNone);
    // Here the condition itself is an equality: 10 = 0 is false and there is no other branch to
    // take.
    EXPECT_EQ(Evaluate(F({"[#001]", "[0]", "=", "", IF, "[#002]", "[1]", ":", THEN})), kResultNone);

    // IF c1 THEN x ELSE IF c2 THEN y ELSE z.
    const auto elseIf = [](std::string_view c1, std::string_view c2) {
        // The second IF lies inside the ELSE part of the first, so both ELSE items stand at the
        // end, the inner one first. With c1 = 0 and c2 = 1 the outer test fails, the inner one
        // holds and the result is 2.
        return F({c1, "", IF, "[1]", THEN, c2, "", IF, "[2]", THEN, "[3]", ELSE, ELSE});
    };
    const struct {
        const char* c1;
        const char* c2;
        double number;
    } branches[] = {{"[1]", "[0]", 1}, {"[0]", "[1]", 2}, {"[0]", "[0]", 3}};
    for (const auto& b : branches) {
        ASSERT_EQ(Evaluate(elseIf(b.c1, b.c2)), kResultNumber) << b.c1 << b.c2;
        EXPECT_DOUBLE_EQ(result.Number, b.number) << b.c1 << b.c2;
    }

    // Logical IF of a condition formula.
    ASSERT_EQ(Evaluate(F({"[#001]", "[0]", ">", "", IF, "[#002]", "[0]", ">", THEN, "[1]", ELSE}), kLogicalMode),
              kResultInteger);
    // Value 1 is above 0, so the answer is that of the THEN part, 2.5 > 0, and not the 1 after it.
    EXPECT_EQ(result.Integer, -1);
}

// A bad text yields kResultNone, not a partial value. Code fields are stricter than values: [Z4]
// would name the first value field and fails, while a value number out of range merely reads 0.
TEST_F(EvaluatorTest, BadCompiledTextsFail) {
    const std::string cases[] = {
        "",
        "|||",
        "[1",                           // an operand without "]"
        F({"[1]", "\x07"}),             // a byte that is no operator
        F({"[1]", "]"}),
        F({"[1]", "+"}),                // too few operands
        F({NOT}),
        F({"", IF, "[1]", THEN}),       // IF with nothing to test
        F({"[1]", "[2]", "~"}),         // no cell exchange in records
        F({"[Z4]"}),                    // code fields lie below the value fields
        F({"[Z0]"}),
        F({"[Z9]"}),
        F({"[L$(Z9,1)]"}),
        F({"[VAL(Z7)]"}),
        std::string(kCompiledTextLimit, '|'),
    };
    // Both modes are tried, since a failure turned into the integer 0 would look like a false
    // condition.
    for (const std::string& c : cases) {
        EXPECT_EQ(Evaluate(c), kResultNone) << c;
        EXPECT_EQ(Evaluate(c, kLogicalMode), kResultNone) << c;
    }
}

TEST_F(EvaluatorTest, TheStackHoldsNineteenOperands) {
    std::string full;
    std::string over;
    for (int i = 0; i < kStackSlots; ++i) {
        full += "[1]|";
    }
    // Copied after the operands and before the operators, so the two texts differ by exactly one
    // operand and the plus that goes with it.
    over = full + "[1]|";
    // One plus fewer than operands reduces the stack to a single number: 18 of them for 19
    // operands.
    for (int i = 1; i < kStackSlots; ++i) {
        full += "+|";
        over += "+|";
    }
    // Removes the trailing separator.
    full.pop_back();
    // The nineteenth plus makes this text balanced for its 20 operands, so only the depth of the
    // stack can make it fail.
    over += "+";
    ASSERT_EQ(Evaluate(full), kResultNumber);
    EXPECT_DOUBLE_EQ(result.Number, 19);
    EXPECT_EQ(Evaluate(over), kResultNone);
}

TEST_F(EvaluatorTest, ADecodedProgramServesManyRecords) {
    FormulaProgram program;
    // Decoding happens once and the program is then run on changing records, so nothing from one
    // record may linger in it. In the last round the values 4 and 3 give 12.
    ASSERT_TRUE(program.Decode(F({"[#004]", "[#001]", "[#002]", MUL, ":"}), FormulaDialect::Record));
    EXPECT_FALSE(program.HasPeriodReference());
    for (int i = 0; i < 5; ++i) {
        record.Value(1, i).Value(2, 3);
        ASSERT_EQ(evaluator().EvaluateFormula(program, record.Bytes(), result, 0, kFirstValue, 7, fields),
                  kResultNumber);
        EXPECT_DOUBLE_EQ(result.Number, i * 3);
    }
    FormulaProgram cells;
    ASSERT_TRUE(cells.Decode("[AA(1,1)]|[2]|:", FormulaDialect::Cells));
    EXPECT_EQ(evaluator().EvaluateFormula(cells, record.Bytes(), result, 0, kFirstValue, 7, fields), kResultNone)
        << "a program of the other dialect";
    FormulaProgram bad;
    // A failed decode leaves a program that can still be passed to the evaluator, which answers
    // kResultNone.
    EXPECT_FALSE(bad.Decode("[1]|\x07", FormulaDialect::Record));
    EXPECT_EQ(evaluator().EvaluateFormula(bad, record.Bytes(), result, 0, kFirstValue, 7, fields), kResultNone);
}

TEST_F(EvaluatorTest, RecordsShorterThanTheLayoutAreReadInsideThemOnly) {
    // Field positions count from 1 and Last is inclusive, so begin() + Last is the end of the
    // copy. fields[3] is value 1, and the record stops right after it.
    std::vector<std::uint8_t> shortRecord(record.Bytes().begin(), record.Bytes().begin() + fields[3].Last);
    ASSERT_EQ(evaluator().EvaluateFormula(F({"[#001]", "[#002]", "+"}), shortRecord, result, 0, kFirstValue,
                                          static_cast<int>(fields.size()), fields),
              kResultNumber);
    EXPECT_DOUBLE_EQ(result.Number, 10) << "value 2 lies beyond the record";
    // Three bytes cover only the start of Z1, and what is there is returned. Z2 starts beyond the
    // end and makes the formula fail, unlike a missing value, which reads 0.
    std::vector<std::uint8_t> tiny(record.Bytes().begin(), record.Bytes().begin() + 3);
    ASSERT_EQ(evaluator().EvaluateFormula(F({"[Z1]"}), tiny, result, 0, kFirstValue, 7, fields), kResultText);
    EXPECT_EQ(result.TextView(), "abc");
    EXPECT_EQ(evaluator().EvaluateFormula(F({"[Z2]"}), tiny, result, 0, kFirstValue, 7, fields), kResultNone);
}

TEST_F(EvaluatorTest, AreaFormulasTargetTheirFirstCell) {
    const std::vector<double> cells = {1, 2, 3, 4, 5, 6};  // 2 rows x 3 columns
    // The 3 is the number of columns, which splits the flat cells into rows: AA(r,c) is
    // cells[(r-1)*3+c-1].
    const auto area = [&](std::string_view compiled) {
        return evaluator().EvaluateAreaFormula(compiled, record.Bytes(), result, kFirstValue, 3, cells,
                                               static_cast<int>(fields.size()), fields);
    };
    // AA(2,3) is 6 and value 1 is 10, together 16. The target is given as row and column, not as a
    // value number.
    ASSERT_EQ(area(F({"[AA(1,2)]", "[AA(2,3)]", "[#001]", "+", ":"})), kResultNumber);
    EXPECT_DOUBLE_EQ(result.Number, 16);
    EXPECT_EQ(result.Target, 1);
    EXPECT_EQ(result.TargetColumn, 2);
    ASSERT_EQ(area(F({"[AA(2)]", "[AA(2)]", ":"})), kResultNumber) << "a missing column is 1";
    EXPECT_DOUBLE_EQ(result.Number, 4);
    EXPECT_EQ(result.TargetColumn, 1);
    // An assignment may carry a text, so callers have to look at the returned kind before they
    // read the number.
    ASSERT_EQ(area(F({"[AA(1,1)]", "[Z2]", ":"})), kResultText);
    EXPECT_EQ(result.TextView(), "$XABCY") << "area formulas keep the leading $";
    // IF chains move the target to the branch's first cell.
    ASSERT_EQ(area(F({"[#003]", "[0]", ">", "", IF, "[AA(1,1)]", "[1]", ":", THEN, "[AA(2,2)]", "[2]", ":", ELSE})),
              kResultNumber);
    // Value 3 is -4, so the ELSE branch is taken and its cell AA(2,2) replaces the one named in
    // the THEN branch.
    EXPECT_EQ(result.Target, 2);
    EXPECT_EQ(result.TargetColumn, 2);
    // Cells outside the table, as operand or as target, fail.
    EXPECT_EQ(area(F({"[AA(1,1)]", "[AA(3,1)]", ":"})), kResultNone);
    // The column needs its own check: the flat index of AA(1,4) is 3, which lies inside the array
    // but belongs to AA(2,1).
    EXPECT_EQ(area(F({"[AA(1,1)]", "[AA(1,4)]", ":"})), kResultNone);
    EXPECT_EQ(area(F({"[AA(1,1)]", "[AA(0,1)]", ":"})), kResultNone);
    EXPECT_EQ(area(F({"[AA(3,1)]", "[1]", ":"})), kResultNone);
    EXPECT_EQ(area(F({"[AA(1,-1)]", "[1]", ":"})), kResultNone);
    EXPECT_EQ(area(F({"[1]", "[2]", "+"})), kResultNone) << "no target";
}

// The matrix and the row arrays hold the same 3 x 2 cells.
class CellEntryTest : public EvaluatorTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter picks the entry, true for row arrays and false for the matrix. Both are told
    // only the column count of 2; the number of rows has to follow from the size of the array.
    int Run(std::string_view compiled) {
        return GetParam() ? evaluator().EvaluateOnRowArrays(compiled, rows, result, 2)
                          : evaluator().EvaluateOnMatrix(compiled, matrix, result, 2);
    }
    // Reads a cell from whichever storage the current entry works on: in the matrix, (3,2) is
    // index 5, holding 6.
    double Cell(int r, int c) const {
        return GetParam() ? rows[r - 1][c - 1] : matrix[static_cast<std::size_t>((r - 1) * 2 + c - 1)];
    }

    std::vector<double> matrix = {1, 2, 3, 4, 5, 6};
    std::vector<double> row1 = {1, 2}, row2 = {3, 4}, row3 = {5, 6};
    // Points into the three vectors above, which therefore have to be declared first and must not
    // be resized. An exchange through these pointers changes the vectors themselves.
    std::vector<double*> rows = {row1.data(), row2.data(), row3.data()};
};

TEST_P(CellEntryTest, CellsOperandsAndTargets) {
    const struct {
        std::string compiled;
        int kind;
        double number;
        int row;
        int column;
    } cases[] = {
        {F({"[AA(3,2)]", "[AA(1,1)]", "[AA(2,2)]", "+", ":"}), 1, 5, 3, 2},
        {F({"[AA(2)]", "[AA(1)]", "[2]", MUL, ":"}), 1, 2, 2, 1},
        {F({"[AA(1,1)]", "[?]", ":"}), 1, 5, 1, 1},
        {F({"[AA(1,1)]", "[12.5]", ":"}), 1, 12.5, 1, 1},
        {F({"[AA(1,1)]", "[#001]", ":"}), 1, 0, 1, 1},  // read from its second character
        {F({"[AA(1,1)]", "[AA(2,1)]", "[AA(3,1)]", "^", ":"}), 1, 243, 1, 1},
        {F({"[AA(1,1)]", "[AA(2,2)]", "[0]", ">", "", IF, "[AA(3,1)]", "[7]", ":", THEN, "[AA(3,2)]", "[8]", ":", ELSE}),
         1, 7, 3, 1},
        {F({"[AA(0,1)]", "[1]", ":"}), 0, 0, 0, 0},
        {F({"[AA(1,0)]", "[1]", ":"}), 0, 0, 0, 0},
        {F({"[AA(4,1)]", "[1]", ":"}), 0, 0, 0, 0},
        {F({"[AA(1,3)]", "[1]", ":"}), 0, 0, 0, 0},
        {F({"[AA(1,1)]", "[AA(9,9)]", "+", ":"}), 0, 0, 0, 0},
        {F({"[1]", "[2]", "+"}), 0, 0, 0, 0},  // nothing to store into
    };
    for (const auto& c : cases) {
        // A return of 1 means a number and a cell for the caller to store, and 0 means nothing to
        // store. For 0 the remaining columns of the case are fillers and are not checked.
        EXPECT_EQ(Run(c.compiled), c.kind) << c.compiled;
        if (c.kind == 1) {
            EXPECT_DOUBLE_EQ(result.Number, c.number) << c.compiled;
            EXPECT_EQ(result.Target, c.row) << c.compiled;
            EXPECT_EQ(result.TargetColumn, c.column) << c.compiled;
        }
    }
    EXPECT_DOUBLE_EQ(Cell(1, 1), 1) << "the entries store nothing themselves";
}

TEST_P(CellEntryTest, ACellExchangeSwapsTheCells) {
    // The exchange is done in the caller's cells, so 0 is returned here on success too; only the
    // cells show that 1 and 6 changed places.
    EXPECT_EQ(Run(F({"[AA(1,1)]", "[AA(3,2)]", "~"})), 0);
    EXPECT_DOUBLE_EQ(Cell(1, 1), 6);
    EXPECT_DOUBLE_EQ(Cell(3, 2), 1);
    EXPECT_EQ(Run(F({"[1]", "[2]", "~"})), 0) << "no cells: nothing exchanged";
    EXPECT_DOUBLE_EQ(Cell(1, 1), 6);
}

// Bool() supplies false and true, so every CellEntryTest case runs once on the matrix and once on
// the row arrays.
INSTANTIATE_TEST_SUITE_P(MatrixAndRows, CellEntryTest, ::testing::Bool());

TEST_F(EvaluatorTest, RowArraysWithAMissingRowFail) {
    std::vector<double> row = {1, 2};
    // The second row is a null pointer. It fails a formula that reads from that row, while one
    // that stays in row 1 still works.
    std::vector<double*> rows = {row.data(), nullptr};
    EXPECT_EQ(evaluator().EvaluateOnRowArrays(F({"[AA(1,1)]", "[AA(2,1)]", ":"}), rows, result, 2), 0);
    EXPECT_EQ(evaluator().EvaluateOnRowArrays(F({"[AA(1,1)]", "[AA(1,2)]", ":"}), rows, result, 2), 1);
}

TEST_F(EvaluatorTest, TableFormulasReadTheTablesValues) {
    const std::vector<double> values = {1, 2, 3};  // value numbers 10, 11, 12 with base 10
    // With base 10, value number n is values[n-10]. The number of code fields is passed
    // separately, because the table's values do not come from the record's value fields.
    const auto table = [&](std::string_view compiled, int mode = 0) {
        return evaluator().EvaluateFormulaForTable(compiled, values, result, mode, 10, fields, test::kCodeFields,
                                                   record.Bytes());
    };
    // 1 + 2 = 3 goes to number 12, and 12 - 10 = 2 is its index in the table.
    ASSERT_EQ(table(F({"[#012]", "[#010]", "[#011]", "+", ":"})), kResultNumber);
    EXPECT_DOUBLE_EQ(result.Number, 3);
    EXPECT_EQ(result.Target, 2) << "counted from 0";
    // Number 13 is one past the end of the table and 9 is one before its base, so both bounds are
    // covered.
    ASSERT_EQ(table(F({"[#013]", "[#009]", "+"})), kResultNumber);
    EXPECT_DOUBLE_EQ(result.Number, 0) << "values outside the table read 0";
    EXPECT_EQ(table(F({"[#013]", "[1]", ":"})), kResultNone) << "a target outside the table";
    EXPECT_EQ(table(F({"[#009]", "[1]", ":"})), kResultNone);
    ASSERT_EQ(table(F({"[Z2]", "[\"ABC\"]", "="}), kLogicalMode), kResultInteger);
    EXPECT_EQ(result.Integer, -1);
    EXPECT_EQ(table(F({"[Z4]"})), kResultNone) << "code fields lie below the first value field";
    // A qualifier naming the evaluator's own year or the current period leads back to the given
    // values: 1 + 2 = 3.
    ASSERT_EQ(table(F({"[#010.MM]", "[#011.2004]", "+"})), kResultNumber);
    EXPECT_DOUBLE_EQ(result.Number, 3) << "the current period is the table itself";
}

// A code's meaning list that is there and did not read, or is damaged, gives no meaning: the
// evaluator keeps it, named as it was (damage or a read that failed), for every entry that reads
// code operands, until ClearReadFault; a code the list does not hold is an answer, not a fault.
TEST_F(EvaluatorTest, AMeaningListThatDidNotReadIsKeptAndNamed) {
    std::filesystem::create_directories(machine.Drive('C') / "T.QF3" / "PARA");
    // Set before the first call of evaluator() in this test, so the evaluator is made with the
    // folder already in the context.
    Context().ParaFolder = "C:\\T.QF3\\PARA\\";
    const std::string path = Context().ParaFolder + "DMJG.001";
    std::vector<std::uint8_t> bytes(2 * kCodeMeaningLength);
    CodeMeaningRecord{"ABC", Gb("朝阳区")}.Encode(bytes.data());
    CodeMeaningRecord{"ABD", Gb("丰台区")}.Encode(bytes.data() + kCodeMeaningLength);
    ASSERT_TRUE(WriteWholeRecordFile("DMJG.001", Context().ParaFolder, kCodeMeaningLength, bytes));
    // The undamaged file, written back before each case and at the end.
    const std::string sound = machine.ReadFile(path);
    const std::string condition = F({"[$Z1]", "[\"" + Gb("朝阳区") + "\"]", "="});

    ASSERT_EQ(Evaluate(condition, kLogicalMode), kResultInteger);
    EXPECT_EQ(result.Integer, -1);
    // A code missing from the list has an empty meaning, so the comparison is false. The result is
    // the same 0 as after a failed read, and only the fault state tells the two apart.
    record.Code(1, "XYZ");
    ASSERT_EQ(Evaluate(condition, kLogicalMode), kResultInteger);
    EXPECT_EQ(result.Integer, 0);
    EXPECT_FALSE(evaluator().ReadFailed()) << "a code not in the list is no fault";
    EXPECT_EQ(evaluator().ReadFaultText(), "");
    EXPECT_FALSE(evaluator().SayReadFault());
    record.Code(1, "abc");

    const std::vector<test::SpoiledFile> cases = test::SpoiledMeaningLists(machine);
    FormulaProgram program;
    program.Decode(condition, FormulaDialect::Record);
    BoundFormula bound;
    // Bound once, before any damage is done, so the bound entry must also notice a list that goes
    // bad later.
    evaluator().Bind(bound, program, record.Bytes().size(), kFirstValue, static_cast<int>(fields.size()), fields);
    const std::vector<double> values = {1, 2, 3};
    // Three ways to the same condition: from its text, through the bound program, and through the
    // table entry.
    const std::function<int()> entries[] = {
        [&] { return Evaluate(condition, kLogicalMode); },
        [&] { return evaluator().EvaluateFormula(bound, record.Bytes(), result, kLogicalMode); },
        [&] {
            return evaluator().EvaluateFormulaForTable(condition, values, result, kLogicalMode, 10, fields,
                                                       test::kCodeFields, record.Bytes());
        },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a sound file, so that the damage of one does not carry over to the
        // next.
        machine.WriteFile(path, sound);
        c.spoil();
        for (std::size_t e = 0; e < std::size(entries); ++e) {
            SCOPED_TRACE(e);
            // The fault stays until it is cleared. Without this, the second and third entries
            // could pass on the fault left by the first.
            evaluator().ClearReadFault();
            ASSERT_EQ(entries[e](), kResultInteger);
            EXPECT_EQ(result.Integer, 0) << "an empty meaning, which is no answer";
            EXPECT_TRUE(evaluator().ReadFailed());
            EXPECT_EQ(text::ToUtf8(evaluator().ReadFaultText()), text::ToUtf8(c.said));
            // Faults of other periods' databases are kept apart, and a bad meaning list must not
            // show up among them.
            EXPECT_TRUE(evaluator().PeriodReadFault().empty());
        }
        // An injected read fault would otherwise outlive its case and spoil the next one or the
        // final check.
        files::FaultInjector::Clear();
        evaluator().ClearReadFault();
        EXPECT_FALSE(evaluator().ReadFailed());
    }
    machine.WriteFile(path, sound);
    // With the file restored the meaning is found again, so a failed read is not remembered as the
    // list's content.
    ASSERT_EQ(Evaluate(condition, kLogicalMode), kResultInteger);
    EXPECT_EQ(result.Integer, -1);
    EXPECT_FALSE(evaluator().ReadFailed());
}

TEST(FormulaTextTest, CompareIgnoresTheCaseOfLettersOnly) {
    EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
    EXPECT_LT(CompareNoCase("ab", "abc"), 0);
    EXPECT_GT(CompareNoCase("b", "A"), 0);
    // The trail byte 0x61 of a double-byte character is not a letter.
    EXPECT_NE(CompareNoCase("\x81\x61", "\x81\x41"), 0);
    // The match starts after the "$" and "X", in the middle of the text and in another case.
    EXPECT_TRUE(ContainsNoCase("$XABCY", "abc"));
    // The second byte, 0x41, equals "A", so a bytewise search would find "ABC" there. The literal
    // is in two pieces because B and C are hex digits and would be read as part of the escape.
    EXPECT_FALSE(ContainsNoCase("\x81\x41" "BC", "ABC")) << "a match never starts on a trail byte";
    // Takes the number at the start, with leading blanks and a sign, and stops at the first
    // character that cannot continue it; a second decimal point ends it too.
    EXPECT_DOUBLE_EQ(LeadingNumber(" -12.5AB"), -12.5);
    EXPECT_DOUBLE_EQ(LeadingNumber("AB"), 0);
    EXPECT_DOUBLE_EQ(LeadingNumber("1.2.3"), 1.2);
}

TEST(CompiledTextScanTest, ReferencedValuesAndPeriodReferences) {
    const std::string_view texts[] = {"[#003]|[#012.-1]|+", "", "[Z1]|[#7]"};
    int out[8] = {};
    // The numbers come in order of appearance across the texts. A period qualifier is dropped, so
    // [#012.-1] gives 12, and [#7] counts without leading zeros, while the empty text and [Z1] add
    // nothing.
    EXPECT_EQ(BdsQz::CollectReferencedTables(texts, out), 3);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 12);
    EXPECT_EQ(out[2], 7);
    // The array's own size is the limit, so the third number found is left out and the return
    // value is the count written.
    int two[2] = {};
    EXPECT_EQ(BdsQz::CollectReferencedTables(texts, two), 2) << "never past the output";
    EXPECT_TRUE(BdsQz::HasPeriodReference("[#003]|[#012.-1]|+"));
    EXPECT_TRUE(BdsQz::HasPeriodReference("[#003.2004]"));
    // A point alone is not enough: [1.5] is a plain number, as the qualifier belongs to a #
    // operand. An operand without its closing bracket does not count either.
    EXPECT_FALSE(BdsQz::HasPeriodReference("[#003]|[1.5]|+"));
    EXPECT_FALSE(BdsQz::HasPeriodReference("[#003"));
}

}  // namespace
}  // namespace qv
