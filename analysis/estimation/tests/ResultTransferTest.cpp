// Results passed into an aggregation task's running unit: fixed results into X tables' value
// files (only the unit's record changes), floating results into the unit's F or C file in the
// aggregation layout, annual names without period digits, every misfit named with its reason,
// and damaged running-unit lists and table directories read without harm.

#include "analysis/estimation/ResultTransfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>

#include "analysis/estimation/EstimationResults.h"
#include "core/blocks/ItemRecords.h"
#include "core/context/TaskContext.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/TableParamRecord.h"
#include "core/layout/ValueFile.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "platform/text/Gb2312.h"
#include "platform/files/FileIo.h"
#include "testing/DamagedFiles.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/AllOrNoneSweep.h"
#include "testing/FolderCrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/OtherProgram.h"
#include "testing/ReadFaultSweep.h"
#include "testing/RecordingProgress.h"
#include "testing/SampleSize.h"
#include "testing/TaskListBuilder.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

constexpr int kUnits = 7;

TableParamRecord AggTable(char type, int rows, int columns) {
    TableParamRecord record;
    record.MainTitle = "T";
    record.Structure = 'Y';
    record.Type = type;
    record.Rows = static_cast<std::int16_t>(rows);
    record.Columns = static_cast<std::int16_t>(columns);
    return record;
}

class ResultTransferTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeEstimationTasks(2);
        agg = test::MakeTask("汇总任务", 'C', "H", 'Y', "2004");
        AggTaskPaths(agg, para, kParaPath);
        AggTaskPaths(agg, data, kDataPath);
        std::filesystem::create_directories(machine.Host(para));
        std::filesystem::create_directories(machine.Host(data));
        std::vector<RunningUnitRecord> units;
        for (int u = 1; u <= kUnits; ++u) units.push_back({Gb("单位 ") + std::to_string(u), "D" + std::to_string(u)});
        test::WriteItemFile(para, std::string(kRunningUnitFile), kRunningUnitRecordLength, units);
        shown = ReadRunningUnitNames(agg).value();
        messages.AcceptNotices();
    }
    void Directory(const std::vector<TableParamRecord>& tables) const {
        r_open file(kAggregationTableDirectory, kModeCreate, kRecordVersion, kTypePlain, kTableParamLength, para);
        for (std::size_t i = 0; i < tables.size(); ++i) WriteTableParams(file, static_cast<int>(i) + 1, tables[i]);
    }
    static FixedResult Fixed(int rows, int columns, double base) {
        FixedResult result;
        result.Rows = rows;
        result.Columns = columns;
        for (int i = 0; i < rows * columns; ++i) result.Values.push_back(base + i);
        return result;
    }
    // A value file of every unit holding (unit x 100 + cell).
    void FilledValueFile(const std::string& name, int rows, int columns) const {
        ASSERT_EQ(FitValueFile(kValueFileAggregation, rows, columns, kUnits, name, data), 1);
        r_open file(name, data, kAccessUpdate);
        std::vector<std::uint8_t> record(static_cast<std::size_t>(rows * columns * 8));
        for (int u = 1; u <= kUnits; ++u) {
            for (int i = 0; i < rows * columns; ++i) le::PutDouble(record.data() + 8 * i, u * 100 + i);
            ASSERT_EQ(file.WriteRecord(u, record.data()), static_cast<int>(record.size()));
        }
    }
    std::vector<double> UnitRecord(const std::string& name, int unit) const {
        r_open file(name, data, kAccessRead);
        std::vector<std::uint8_t> bytes(file.RecordLength());
        EXPECT_EQ(file.ReadRecord(unit, bytes.data()), static_cast<int>(bytes.size()));
        std::vector<double> values;
        for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) values.push_back(le::GetDouble(bytes.data() + at));
        return values;
    }
    TransferOutcome Pass(const std::vector<TransferPair>& pairs, int unit, std::string_view stem) {
        return TransferEstimationResults(agg, pairs, unit, shown, stem, progress);
    }

    TaskRecord agg;
    std::string para, data;
    std::vector<std::string> shown;  // the running units the form shows
    test::RecordingProgress progress;
    test::MessageScript messages;
};

// Estimation 1 -> A and 3 -> B, CSJG02 for unit 5 in period 2: record 5 of HZBDATA.02A and
// HZBDATA.02B take the results (B's extra rows 0, its extra columns cut); every other unit's
// record stays byte for byte.
TEST_F(ResultTransferTest, FixedResultsReplaceOnlyTheUnitsRecord) {
    Directory({AggTable('X', 3, 4), AggTable('X', 5, 2)});
    ASSERT_TRUE(WriteFixedResult("CSJG02.001", Context().AnalFolder, Fixed(3, 4, 1)));
    ASSERT_TRUE(WriteFixedResult("CSJG02.003", Context().AnalFolder, Fixed(3, 4, 50)));
    FilledValueFile("HZBDATA.02A", 3, 4);
    const std::string before = machine.ReadFile(data + "HZBDATA.02A");
    const TransferOutcome outcome = Pass({{1, 1}, {3, 2}}, 5, "CSJG02");
    EXPECT_EQ(outcome.Written, 2);
    EXPECT_TRUE(outcome.Skipped.empty());
    EXPECT_EQ(UnitRecord("HZBDATA.02A", 5), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(UnitRecord("HZBDATA.02B", 5), (std::vector<double>{50, 51, 54, 55, 58, 59, 0, 0, 0, 0}));
    const std::string after = machine.ReadFile(data + "HZBDATA.02A");
    ASSERT_EQ(after.size(), before.size());
    const std::size_t record = 3 * 4 * 8;
    const std::size_t unit5 = after.size() - (kUnits - 4) * record;
    EXPECT_EQ(after.substr(0, unit5), before.substr(0, unit5)) << "the header and units 1 to 4";
    EXPECT_EQ(after.substr(unit5 + record), before.substr(unit5 + record)) << "units 6 and 7";
    ASSERT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(text::ToUtf8(progress.starts[0].text), "测算结果传递");
    EXPECT_EQ(progress.steps, 10000);
}

// A floating result for unit 7 into table B of type F in period 2: HZBF007.02B is the result
// file copied unchanged, its header (user integer 4 = 1, a floating result) and its records'
// tails too.
TEST_F(ResultTransferTest, AFloatingResultIsCopiedUnchanged) {
    Directory({AggTable('X', 1, 1), AggTable('F', 1, 2), AggTable('C', 3, 1)});
    FloatingResult result;
    result.Type = 'F';
    result.ValueCount = 2;
    result.Records = {{Gb("甲组"), -1, {3, 30}}, {Gb("  单位1"), 1, {1, 10}}, {Gb("  单位2"), 2, {2, 20}}};
    ASSERT_TRUE(WriteFloatingResult("CSJG02.004", Context().AnalFolder, result));
    result.Type = 'C';
    result.ValueCount = 3;
    result.Records = {{Gb("乙"), -1, {1, 2, 3}}};
    ASSERT_TRUE(WriteFloatingResult("CSJG02.005", Context().AnalFolder, result));
    const TransferOutcome outcome = Pass({{4, 2}, {5, 3}}, 7, "CSJG02");
    EXPECT_EQ(outcome.Written, 2);
    EXPECT_TRUE(outcome.Skipped.empty());

    r_open f("HZBF007.02B", data, kAccessRead);
    ASSERT_TRUE(f.IsOpen());
    EXPECT_EQ(f.RecordLength(), 65 + 16 + 4);
    EXPECT_EQ(f.RecordCount(), 3);
    EXPECT_EQ(f.GetUserInt(3), 2);
    EXPECT_EQ(f.GetUserInt(4), 1);
    EXPECT_EQ(machine.ReadFile(data + "HZBF007.02B"), machine.ReadFile(Context().AnalFolder + "CSJG02.004"));
    EXPECT_EQ(machine.ReadFile(data + "HZBC007.02C"), machine.ReadFile(Context().AnalFolder + "CSJG02.005"));
    r_open c("HZBC007.02C", data, kAccessRead);
    ASSERT_TRUE(c.IsOpen());
    EXPECT_EQ(c.GetUserInt(2), 3);
    EXPECT_EQ(c.GetUserInt(3), 0);
}

// A result whose signature is overwritten is no result: named, and the unit's floating table
// and value record it would replace stay as they were.
TEST_F(ResultTransferTest, AResultWhoseSignatureIsOverwrittenIsNamedAndCopiesNothing) {
    Directory({AggTable('X', 1, 2), AggTable('F', 1, 2)});
    const std::string& anal = Context().AnalFolder;
    ASSERT_TRUE(WriteFixedResult("CSJG02.001", anal, Fixed(1, 2, 7)));
    FloatingResult floating;
    floating.ValueCount = 2;
    floating.Records = {{"G", -1, {1, 2}}};
    ASSERT_TRUE(WriteFloatingResult("CSJG02.002", anal, floating));
    ASSERT_EQ(Pass({{1, 1}, {2, 2}}, 3, "CSJG02").Written, 2);
    const std::string fixedBefore = machine.ReadFile(data + "HZBDATA.02A");
    const std::string floatingBefore = machine.ReadFile(data + "HZBF003.02B");
    for (const char* name : {"CSJG02.001", "CSJG02.002"}) {
        std::string bytes = machine.ReadFile(anal + name);
        bytes.replace(2, 10, "XXXXXXXXXX");
        machine.WriteFile(anal + name, bytes);
    }
    const TransferOutcome outcome = Pass({{1, 1}, {2, 2}}, 3, "CSJG02");
    EXPECT_EQ(outcome.Written, 0);
    ASSERT_EQ(outcome.Skipped.size(), 2u);
    EXPECT_EQ(outcome.Skipped[1].Reason, TransferSkip::ResultUnreadable);
    const std::string text = text::ToUtf8(DescribePassedOver(outcome.Skipped));
    EXPECT_NE(text.find("测算结果文件不能读或已损坏(CSJG02.001)"), std::string::npos) << text;
    EXPECT_NE(text.find("测算结果文件不能读或已损坏(CSJG02.002)"), std::string::npos) << text;
    EXPECT_EQ(machine.ReadFile(data + "HZBDATA.02A"), fixedBefore);
    EXPECT_EQ(machine.ReadFile(data + "HZBF003.02B"), floatingBefore);
}

// Three pairs into three files: A's value file, B's floating file of the unit (a result of two
// blocks of records) and C's value file, made by the run. A read, write, flush or rename failing
// after a pair went in left that file changed and the rest old; now every file of the task is
// as it was (no work file left) or every pair went in, and a clean run again passes each once.
TEST_F(ResultTransferTest, AFailureLeavesEveryFileAsItWasOrPassesEveryPair) {
    Directory({AggTable('X', 3, 4), AggTable('F', 1, 2), AggTable('X', 2, 2)});
    const std::string& anal = Context().AnalFolder;
    ASSERT_TRUE(WriteFixedResult("CSJG02.001", anal, Fixed(3, 4, 1)));
    FloatingResult floating;
    floating.ValueCount = 2;
    for (int i = 0; i < 1100; ++i) floating.Records.push_back({"E" + std::to_string(i), i + 1, {i + 0.5, 2.0 * i}});
    ASSERT_TRUE(WriteFloatingResult("CSJG02.002", anal, floating));
    ASSERT_TRUE(WriteFixedResult("CSJG02.003", anal, Fixed(2, 2, 70)));
    FilledValueFile("HZBDATA.02A", 3, 4);
    floating.Records.resize(2);
    ASSERT_TRUE(WriteFloatingResult("HZBF005.02B", data, floating));
    const test::FolderImage image(machine.Host(data));
    const std::vector<TransferPair> pairs{{1, 1}, {2, 2}, {3, 3}};
    test::AllOrNoneSweep sweep;
    sweep.reset = [&] {
        image.Restore();
        messages.Clear();
    };
    sweep.run = [&] {
        const TransferOutcome outcome = Pass(pairs, 5, "CSJG02");
        const bool passed = outcome.Written == 3 && outcome.Skipped.empty();
        if (!passed) {
            EXPECT_EQ(outcome.Written, 0);
            EXPECT_TRUE(outcome.Undone);
            EXPECT_FALSE(outcome.Skipped.empty());
        }
        return std::optional<bool>(passed);
    };
    sweep.files = [&] { return test::FolderBytes(machine, data); };
    EXPECT_EQ(test::RunAllOrNoneSweep(sweep).size(), 3u);
    EXPECT_EQ(UnitRecord("HZBDATA.02C", 5), (std::vector<double>{70, 71, 72, 73}));
    // Ended at each write, flush, second name and rename: every pair passed or none.
    const int cuts = test::CrashSweepOf(sweep, {data});
    RecordProperty("cuts", cuts);
    EXPECT_GT(cuts, 8);
}

TEST_F(ResultTransferTest, AnAnnualTaskNamesFilesWithoutPeriodDigits) {
    Context().CurrentPeriod = 0;
    Directory({AggTable('X', 1, 2), AggTable('F', 1, 1)});
    ASSERT_TRUE(WriteFixedResult("CSJG.001", Context().AnalFolder, Fixed(1, 2, 7)));
    FloatingResult floating;
    floating.ValueCount = 1;
    floating.Records = {{"G", -1, {1}}};
    ASSERT_TRUE(WriteFloatingResult("CSJG.002", Context().AnalFolder, floating));
    EXPECT_EQ(Pass({{1, 1}, {2, 2}}, 5, "CSJG").Written, 2);
    EXPECT_EQ(UnitRecord("HZBDATA.A", 5), (std::vector<double>{7, 8}));
    EXPECT_TRUE(std::filesystem::exists(machine.Host(data + "HZBF005.B")));
}

// Every pair that does not fit is passed over and named once, with its reason; the files of
// the aggregation task stay as they were.
TEST_F(ResultTransferTest, MisfitsArePassedOverAndNamed) {
    Directory({AggTable('X', 2, 2), AggTable('F', 1, 3), AggTable('C', 2, 1), AggTable('X', 64, 128), TableParamRecord{},
               AggTable('X', 0, 3)});
    const std::string& anal = Context().AnalFolder;
    ASSERT_TRUE(WriteFixedResult("R.001", anal, Fixed(2, 2, 1)));
    FloatingResult f;
    f.ValueCount = 2;
    f.Records = {{"G", -1, {1, 2}}};
    ASSERT_TRUE(WriteFloatingResult("R.002", anal, f));
    ASSERT_TRUE(WriteFixedResult("R.003", anal, Fixed(1, 1, 1)));
    // A floating result whose record length fits neither layout.
    {
        r_open odd("R.004", kModeCreate, kRecordVersion, kTypePlain, 8 * 2 + 70, anal);
        odd.SetUserInt(3, 2);
        odd.SetUserInt(4, 1);
        std::vector<std::uint8_t> bytes(8 * 2 + 70);
        odd.WriteRecord(1, bytes.data());
    }
    const TransferOutcome outcome = Pass({{2, 1},    // floating into X
                                          {1, 2},    // fixed into F
                                          {2, 2},    // F of 2 values into F of 3 columns
                                          {2, 3},    // F into C
                                          {1, 4},    // over 8191 cells
                                          {1, 5},    // undefined
                                          {1, 6},    // no rows
                                          {1, 9},    // beyond the directory
                                          {1, 0},    // none paired
                                          {7, 1},    // no result
                                          {4, 2}},   // record length of neither layout
                                         3, "R");
    EXPECT_EQ(outcome.Written, 0);
    const std::vector<TransferSkip> reasons{TransferSkip::Misfit, TransferSkip::Misfit, TransferSkip::Misfit,
                                            TransferSkip::Misfit, TransferSkip::TooLarge, TransferSkip::NoAggregationTable,
                                            TransferSkip::NoAggregationTable, TransferSkip::NoAggregationTable,
                                            TransferSkip::NoAggregationTable, TransferSkip::ResultMissing,
                                            TransferSkip::ResultUnreadable};
    ASSERT_EQ(outcome.Skipped.size(), reasons.size());
    for (std::size_t i = 0; i < reasons.size(); ++i) EXPECT_EQ(outcome.Skipped[i].Reason, reasons[i]) << i;
    const std::string text = text::ToUtf8(DescribePassedOver(outcome.Skipped));
    EXPECT_NE(text.find("(测算表2→汇总表A)测算结果与汇总表的类型或栏数不符"), std::string::npos) << text;
    EXPECT_NE(text.find("(测算表1→汇总表-)汇总表未定义或为空"), std::string::npos) << text;
    EXPECT_NE(text.find("(测算表7→汇总表A)测算结果不存在"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::is_empty(machine.Host(data))) << "nothing written";
}

TEST_F(ResultTransferTest, AUnitBeyondTheListedOnesIsNamedWithEveryPair) {
    Directory({AggTable('X', 2, 2), AggTable('X', 2, 2)});
    ASSERT_TRUE(WriteFixedResult("R.001", Context().AnalFolder, Fixed(2, 2, 1)));
    for (const int unit : {0, kUnits + 1, 1000}) {
        SCOPED_TRACE(unit);
        const TransferOutcome outcome = Pass({{1, 1}, {3, 2}}, unit, "R");
        EXPECT_EQ(outcome.Written, 0);
        ASSERT_EQ(outcome.Skipped.size(), 2u);
        EXPECT_EQ(outcome.Skipped[1].Pair.Estimation, 3);
        EXPECT_EQ(outcome.Skipped[1].Pair.Aggregation, 2);
        const std::string text = text::ToUtf8(DescribePassedOver(outcome.Skipped));
        EXPECT_EQ(text, "(测算表1→汇总表A)所选运行单位不在运行单位表中\r\n(测算表3→汇总表B)所选运行单位不在运行单位表中\r\n");
    }
    EXPECT_TRUE(std::filesystem::is_empty(machine.Host(data))) << "nothing written";
}

// The running units and the table directory come from another program: short, damaged or
// claiming huge counts, they are read without harm and a unit's data goes nowhere else.
// A unit list whose reads fail part way was a shorter list, the units after it not offered.
TEST_F(ResultTransferTest, ARunningUnitListThatDoesNotReadIsNoShorterList) {
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        const auto names = ReadRunningUnitNames(agg);
        const int done = files::FaultInjector::Count(files::FileOp::Read);
        files::FaultInjector::Clear();
        if (done < nth) {
            ASSERT_TRUE(names.has_value());
            EXPECT_EQ(names->size(), static_cast<std::size_t>(kUnits));
            break;
        }
        EXPECT_FALSE(names.has_value());
    }
}

TEST_F(ResultTransferTest, DamagedRunningUnitsAndDirectoriesAreReadSafely) {
    ASSERT_TRUE(ReadRunningUnitNames(agg).has_value());
    EXPECT_EQ(ReadRunningUnitNames(agg)->size(), static_cast<std::size_t>(kUnits));
    EXPECT_EQ(text::ToUtf8((*ReadRunningUnitNames(agg))[2]), "单位 3");
    Directory({AggTable('X', 2, 2)});
    ASSERT_TRUE(WriteFixedResult("R.001", Context().AnalFolder, Fixed(2, 2, 1)));
    const std::string units = machine.ReadFile(para + std::string(kRunningUnitFile));
    const std::string directory = machine.ReadFile(para + std::string(kAggregationTableDirectory));
    std::mt19937 random(115);
    const int rounds = test::SampleSize({400, 100, 40});
    for (int round = 0; round < rounds; ++round) {
        machine.WriteFile(para + std::string(kRunningUnitFile), test::DamagedCopy(units, 96, random));
        machine.WriteFile(para + std::string(kAggregationTableDirectory), test::DamagedCopy(directory, 96, random));
        const std::vector<std::string> names = ReadRunningUnitNames(agg).value_or(std::vector<std::string>{});
        EXPECT_LE(names.size(), 999u);
        const int count = static_cast<int>(names.size());
        if (count < 1) continue;
        const TransferOutcome outcome = TransferEstimationResults(agg, {{1, 1}}, count, names, "R", progress);
        EXPECT_EQ(outcome.Written + static_cast<int>(outcome.Skipped.size()), 1);
        for (const auto& entry : std::filesystem::directory_iterator(machine.Host(data))) {
            EXPECT_EQ(entry.path().filename().string().rfind("HZBDATA.02", 0), 0u) << entry.path();
        }
    }
}

// A value file another program holds (its editor saving the unit's figures): nothing is passed,
// every file stays as it was, and the file is named as in use, not as one that did not write.
TEST_F(ResultTransferTest, AValueFileAnotherProgramHoldsPassesNothingAndIsNamedInUse) {
    Directory({AggTable('X', 3, 4), AggTable('X', 5, 2)});
    ASSERT_TRUE(WriteFixedResult("CSJG02.001", Context().AnalFolder, Fixed(3, 4, 1)));
    ASSERT_TRUE(WriteFixedResult("CSJG02.003", Context().AnalFolder, Fixed(3, 4, 50)));
    FilledValueFile("HZBDATA.02A", 3, 4);
    FilledValueFile("HZBDATA.02B", 5, 2);
    const std::map<std::string, std::string> before = test::FolderBytes(machine, data);
    const std::filesystem::path held = machine.Host(data + "HZBDATA.02B");
    test::OtherProgram editor(test::HoldingOpen(held));
    ASSERT_TRUE(editor.WaitReady());
    const TransferOutcome outcome = Pass({{1, 1}, {3, 2}}, 5, "CSJG02");
    editor.Release();
    EXPECT_TRUE(outcome.Undone);
    EXPECT_EQ(outcome.Written, 0);
    ASSERT_EQ(outcome.Skipped.size(), 1U);
    EXPECT_EQ(outcome.Skipped[0].Reason, TransferSkip::TargetInUse);
    EXPECT_EQ(DescribePassedOver(outcome.Skipped),
              Gb("(测算表3→汇总表B)汇总表数据文件") + data + "HZBDATA.02B" + Gb("正被其它程序使用,没有写入!") + "\r\n");
    EXPECT_EQ(test::FolderBytes(machine, data), before);
}

// The unit is chosen from the running units the form read; another program that changes the list
// before the transfer (a unit removed: the units after it move up), or holds it in its unit editor
// meanwhile, passes no pair, named: the figures never go into another unit, nor are the value
// files cut to the old count.
TEST_F(ResultTransferTest, ARunningUnitListChangedSinceTheChoicePassesNothingAndIsNamed) {
    Directory({AggTable('X', 3, 4)});
    ASSERT_TRUE(WriteFixedResult("CSJG02.001", Context().AnalFolder, Fixed(3, 4, 1)));
    FilledValueFile("HZBDATA.02A", 3, 4);
    const std::string list = para + std::string(kRunningUnitFile);
    const std::map<std::string, std::string> before = test::FolderBytes(machine, data);
    const std::string said = Gb("(测算表1→汇总表A)运行单位表") + list;
    {
        // Its unit editor open, holding the list.
        test::OtherProgram editor(test::HoldingOpen(machine.Host(list), files::Share::DenyNone));
        ASSERT_TRUE(editor.WaitReady());
        const TransferOutcome outcome = TransferEstimationResults(agg, {{1, 1}}, 5, shown, "CSJG02", progress);
        editor.Release();
        EXPECT_TRUE(outcome.Undone);
        EXPECT_EQ(outcome.Written, 0);
        EXPECT_EQ(DescribePassedOver(outcome.Skipped), said + Gb("正被其它程序使用,没有写入!") + "\r\n");
    }
    // Unit 3 removed in another program after the choice.
    test::OtherProgram other([&] {
        std::vector<RunningUnitRecord> units;
        for (int u = 1; u <= kUnits; ++u) {
            if (u != 3) units.push_back({Gb("单位 ") + std::to_string(u), "D" + std::to_string(u)});
        }
        test::WriteItemFile(para, std::string(kRunningUnitFile), kRunningUnitRecordLength, units);
    });
    ASSERT_TRUE(other.WaitReady());
    other.Release();
    const TransferOutcome outcome = TransferEstimationResults(agg, {{1, 1}}, 5, shown, "CSJG02", progress);
    EXPECT_TRUE(outcome.Undone);
    EXPECT_EQ(outcome.Written, 0);
    EXPECT_EQ(DescribePassedOver(outcome.Skipped), said + Gb("已被其它程序改变,请重新选择运行单位") + "\r\n");
    EXPECT_EQ(test::FolderBytes(machine, data), before);
}

}  // namespace
}  // namespace qv
