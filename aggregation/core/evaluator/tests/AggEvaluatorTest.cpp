// The aggregation evaluator: compiled formulas and values to results (kind, number, truth,
// target), inter-table formulas, the previous period read by unit number, texts that must fail
// safely, and the bound and block entries giving what the program gives.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aggregation/core/evaluator/BdsQz.h"
#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/formula/tests/AggFormulaFixture.h"
#include "core/context/TaskContext.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"

namespace qv {
namespace {

using test::AggFormulaFixture;

// Writes a value file of records of `cells` doubles into DATA.
void WriteValueFile(std::string_view name, int cells, const std::vector<std::vector<double>>& records) {
    // Each record starts as zero bytes of the full length, so a short one is padded with cells of
    // 0 and a long one is cut. With 6 cells and 4 values, 32 bytes are copied and the last 16 stay
    // zero.
    std::vector<std::string> bytes;
    for (const std::vector<double>& record : records) {
        std::string b(static_cast<std::size_t>(cells) * 8, '\0');
        std::memcpy(b.data(), record.data(), std::min(record.size(), static_cast<std::size_t>(cells)) * 8);
        bytes.push_back(b);
    }
    test::WriteRecords(test::kAggData, name, cells * 8, bytes);
}

// Joins the compiler and the evaluator: Run compiles a source text and evaluates the result with
// the fixture's one qz, which also keeps the opened previous period between calls. Tests that need
// exact or broken compiled texts skip Run and call qz directly.
class AggEvaluatorTest : public AggFormulaFixture {
protected:
    // Compiles `source` (A 3 x 2, B 5 x 5, C floating) and evaluates it over `record`.
    int Run(const std::string& source, int kind, std::span<const double> record, int mode, FormulaResult& result) {
        // The compiler is given a copy, so the caller's source stays as it was for the failure
        // messages. A failed compile is reported with EXPECT because ASSERT cannot be used in a
        // function that returns a value; evaluation then still runs.
        std::string text = source;
        std::string compiled;
        EXPECT_EQ(CompileAggFormula(cx, text, compiled, kind), 1) << source << " error " << cx.ErrorState();
        return qz.EvaluateAggFormula(compiled, record, result, mode);
    }

    sumbrant::BdsQz qz;
};

// One formula with its expected outcome. The number is compared as an integer for kResultInteger
// and within 1e-9 for kResultNumber. The target is checked only where a letter is given.
struct Case {
    const char* source;
    int kind;
    int mode;
    int expectedKind;
    double number;   // kResultNumber: the number; kResultInteger: the truth
    char letter;     // kResultNumber: the target's letter (0 none)
    int target;      // its index - 1
};

TEST_F(AggEvaluatorTest, FormulasGiveTheirResults) {
    // A 3 x 2: cells 1..6.
    const std::vector<double> a = {10, 0.00001, 1.004, 1.006, 2.5, -8};
    // True is -1 and false is 0, so ABS(-8) + NOT 0 is 8 - 1 = 7. Cells count along the rows:
    // A(3,1) in a 3 x 2 table is cell 5, target 4. INT rounds to the nearest whole number with
    // halves going up: 2.5 gives 3, -2.5 gives -2 and -1.6 gives -2. A divisor of 0.0001 still
    // divides, while 0.00001 counts as zero and the quotient is 0.
    const Case cases[] = {
        {"A(1,1)>A(1,2)", 1, 2, kResultInteger, -1, 0, 0},
        {"A(1,1)<A(1,2)", 1, 2, kResultInteger, 0, 0, 0},
        {"A(2,1)=1", 1, 2, kResultInteger, -1, 0, 0},       // 1.004 = 1
        {"A(2,1)<>1", 1, 2, kResultInteger, 0, 0, 0},
        {"A(2,2)=1", 1, 2, kResultInteger, 0, 0, 0},        // 1.006 = 1 is false
        {"A(2,2)<>1", 1, 2, kResultInteger, -1, 0, 0},
        {"0.005=0", 1, 2, kResultInteger, 0, 0, 0},         // exactly 0.005 apart: neither
        {"0.005<>0", 1, 2, kResultInteger, 0, 0, 0},
        {"A(1,1)/A(1,2)", 3, 1, kResultNumber, 0, 'A', 0},   // 10 / 0.00001 gives 0
        {"A(1,1)/0.0001", 3, 1, kResultNumber, 100000, 'A', 0},
        {"INT(A(3,1))", 3, 1, kResultNumber, 3, 'A', 4},
        {"INT(2.4)+INT(-2.5)*10+INT(-1.6)*100", 3, 1, kResultNumber, 2 - 20 - 200, 0, 0},
        {"8^2", 3, 1, kResultNumber, 64, 0, 0},
        {"8!3", 3, 1, kResultNumber, 2, 0, 0},
        {"8!0", 3, 1, kResultNumber, 8, 0, 0},
        {"A(3,2)!3", 3, 1, kResultNumber, -8, 'A', 5},
        {"ABS(A(3,2))+NOT 0", 3, 1, kResultNumber, 7, 'A', 5},
        {"A(1,1)>0 AND A(3,2)<0 OR 0", 1, 2, kResultInteger, -1, 0, 0},
        {"A(1,1)*2", 1, 2, kResultInteger, 20, 0, 0},        // truncated toward zero
        {"A(1,1)/4", 1, 2, kResultInteger, 2, 0, 0},
        {"A(3,1)=A(1,1)*2", 2, 1, kResultNumber, 20, 'A', 4},
        {"?*10", 3, 1, kResultNumber, 50, 0, 0},
        {"\"AB\"+1", 3, 1, kResultNumber, 1, 0, 0},          // a quoted text is 0
        {"IF A(1,1)>5 THEN A(3,1)=1 ELSE A(3,2)=2", 2, 1, kResultNumber, 1, 'A', 4},
        {"IF A(1,1)>50 THEN A(3,1)=1 ELSE A(3,2)=2", 2, 1, kResultNumber, 2, 'A', 5},
        {"IF A(1,1)>50 THEN A(3,1)=1", 2, 1, kResultNone, 0, 0, 0},
        {"IF A(1,1)>50 THEN 1 ELSE IF A(1,1)>5 THEN A(2,1) ELSE 3", 3, 1, kResultNumber, 1.004, 'A', 2},
        {"IF A(1,1)>5 THEN A(1,1)>50 ELSE 1", 1, 2, kResultInteger, 0, 0, 0},
        {"B(1,1)+A(1,1)", 3, 1, kResultNumber, 20, 'B', 0},  // the letter is the target's; cells the record's
    };
    for (const Case& c : cases) {
        FormulaResult result;
        // The item ? gives the current period, so "?*10" is 50 only while this is 5.
        Context().CurrentPeriod = 5;
        const int kind = Run(c.source, c.kind, a, c.mode, result);
        EXPECT_EQ(kind, c.expectedKind) << c.source;
        if (c.expectedKind == kResultInteger) {
            EXPECT_EQ(result.Integer, static_cast<int>(c.number)) << c.source;
        } else if (c.expectedKind == kResultNumber) {
            EXPECT_NEAR(result.Number, c.number, 1e-9) << c.source;
            EXPECT_EQ(result.Text[0], c.letter) << c.source;
            // Letter 0 means the result names no cell, so its target is left uncompared.
            if (c.letter != 0) {
                EXPECT_EQ(result.Target, c.target) << c.source;
            }
        }
    }
}

TEST_F(AggEvaluatorTest, BadTextsGiveNothingAndReadNothingOutside) {
    // Only four cells, so index 9 is outside. Reading there gives 0 and the rest of the formula
    // still counts: [#A9] + [#A1] is 0 + 1. Assigning there gives no result at all.
    const std::vector<double> record = {1, 2, 3, 4};
    struct Bad {
        const char* text;
        int mode;
        int kind;
        double number;
    } cases[] = {
        {"", 1, kResultNone, 0},
        {"[#A9]|[1]|:", 1, kResultNone, 0},            // a target outside the record stores nothing
        {"[#A0]|[1]|:", 1, kResultNone, 0},
        {"[#A9]|[#A1]|+", 1, kResultNumber, 1},         // outside reads 0
        {"[#A99999999999]|[#A4]|+", 1, kResultNumber, 4},
        {"[#A-1]|[1]|+", 1, kResultNone, 0},            // does not decode
        {"[#a1]", 1, kResultNone, 0},
        {"[#1]", 1, kResultNone, 0},
        {"[#A1x]", 1, kResultNone, 0},
        {"[#A1]|[#A2", 1, kResultNone, 0},
        {"[#A1]|+", 1, kResultNone, 0},                 // an operator short of operands
        {"[#A1]|\x07", 1, kResultNone, 0},
        {"[#Z1]|[#A2]|+", 1, kResultNumber, 3},         // a letter past Y still reads the record
        {"[#A1.00]", 1, kResultNumber, 0},              // no previous record
        {"[#A1.XYZ]|[1]|+", 1, kResultNumber, 1},
        {"[ABC]|[2.5]|+", 1, kResultNumber, 2.5},
        {"[#A1]|[0]|>||\x13|[1]|\x14", 2, kResultInteger, 1},
    };
    // The last case has mode 2 and a condition that holds, 1 > 0. Its result is the chosen value
    // 1, not the truth value -1, since mode 2 turns whatever number is left into an integer.
    for (const Bad& c : cases) {
        FormulaResult result;
        EXPECT_EQ(qz.EvaluateAggFormula(c.text, record, result, c.mode), c.kind) << c.text;
        if (c.kind == kResultNumber) {
            EXPECT_EQ(result.Number, c.number) << c.text;
        }
    }
    // Twenty operands do not fit the stack.
    std::string deep;
    // The operands all come before the first operator, so they wait on the stack together and its
    // greatest depth equals their count.
    for (int i = 0; i < 20; ++i) {
        deep += "[1]|";
    }
    // Joining n operands takes n - 1 additions: 19 here and 18 for the text that fits. The formula
    // is therefore complete, and only its depth can make it fail.
    for (int i = 0; i < 19; ++i) {
        deep += "+|";
    }
    // Drops the last '|', which would otherwise leave an empty item at the end.
    deep.pop_back();
    FormulaResult result;
    // Too deep a formula must give no result, not a sum of the operands that did fit.
    EXPECT_EQ(qz.EvaluateAggFormula(deep, record, result, 1), kResultNone);
    std::string fits;  // nineteen do
    for (int i = 0; i < 19; ++i) {
        fits += "[1]|";
    }
    for (int i = 0; i < 18; ++i) {
        fits += "+|";
    }
    fits.pop_back();
    EXPECT_EQ(qz.EvaluateAggFormula(fits, record, result, 1), kResultNumber);
    // Nineteen ones add up to 19, which shows that no operand was lost at the limit.
    EXPECT_EQ(result.Number, 19);
}

TEST_F(AggEvaluatorTest, InterTableFormulasReadOneRecordPerLetter) {
    const std::vector<double> a = {1, 2, 3, 4, 5, 6};
    std::vector<double> b(25, 0.0);
    // B is 5 x 5, so B(2,3) is cell 1 * 5 + 3 = 8, at index 7.
    b[7] = 100;
    // Here the letter picks the record, A first and B second, unlike EvaluateAggFormula, which
    // reads cells of all letters from its one record.
    const std::span<const double> tables[] = {a, b, {}};  // C has no record
    std::string text = "B(2,3)=A(3,2)+B(2,3)+C(4)+A0(1,1)";
    std::string compiled;
    ASSERT_EQ(CompileAggFormula(cx, text, compiled, 2), 1);
    FormulaResult result;
    EXPECT_EQ(qz.EvaluateAggInterTableFormula(compiled, tables, result, 1), kResultNumber);
    // A(3,2) is 6 and B(2,3) is 100. C has no record and no previous period is open, so C(4) and
    // A0(1,1) add 0 each, giving 106.
    EXPECT_EQ(result.Number, 106);
    EXPECT_EQ(result.Text[0], 'B');
    EXPECT_EQ(result.Target, 7);
    // A target in a table without a record, or beyond its record, stores nothing.
    EXPECT_EQ(qz.EvaluateAggInterTableFormula("[#C1]|[1]|:", tables, result, 1), kResultNone);
    EXPECT_EQ(qz.EvaluateAggInterTableFormula("[#A7]|[1]|:", tables, result, 1), kResultNone);
    // Y lies past the three spans passed in. Reading it gives 0, so the sum is 0 + 2.
    EXPECT_EQ(qz.EvaluateAggInterTableFormula("[#Y1]|[#A2]|+", tables, result, 1), kResultNumber);
    EXPECT_EQ(result.Number, 2);
    EXPECT_EQ(qz.EvaluateAggInterTableFormula("[#A6]|[#B8]|<", tables, result, 2), kResultInteger);
    EXPECT_EQ(result.Integer, -1);
}

TEST_F(AggEvaluatorTest, PreviousPeriodIsTheUnitsRecordOfTheFileBefore) {
    // The current period is 5 here, so file 04 is the one before. Unit 2 holds ten times the
    // values of unit 1, so reading the wrong record would change the result.
    WriteValueFile("HZBDATA.04A", 6, {{1, 2, 3, 4, 5, 6}, {10, 20, 30, 40, 50, 60}});
    const std::vector<double> current = {7, 7, 7, 7, 7, 7};
    std::string text = "A(1,2)=A0(1,2)+A(1,1)";
    std::string compiled;
    ASSERT_EQ(CompileAggFormula(cx, text, compiled, 2), 1);
    EXPECT_TRUE(sumbrant::BdsQz::HasPeriodReference(compiled));

    EXPECT_EQ(qz.OpenAggPreviousPeriod(1), 2);
    EXPECT_EQ(qz.ReadAggPreviousPeriodRecord(2), 2);
    EXPECT_TRUE(qz.Loaded());
    FormulaResult result;
    EXPECT_EQ(qz.EvaluateAggFormula(compiled, current, result, 1), kResultNumber);
    // A0(1,2) is 20 from unit 2 of the previous file and A(1,1) is 7 from the current record.
    EXPECT_EQ(result.Number, 27);
    // A unit the previous period did not have: nothing loaded, previous cells read 0.
    EXPECT_EQ(qz.ReadAggPreviousPeriodRecord(3), 0);
    EXPECT_FALSE(qz.Loaded());
    EXPECT_EQ(qz.EvaluateAggFormula(compiled, current, result, 1), kResultNumber);
    EXPECT_EQ(result.Number, 7);
    // Units count from 1, so 0 has no record.
    EXPECT_EQ(qz.ReadAggPreviousPeriodRecord(0), 0);
    qz.CloseAggPreviousPeriod();
    EXPECT_EQ(qz.PreviousCount(), 0);

    // Table B has no previous file; n outside the letters, the first period and an annual task
    // have no previous period.
    EXPECT_EQ(qz.OpenAggPreviousPeriod(2), 0);
    // The table number stands for a letter, 1 for A to 25 for Y; 0 and 26 are the nearest values
    // outside.
    EXPECT_EQ(qz.OpenAggPreviousPeriod(0), 0);
    EXPECT_EQ(qz.OpenAggPreviousPeriod(26), 0);
    // With file 00 on disk, the 0 returned for period 1 shows that the period itself rules out a
    // previous one, and not that a file was lacking.
    WriteValueFile("HZBDATA.00A", 6, {{1, 2, 3, 4, 5, 6}});
    SetPeriod(1);
    EXPECT_EQ(qz.OpenAggPreviousPeriod(1), 0);
    SetPeriod(0);
    EXPECT_EQ(qz.OpenAggPreviousPeriod(1), 0);
    // After an open that found nothing, formulas still evaluate: the previous cell reads 0 and
    // [#A1] gives 7.
    EXPECT_EQ(qz.EvaluateAggFormula("[#A2.00]|[#A1]|+", current, result, 1), kResultNumber);
    EXPECT_EQ(result.Number, 7);
}

// A run of units in order takes its previous records from blocks read ahead: each unit must
// still get its own record, across the blocks' edges, out of order, and not the last one, which
// the file cut short inside it while open. Cut before it is opened, the file is damaged.
TEST_F(AggEvaluatorTest, PreviousRecordsReadAheadAreEachUnitsOwn) {
    constexpr int kCells = 4000;  // 32,000 bytes: a few units a block
    constexpr int kUnits = 20;
    std::vector<std::vector<double>> records(kUnits, std::vector<double>(kCells));
    for (int u = 1; u <= kUnits; ++u) {
        std::vector<double>& record = records[static_cast<std::size_t>(u - 1)];
        // With fewer than 10000 cells, no two units share a value, so each number tells its unit
        // and cell: unit 3, cell 17 holds 30017.
        for (int i = 1; i <= kCells; ++i) record[static_cast<std::size_t>(i - 1)] = u * 10000 + i;
    }
    WriteValueFile("HZBDATA.04A", kCells, records);
    const std::string path = std::string(test::kAggData) + "HZBDATA.04A";
    const std::size_t size = machine.ReadFile(path).size();
    FormulaProgram program;
    // Adds a cell near the start and one near the end of the previous record, so a record put
    // together from two units would give a wrong sum.
    ASSERT_TRUE(program.Decode("[#A4.00]|[#A3999.00]|+", FormulaDialect::Aggregation));
    const std::vector<double> current(kCells, 0.0);
    BoundFormula bound;

    // The file must be opened while it is whole, so that 20 units are counted. The cut that
    // follows takes 100 bytes, less than one record of 32,000, and so spoils unit 20 alone.
    ASSERT_EQ(qz.OpenAggPreviousPeriod(1), kUnits);
    std::filesystem::resize_file(machine.Host(path), size - 100);
    // Bound once, before any record is read, and then used for every unit. Its previous cells must
    // therefore follow the record loaded last and not one fixed at binding.
    qz.Bind(bound, program, kCells * 8);
    std::vector<int> order;
    for (int u = 1; u <= kUnits; ++u) order.push_back(u);
    // After the run in order come a start in the middle (11 to 13), a jump back to 3, the last
    // whole unit followed by the cut one, steps backwards, and a unit asked for again.
    for (const int u : {11, 12, 13, 3, 19, 20, 2, 1, 2}) order.push_back(u);
    for (const int u : order) {
        SCOPED_TRACE(u);
        const bool held = u < kUnits;
        // The cut unit 20 must return 0 and leave nothing loaded, even though it was counted when
        // the file was opened.
        EXPECT_EQ(qz.ReadAggPreviousPeriodRecord(u), held ? u : 0);
        EXPECT_EQ(qz.Loaded(), held);
        if (held) {
            // The size is asserted first, because the next checks index the span's first and last
            // cells.
            ASSERT_EQ(qz.PreviousRecord().size(), static_cast<std::size_t>(kCells));
            EXPECT_EQ(qz.PreviousRecord()[0], u * 10000 + 1);
            EXPECT_EQ(qz.PreviousRecord()[kCells - 1], u * 10000 + kCells);
        }
        FormulaResult result;
        EXPECT_EQ(qz.EvaluateAggFormula(bound, current, result, 1), kResultNumber);
        // For unit 3 this is (30000 + 4) + (30000 + 3999) = 64003. For the cut unit both cells
        // read 0, so values left from the unit before would show.
        EXPECT_EQ(result.Number, held ? 2 * u * 10000 + 4 + 3999 : 0);
    }
    qz.CloseAggPreviousPeriod();
    // Opened again, the shortened file is refused as a whole, its 19 complete units included, and
    // its path and the damage are reported.
    EXPECT_EQ(qz.OpenAggPreviousPeriod(1), 0);
    EXPECT_EQ(qz.PreviousUnread(), path);
    EXPECT_TRUE(qz.PreviousDamaged());
}

TEST_F(AggEvaluatorTest, AShorterPreviousRecordReadsZeroBeyondIt) {
    // The table grew from 4 to 6 cells since the previous period.
    WriteValueFile("HZBDATA.04A", 4, {{1, 2, 3, 4}});
    ASSERT_EQ(qz.OpenAggPreviousPeriod(1), 1);
    ASSERT_EQ(qz.ReadAggPreviousPeriodRecord(1), 1);
    const std::vector<double> current = {0, 0, 0, 0, 0, 0};
    FormulaResult result;
    // Cell 6 exists in the current record but not in the previous one of 4 cells, so the previous
    // record's own length must bound the read: 4 + 0 = 4.
    EXPECT_EQ(qz.EvaluateAggFormula("[#A4.00]|[#A6.00]|+", current, result, 1), kResultNumber);
    EXPECT_EQ(result.Number, 4);
    FormulaProgram program;
    program.Decode("[#A4.00]|[#A6.00]|+", FormulaDialect::Aggregation);
    BoundFormula bound;
    // Binding is given the current record's 48 bytes, while the previous record has only 32; the
    // bound formula must keep the two sizes apart.
    qz.Bind(bound, program, current.size() * 8);
    EXPECT_EQ(qz.EvaluateAggFormula(bound, current, result, 1), kResultNumber);
    EXPECT_EQ(result.Number, 4);
}

// Random values and formulas of the shapes an audit uses: the bound formula, its block entry
// and the decoded program agree record by record, with and without previous records.
TEST_F(AggEvaluatorTest, BoundAndBlockEntriesGiveWhatTheProgramGives) {
    // Values from a small range make equal cells, zeros and zero divisors frequent. With 150 units
    // and 100 previous records, the units from 101 on run without one.
    constexpr int kCells = 6;
    constexpr int kUnits = 150;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-3, 3);
    std::vector<std::vector<double>> previous;
    for (int u = 0; u < 100; ++u) {
        previous.push_back({});
        for (int i = 0; i < kCells; ++i) previous.back().push_back(value(random));
    }
    WriteValueFile("HZBDATA.04A", kCells, previous);
    std::vector<double> records(static_cast<std::size_t>(kUnits) * kCells);
    // Halves from -1.5 to 1.5, so INT meets fractions while the values stay exact in binary.
    for (double& v : records) v = value(random) / 2.0;

    const char* const sources[] = {
        "A(1,1)+A(1,2)=A(3,1)",
        "A(1,1)>=A0(1,1)",
        "IF A(1,1)>0 THEN A(2,1)<>A0(2,2) ELSE A(2,2)/A(1,2)>1",
        "ABS(A(3,2)-A0(3,2))<=1 AND NOT A(1,1)=0",
        "INT(A(2,1)*3)!2>A(2,2)^2",
        "IF A(1,1)>0 THEN A(2,1)>0",
        "A(3,2)=A(1,1)+A0(1,2)",
    };
    ASSERT_EQ(qz.OpenAggPreviousPeriod(1), 100);
    int turn = 0;
    for (const char* source : sources) {
        for (int mode : {1, 2}) {
            // In turn on the block entries' copy for AVX2, where there is one, and on the plain one.
            AllowWideBlockLanes(++turn % 2 == 0);
            std::string text = source;
            std::string compiled;
            // The same source is compiled by its use. In mode 2 it has kind 1, where '=' compares,
            // as "A(2,1)=1" does above. In mode 1 the source starting with "A(3,2)=" has kind 2,
            // where that '=' stores into the cell, and the others have kind 3.
            ASSERT_EQ(CompileAggFormula(cx, text, compiled, mode == 2 ? 1 : (std::string(source).find("A(3,2)=") == 0 ? 2 : 3)), 1)
                << source;
            FormulaProgram program;
            ASSERT_TRUE(program.Decode(compiled, FormulaDialect::Aggregation));
            BoundFormula bound;
            qz.Bind(bound, program, kCells * 8);
            ASSERT_TRUE(bound.Compact()) << source;
            for (int first = 1; first <= kUnits; first += kBlockLanes) {
                // The span runs from this block's first record to the end of the data, so
                // PrepareBlock itself must limit how many records it takes.
                const auto bytes = std::as_bytes(std::span(records)).subspan(static_cast<std::size_t>(first - 1) * kCells * 8);
                const int taken = qz.PrepareBlock({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                                  kCells * 8, first);
                // A block takes kBlockLanes records, and the last one just those that are left, so
                // lanes from taken on are not compared.
                ASSERT_EQ(taken, std::min(kBlockLanes, kUnits - first + 1));
                FormulaResult results[kBlockLanes];
                int kinds[kBlockLanes];
                qz.EvaluateBlock(bound, results, kinds, mode);
                const BlockChecks checks = qz.CheckBlock(bound);
                for (int k = 0; k < taken; ++k) {
                    const int unit = first + k;
                    // Bit k stands for unit first + k. The mask is asked for again after the
                    // single reads of earlier turns, so reading one previous record must leave the
                    // prepared block's mask alone.
                    EXPECT_EQ(((qz.BlockLoaded() >> k) & 1) != 0, unit <= 100);
                    // The block brought its own previous records; the two single evaluations below
                    // need this unit's record loaded, or, past unit 100, the one before it
                    // cleared.
                    qz.ReadAggPreviousPeriodRecord(unit);
                    const std::span<const double> record(records.data() + static_cast<std::size_t>(unit - 1) * kCells,
                                                         kCells);
                    FormulaResult expected;
                    const int kind = qz.EvaluateAggFormula(program, record, expected, mode);
                    FormulaResult single;
                    EXPECT_EQ(qz.EvaluateAggFormula(bound, record, single, mode), kind) << source << " unit " << unit;
                    EXPECT_EQ(kinds[k], kind) << source << " unit " << unit;
                    if (kind == kResultNumber) {
                        // Compared exactly, with no tolerance: both ways must do the same
                        // arithmetic to the last bit.
                        EXPECT_EQ(results[k].Number, expected.Number) << source << " unit " << unit;
                        EXPECT_EQ(single.Number, expected.Number);
                        EXPECT_EQ(results[k].Target, expected.Target);
                        EXPECT_EQ(results[k].Text[0], expected.Text[0]);
                        EXPECT_EQ(single.Target, expected.Target);
                        EXPECT_EQ(single.Text[0], expected.Text[0]);
                    } else if (kind == kResultInteger) {
                        EXPECT_EQ(results[k].Integer, expected.Integer) << source << " unit " << unit;
                        EXPECT_EQ(single.Integer, expected.Integer);
                        // A truth value of -1 and any other nonzero integer both count as holding,
                        // so the bit is compared with "not 0" and not with -1.
                        EXPECT_EQ(((checks.Holds >> k) & 1) != 0, expected.Integer != 0) << source << " unit " << unit;
                    }
                    // A condition that is false with no ELSE gives no result, and its lane must
                    // then not be marked as evaluated, which keeps it apart from a check that
                    // failed.
                    if (mode == 2) {
                        EXPECT_EQ(((checks.Evaluated >> k) & 1) != 0, kind == kResultInteger);
                    }
                }
            }
        }
    }
    // The loop switches this setting on and off, so it is put back on at the end.
    AllowWideBlockLanes(true);
}

}  // namespace
}  // namespace qv
