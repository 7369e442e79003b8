// The aggregation run and the period accumulation under the shared read-fault sweep: each read
// failing in turn, each input of the task cut or its signature overwritten. Figures that are not
// zero in every unit and period, so a record taken for zeros shows in the sums.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "aggregation/tables/run/AggregationRun.h"
#include "aggregation/tables/run/tests/AggRunFixture.h"
#include "testing/ReadFaultSweep.h"

namespace qv {
namespace {

using test::kRunData;
using test::kRunPara;

class AggRunSweepTest : public test::AggRunFixture {
protected:
    void SetUp() override {
        AggRunFixture::SetUp();
        WriteTables({{'X', 2, 2}, {'X', 1, 3}});
        WriteUnits(4);
        for (const int p : {1, 2, 3}) {
            for (const std::pair<char, int> table : {std::pair{'A', 4}, std::pair{'B', 3}}) {
                const int cells = table.second;
                WriteFixed("HZBDATA.0" + std::to_string(p) + table.first, cells == 4 ? 2 : 1, cells == 4 ? 2 : 3, 4,
                           [p, cells](int n) {
                               std::vector<double> v;
                               for (int i = 0; i < cells; ++i) v.push_back(p * 1000.0 + n * 10.0 + i + 1);
                               return v;
                           });
            }
        }
        task = std::make_unique<test::FolderImage>(machine.Host("D:\\T1.QH3"));
    }

    // Every file of the task's DATA an input and a file it may write, with the results to be made.
    test::ReadFaultSweep Sweep(const std::vector<std::string>& made) {
        test::ReadFaultSweep sweep;
        sweep.reset = [this] { task->Restore(); };
        sweep.inputs = test::InputsIn(machine.Host(kRunPara));
        for (test::SweepInput& input : test::InputsIn(machine.Host(kRunData))) {
            sweep.written.push_back(input.path);
            sweep.inputs.push_back(input);
        }
        for (const std::string& name : made) sweep.written.push_back(machine.Host(std::string(kRunData) + name));
        return sweep;
    }

    test::SweepOutcome Outcome(AggRunOutcome outcome) {
        return test::SweepOutcome{outcome != AggRunOutcome::Done, test::MessageTexts(messages.Shown()), ""};
    }

    std::unique_ptr<test::FolderImage> task;
};

TEST_F(AggRunSweepTest, TheRunSumsEveryUnitOrNamesTheFileThatDidNotReadAndWritesNothing) {
    test::ReadFaultSweep sweep = Sweep({});
    sweep.run = [this] {
        messages.Clear();
        messages.AcceptNotices();
        return Outcome(RunAggregation({1, 2, 3}, {1, 2}, 4, "", 4, progress));
    };
    EXPECT_GT(test::RunReadFaultSweep(sweep).saidFailed, 0);
}

TEST_F(AggRunSweepTest, TheAccumulationAddsEveryPeriodOrNamesTheFileThatDidNotReadAndWritesNothing) {
    test::ReadFaultSweep sweep = Sweep({"01-03.HZA", "01-03.HZB"});
    sweep.run = [this] {
        messages.Clear();
        messages.AcceptNotices();
        return Outcome(RunAccumulation(1, 3, 4, progress));
    };
    EXPECT_GT(test::RunReadFaultSweep(sweep).saidFailed, 0);
}

}  // namespace
}  // namespace qv
