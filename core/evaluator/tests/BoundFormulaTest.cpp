// Formulas bound to a layout, one record at a time and by blocks of records, against the decoded
// program run as it stands: generated formulas of numbers, texts and code fields over generated
// records (with a previous period's database of most of the same enterprises, sorted by main
// code) must give the same result kinds, the same texts, the same bits of every number and the
// same targets; the block checks the same logical results as masks. Constants and value fields
// right of an operator (which the operator reads itself) come in every position.

#include "core/evaluator/BoundFormula.h"

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/evaluator/tests/EvaluatorFixture.h"
#include "core/formula/CompiledFormat.h"
#include "core/store/r_open.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

constexpr std::string_view kData = test::kPeriodData;
constexpr std::string_view kDatabase = "UNIT.043";
constexpr int kValues = 6;
constexpr int kFirstValue = test::kCodeFields + 1;

// The layout of the fixture with values 2 and 3 scaled integers too, without decimals and with 4,
// so that every divisor is met.
std::vector<FieldDescriptor> Layout() {
    std::vector<FieldDescriptor> fields = test::EnterpriseLayout(kValues);
    std::uint16_t next = fields[kFirstValue - 1].First;
    for (std::size_t i = kFirstValue - 1; i < fields.size(); ++i) {
        FieldDescriptor& field = fields[i];
        if (i == kFirstValue || i == kFirstValue + 1) {
            field.Type = kFieldScaled32;
            field.Decimals = static_cast<std::int16_t>(i == kFirstValue ? 0 : 4);
        }
        field.First = next;
        next = static_cast<std::uint16_t>(next + FieldByteCount(field.Type, field.Width));
        field.Last = static_cast<std::uint16_t>(next - 1);
    }
    return fields;
}

std::string Code(int enterprise) { return "E" + std::to_string(1000 + enterprise); }

class BoundFormulaTest : public test::PeriodDataTest {
protected:
    // Values that meet every rule: zeros, near-equal pairs, halves for INT, large and negative.
    double RandomValue() {
        static const double kValuesMet[] = {0, 1, -1, 0.5, 2.49999, 2.5, -2.5, 1.004, 1.006, 0.00004, 100, 12345.678};
        switch (random() % 3) {
            case 0: return kValuesMet[random() % std::size(kValuesMet)];
            case 1: return static_cast<double>(static_cast<int>(random() % 2000001) - 1000000) / 100.0;
            default: return static_cast<double>(static_cast<int>(random() % 201) - 100);
        }
    }

    std::vector<std::uint8_t> RandomRecord(int enterprise) {
        test::EnterpriseRecord unit(fields);
        unit.Code(1, random() % 2 ? Code(enterprise) : "e" + Code(enterprise).substr(1));  // case is ignored
        static const char* const kRegions[] = {"", "ABC", "xabcy", "33A", "$1", "ab"};
        unit.Code(2, kRegions[random() % std::size(kRegions)]);
        unit.Code(3, std::to_string(static_cast<int>(random() % 20000) - 100) + (random() % 2 ? "X" : ""));
        for (int i = 1; i <= kValues; ++i) unit.Value(i, RandomValue());
        return unit.Bytes();
    }

    // The previous period's database: every enterprise but every fifth, in main-code order.
    void WritePrevious(int enterprises) {
        std::string name(kDatabase);
        name.back() = '2';
        r_open file(name, kModeCreate, kRecordVersion, kTypePlain, fields.back().Last, kData);
        ASSERT_TRUE(file.IsOpen());
        ASSERT_GT(file.WriteFields(static_cast<int>(fields.size()), fields.data()), 0);
        std::int32_t n = 0;
        for (int e = 0; e < enterprises; ++e) {
            if (e % 5 == 4) continue;
            ASSERT_GT(file.WriteRecord(++n, RandomRecord(e).data()), 0);
        }
        ASSERT_EQ(file.Close(), 0);
    }

    std::string Operand() {
        const auto value = [&] { return std::to_string(static_cast<int>(random() % (kValues + 3))); };
        const auto code = [&] { return std::to_string(static_cast<int>(random() % 5)); };  // Z0 and Z4 fail
        switch (random() % 18) {
            case 12: return "[Z" + code() + "]";
            case 13: {
                static const char* const kTexts[] = {"[\"ABC\"]", "[\"AB\"]", "[\"$1\"]", "[\"\"]", "[AA(1,2)]"};
                return kTexts[random() % std::size(kTexts)];
            }
            case 14: return "[L$(Z" + code() + "," + std::to_string(static_cast<int>(random() % 4)) + ")]";
            case 15: return "[R$(Z" + code() + "," + std::to_string(static_cast<int>(random() % 4)) + ")]";
            case 16:
                return "[M$(Z" + code() + "," + std::to_string(static_cast<int>(random() % 4)) + "," +
                       std::to_string(static_cast<int>(random() % 4)) + ")]";
            case 17: return random() % 2 ? "[VAL(Z3)]" : "[VAL(\"12.5X\")]";
            case 0: return "[" + std::to_string(static_cast<int>(random() % 7) - 1) + "]";
            case 1: return "[0.005]";
            case 2: return "[#" + value() + ".-1]";
            case 3: return "[#" + value() + ".00]";
            case 4: return "[#" + value() + ".MM]";
            case 5: return "[#" + value() + (random() % 2 ? ".2004]" : ".2003]");
            case 6: return random() % 2 ? "[?]" : "[$N]";
            case 7: return "[#" + value() + ".02]";
            default: return "[#" + value() + "]";
        }
    }

    // An expression in postfix, with every operator the numeric steps have.
    std::string Expression(int depth) {
        static const char kBinary[] = {'+', '-', formula::kMultiply, formula::kDivide, '=', formula::kNotEqual,
                                       '>', '<', formula::kGreaterEqual, formula::kLessEqual, formula::kAnd,
                                       formula::kOr, formula::kPower, formula::kRoot};
        static const char kUnary[] = {formula::kNegate, formula::kNot, formula::kAbs, formula::kInt};
        if (depth == 0 || random() % 3 == 0) return Operand();
        if (random() % 4 == 0) return Expression(depth - 1) + "|" + kUnary[random() % std::size(kUnary)];
        return Expression(depth - 1) + "|" + Expression(depth - 1) + "|" + kBinary[random() % std::size(kBinary)];
    }

    // A branch: an expression, or an assignment to a value (some outside the value fields).
    std::string Branch() {
        if (random() % 3 == 0) {
            return "[#" + std::to_string(static_cast<int>(random() % (kValues + 2))) + "]|" + Expression(2) + "|:";
        }
        return Expression(3);
    }

    // A formula: a branch, or an IF chain with or without ELSE, sometimes ELSE IF.
    std::string Formula() {
        const std::string IF(1, formula::kIf), THEN(1, formula::kThen), ELSE(1, formula::kElse);
        switch (random() % 4) {
            case 0: return Expression(2) + "||" + IF + "|" + Branch() + "|" + THEN;
            case 1: return Expression(2) + "||" + IF + "|" + Branch() + "|" + THEN + "|" + Branch() + "|" + ELSE;
            case 2:
                return Expression(1) + "||" + IF + "|" + Branch() + "|" + THEN + "|" + Expression(1) + "||" + IF +
                       "|" + Branch() + "|" + THEN + "|" + Branch() + "|" + ELSE + "|" + ELSE;
            default: return Branch();
        }
    }

    std::mt19937 random{20040301};
    std::vector<FieldDescriptor> fields = Layout();
};

TEST_F(BoundFormulaTest, RecordsAndBlocksGiveTheDecodedProgramsResults) {
    constexpr int kEnterprises = 700;  // blocks of the previous period's database are read on the way
    WritePrevious(kEnterprises);
    std::vector<std::uint8_t> records;
    for (int e = 0; e < kEnterprises; ++e) {
        const std::vector<std::uint8_t> record = RandomRecord(e);
        records.insert(records.end(), record.begin(), record.end());
    }
    const std::size_t length = fields.back().Last;
    const int last = static_cast<int>(fields.size());

    BdsQz reference;
    ASSERT_GT(reference.OpenPreviousPeriodDatabase(kDatabase), 0);
    BdsQz bdsqz;
    ASSERT_GT(bdsqz.OpenPreviousPeriodDatabase(kDatabase), 0);

    constexpr int kFormulas = 40;
    int compact = 0;
    for (int round = 0; round < 12; ++round) {
        // Every other round on the block entries' copy for any processor.
        AllowWideBlockLanes(round % 2 == 0);
        std::vector<std::string> texts;
        std::vector<BoundFormula> bound(kFormulas);
        for (int f = 0; f < kFormulas; ++f) {
            texts.push_back(Formula());
            FormulaProgram program;
            ASSERT_TRUE(program.Decode(texts.back(), FormulaDialect::Record)) << texts.back();
            bdsqz.Bind(bound[static_cast<std::size_t>(f)], program, length, kFirstValue, last, fields);
            compact += bound[static_cast<std::size_t>(f)].Compact();
        }
        for (int mode : {0, kLogicalMode}) {
            FormulaResult results[kBlockLanes];
            int kinds[kBlockLanes];
            for (int at = 0; at < kEnterprises;) {
                const int taken = bdsqz.PrepareBlock(std::span(records).subspan(at * length), length, fields);
                ASSERT_GT(taken, 0);
                for (int f = 0; f < kFormulas; ++f) {
                    const BoundFormula& formula = bound[static_cast<std::size_t>(f)];
                    const BlockChecks checks = mode == kLogicalMode ? bdsqz.CheckBlock(formula) : BlockChecks{};
                    ASSERT_EQ(checks.Holds & ~checks.Evaluated, 0U);
                    if (taken < 64) {
                        ASSERT_EQ(checks.Evaluated >> taken, 0U);  // nothing for lanes past the block
                    }
                    bdsqz.EvaluateBlock(formula, results, kinds, mode);
                    for (int k = 0; k < taken; ++k) {
                        const std::span<const std::uint8_t> record(records.data() + (at + k) * length, length);
                        FormulaResult expected;
                        const int kind = reference.EvaluateFormula(texts[static_cast<std::size_t>(f)], record,
                                                                   expected, mode, kFirstValue, last, fields);
                        ASSERT_EQ(kinds[k], kind) << texts[static_cast<std::size_t>(f)] << " record " << at + k;
                        ASSERT_TRUE(test::SameResult(results[k], expected))
                            << texts[static_cast<std::size_t>(f)] << " record " << at + k << ": " << results[k].Number
                            << " against " << expected.Number;
                        if (mode == kLogicalMode) {
                            ASSERT_EQ((checks.Evaluated >> k) & 1U, kind == kResultInteger ? 1U : 0U)
                                << texts[static_cast<std::size_t>(f)] << " record " << at + k;
                            ASSERT_EQ((checks.Holds >> k) & 1U, expected.Integer != 0 ? 1U : 0U)
                                << texts[static_cast<std::size_t>(f)] << " record " << at + k;
                        }
                    }
                }
                // One record at a time, the formulas in turn, as a run without blocks goes.
                for (int k = 0; k < taken; ++k) {
                    const std::span<const std::uint8_t> record(records.data() + (at + k) * length, length);
                    for (int f = 0; f < kFormulas; ++f) {
                        FormulaResult single;
                        FormulaResult expected;
                        const std::string& text = texts[static_cast<std::size_t>(f)];
                        ASSERT_EQ(bdsqz.EvaluateFormula(bound[static_cast<std::size_t>(f)], record, single, mode),
                                  reference.EvaluateFormula(text, record, expected, mode, kFirstValue, last, fields))
                            << text;
                        ASSERT_TRUE(test::SameResult(single, expected)) << text;
                    }
                }
                at += taken;
            }
        }
    }
    AllowWideBlockLanes(true);
    // Most generated formulas run as bound steps; the rest (another period named) as programs.
    EXPECT_GT(compact, 12 * kFormulas / 2);
}

// An evaluator matching its pass's context (the estimation tables' passes over other periods)
// reads qualified operands its own way: "MM", "00" and relative periods count from the current
// task's period, not the pass's. Bound formulas there give the program's results: a selection
// condition and band criteria as the tables write them, and generated formulas with every kind
// of qualified operand, in a pass of period 2 while the task is current in period 3.
TEST_F(BoundFormulaTest, InAContextMatchingPassBoundFormulasGiveTheProgramsResults) {
    const std::string AND(1, formula::kAnd), GE(1, formula::kGreaterEqual), NE(1, formula::kNotEqual);
    std::vector<std::string> texts = {
        "[#2]|[0]|" + NE,                                            // the selection condition
        "[#1]|[-5]|" + GE + "|[#1]|[5]|<|" + AND,                    // a band of [#1]
        "[#3]|[0.5]|" + GE + "|[#4]|[100]|<|" + AND,                 // over doubles
        "[#1.MM]|[0]|" + NE, "[#1.00]|[0]|" + NE, "[#1.-1]|[0]|" + NE, "[#1.02]|[0]|" + NE,
        "[#1.03]|[0]|" + NE, "[#1.2004]|[0]|" + NE, "[#1.2003]|[0]|" + NE,
        "[#2]|[#2.-1]|+|[0]|" + NE,
    };
    for (int f = 0; f < 60; ++f) texts.push_back(Formula());
    const std::size_t length = fields.back().Last;
    const int last = static_cast<int>(fields.size());
    BdsQz reference;
    BdsQz bdsqz;
    for (BdsQz* evaluator : {&reference, &bdsqz}) {
        evaluator->SetContextMatch(true);
        evaluator->SetYear(2004);
        evaluator->SetPeriod(2);
    }
    std::vector<BoundFormula> bound(texts.size());
    for (std::size_t f = 0; f < texts.size(); ++f) {
        FormulaProgram program;
        ASSERT_TRUE(program.Decode(texts[f], FormulaDialect::Record)) << texts[f];
        bdsqz.Bind(bound[f], program, length, kFirstValue, last, fields);
    }
    // The generation's own kinds run as bound steps.
    for (std::size_t f = 0; f < 3; ++f) EXPECT_TRUE(bound[f].Compact() && !bound[f].ReadsQualified()) << texts[f];
    for (int e = 0; e < 300; ++e) {
        const std::vector<std::uint8_t> record = RandomRecord(e);
        for (int mode : {0, kLogicalMode}) {
            for (std::size_t f = 0; f < texts.size(); ++f) {
                FormulaResult single;
                FormulaResult expected;
                ASSERT_EQ(bdsqz.EvaluateFormula(bound[f], record, single, mode),
                          reference.EvaluateFormula(texts[f], record, expected, mode, kFirstValue, last, fields))
                    << texts[f] << " record " << e;
                ASSERT_TRUE(test::SameResult(single, expected)) << texts[f] << " record " << e;
            }
        }
    }
}

// A formula bound before the run changed its period, or for records of another length, still
// gives the program's results.
TEST_F(BoundFormulaTest, AStaleBindingRunsTheProgram) {
    BdsQz bdsqz;
    FormulaProgram program;
    ASSERT_TRUE(program.Decode("[?]|[#1]|+", FormulaDialect::Record));
    BoundFormula formula;
    const std::size_t length = fields.back().Last;
    bdsqz.Bind(formula, program, length, kFirstValue, static_cast<int>(fields.size()), fields);
    ASSERT_TRUE(formula.Compact());
    test::EnterpriseRecord unit(fields);
    unit.Value(1, 2);
    FormulaResult result;
    ASSERT_EQ(bdsqz.EvaluateFormula(formula, unit.Bytes(), result, 0), kResultNumber);
    EXPECT_EQ(result.Number, 5);
    bdsqz.SetPeriod(7);
    ASSERT_EQ(bdsqz.EvaluateFormula(formula, unit.Bytes(), result, 0), kResultNumber);
    EXPECT_EQ(result.Number, 9);
    std::vector<std::uint8_t> shorter(unit.Bytes().begin(), unit.Bytes().begin() + 20);
    ASSERT_EQ(bdsqz.EvaluateFormula(formula, shorter, result, 0), kResultNumber);
    EXPECT_EQ(result.Number, 7);  // [#1] lies outside the record: 0
}

// A value number that names no value field, in a layout whose value fields would start at field
// 0, reads 0 instead of the descriptor before the first.
TEST_F(BoundFormulaTest, AValueBeforeTheFirstFieldReadsZero) {
    BdsQz bdsqz;
    FormulaResult result;
    test::EnterpriseRecord unit(fields);
    ASSERT_EQ(bdsqz.EvaluateFormula("[#1]|[1]|+", unit.Bytes(), result, 0, 0, static_cast<int>(fields.size()),
                                    fields),
              kResultNumber);
    EXPECT_EQ(result.Number, 1);
}

}  // namespace
}  // namespace qv
