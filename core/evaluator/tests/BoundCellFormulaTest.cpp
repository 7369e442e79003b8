// Cell formulas bound to a shape of cells against the evaluator's matrix entry on the same
// cells: a bound formula gives the same bits of its number and the same target; the formulas the
// steps cannot run (conditions, texts, date operands, exchanges, cells outside) stay unbound.
// Generated formulas of every operator the steps run, over cells that make the operators' edge
// cases (zero and tiny divisors, negative roots, equal-within comparisons), cover the rest.

#include "core/evaluator/BoundCellFormula.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/formula/CompiledFormat.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

std::string BoundCellText(std::initializer_list<std::string_view> items) {
    std::string text;
    for (std::string_view item : items) {
        if (!text.empty() || item.empty()) text += formula::kItemSeparator;
        text += item;
    }
    return text;
}

bool BoundCellSameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class BoundCellFormulaTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        Context().CurrentTask.Year = "2004";
        Context().CurrentPeriod = 5;
        evaluator = std::make_unique<BdsQz>();
    }

    // Binds `compiled` to `cells` of `columns` columns and, when bound, checks it against the
    // evaluator. Whether it bound.
    bool BindAndCompare(const std::string& compiled, std::vector<double> cells, int columns) {
        FormulaProgram program;
        program.Decode(compiled, FormulaDialect::Cells);
        BoundCellFormula bound;
        const bool bindable = bound.Bind(program, cells.size(), columns);
        FormulaResult result;
        const int kind = evaluator->EvaluateOnMatrix(program, cells, result, columns);
        if (!bindable) return false;
        EXPECT_TRUE(bound.Fits(cells));
        EXPECT_EQ(kind, 1) << compiled;
        const double number = bound.Evaluate(cells);
        EXPECT_TRUE(BoundCellSameBits(number, result.Number))
            << compiled << ": " << number << " against " << result.Number;
        EXPECT_EQ(bound.TargetRow(), result.Target) << compiled;
        EXPECT_EQ(bound.TargetColumn(), result.TargetColumn) << compiled;
        EXPECT_EQ(bound.Target(), static_cast<std::size_t>((result.Target - 1) * columns + result.TargetColumn - 1));
        return true;
    }

    std::unique_ptr<BdsQz> evaluator;
};

TEST_F(BoundCellFormulaTest, BindsWhatTheStepsRunAndAgreesWithTheEvaluator) {
    namespace f = formula;
    const std::string MUL(1, f::kMultiply), DIV(1, f::kDivide), NEG(1, f::kNegate), NE(1, f::kNotEqual),
        GE(1, f::kGreaterEqual), LE(1, f::kLessEqual), AND(1, f::kAnd), OR(1, f::kOr), NOT(1, f::kNot),
        ABS(1, f::kAbs), INT(1, f::kInt), IF(1, f::kIf), THEN(1, f::kThen), ELSE(1, f::kElse), POW(1, f::kPower),
        ROOT(1, f::kRoot), EXCHANGE(1, f::kExchangeMark);
    const struct {
        std::string compiled;
        bool binds;
    } cases[] = {
        {BoundCellText({"[AA(3,2)]", "[AA(1,1)]", "[AA(2,2)]", "+", ":"}), true},
        {BoundCellText({"[AA(2,1)]", "[AA(1,2)]", "[AA(3,1)]", "-", "[1.5]", MUL, ":"}), true},
        {BoundCellText({"[AA(1,1)]", "[AA(2,2)]", "[0.00001]", DIV, ":"}), true},  // a divisor too small: 0
        {BoundCellText({"[AA(1,1)]", "[AA(2,2)]", "[AA(3,1)]", DIV, NEG, ABS, INT, ":"}), true},
        {BoundCellText({"[AA(1,1)]", "[AA(3,1)]", "[AA(1,2)]", POW, ":"}), true},
        {BoundCellText({"[AA(1,1)]", "[AA(3,1)]", "[3]", ROOT, ":"}), true},
        {BoundCellText({"[AA(1,1)]", "[AA(1,1)]", "[AA(1,2)]", "=", "[AA(2,1)]", "[AA(2,2)]", NE, AND, NOT, ":"}),
         true},
        {BoundCellText({"[AA(1,1)]", "[AA(1,1)]", "[AA(1,2)]", "<", "[AA(2,1)]", "[AA(2,2)]", GE, OR, ":"}), true},
        {BoundCellText({"[AA(1,1)]", "[AA(1,1)]", "[AA(1,2)]", ">", "[AA(2,1)]", "[AA(2,2)]", LE, "+", ":"}), true},
        {BoundCellText({"[AA(2)]", "[AA(1)]", "[2]", MUL, ":"}), true},  // one index: column 1
        {BoundCellText({"[AA(3,1)]", "[AA(1,2)]", "+", ":"}), true},      // the target read as an operand
        {BoundCellText({"[AA(3,1)]", NEG, ":"}), true},
        {BoundCellText({"[AA(1,1)]", "[12.5]"}), true},                   // no assignment mark
        {BoundCellText({"[AA(1,1)]", "[#001]", ":"}), true},  // a number in this dialect
        // Left to the evaluator.
        {BoundCellText({"[AA(1,1)]", "[?]", ":"}), false},
        {BoundCellText({"[AA(1,1)]", "[AA(2,2)]", "[0]", ">", "", IF, "[AA(3,1)]", "[7]", ":", THEN, "[AA(3,2)]",
                        "[8]", ":", ELSE}),
         false},
        {BoundCellText({"[AA(1,1)]", "[AA(3,2)]", EXCHANGE}), false},
        {BoundCellText({"[AA(0,1)]", "[1]", ":"}), false},
        {BoundCellText({"[AA(1,3)]", "[1]", ":"}), false},
        {BoundCellText({"[AA(4,1)]", "[1]", ":"}), false},
        {BoundCellText({"[AA(1,1)]", "[AA(9,9)]", "+", ":"}), false},
        {BoundCellText({"[1]", "[2]", "+"}), false},  // no target
        {BoundCellText({"[AA(1,1)]", "+", ":"}), false},  // an operator without its operands
        {"[AA(1,1)", false},
    };
    const std::vector<double> cells = {8, 2, -3, 0.004, 27, 6};  // 3 x 2
    for (const auto& c : cases) {
        EXPECT_EQ(BindAndCompare(c.compiled, cells, 2), c.binds) << c.compiled;
    }
}

TEST_F(BoundCellFormulaTest, ABindingHoldsForItsShapeOnly) {
    FormulaProgram program;
    program.Decode(BoundCellText({"[AA(3,1)]", "[AA(1,1)]", "[AA(2,1)]", "+", ":"}), FormulaDialect::Cells);
    BoundCellFormula bound;
    ASSERT_TRUE(bound.Bind(program, 3, 1));
    std::vector<double> three = {1, 2, 0};
    std::vector<double> four = {1, 2, 0, 0};
    EXPECT_TRUE(bound.Fits(three));
    EXPECT_FALSE(bound.Fits(four)) << "another count of cells is the evaluator's";
    EXPECT_FALSE(bound.Bind(program, 2, 1)) << "the target outside two cells";
    EXPECT_FALSE(bound.Bound());
    EXPECT_FALSE(bound.Fits(three));
}

// Random formulas of the operators the steps run, over cells of many magnitudes and signs: the
// same bits and targets as the evaluator, every one bound.
TEST_F(BoundCellFormulaTest, GeneratedFormulasGiveTheEvaluatorsBits) {
    namespace f = formula;
    const char binary[] = {'+', '-', f::kMultiply, f::kDivide, f::kPower, f::kRoot, '=', f::kNotEqual, '>', '<',
                           f::kGreaterEqual, f::kLessEqual, f::kAnd, f::kOr};
    const char unary[] = {f::kNegate, f::kNot, f::kAbs, f::kInt};
    const double samples[] = {0, 1, -1, 2.5, -0.004, 0.00004, 0.0049, 1e9, -7.25, 3, 0.5, 100.125};
    std::mt19937 random(43);
    constexpr int kRows = 6;
    for (int round = 0; round < 3000; ++round) {
        std::vector<double> cells(kRows);
        for (double& cell : cells) cell = samples[random() % std::size(samples)];
        const std::string target = "[AA(" + std::to_string(1 + random() % kRows) + ",1)]";
        // The target is pushed too: operators may take it.
        std::string text = target;
        int depth = 1;
        const int steps = 1 + static_cast<int>(random() % 12);
        for (int s = 0; s < steps || depth > 2; ++s) {
            const unsigned pick = random() % 10;
            if (depth < 2 || (pick < 4 && depth < f::kStackSlots - 1 && s < steps)) {
                text += f::kItemSeparator;
                if (random() % 3 == 0) {
                    text += "[" + std::to_string(samples[random() % std::size(samples)]) + "]";
                } else {
                    text += "[AA(" + std::to_string(1 + random() % kRows) + ",1)]";
                }
                ++depth;
            } else if (pick < 6) {
                text += formula::kItemSeparator;
                text += unary[random() % std::size(unary)];
            } else {
                text += formula::kItemSeparator;
                text += binary[random() % std::size(binary)];
                --depth;
            }
        }
        text += formula::kItemSeparator;
        text += formula::kAssignMark;
        EXPECT_TRUE(BindAndCompare(text, cells, 1)) << text;
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace qv
