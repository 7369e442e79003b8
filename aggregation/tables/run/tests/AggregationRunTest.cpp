// The accumulation of periods: every fixed table's months or quarters added in period order into
// a statistics result for every running unit, missing periods made with zeros, and the old
// result kept whole when a write fails.

#include <string>
#include <vector>

#include "aggregation/tables/data/StatisticsResultFile.h"
#include "aggregation/tables/run/AggregationRun.h"
#include "aggregation/tables/run/tests/AggRunFixture.h"
#include "core/progress/Progress.h"
#include "aggregation/tables/data/tests/AnotherProgramsUnitSave.h"
#include "platform/files/FileIo.h"
#include "testing/FolderBytes.h"

namespace qv {
namespace {

using test::kRunData;

// Unit n's cell i in period p.
double PeriodCell(int p, int n, int i) { return p * 0.1 + n * 0.01 + i * 0.3; }

std::vector<double> PeriodCells(int p, int n, int cells) {
    std::vector<double> v;
    for (int i = 0; i < cells; ++i) v.push_back(PeriodCell(p, n, i));
    return v;
}

class AggregationRunTest : public test::AggRunFixture {
protected:
    void SetUp() override {
        AggRunFixture::SetUp();
        // A 2 x 2, an F table (not accumulated), an undefined table and a 1 x 3.
        WriteTables({{'X', 2, 2}, {'F', 1, 2}, {0, 0, 0}, {'X', 1, 3}});
        for (int p : {1, 3, 4}) {
            WriteFixed("HZBDATA.0" + std::to_string(p) + "A", 2, 2, 3, [p](int n) { return PeriodCells(p, n, 4); });
            WriteFixed("HZBDATA.0" + std::to_string(p) + "D", 1, 3, 3, [p](int n) { return PeriodCells(p, n, 3); });
        }
    }

    // What the accumulation gives: 0 plus each period in turn.
    static std::vector<double> Accumulated(const std::vector<int>& periods, int n, int cells) {
        std::vector<double> sum(static_cast<std::size_t>(cells), 0.0);
        for (int p : periods) {
            for (int i = 0; i < cells; ++i) sum[static_cast<std::size_t>(i)] += p == 2 ? 0.0 : PeriodCell(p, n, i);
        }
        return sum;
    }
};

// A month's file the accumulation fits to a fourth unit while another program stands at its save
// of a unit into it: the accumulation is refused naming the file as in use, nothing changes, and
// that program's save goes in once it goes on.
TEST_F(AggregationRunTest, AMonthAnotherProgramIsSavingRefusesTheAccumulationNamingItAsInUse) {
    const std::vector<double> typed(4, 4321);
    const auto editor = test::EditorAtItsSave("HZBDATA.03A", kRunData, 2, typed);
    const auto before = test::FolderBytes(machine, std::string(kRunData));
    messages.AcceptNotices();
    EXPECT_EQ(RunAccumulation(1, 3, 4, progress), AggRunOutcome::Refused);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{test::InUseUtf8(std::string(kRunData) + "HZBDATA.03A")});
    EXPECT_EQ(test::FolderBytes(machine, std::string(kRunData)), before) << "nothing changes";
    test::FinishSave(*editor);
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), typed);
}

TEST_F(AggregationRunTest, MonthsAreAddedInOrderForEveryUnitAndAMissingMonthIsMadeWithZeros) {
    // Four units now: the fit gives the files a fourth, zero record.
    EXPECT_EQ(RunAccumulation(1, 3, 4, progress), AggRunOutcome::Done);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(ReadFixed("01-03.HZA", n), n == 4 ? std::vector<double>(4, 0.0) : Accumulated({1, 2, 3}, n, 4));
        EXPECT_EQ(ReadFixed("01-03.HZD", n), n == 4 ? std::vector<double>(3, 0.0) : Accumulated({1, 2, 3}, n, 3));
    }
    EXPECT_EQ(ReadFixed("HZBDATA.02A", 2), std::vector<double>(4, 0.0));
    EXPECT_FALSE(Exists("01-03.HZB"));
    EXPECT_FALSE(Exists("01-03.HZC"));
    EXPECT_EQ(StatisticsResultFile::List(kRunData), std::vector<std::string>{"01-03"});
    ASSERT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(progress.starts[0].text, Gb("按月统计"));
    EXPECT_EQ(progress.starts[0].total, 2 * 4 * 3);
    EXPECT_EQ(progress.steps, 2 * 4 * 3);
    EXPECT_EQ(progress.ends, 1);

    // One period alone, and a new run over the same range replaces the result.
    EXPECT_EQ(RunAccumulation(4, 4, 3, progress), AggRunOutcome::Done);
    EXPECT_EQ(ReadFixed("04-04.HZA", 2), PeriodCells(4, 2, 4));
    EXPECT_EQ(RunAccumulation(3, 4, 3, progress), AggRunOutcome::Done);
    EXPECT_EQ(ReadFixed("03-04.HZD", 3), Accumulated({3, 4}, 3, 3));
}

TEST_F(AggregationRunTest, QuartersAreCountedAsSuchAndARangeOutsideTheTasksPeriodsDoesNothing) {
    Context().CurrentTask.PeriodKind = kPeriodQuarterly;
    EXPECT_EQ(RunAccumulation(1, 5, 3, progress), AggRunOutcome::Done);
    EXPECT_EQ(RunAccumulation(0, 0, 3, progress), AggRunOutcome::Done);
    EXPECT_EQ(RunAccumulation(3, 2, 3, progress), AggRunOutcome::Done);
    EXPECT_TRUE(progress.starts.empty());
    EXPECT_FALSE(Exists("00-00.HZA"));
    EXPECT_FALSE(Exists("HZBDATA.00A"));
    EXPECT_EQ(RunAccumulation(3, 4, 3, progress), AggRunOutcome::Done);
    ASSERT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(progress.starts[0].text, Gb("按季统计"));
    EXPECT_EQ(ReadFixed("03-04.HZA", 1), Accumulated({3, 4}, 1, 4));

    Context().CurrentTask.PeriodKind = kPeriodAnnual;
    EXPECT_EQ(RunAccumulation(1, 1, 3, progress), AggRunOutcome::Done);
    EXPECT_FALSE(Exists("01-01.HZA"));
}

TEST_F(AggregationRunTest, AFailureAtAnyWriteOrRenameKeepsEveryOldResult) {
    messages.AcceptNotices();
    ASSERT_EQ(RunAccumulation(3, 4, 3, progress), AggRunOutcome::Done);
    const std::string oldA = Bytes("03-04.HZA");
    const std::string oldD = Bytes("03-04.HZD");
    // The periods change; a failed run must leave the old results as they were.
    WriteFixed("HZBDATA.03A", 2, 2, 3, [](int n) { return PeriodCells(9, n, 4); });
    WriteFixed("HZBDATA.03D", 1, 3, 3, [](int n) { return PeriodCells(9, n, 3); });
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(nth);
            messages.Clear();
            machine.WriteFile(std::string(kRunData) + "03-04.HZA", oldA);
            machine.WriteFile(std::string(kRunData) + "03-04.HZD", oldD);
            files::FaultInjector::FailNth(op, nth);
            const AggRunOutcome outcome = RunAccumulation(3, 4, 3, progress);
            const int done = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            if (outcome == AggRunOutcome::Done) {
                EXPECT_LT(done, nth);
                break;
            }
            EXPECT_EQ(outcome, AggRunOutcome::Failed);
            // The file not written is named (its work file by its target).
            ASSERT_EQ(messages.TrimmedTextsUtf8().size(), 1U);
            // (or the commit's record, when that could not be written)
            EXPECT_TRUE(messages.TrimmedTextsUtf8()[0].ends_with("写文件错!") &&
                        (messages.TrimmedTextsUtf8()[0].find("03-04.HZ") != std::string::npos ||
                         messages.TrimmedTextsUtf8()[0].find(".commits") != std::string::npos))
                << messages.TrimmedTextsUtf8()[0];
            // Every result as it was: a rename that failed after A's put A's old one back.
            EXPECT_EQ(Bytes("03-04.HZA"), oldA);
            EXPECT_EQ(Bytes("03-04.HZD"), oldD);
            ASSERT_LT(nth, 50);
        }
    }
    EXPECT_EQ(ReadFixed("03-04.HZD", 1), Accumulated({9, 4}, 1, 3));
}

// A table directory that did not read, or one that is no record file, passed every table over as
// undefined: the run and the accumulation ended Done, nothing summed, without a word.
TEST_F(AggregationRunTest, ATableDirectoryThatDidNotReadEndsTheRunNamingIt) {
    const std::string directory = std::string(test::kRunPara) + "BT.HZB";
    const std::string whole = machine.ReadFile(directory);
    const std::string sums = Bytes("HZBDATA.03A");
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "signature overwritten" : "its header's read failing");
        for (const bool accumulation : {false, true}) {
            messages.Clear();
            messages.AcceptNotices();
            if (damaged) {
                std::string bytes = whole;
                bytes[2] = 'X';
                machine.WriteFile(directory, bytes);
            } else {
                files::FaultInjector::FailNth(files::FileOp::Read, 1);
            }
            const AggRunOutcome outcome =
                accumulation ? RunAccumulation(1, 3, 3, progress) : RunAggregation({1, 2}, {1}, 3, "", 3, progress);
            files::FaultInjector::Clear();
            machine.WriteFile(directory, whole);
            EXPECT_EQ(outcome, AggRunOutcome::Failed) << accumulation;
            EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{directory + "读文件错!"});
            EXPECT_FALSE(Exists("01-03.HZA"));
            EXPECT_EQ(Bytes("HZBDATA.03A"), sums);
        }
    }
}

}  // namespace
}  // namespace qv
