// Generated formulas over tables A to C. Property: a formula tree written as text, compiled and
// evaluated gives what the tree itself evaluates to. Difference: where the aggregation language
// and Orvenda's overlap, both compilers accept or refuse a text alike, their compiled texts agree
// item for item once Orvenda's value numbers are read as table cells, and both evaluators give
// the same kind, number, truth and target over the same values.

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aggregation/core/evaluator/BdsQz.h"
#include "aggregation/core/evaluator/tests/FormulaTrees.h"
#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/formula/cffx.h"
#include "testing/MachineRoot.h"
#include "testing/SampleSize.h"

namespace qv {
namespace {

using test::kTreeTables;
using test::TreeFormula;
using test::TreeGenerator;

constexpr int kPeriod = 5;
constexpr int kFirstValue[] = {1, 7, 32};  // Orvenda's value numbers of A, B and C

bool SameNumber(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Orvenda's compiled text with every [#fff] written as the aggregation cell it stands for.
std::string AsCells(const std::string& compiled) {
    std::string out;
    for (std::size_t i = 0; i < compiled.size(); ++i) {
        if (compiled.compare(i, 2, "[#") == 0) {
            std::size_t end = compiled.find(']', i);
            const int n = std::atoi(compiled.substr(i + 2, end - i - 2).c_str());
            int t = 2;
            while (t > 0 && n < kFirstValue[t]) --t;
            out += "[#" + std::string(1, kTreeTables[t].Letter) + std::to_string(n - kFirstValue[t] + 1) + "]";
            i = end;
        } else {
            out += compiled[i];
        }
    }
    return out;
}

class AggFormulaTreesTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        Context().CurrentTask.PeriodKind = kPeriodMonthly;
        Context().CurrentPeriod = kPeriod;
        for (int t = 0; t < 3; ++t) {
            agg.Tables[static_cast<std::size_t>(t)] = {static_cast<std::int16_t>(kTreeTables[t].Rows),
                                                       static_cast<std::int16_t>(kTreeTables[t].Columns)};
            unit.Tables[static_cast<std::size_t>(t)] = {static_cast<std::int16_t>(kTreeTables[t].Rows),
                                                        static_cast<std::int16_t>(kTreeTables[t].Columns),
                                                        static_cast<std::int16_t>(kFirstValue[t])};
        }
        unit.FormulaUse = kPerUnitFormulaUse;
    }

    // Values of the three tables, the same cells laid end to end for Orvenda.
    void FillValues(std::mt19937& random) {
        static const double pool[] = {0, 1, -1, 2, 0.5, 3, 1.004, -2.5, 10, 0.00002, 7, 100};
        values.clear();
        tables.clear();
        cells.resize(3);
        for (std::size_t t = 0; t < 3; ++t) {
            cells[t].clear();
            for (int i = 0; i < kTreeTables[t].Rows * kTreeTables[t].Columns; ++i) {
                cells[t].push_back(pool[random() % std::size(pool)]);
                values.push_back(cells[t].back());
            }
            tables.push_back(cells[t]);
        }
    }

    AggFormulaCompiler agg;
    cffx unit;
    std::vector<std::vector<double>> cells;
    std::vector<double> values;
    std::vector<std::span<const double>> tables;
};

TEST_F(AggFormulaTreesTest, CompiledFormulasEvaluateAsTheirTrees) {
    TreeGenerator generator(20261214, kPeriod);
    sumbrant::BdsQz qz;
    int evaluated = 0;
    const int rounds = test::SampleSize({.deep = 20000, .everyday = 3000, .sanitized = 1000});
    for (int i = 0; i < rounds; ++i) {
        FillValues(generator.Random());
        const int kind = 1 + generator.Below(3);
        const int mode = kind == 1 ? kLogicalMode : 1;
        const bool compute = kind == 2;
        const TreeFormula formula = generator.Formula(compute);
        std::string text = generator.Write(formula, compute);
        const std::string source = text;
        std::string compiled;
        if (CompileAggFormula(agg, text, compiled, kind) != 1) {
            ASSERT_EQ(agg.ErrorState(), 10) << source;  // only the fixed sizes may refuse it
            continue;
        }
        FormulaResult result;
        const int got = qz.EvaluateAggInterTableFormula(compiled, tables, result, mode);
        const TreeGenerator::Outcome expected = generator.Evaluate(formula, tables);
        SCOPED_TRACE(source);
        if (expected.none) {
            EXPECT_EQ(got, kResultNone);
            continue;
        }
        ++evaluated;
        if (mode == kLogicalMode) {
            ASSERT_EQ(got, kResultInteger);
            EXPECT_EQ(result.Integer, TruncateToInteger(expected.value));
            continue;
        }
        ASSERT_EQ(got, kResultNumber);
        EXPECT_TRUE(SameNumber(result.Number, expected.value)) << result.Number << " " << expected.value;
        if (compute) {
            const TreeFormula::Branch& branch = *expected.branch;
            EXPECT_EQ(result.Text[0], kTreeTables[branch.targetTable].Letter);
            EXPECT_EQ(result.Target,
                      TreeGenerator::CellIndex(branch.targetTable, branch.targetRow, branch.targetColumn) - 1);
        }
    }
    EXPECT_GT(evaluated, rounds / 3);
}

// A text broken the ways a typist breaks it: a character dropped, or one of ( ) + * / < > = &
// put in, though not inside a cell's brackets (where Orvenda reads to the ")" and the
// aggregation language ends the cell at the operator).
std::string Break(std::string text, TreeGenerator& generator) {
    if (text.empty()) {
        return text;
    }
    const std::size_t at = static_cast<std::size_t>(generator.Below(static_cast<int>(text.size())));
    if (generator.Below(2) == 0) {
        text.erase(at, 1);
    } else {
        const std::size_t open = text.rfind('(', at == 0 ? 0 : at - 1);
        const std::size_t close = text.rfind(')', at == 0 ? 0 : at - 1);
        const bool inCell = at > 0 && open != std::string::npos && open > 0 && text[open - 1] >= 'A' &&
                            text[open - 1] <= 'C' && (close == std::string::npos || close < open);
        if (inCell) {
            return text;
        }
        static const char inserts[] = "()+*/<>=&";
        text.insert(at, 1, inserts[generator.Below(9)]);
    }
    return text;
}

TEST_F(AggFormulaTreesTest, BothLanguagesAgreeWhereTheyOverlap) {
    TreeGenerator generator(35, kPeriod);
    sumbrant::BdsQz aggregation;
    BdsQz orvenda;
    int accepted = 0;
    int refused = 0;
    const int rounds = test::SampleSize({.deep = 20000, .everyday = 3000, .sanitized = 1000});
    for (int i = 0; i < rounds; ++i) {
        FillValues(generator.Random());
        const int kind = 1 + generator.Below(3);
        const int mode = kind == 1 ? kLogicalMode : 1;
        const TreeFormula formula = generator.Formula(kind == 2);
        std::string text = generator.Write(formula, kind == 2);
        if (generator.Below(3) == 0) {
            text = Break(text, generator);
        }
        std::string aggText = text;
        std::string unitText = text;
        std::string aggCompiled;
        std::string unitCompiled;
        const int aggOk = CompileAggFormula(agg, aggText, aggCompiled, kind);
        const int unitOk = unit.CompileFormula(unitText, unitCompiled, kind);
        SCOPED_TRACE(text);
        // Orvenda reads the left end of a range up to the "&", dropping what stands between its
        // ")" and the "&" (C(3,1)/&C(4) is C(3,1)&C(4)); the aggregation compiler refuses it.
        bool loose = false;
        for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) {
            loose = loose || at == 0 || text[at - 1] != ')';
        }
        if (loose) {
            EXPECT_EQ(aggOk, 0);
            continue;
        }
        ASSERT_EQ(aggOk, unitOk) << "errors " << agg.ErrorState() << " and " << unit.ErrorState();
        if (aggOk == 0) {
            ++refused;
            continue;
        }
        ++accepted;
        ASSERT_EQ(AsCells(unitCompiled), aggCompiled);

        FormulaResult aggResult;
        FormulaResult unitResult;
        const int aggKind = aggregation.EvaluateAggInterTableFormula(aggCompiled, tables, aggResult, mode);
        const int unitKind = orvenda.EvaluateFormulaForTable(unitCompiled, values, unitResult, mode, 1, {}, 0, {});
        ASSERT_EQ(aggKind, unitKind);
        if (aggKind == kResultInteger) {
            EXPECT_EQ(aggResult.Integer, unitResult.Integer);
        } else if (aggKind == kResultNumber) {
            EXPECT_TRUE(SameNumber(aggResult.Number, unitResult.Number));
            // Orvenda's target is a value's place among all three tables' values (0 also when
            // there is no cell).
            if (aggResult.Text[0] == 0) {
                EXPECT_EQ(unitResult.Target, 0);
                continue;
            }
            const int n = unitResult.Target + 1;
            int t = 2;
            while (t > 0 && n < kFirstValue[t]) --t;
            EXPECT_EQ(aggResult.Text[0], kTreeTables[t].Letter);
            EXPECT_EQ(aggResult.Target, n - kFirstValue[t]);
        }
    }
    EXPECT_GT(accepted, rounds / 3);
    EXPECT_GT(refused, rounds / 10);
}

}  // namespace
}  // namespace qv
