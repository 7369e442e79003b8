// The batch audit and compute under the shared read-fault sweep: each read failing in turn, each
// input of the task cut or its signature overwritten. The fixture's rules every unit breaks and
// figures that are not zero, so a table or previous record passed over shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/batch/tests/AggBatchFixture.h"
#include "core/database/AuditReportFile.h"
#include "platform/clock/Clock.h"
#include "testing/ReadFaultSweep.h"

namespace qv {
namespace {

using test::kRunData;
using test::kRunPara;

class AggBatchSweepTest : public test::AggBatchFixture {
protected:
    static constexpr int kRows = 20, kColumns = 10, kUnits = 40;

    void SetUp() override {
        AggBatchFixture::SetUp();
        WriteTables({{'X', kRows, kColumns}});
        WriteUnits(kUnits);
        WriteFixedHeaders('A', kRows, std::vector<int>(kColumns, 0));
        WriteAuditRules('A', {{"A(1,1)<0", "负数", "A(1,1)"}, {"A(1,1)<A0(1,1)", "小于上期", "A(1,1);A0(1,1)"}});
        WriteComputeRules('A', {"A(1,1)=A(1,2)+1", "A(1,3)=A0(1,1)+1"});
        for (const int period : {2, 3}) {
            WriteFixed(period == 3 ? "HZBDATA.03A" : "HZBDATA.02A", kRows, kColumns, kUnits, [period](int n) {
                std::vector<double> cells(kRows * kColumns);
                for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = n * 1000.0 + period * 100.0 + static_cast<double>(i);
                return cells;
            });
        }
        for (int n = 1; n <= kUnits; ++n) all.push_back(n);
    }

    // The task's files as made, put back before each run; every file of PARA and DATA an input.
    test::ReadFaultSweep Sweep() {
        task = std::make_unique<test::FolderImage>(machine.Host("D:\\T1.QH3"));
        test::ReadFaultSweep sweep;
        sweep.reset = [this] {
            task->Restore();
            std::filesystem::remove(machine.Host(AuditReportFile::Path()));
        };
        sweep.inputs = test::InputsIn(machine.Host(kRunPara));
        for (test::SweepInput& input : test::InputsIn(machine.Host(kRunData))) sweep.inputs.push_back(input);
        sweep.openedUnder = {machine.Host("D:\\T1.QH3")};
        return sweep;
    }

    std::vector<int> all;
    std::unique_ptr<test::FolderImage> task;
};

TEST_F(AggBatchSweepTest, TheAuditReportsEveryUnitFromItsOwnFiguresOrNamesTheFileThatDidNotRead) {
    const FixedClock clock({2004, 3, 15, 9, 5, 0});
    test::ReadFaultSweep sweep = Sweep();
    sweep.run = [this] {
        messages.Clear();
        messages.AcceptNotices();
        const AggBatchOutcome outcome = RunAggBatchAudit({all, {1}, ""}, progress);
        const std::string report = ReportExists() ? machine.ReadFile(AuditReportFile::Path()) : "";
        return test::SweepOutcome{outcome != AggBatchOutcome::Done, test::MessageTexts(messages.Shown()), report};
    };
    sweep.written = {machine.Host(AuditReportFile::Path())};
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.saidFailed, 0);
}

TEST_F(AggBatchSweepTest, TheComputeWritesEveryUnitOrNothingAndNamesTheFileThatDidNotRead) {
    test::ReadFaultSweep sweep = Sweep();
    sweep.run = [this] {
        messages.Clear();
        messages.AcceptNotices();
        const AggBatchOutcome outcome = RunAggBatchCompute({all, {1}, ""}, progress);
        return test::SweepOutcome{outcome != AggBatchOutcome::Done, test::MessageTexts(messages.Shown()), ""};
    };
    sweep.written = {machine.Host(std::string(kRunData) + "HZBDATA.03A")};
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.saidFailed, 0);
}

// A run over several blocks and several files: A of 8,000 cells a unit (17 units, two blocks of
// its records) with the previous period of its first units, B computed beside it, the inter-table page writing D
// (a table outside the run) and the floating C of two units. A read failing after some blocks
// or files were computed used to leave them computed, and a second run applied each formula
// twice to them; every file is now as it was, or every unit is computed once.
class AggBatchSeveralFilesSweepTest : public test::AggBatchFixture {
protected:
    static constexpr int kRows = 100, kColumns = 80, kUnits = 17;

    static std::vector<double> CellsOf(int n) {
        std::vector<double> cells(kRows * kColumns);
        for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = n * 100000.0 + static_cast<double>(i);
        return cells;
    }

    void SetUp() override {
        AggBatchFixture::SetUp();
        WriteTables({{'X', kRows, kColumns}, {'X', 1, 2}, {'F', 1, 1}, {'X', 1, 1}});
        WriteUnits(kUnits);
        WriteFixedHeaders('A', kRows, std::vector<int>(kColumns, 0));
        WriteFixedHeaders('B', 1, {0, 0});
        WriteFixedHeaders('D', 1, {0});
        WriteFloatingColumns('C', {0});
        WriteFloatingHeader('C', {{"甲", 1, 0}});
        // (A file cut between its lines reads as a shorter whole one: the middle falls in a line.)
        WriteComputeRules('A', {"A(1,3)=A0(1,1)+1", "A(1,1)=A(1,1)+A(1,2)"});
        WriteComputeRules('B', {"B(1,1)=B(1,1)+B(1,2)"});
        WriteComputeRules('C', {"C(1)=C(1)*2"});
        WriteComputeRules('@', {"D(1,1)=D(1,1)+A(1,1)"});
        WriteFixed("HZBDATA.03A", kRows, kColumns, kUnits, CellsOf);
        WriteFixed("HZBDATA.02A", kRows, kColumns, 2, [](int n) { return CellsOf(n + 1000); });
        WriteFixed("HZBDATA.03B", 1, 2, kUnits, [](int n) { return std::vector<double>{10.0 * n, 1}; });
        WriteFixed("HZBDATA.03D", 1, 1, kUnits, [](int n) { return std::vector<double>{7.0 * n}; });
        for (const char* name : {"HZBF001.03C", "HZBF017.03C"}) WriteFloating(name, 'F', 1, {{-1, "", {0}}, {1, "e", {5}}});
        for (int n = 1; n <= kUnits; ++n) all.push_back(n);
    }

    std::vector<int> all;
};

TEST_F(AggBatchSeveralFilesSweepTest, TheComputeChangesEveryFileOrNoneAndARerunComputesEachUnitOnce) {
    const test::FolderImage task(machine.Host("D:\\T1.QH3"));
    test::ReadFaultSweep sweep;
    sweep.reset = [&] { task.Restore(); };
    // The task's other files are damaged in the sweep above; here the files the run writes.
    sweep.inputs = test::InputsIn(machine.Host(kRunData));
    for (const char* name : {"HZBDATA.03A", "HZBDATA.03B", "HZBDATA.03D", "HZBF001.03C", "HZBF017.03C"}) {
        sweep.written.push_back(machine.Host(std::string(kRunData) + name));
    }
    sweep.run = [this] {
        messages.Clear();
        messages.AcceptNotices();
        const AggBatchOutcome outcome = RunAggBatchCompute({all, {1, 2, 3, 0}, ""}, progress);
        return test::SweepOutcome{outcome != AggBatchOutcome::Done, test::MessageTexts(messages.Shown()), ""};
    };
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.saidFailed, 0);

    // A run that stopped left the figures as they were, so running again gives each formula once.
    task.Restore();
    ASSERT_EQ(RunAggBatchCompute({all, {1, 2, 3, 0}, ""}, progress), AggBatchOutcome::Done);
    for (const int n : {1, 2, 16, 17}) {
        SCOPED_TRACE(n);
        const std::vector<double> a = ReadFixed("HZBDATA.03A", n);
        EXPECT_EQ(a[0], n * 200000.0 + 1);
        EXPECT_EQ(a[2], n <= 2 ? (n + 1000) * 100000.0 + 1 : 2.0 + n * 100000.0);
        EXPECT_EQ(ReadFixed("HZBDATA.03B", n), (std::vector<double>{10.0 * n + 1, 1}));
        EXPECT_EQ(ReadFixed("HZBDATA.03D", n), std::vector<double>{7.0 * n + a[0]});
    }
    EXPECT_EQ(ReadFloating("HZBF017.03C", 'F')[1].Values, std::vector<double>{10});
}

}  // namespace
}  // namespace qv
