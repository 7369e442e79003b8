// Units marked in a row are audited and computed 64 at a time; units on their own one at a
// time. Both ways must give the same report and the same files: every operator, IF with and
// without ELSE, division by zero, rounding to each column's decimals, results read by later
// formulas, and a previous period that is missing, shorter than the current one or flagged.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/batch/tests/AggBatchFixture.h"
#include "core/database/AuditReportFile.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "platform/clock/Clock.h"

namespace qv {
namespace {

using test::kRunData;

constexpr int kRows = 4;
constexpr int kColumns = 5;
constexpr int kUnits = 150;    // blocks of 64, 64 and 22
constexpr int kPrevious = 120;  // the last units are new this period

// Cells drawn from values that reach the edges: zeros (division), negatives, fractions finer
// than the columns keep, numbers just apart from each other by less than "=" looks at.
std::vector<double> CellsOf(int unit, int salt) {
    static const double pool[] = {0, 0, 1, -1, 2.5, -3.25, 7, 60, 100, 0.004, 1.0049, 12.3456, -0.5, 55.55, 8};
    std::vector<double> cells(kRows * kColumns);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i] = pool[(static_cast<std::size_t>(unit) * 31 + i * 17 + static_cast<std::size_t>(salt) * 7 +
                         (static_cast<std::size_t>(unit) * i) % 13) %
                        std::size(pool)];
    }
    return cells;
}

enum class Previous { None, Shorter, Flagged, Whole };

class AggBatchBlockTest : public test::AggBatchFixture {
protected:
    void SetUp() override {
        AggBatchFixture::SetUp();
        WriteTables({{'X', kRows, kColumns}});
        WriteUnits(kUnits);
        WriteFixedHeaders('A', kRows, {0, 1, 2, 3, 2});
    }

    // The current period's values, and the previous period's as `previous` says.
    void WriteValues(Previous previous) {
        WriteFixed("HZBDATA.03A", kRows, kColumns, kUnits, [](int n) { return CellsOf(n, 0); });
        std::filesystem::remove(machine.Host(std::string(kRunData) + "HZBDATA.02A"));
        if (previous == Previous::Shorter) {
            WriteFixed("HZBDATA.02A", kRows, kColumns, kPrevious, [](int n) { return CellsOf(n, 1); });
        } else if (previous == Previous::Whole) {
            WriteFixed("HZBDATA.02A", kRows, kColumns, kUnits, [](int n) { return CellsOf(n, 2); });
        } else if (previous == Previous::Flagged) {
            // A record file with a mark before each record: read a record at a time only.
            r_open file("HZBDATA.02A", kModeCreate, kRecordVersion, 20, kRows * kColumns * 8, kRunData);
            ASSERT_TRUE(file.IsOpen());
            for (int n = 1; n <= kPrevious; ++n) ASSERT_GT(file.WriteRecord(n, CellsOf(n, 1).data()), 0);
        }
    }

    // The same choice run as one batch, and unit by unit (each unit a run of its own).
    struct Outcome {
        std::string Batch;
        std::string OneByOne;
    };
    Outcome Audit(const std::vector<int>& units) {
        const FixedClock clock({2004, 3, 15, 9, 5, 0});
        Outcome out;
        for (const int unit : units) {
            EXPECT_EQ(RunAggBatchAudit({{unit}, {1}, ""}, progress), AggBatchOutcome::Done);
            out.OneByOne += machine.ReadFile(AuditReportFile::Path());
        }
        EXPECT_EQ(RunAggBatchAudit({units, {1}, ""}, progress), AggBatchOutcome::Done);
        out.Batch = machine.ReadFile(AuditReportFile::Path());
        return out;
    }
    Outcome Compute(const std::vector<int>& units) {
        const std::string old = Bytes("HZBDATA.03A");
        Outcome out;
        for (const int unit : units) EXPECT_EQ(RunAggBatchCompute({{unit}, {1}, ""}, progress), AggBatchOutcome::Done);
        out.OneByOne = Bytes("HZBDATA.03A");
        machine.WriteFile(std::string(kRunData) + "HZBDATA.03A", old);
        EXPECT_EQ(RunAggBatchCompute({units, {1}, ""}, progress), AggBatchOutcome::Done);
        out.Batch = Bytes("HZBDATA.03A");
        EXPECT_TRUE(out.Batch != old) << "the formulas change the file";
        return out;
    }
};

// Every unit in a row, runs broken by gaps and a jump back, runs too short for a block.
std::vector<std::vector<int>> Orders() {
    std::vector<int> all, broken;
    for (int n = 1; n <= kUnits; ++n) all.push_back(n);
    for (int n = 1; n <= 5; ++n) broken.push_back(n);
    for (int n : {9, 10, 11}) broken.push_back(n);
    for (int n = 30; n <= 100; ++n) broken.push_back(n);
    broken.push_back(7);
    for (int n = 101; n <= kUnits; ++n) broken.push_back(n);
    return {all, broken};
}

const Previous kPreviousKinds[] = {Previous::None, Previous::Shorter, Previous::Flagged};
const char* const kPreviousNames[] = {"no previous period", "a shorter previous period", "a flagged previous period"};

TEST_F(AggBatchBlockTest, AuditReportsAreTheSameForUnitsInARowAsUnitByUnit) {
    WriteAuditRules('A', {
        {"A(1,1)+A(1,2)>=A(1,3)-5", "R1", "A(1,1)+A(1,2);A(1,3)"},
        {"A(1,1)-A(2,1)<A(3,1)*2", "R2", ""},
        {"A(1,2)/A(1,3)<=1", "R3", "A(1,2)/A(1,3)"},
        {"A(2,2)^2>=A(2,3)", "R4", ""},
        {"A(2,4)!3<=A(2,5)", "R5", "A(2,4)!3"},
        {"A(3,3)=A(3,4)", "R6", ""},
        {"A(3,3)<>A(3,5) AND A(4,1)>0 OR NOT A(4,2)", "R7", ""},
        {"ABS(A(4,3)-A(4,4))<=INT(A(4,5))", "R8", ""},
        {"IF A(1,1)>50 THEN A(1,2)<A(1,3) ELSE A(1,4)>=0", "R9", ""},
        {"IF A(1,5)>0 THEN A(2,1)>A(2,2)", "R10", ""},
        {"A(1,1)>=A0(1,1)*0.9", "R11", "A(1,1);A0(1,1)*0.9"},
        {"A(2,2)-A0(2,2)/A0(2,3)>0", "R12", "A0(2,2)/A0(2,3)"},
        {"A(3,1)*2", "R13", ""},
    });
    for (std::size_t p = 0; p < std::size(kPreviousKinds); ++p) {
        WriteValues(kPreviousKinds[p]);
        for (const std::vector<int>& units : Orders()) {
            SCOPED_TRACE(std::string(kPreviousNames[p]) + ", " + std::to_string(units.size()) + " units");
            const Outcome outcome = Audit(units);
            // Failures of the previous period's rule show its operands from the unit's own record.
            if (kPreviousKinds[p] != Previous::None) EXPECT_NE(outcome.Batch.find("R11"), std::string::npos);
            EXPECT_TRUE(outcome.Batch == outcome.OneByOne);
        }
    }
}

TEST_F(AggBatchBlockTest, ComputedFilesAreTheSameForUnitsInARowAsUnitByUnit) {
    WriteComputeRules('A', {
        "A(1,5)=A(1,1)+A(1,2)*A(1,3)",
        "A(2,5)=A(2,1)/A(2,2)",
        "A(3,4)=A(3,1)^2-A(3,2)!2",
        "A(4,3)=ABS(A(4,1)-A(4,2))+INT(A(4,4))",
        "IF A(1,1)>50 THEN A(4,4)=A(1,5)/7 ELSE A(4,5)=A(1,5)/3",
        "IF A(2,5)<>0 THEN A(1,4)=A(2,5)*1.5",
        "A(3,5)=A0(3,5)+A(3,1)",
        "A(4,1)=A0(4,1)/A0(4,2)-A(4,3)",
        "A(2,4)=(A(1,1)>A(2,1) AND A(3,3)<=A(3,4))*10+A(4,5)",
    });
    for (std::size_t p = 0; p < std::size(kPreviousKinds); ++p) {
        WriteValues(kPreviousKinds[p]);
        for (const std::vector<int>& units : Orders()) {
            SCOPED_TRACE(std::string(kPreviousNames[p]) + ", " + std::to_string(units.size()) + " units");
            const Outcome outcome = Compute(units);
            EXPECT_TRUE(outcome.Batch == outcome.OneByOne);
        }
    }
}

// A run keeps its block buffers for the next one in the same thread. What a run gives must not
// depend on what the buffers held: a run after one that filled them with other records and
// previous records for every unit gives what the same run gives in a thread of its own.
TEST_F(AggBatchBlockTest, ARunGivesTheSameAfterALargerRunAsInAFreshThread) {
    WriteAuditRules('A', {
        {"A(1,1)>=A0(1,1)*0.9", "R1", "A(1,1);A0(1,1)*0.9"},
        {"A(2,2)-A0(2,2)/A0(2,3)>0", "R2", "A0(2,2)/A0(2,3)"},
        {"A(1,2)/A(1,3)<=1", "R3", "A(1,2)/A(1,3)"},
    });
    WriteComputeRules('A', {"A(3,5)=A0(3,5)+A(3,1)", "A(2,5)=A(2,1)/A(2,2)"});
    const FixedClock clock({2004, 3, 15, 9, 5, 0});
    std::vector<int> all;
    for (int n = 1; n <= kUnits; ++n) all.push_back(n);
    const std::vector<int> some(all.begin() + 70, all.end());  // 80 units, a block and a short one
    for (const Previous previous : {Previous::Shorter, Previous::None, Previous::Flagged}) {
        SCOPED_TRACE(static_cast<int>(previous));
        // The reference: the run in a thread of its own, with nothing kept.
        WriteValues(previous);
        const std::string values = Bytes("HZBDATA.03A");
        std::string freshReport, freshValues;
        std::thread([&] {
            EXPECT_EQ(RunAggBatchAudit({some, {1}, ""}, progress), AggBatchOutcome::Done);
            freshReport = machine.ReadFile(AuditReportFile::Path());
            EXPECT_EQ(RunAggBatchCompute({some, {1}, ""}, progress), AggBatchOutcome::Done);
            freshValues = Bytes("HZBDATA.03A");
        }).join();
        // A larger run over other records, each unit with a previous one, then the same run here.
        WriteValues(Previous::Whole);
        WriteFixed("HZBDATA.03A", kRows, kColumns, kUnits, [](int n) { return CellsOf(n, 3); });
        EXPECT_EQ(RunAggBatchAudit({all, {1}, ""}, progress), AggBatchOutcome::Done);
        EXPECT_EQ(RunAggBatchCompute({all, {1}, ""}, progress), AggBatchOutcome::Done);
        WriteValues(previous);
        ASSERT_TRUE(Bytes("HZBDATA.03A") == values);
        EXPECT_EQ(RunAggBatchAudit({some, {1}, ""}, progress), AggBatchOutcome::Done);
        EXPECT_TRUE(machine.ReadFile(AuditReportFile::Path()) == freshReport);
        EXPECT_EQ(RunAggBatchCompute({some, {1}, ""}, progress), AggBatchOutcome::Done);
        EXPECT_TRUE(Bytes("HZBDATA.03A") == freshValues);
    }
}

// Random marked orders (runs in a row of every length, gaps, jumps back, a unit marked twice,
// units past the file's end) over random previous periods (whole, shorter, missing, flagged):
// the batch gives the report and the file that the units run one at a time give.
TEST_F(AggBatchBlockTest, RandomOrdersGiveTheSameAsUnitByUnit) {
    WriteAuditRules('A', {
        // A rule without the previous period whose operands show it: a unit without a previous
        // record shows 0 there.
        {"A(1,1)+A(1,2)>=A(1,3)-5", "R1", "A(1,1)+A(1,2);A0(1,3)"},
        {"A(1,1)>=A0(1,1)*0.9", "R2", "A(1,1);A0(1,1)*0.9"},
        {"A(2,2)-A0(2,2)/A0(2,3)>0", "R3", "A0(2,2)/A0(2,3)"},
        {"IF A(1,1)>50 THEN A(1,2)<A(1,3) ELSE A(1,4)>=0", "R4", ""},
    });
    WriteComputeRules('A', {
        "A(1,5)=A(1,1)+A(1,2)*A(1,3)",
        "A(3,5)=A0(3,5)+A(3,1)",
        "A(4,1)=A0(4,1)/A0(4,2)-A(4,3)",
        "A(2,5)=A(1,5)/3",
    });
    std::mt19937 random(20261215);
    const Previous kinds[] = {Previous::Whole, Previous::Shorter, Previous::None, Previous::Flagged};
    for (int round = 0; round < 8; ++round) {
        const Previous previous = kinds[static_cast<std::size_t>(round) % std::size(kinds)];
        WriteValues(previous);
        std::vector<int> units;
        while (units.size() < 90) {
            const int first = 1 + static_cast<int>(random() % (kUnits + 3));  // now and then past the end
            const int length = 1 + static_cast<int>(random() % (random() % 2 == 0 ? 6 : 80));
            for (int u = first; u < first + length && units.size() < 90; ++u) units.push_back(u);
            if (random() % 5 == 0) units.push_back(units.back());  // marked twice
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const Outcome audit = Audit(units);
        EXPECT_TRUE(audit.Batch == audit.OneByOne);
        const Outcome compute = Compute(units);
        EXPECT_TRUE(compute.Batch == compute.OneByOne);
    }
}

}  // namespace
}  // namespace qv
