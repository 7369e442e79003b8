// The fixed tables of the aggregation run: marked units added cell by cell into the target's
// record, unrounded, in the current period or a chosen result; what ends the run; a block of
// units that did not read whole summing nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "aggregation/tables/data/tests/AnotherProgramsUnitSave.h"
#include "aggregation/tables/run/AggregationRun.h"
#include "aggregation/tables/run/tests/AggRunFixture.h"
#include "core/progress/Progress.h"
#include "platform/files/FileIo.h"
#include "testing/SaveWays.h"

namespace qv {
namespace {

using test::kRunData;

// Unit n's cell i of a fixed table: tenths that do not add up exactly in binary.
double SumCell(int n, int i) { return n * 0.1 + i * 0.7 + 0.01; }

std::vector<double> SumCells(int n, int cells) {
    std::vector<double> v;
    for (int i = 0; i < cells; ++i) v.push_back(SumCell(n, i));
    return v;
}

class FixedTableSumTest : public test::AggRunFixture {};

TEST_F(FixedTableSumTest, UnitsOneAndThreeAreAddedUnroundedIntoFiveAndNoOtherRecordChanges) {
    WriteTables({{'X', 2, 3}});
    WriteUnits(6);
    // The file holds four units; the fit brings it to the list's six.
    WriteFixed("HZBDATA.03A", 2, 3, 4, [](int n) { return SumCells(n, 6); });
    EXPECT_EQ(RunAggregation({3, 1}, {1}, 5, "", 6, progress), AggRunOutcome::Done);

    std::vector<double> expected(6);
    for (int i = 0; i < 6; ++i) expected[static_cast<std::size_t>(i)] = (0.0 + SumCell(1, i)) + SumCell(3, i);
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 5), expected);
    for (int n : {1, 2, 3, 4}) EXPECT_EQ(ReadFixed("HZBDATA.03A", n), SumCells(n, 6)) << n;
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 6), std::vector<double>(6, 0.0));
    ASSERT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(progress.starts[0].text, Gb("数据汇总"));
    EXPECT_EQ(progress.starts[0].total, 2);
    EXPECT_FALSE(progress.starts[0].canStop);
    EXPECT_EQ(progress.steps, 2);
    EXPECT_EQ(progress.ends, 1);
}

TEST_F(FixedTableSumTest, AMarkedTargetCountsItsOwnOldValues) {
    WriteTables({{'X', 1, 2}});
    WriteUnits(5);
    WriteFixed("HZBDATA.03A", 1, 2, 5, [](int n) { return SumCells(n, 2); });
    // Alone, the target is written back as it was.
    EXPECT_EQ(RunAggregation({5}, {1}, 5, "", 5, progress), AggRunOutcome::Done);
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 5), SumCells(5, 2));
    EXPECT_EQ(RunAggregation({2, 5}, {1}, 5, "", 5, progress), AggRunOutcome::Done);
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 5), (std::vector<double>{SumCell(2, 0) + SumCell(5, 0), SumCell(2, 1) + SumCell(5, 1)}));
}

TEST_F(FixedTableSumTest, UnitsFarApartAndAcrossManyBlocksGiveTheSumOfAPlainLoop) {
    // 40 x 40 cells: 12,800 bytes a unit, 81 units a block.
    constexpr int kCells = 1600;
    WriteFixed("HZBDATA.03A", 40, 40, 300, [](int n) { return SumCells(n, kCells); });
    const std::vector<int> units = {1, 80, 81, 82, 161, 162, 163, 300};
    test::RecordingProgress steps;
    ASSERT_EQ(SumFixedTable(kRunData, "HZBDATA.03A", 40, 40, 300, units, 299, steps), AggRunOutcome::Done);
    std::vector<double> expected(kCells, 0.0);
    for (int n : units) {
        for (int i = 0; i < kCells; ++i) expected[static_cast<std::size_t>(i)] += SumCell(n, i);
    }
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 299), expected);
    EXPECT_EQ(steps.steps, 8);
}

TEST_F(FixedTableSumTest, AChosenResultTakesTheFixedSumsWhileFloatingTablesStayInThePeriod) {
    WriteTables({{'X', 1, 2}, {'F', 1, 1}});
    WriteUnits(3);
    WriteFloatingRows("HZBZBTF.04B", {{"G1", "1"}});
    WriteFixed("01-03.HZA", 1, 2, 3, [](int n) { return SumCells(n, 2); });
    WriteFixed("HZBDATA.03A", 1, 2, 3, [](int) { return std::vector<double>{7, 7}; });
    WriteFloating("HZBF001.03B", 'F', 1, {{-1, "G1", {4}}, {1, "E", {4}}});
    EXPECT_EQ(RunAggregation({1, 2}, {1, 2}, 3, "01-03", 3, progress), AggRunOutcome::Done);
    EXPECT_EQ(ReadFixed("01-03.HZA", 3), (std::vector<double>{SumCell(1, 0) + SumCell(2, 0), SumCell(1, 1) + SumCell(2, 1)}));
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 3), (std::vector<double>{7, 7}));
    EXPECT_EQ(ReadFloating("HZBF003.03B", 'F'), (std::vector<test::RunRecord>{{-1, "G1", {4}}, {1, "E", {4}}}));
    EXPECT_FALSE(Exists("01-03.HZB"));
}

TEST_F(FixedTableSumTest, ARefusedFitOrAFailedWriteEndsTheRunAndSaysWhy) {
    messages.AcceptNotices();
    // Table A has no columns: the fit refuses and table B is never reached.
    WriteTables({{'X', 2, 0}, {'X', 1, 1}});
    WriteUnits(2);
    EXPECT_EQ(RunAggregation({1, 2}, {1, 2}, 1, "", 2, progress), AggRunOutcome::Refused);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"没有横表头"});
    EXPECT_FALSE(Exists("HZBDATA.03B"));
    EXPECT_EQ(progress.ends, 1);

    messages.Clear();
    WriteTables({{'X', 1, 1}, {'X', 1, 1}});
    WriteFixed("HZBDATA.03A", 1, 1, 2, [](int n) { return std::vector<double>{double(n)}; });
    WriteFixed("HZBDATA.03B", 1, 1, 2, [](int n) { return std::vector<double>{double(n)}; });
    files::FaultInjector::FailNth(files::FileOp::Write, 1, true);
    EXPECT_EQ(RunAggregation({1, 2}, {1, 2}, 1, "", 2, progress), AggRunOutcome::Failed);
    files::FaultInjector::Clear();
    // The file not written is named (its work file by its target).
    ASSERT_EQ(messages.TrimmedTextsUtf8().size(), 1U);
    EXPECT_TRUE(messages.TrimmedTextsUtf8()[0].ends_with("写文件错!") &&
                messages.TrimmedTextsUtf8()[0].find("HZBDATA.03") != std::string::npos)
        << messages.TrimmedTextsUtf8()[0];
    EXPECT_EQ(ReadFixed("HZBDATA.03B", 1), std::vector<double>{1});
    EXPECT_EQ(progress.ends, 2);
}

// A value file whose header lost its shape (rows and columns 0) over units of figures was fitted
// as a shapeless file: every unit rewritten as zeros and the run Done without a word. The fit now
// judges the header as the reader does: the file is named and nothing is written.
TEST_F(FixedTableSumTest, AValueFileThatLostItsShapeIsNamedAndNotZeroed) {
    messages.AcceptNotices();
    WriteTables({{'X', 1, 2}});
    WriteUnits(3);
    WriteFixed("HZBDATA.03A", 1, 2, 3, [](int n) { return SumCells(n, 2); });
    const std::string path = std::string(kRunData) + "HZBDATA.03A";
    std::string bytes = machine.ReadFile(path);
    bytes.replace(84, 8, std::string(8, '\0'));  // user integers 3 and 2: columns and rows
    machine.WriteFile(path, bytes);
    EXPECT_EQ(RunAggregation({1, 2}, {1}, 3, "", 3, progress), AggRunOutcome::Refused);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(" + path + ")文件已损坏"});
    EXPECT_EQ(machine.ReadFile(path), bytes);
}

// The marked units are read a block at a time. A block that did not read whole came back as
// zeros and its units were summed as nothing into the target; the accumulation of periods did the
// same into its result. Each read failing in turn now leaves the target's record and the result
// as they were, or holding the whole sum, and a block that did not read says so.
TEST_F(FixedTableSumTest, EachReadFailingInTurnWritesTheWholeSumOrNothing) {
    messages.AcceptNotices();
    // 40 x 40 cells: 12,800 bytes a unit, 81 units a block.
    constexpr int kCells = 1600;
    WriteFixed("HZBDATA.03A", 40, 40, 300, [](int n) { return SumCells(n, kCells); });
    WriteFixed("HZBDATA.02A", 40, 40, 300, [](int n) { return SumCells(n + 1, kCells); });
    WriteFixed("02-03.HZA", 40, 40, 300, [](int) { return std::vector<double>(kCells, -1.0); });
    const std::string period = Bytes("HZBDATA.03A"), oldResult = Bytes("02-03.HZA");
    const std::vector<int> units = {1, 80, 81, 82, 161, 162, 163, 300};
    std::vector<double> sum(kCells, 0.0);
    for (int n : units) {
        for (int i = 0; i < kCells; ++i) sum[static_cast<std::size_t>(i)] += SumCell(n, i);
    }
    struct Case {
        const char* what;
        std::function<AggRunOutcome()> run;
        std::function<bool()> untouched;
        std::function<bool()> whole;
    };
    const Case cases[] = {
        {"the sum into unit 299",
         [&] {
             test::RecordingProgress steps;
             return SumFixedTable(kRunData, "HZBDATA.03A", 40, 40, 300, units, 299, steps);
         },
         [&] { return Bytes("HZBDATA.03A") == period; }, [&] { return ReadFixed("HZBDATA.03A", 299) == sum; }},
        {"periods 2 and 3 accumulated",
         [&] {
             test::RecordingProgress steps;
             return AccumulatePeriods(kRunData, {{'A', 40, 40}}, 2, 3, 300, steps);
         },
         [&] { return Bytes("02-03.HZA") == oldResult; },
         [&] {
             std::vector<double> both(kCells);
             for (int i = 0; i < kCells; ++i) both[static_cast<std::size_t>(i)] = (0.0 + SumCell(151, i)) + SumCell(150, i);
             return ReadFixed("02-03.HZA", 150) == both;
         }},
    };
    for (const Case& c : cases) {
        bool unread = false;
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << c.what << ", read " << nth);
            messages.Clear();
            machine.WriteFile(std::string(kRunData) + "HZBDATA.03A", period);
            machine.WriteFile(std::string(kRunData) + "02-03.HZA", oldResult);
            files::FaultInjector::FailNth(files::FileOp::Read, nth);
            const AggRunOutcome outcome = c.run();
            const int done = files::FaultInjector::Count(files::FileOp::Read);
            files::FaultInjector::Clear();
            if (done < nth) {
                EXPECT_EQ(outcome, AggRunOutcome::Done);
                EXPECT_TRUE(c.whole());
                break;
            }
            EXPECT_TRUE(outcome == AggRunOutcome::Done ? c.whole() : c.untouched());
            const std::vector<std::string> said = messages.TrimmedTextsUtf8();
            // Whatever read failed, the run names the file that did not read.
            if (outcome != AggRunOutcome::Done) {
                EXPECT_THAT(said, testing::ElementsAre(testing::MatchesRegex(".*(HZBDATA\\.0[23]A|02-03\\.HZA)读文件错!")));
            }
            unread = unread || (said.size() == 1 && said[0].ends_with("读文件错!"));
            ASSERT_LT(nth, 100);
        }
        EXPECT_TRUE(unread) << c.what << ": some block's read failed";
    }
}

// Another program types 9999 into unit 2 of table A (not marked) while the run sums units 1 and
// 3 into 5, after A's file was read into its work copy, opening it as the table editor does: its
// open meets the run's hold and is refused, and no figure it wrote is ever lost under the commit.
TEST_F(FixedTableSumTest, AnotherProgramsFigureTypedDuringTheRunIsRefusedNeverLost) {
    WriteTables({{'X', 1, 2}});
    WriteUnits(5);
    WriteFixed("HZBDATA.03A", 1, 2, 5, [](int n) { return SumCells(n, 2); });
    messages.AcceptNotices();
    test::ProgressDuring running;
    bool refused = false;
    running.during = [&] { refused = RefusedToAnotherProgram("HZBDATA.03A", 2, {9999, 0}); };
    ASSERT_EQ(RunAggregation({1, 3}, {1}, 5, "", 5, running), AggRunOutcome::Done);
    EXPECT_TRUE(running.during == nullptr) << "the other program ran";
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_TRUE(refused) << "the other program's open meets the run's hold";
    if (!refused) EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), (std::vector<double>{9999, 0})) << "the typed figure lost";
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 5), (std::vector<double>{SumCell(1, 0) + SumCell(3, 0), SumCell(1, 1) + SumCell(3, 1)}));
    EXPECT_TRUE(LetGo("HZBDATA.03A")) << "let go after the commit";
}

// A value file another program holds (its table editor open on it) refuses the run before any
// table is summed, named as in use; every file stays as it was and the run lets go of the files
// it held.
TEST_F(FixedTableSumTest, AValueFileHeldElsewhereRefusesTheRunBeforeAnythingIsSummed) {
    WriteTables({{'X', 1, 1}, {'X', 1, 1}});
    WriteUnits(2);
    WriteFixed("HZBDATA.03A", 1, 1, 2, [](int n) { return std::vector<double>{double(n)}; });
    WriteFixed("HZBDATA.03B", 1, 1, 2, [](int n) { return std::vector<double>{double(n)}; });
    ExpectRefusedWhileHeld("HZBDATA.03B", "HZBDATA.03A", [this] {
        return RunAggregation({1, 2}, {1, 2}, 1, "", 2, progress) == AggRunOutcome::Failed;
    });
}

// A value file another program stands at its save of a unit into: the run ends before anything
// is summed, naming the file as in use; that program's save goes in once it goes on.
TEST_F(FixedTableSumTest, AValueFileAnotherProgramIsSavingRefusesTheRunNamingItAsInUse) {
    WriteTables({{'X', 1, 2}});
    WriteUnits(3);
    WriteFixed("HZBDATA.03A", 1, 2, 3, [](int n) { return SumCells(n, 2); });
    const std::vector<double> typed{4321, 4321};
    const auto editor = test::EditorAtItsSave("HZBDATA.03A", kRunData, 2, typed);
    messages.AcceptNotices();
    EXPECT_EQ(RunAggregation({1, 2}, {1}, 3, "", 3, progress), AggRunOutcome::Failed);
    EXPECT_TRUE(progress.starts.empty()) << "nothing started";
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{test::InUseUtf8(std::string(kRunData) + "HZBDATA.03A")});
    test::FinishSave(*editor);
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), typed);
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 3), SumCells(3, 2));
}

// Another program saves a result whole, or makes a result or a period's file where none was, as
// the accumulation takes its first step (the first table looked at, the second not yet): refused
// as in use, each file held or claimed since the run's start; a save told done would never be
// written over.
TEST_F(FixedTableSumTest, AFileAnotherProgramSavesOrMakesDuringAnAccumulationIsNeverWrittenOver) {
    using test::SaveWay;
    messages.AcceptNotices();
    for (const auto& [file, saveWay] : {std::pair{"02-03.HZB", SaveWay::New}, std::pair{"02-03.HZA", SaveWay::Whole},
                                        std::pair{"HZBDATA.02A", SaveWay::New},
                                        std::pair{"HZBDATA.02B", SaveWay::New}}) {
        const SaveWay way = saveWay;  // a copy: the other program's lambda takes it
        SCOPED_TRACE(testing::Message() << file << ", " << test::SaveWayName(way));
        for (const char* name : {"02-03.HZA", "02-03.HZB", "HZBDATA.02A", "HZBDATA.02B"}) {
            std::filesystem::remove(machine.Host(std::string(kRunData) + name));
        }
        for (const char* name : {"HZBDATA.03A", "HZBDATA.03B"}) {
            WriteFixed(name, 1, 2, 3, [](int n) { return SumCells(n, 2); });
        }
        if (way == SaveWay::Whole) WriteFixed(file, 1, 2, 3, [](int) { return std::vector<double>{-1, -1}; });
        const std::string path = std::string(kRunData) + file;
        test::ProgressDuring running;
        test::WayEnd end = test::WayEnd::Failed;
        running.during = [&] { end = test::ChangeInAnotherProgram(way, path, machine.Host(path)); };
        const AggRunOutcome outcome = AccumulatePeriods(kRunData, {{'A', 1, 2}, {'B', 1, 2}}, 2, 3, 3, running);
        ASSERT_TRUE(running.during == nullptr) << "the other program ran";
        EXPECT_EQ(end, test::WayEnd::RefusedInUse) << "held, or claimed, from the run's look";
        if (test::OtherWasRefused(way, end, path, machine.Host(path))) {
            EXPECT_EQ(outcome, AggRunOutcome::Done);
            EXPECT_FALSE(test::StillThere(way, path, machine.Host(path)));
        }
    }
}

TEST_F(FixedTableSumTest, NothingHappensWithoutAMarkedUnitOrTableAndUndefinedTablesArePassedOver) {
    WriteTables({{0, 0, 0}, {'X', 1, 1}});
    WriteUnits(2);
    EXPECT_EQ(RunAggregation({}, {2}, 1, "", 2, progress), AggRunOutcome::Done);
    EXPECT_EQ(RunAggregation({1}, {}, 1, "", 2, progress), AggRunOutcome::Done);
    EXPECT_TRUE(progress.starts.empty());
    EXPECT_FALSE(Exists("HZBDATA.03B"));
    EXPECT_EQ(RunAggregation({1, 2}, {1, 2}, 1, "", 2, progress), AggRunOutcome::Done);
    EXPECT_FALSE(Exists("HZBDATA.03A"));
    EXPECT_EQ(ReadFixed("HZBDATA.03B", 1), std::vector<double>{0});
}

}  // namespace
}  // namespace qv
