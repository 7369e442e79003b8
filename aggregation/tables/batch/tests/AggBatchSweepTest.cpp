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
            std::filesystem::remove(machine.Host(Context().TempFolder + kAggAuditReportName));
        };
        sweep.inputs = test::InputsIn(machine.Host(kRunPara));
        for (test::SweepInput& input : test::InputsIn(machine.Host(kRunData))) sweep.inputs.push_back(input);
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
        const std::string report = ReportExists() ? machine.ReadFile(Context().TempFolder + kAggAuditReportName) : "";
        return test::SweepOutcome{outcome != AggBatchOutcome::Done, test::MessageTexts(messages.Shown()), report};
    };
    sweep.written = {machine.Host(Context().TempFolder + kAggAuditReportName)};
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

}  // namespace
}  // namespace qv
