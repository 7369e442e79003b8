// The aggregation run and the period accumulation under the shared read-fault sweep: each read
// failing in turn, each input of the task cut or its signature overwritten. Figures that are not
// zero in every unit and period, so a record taken for zeros shows in the sums.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "aggregation/tables/run/AggregationRun.h"
#include "platform/files/FileIo.h"
#include "aggregation/tables/run/tests/AggRunFixture.h"
#include "testing/AllOrNoneSweep.h"
#include "testing/FolderBytes.h"
#include "testing/ReadFaultSweep.h"

namespace qv {
namespace {

using test::kRunData;
using test::kRunPara;

// The task's files as they are now, restored for each run of the all-or-none sweep; DATA's files
// compared after each.
void ChangesEveryDataFileOrNone(const test::MachineRoot& machine, test::MessageScript& messages,
                                const std::function<AggRunOutcome()>& run) {
    const test::FolderImage image(machine.Host("D:\\T1.QH3"));
    test::AllOrNoneSweep sweep;
    sweep.reset = [&] { image.Restore(); };
    sweep.run = [&] {
        messages.Clear();
        messages.AcceptNotices();
        return std::optional<bool>(run() == AggRunOutcome::Done);
    };
    sweep.files = [&] { return test::FolderBytes(machine, std::string(kRunData)); };
    (void)test::RunAllOrNoneSweep(sweep);  // the files compared within
}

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
        sweep.openedUnder = {machine.Host("D:\\T1.QH3")};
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

// Period 2's B holds a unit fewer than the task lists: the accumulation fits it (a record of
// zeros added) with its results, every file or none.
TEST_F(AggRunSweepTest, TheAccumulationsFitOfAPeriodIsPartOfIt) {
    std::filesystem::remove(machine.Host(std::string(kRunData) + "HZBDATA.02B"));
    WriteFixed("HZBDATA.02B", 1, 3, 3, [](int n) { return std::vector<double>{n * 1.0, 2, 3}; });
    ChangesEveryDataFileOrNone(machine, messages, [&] { return RunAccumulation(1, 3, 4, progress); });
    EXPECT_EQ(ReadFixed("HZBDATA.02B", 4), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(ReadFixed("01-03.HZB", 4), (std::vector<double>{1041 + 3041, 1042 + 3042, 1043 + 3043}));
}

// A run over several blocks and several files: A of 8,000 cells a unit (20 units, two blocks of
// its records), B and the floating C summed into unit 20. A write that failed after another table
// was written left that table summed and the rest old; every file is now as it was, or every
// table is summed.
class AggRunSeveralFilesTest : public test::AggRunFixture {
protected:
    static constexpr int kRows = 100, kColumns = 80, kUnits = 20;

    void SetUp() override {
        AggRunFixture::SetUp();
        WriteTables({{'X', kRows, kColumns}, {'X', 1, 3}, {'F', 1, 1}});
        WriteUnits(kUnits);
        WriteFloatingRows("HZBZBTF.04C", {{Gb("甲"), "1"}});
        WriteFixed("HZBDATA.03A", kRows, kColumns, kUnits, [](int n) {
            std::vector<double> cells(kRows * kColumns);
            for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = n * 1000.0 + static_cast<double>(i);
            return cells;
        });
        WriteFixed("HZBDATA.03B", 1, 3, kUnits, [](int n) { return std::vector<double>{n * 1.0, 2, 3}; });
        for (const int n : {1, 2, kUnits}) {
            WriteFloating(FloatingTableFile::Name('F', n, 3, 'C'), 'F', 1, {{-1, "", {1.0 * n}}, {1, "e", {10.0 * n}}});
        }
        task = std::make_unique<test::FolderImage>(machine.Host("D:\\T1.QH3"));
        for (const auto& entry : std::filesystem::directory_iterator(machine.Host(kRunData))) {
            if (entry.is_regular_file()) written.push_back(entry.path());
        }
        std::sort(written.begin(), written.end());
        for (int n = 1; n < kUnits; ++n) units.push_back(n);
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> bytes;
        for (const std::filesystem::path& path : written) {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream all;
            all << in.rdbuf();
            bytes.push_back(all.str());
        }
        return bytes;
    }

    test::SweepOutcome Run() {
        messages.Clear();
        messages.AcceptNotices();
        const AggRunOutcome outcome = RunAggregation(units, {1, 2, 3}, kUnits, "", kUnits, progress);
        return test::SweepOutcome{outcome != AggRunOutcome::Done, test::MessageTexts(messages.Shown()), ""};
    }

    std::unique_ptr<test::FolderImage> task;
    std::vector<std::filesystem::path> written;  // every file of DATA
    std::vector<int> units;
};

TEST_F(AggRunSeveralFilesTest, EachReadFailingInTurnLeavesEveryFileAsItWasOrSumsEveryTable) {
    test::ReadFaultSweep sweep;
    sweep.reset = [this] { task->Restore(); };
    sweep.run = [this] { return Run(); };
    sweep.written = written;
    // The task's other files are damaged in the sweeps above; here the value files (a damaged
    // floating file is left out of its merge and named after the run, by design; the target's
    // own is not read).
    sweep.inputs = {test::RecordFileInput(machine.Host(std::string(kRunData) + "HZBDATA.03A")),
                    test::RecordFileInput(machine.Host(std::string(kRunData) + "HZBDATA.03B"))};
    EXPECT_GT(test::RunReadFaultSweep(sweep).saidFailed, 0);
}

TEST_F(AggRunSeveralFilesTest, AFailedWriteFlushOrRenameLeavesEveryFileAsItWas) {
    const std::vector<std::string> old = Files();
    ASSERT_FALSE(Run().failed);
    const std::vector<std::string> summed = Files();
    ASSERT_NE(summed, old);
    EXPECT_EQ(ReadFixed("HZBDATA.03B", kUnits), (std::vector<double>{190, 38, 57}));
    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " #" << nth);
            task->Restore();
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const test::SweepOutcome outcome = Run();
            const bool finished = files::FaultInjector::Count(op) < nth;
            files::FaultInjector::Clear();
            EXPECT_EQ(outcome.failed, !finished);
            ASSERT_TRUE(Files() == (finished ? summed : old)) << "every file as it was, or every table summed";
            if (finished) break;
            EXPECT_EQ(outcome.messages.size(), 1U);
            ASSERT_LT(nth, 40);
        }
    }
}

// B's file holds a unit fewer than the task lists: the run of B and C fits it (the target's
// record added) as part of the run. A failure after the fit left the file fitted while the run
// changed nothing else; now every file is as it was or every table is summed.
TEST_F(AggRunSeveralFilesTest, TheFitOfAFileIsPartOfTheRun) {
    std::filesystem::remove(machine.Host(std::string(kRunData) + "HZBDATA.03A"));  // not in this run
    std::filesystem::remove(machine.Host(std::string(kRunData) + "HZBDATA.03B"));
    WriteFixed("HZBDATA.03B", 1, 3, kUnits - 1, [](int n) { return std::vector<double>{n * 1.0, 2, 3}; });
    ChangesEveryDataFileOrNone(machine, messages, [&] { return RunAggregation(units, {2, 3}, kUnits, "", kUnits, progress); });
    EXPECT_EQ(ReadFixed("HZBDATA.03B", kUnits), (std::vector<double>{190, 38, 57}));
}

}  // namespace
}  // namespace qv
