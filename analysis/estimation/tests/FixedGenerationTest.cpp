// Fixed tables generated from unit databases: each type's work grid and distribution by
// criteria, the selection condition, rounding and compute formulas, passes over periods and
// years each reading only what names them, results per database, and a stop that keeps the old
// result.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/estimation/tests/GenerationFixture.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/CodeStructure.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "testing/AllOrNoneSweep.h"
#include "testing/FolderCrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/MessageScript.h"
#include "testing/ReadFaultSweep.h"
#include "testing/SpoiledMeaningList.h"

namespace qv {
namespace {

using test::UnitValues;

class FixedGenerationTest : public test::GenerationTest {};

struct FixedCase {
    const char* what;
    TableParamRecord record;
    std::vector<HeaderColumnItem> columns;  // empty: a label column and value columns of 2 decimals
    std::vector<HeaderRowItem> rows;        // empty: numbered rows of 0 decimals
    std::vector<std::string> extraction;
    std::vector<std::string> criteria;
    std::vector<std::string> compute;
    std::string condition;
    std::vector<UnitValues> units;  // field 5, field 4
    std::vector<double> expected;   // row by row
};

TableParamRecord Spanned(char type, int rows, int columns, int span) {
    TableParamRecord record = test::EstimationTable(type, rows, columns, 0);
    record.ValueB = static_cast<std::int16_t>(span);
    return record;
}

std::vector<FixedCase> Cases() {
    using test::ColumnItem;
    using test::RowItem;
    return {
        {"X adds each enterprise's cells; a text result adds nothing; 2.345 rounds to 2.35",
         test::EstimationTable('X', 2, 2, 0), {}, {},
         {"[AA(1,1)]|[#005]|:", "[AA(1,2)]|[#004]|:", "[AA(2,2)]|[\"ABC\"]|:"}, {}, {}, "",
         {{1.2, 10}, {1.145, 5}},
         {2.35, 15, 0, 0}},
        {"-2.345 rounds to -2.34", test::EstimationTable('X', 1, 1, 0), {}, {}, {"[AA(1,1)]|[#005]|:"}, {}, {}, "",
         {{-2.345, 0}}, {-2.34}},
        {"H: criterion k fills row k; value 1 is not met, an empty criterion is met by all; row 4 has none",
         test::EstimationTable('H', 4, 2, 0), {}, {}, {"[AA(1,1)]|[#005]|:", "[AA(2,1)]|[#004]|:"},
         {"[#005]|[0]|>", "[1]", ""}, {}, "",
         {{1.5, 10}, {-1, 20}},
         {1.5, 10, 0, 0, 0.5, 30, 0, 0}},
        {"L: criterion k fills column k", test::EstimationTable('L', 2, 3, 0), {}, {},
         {"[AA(1,1)]|[#005]|:", "[AA(2,1)]|[#004]|:"}, {"", "[#005]|[0]|<", "[1]|[2]|="}, {}, "",
         {{1.5, 10}, {-1, 20}},
         {0.5, -1, 0, 30, 20, 0}},
        {"U: groups of 2, 1 and 1 rows under span 2, each adding only its own rows; a target past the span fails",
         Spanned('U', 4, 2, 2), {},
         {RowItem("!一甲", "1"), RowItem("一乙", "2"), RowItem("!二", "3"), RowItem("#!三", "4")},
         {"[AA(1,1)]|[#005]|:", "[AA(2,2)]|[#004]|:", "[AA(3,1)]|[#004]|:"},
         {"[#005]|[0]|<", "[#005]|[0]|>", "[1]"}, {}, "",
         {{1.5, 10}, {-1, 20}},
         {-1, 0, 0, 20, 1.5, 0, 0, 0}},
        {"V: a cell operand after the target reads the grid by its own row length g; groups of 2 and 1 columns",
         Spanned('V', 2, 3, 2),
         {ColumnItem("项目", 1, 'W', 20), ColumnItem("!甲", 1, 'F', 12, 2), ColumnItem("乙", 1, 'F', 12, 2),
          ColumnItem("!丙", 1, 'F', 12, 2)},
         {},
         {"[AA(2,1)]|[#005]|:", "[AA(1,1)]|[AA(2,1)]|[AA(2,1)]|+|:", "[AA(1,3)]|[#004]|:"},
         {"", "[#005]|[0]|>"}, {}, "",
         {{1.5, 10}},
         {3, 0, 3, 1.5, 0, 1.5}},
        {"a condition of value 1 passes; an exchange leaves both cells rounded with their own decimals",
         test::EstimationTable('X', 2, 2, 0),
         {ColumnItem("项目", 1, 'W', 20), ColumnItem("甲", 1, 'F', 12, 2), ColumnItem("乙", 1, 'F', 12, 0)}, {},
         {"[AA(1,1)]|[#005]|:", "[AA(1,2)]|[#004]|:"}, {},
         {"[AA(1,1)]|[AA(1,2)]|~", "[AA(2,1)]|[AA(1,1)]|[AA(1,2)]|+|:", "[AA(9,9)]|[1]|:"}, "[1]",
         {{2.345, 10.4}},
         {10, 2, 12, 0}},
        {"the condition leaves enterprises out", test::EstimationTable('X', 1, 1, 0), {}, {}, {"[AA(1,1)]|[#005]|:"},
         {}, {}, "[#005]|[0]|>",
         {{1, 0}, {-5, 0}, {2, 0}},
         {3}},
    };
}

TEST_F(FixedGenerationTest, EachTypeFillsItsCellsByCriteria) {
    for (const FixedCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        Table(1, c.record, c.columns, c.rows);
        DeleteFiles("CSB???JG.001", Context().AnalFolder);
        Lines(1, c.extraction, c.criteria, c.compute);
        Units(tasks.Current, 3, "QY", c.units);
        const auto result = Fixed(1, {"QY.043"}, c.condition);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->Rows, c.record.Rows);
        EXPECT_EQ(result->Columns, c.record.Columns);
        ASSERT_EQ(result->Values.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_DOUBLE_EQ(result->Values[i], c.expected[i]) << i;
        ExpectNothingLeft();
    }
}

// Scope 1000 in period 3: one line reads period 01 and one period 02; each counts only in its
// own pass, over that period's database.
TEST_F(FixedGenerationTest, ACrossPeriodTableCountsEachLineInItsOwnPass) {
    Table(1, test::EstimationTable('X', 1, 2, 1000));
    Lines(1, {"[AA(1,1)]|[#005.01]|:", "[AA(1,2)]|[#005.02]|:"});
    test::WriteTaskListOfTable(1, {tasks.Current}, 1000);
    Units(tasks.Current, 1, "QY", {{1, 0}, {1, 0}});
    Units(tasks.Current, 2, "QY", {{10, 0}, {10, 0}, {10, 0}});
    Units(tasks.Current, 3, "QY", {{100, 0}});
    const auto result = Fixed(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Values, (std::vector<double>{2, 30}));
    ExpectNothingLeft();
}

// Scope 1100: only enterprises found in both periods count; decimals survive the merged database.
TEST_F(FixedGenerationTest, AMatchedTableLeavesOutAnEnterpriseMissingInAPeriod) {
    Table(1, test::EstimationTable('X', 1, 1, 1100));
    Lines(1, {"//S1.2004.1~2:", "[AA(1,1)]|[#005]|:"});
    test::WriteTaskListOfTable(1, {tasks.Current}, 1100);
    Units(tasks.Current, 1, "QY", {{12.34, 0}, {100, 0}});
    Units(tasks.Current, 2, "QY", {{0, 0}});
    const auto result = Fixed(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Values, std::vector<double>{12.34});
    ExpectNothingLeft();
}

// Scope 20000: each year's database is opened under its own year (a scrambled database opens
// only so) and each line counts in its year's pass; a year reference names its pass.
TEST_F(FixedGenerationTest, ATableOverTwoYearsReadsEachYearUnderItsOwnYear) {
    Table(1, test::EstimationTable('X', 1, 3, 20000));
    Lines(1, {"//S1.2003.3:", "[AA(1,1)]|[#005]|:", "[AA(1,3)]|[#005.2003]|:", "//S1.2004.3:", "[AA(1,2)]|[#005]|:"});
    test::WriteTaskListOfTable(1, {tasks.LastYear, tasks.Current}, 20000);
    Units(tasks.LastYear, 3, "QY", {{1, 0}, {2, 0}});
    Units(tasks.Current, 3, "QY", {{40, 0}});
    const auto result = Fixed(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Values, (std::vector<double>{3, 40, 3}));
    ExpectNothingLeft();
}

// A run that matches enterprises (scope 1100) and a simultaneous one (two years in one line)
// ended at each write, flush, second name and rename: the merged databases and the rewritten
// formulas are the run's work files, so a cut leaves none in DATA or ANAL at the next start (none
// listed, none moved or unloaded as a file of the table), and the run again gives the whole
// run's result.
TEST_F(FixedGenerationTest, AMatchedRunCutAnywhereLeavesNoWorkFileBehind) {
    struct Case {
        const char* what;
        int scope, simultaneous;
        std::vector<TaskRecord> tasks;
        std::vector<std::string> extraction;
    };
    const Case cases[] = {
        {"enterprises matched over two months", 1100, 0, {tasks.Current}, {"//S1.2004.1~2:", "[AA(1,1)]|[#005]|:"}},
        {"two years in one line", 20000, 1, {tasks.LastYear, tasks.Current},
         {"[AA(1,1)]|[#005.2004]|[#005.2003]|-|:"}},
    };
    Units(tasks.Current, 1, "QY", {{1, 0}, {2, 0}, {4, 0}});
    Units(tasks.Current, 2, "QY", {{8, 0}, {16, 0}});
    Units(tasks.Current, 3, "QY", {{40, 0}, {50, 0}});
    Units(tasks.LastYear, 3, "QY", {{4, 0}, {5, 0}, {6, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table(1, test::EstimationTable('X', 1, 1, c.scope));
        Lines(1, c.extraction);
        test::WriteTaskListOfTable(1, c.tasks, c.scope, c.simultaneous);
        const int cuts = test::SweepFolders(machine, {Context().AnalFolder, Context().DataFolder}, [&] {
            run.Begin();
            run.Settings.ResultName.fill(0);
            std::memcpy(run.Settings.ResultName.data(), "CSJG", 4);
            run.ProduceTables({1}, [&](int table, const TableParamRecord&) {
                FixedTableGeneration fixed(table);
                return run.GenerateTable(table, {"QY.043"}, progress, false, &fixed);
            });
        });
        std::printf("%s: %d cut points\n", c.what, cuts);
        EXPECT_GT(cuts, 6);
        const auto result = ReadFixedResult("CSJG.001", Context().AnalFolder);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->Values, std::vector<double>{c.simultaneous ? 81.0 : 27.0});
        ExpectNothingLeft();
    }
}

// A result name beginning with '*' makes one result per database, named after it.
TEST_F(FixedGenerationTest, ByDatabaseEachDatabaseHasItsOwnResult) {
    Table(1, test::EstimationTable('X', 1, 1, 0));
    Lines(1, {"[AA(1,1)]|[#005]|:"});
    Units(tasks.Current, 3, "QY", {{1, 0}, {2, 0}});
    Units(tasks.Current, 3, "QZ", {{5, 0}});
    FixedTableGeneration work(1);
    ASSERT_TRUE(Generate(work, 1, {"QY.043", "QZ.043"}, {}, "*"));
    const auto qy = ReadFixedResult("QY.001", Context().AnalFolder);
    const auto qz = ReadFixedResult("QZ.001", Context().AnalFolder);
    ASSERT_TRUE(qy && qz);
    EXPECT_EQ(qy->Values, std::vector<double>{3});
    EXPECT_EQ(qz->Values, std::vector<double>{5});
}

// A stop leaves the old result, no work file and the current task.
// A condition on a unit's code meaning over a meaning list that is there and did not read, or is
// damaged: the list is named as it failed and the old result stays; a sound list selects.
TEST_F(FixedGenerationTest, AConditionOverAMeaningListThatDidNotReadKeepsTheOldResult) {
    Table(1, test::EstimationTable('X', 1, 1, 0));
    Lines(1, {"[AA(1,1)]|[#005]|:"});
    Units(tasks.Current, 3, "QY", {{1, 0}, {2, 0}, {4, 0}});
    test::WriteItemFile(Context().ParaFolder, "DMJG.001", kCodeMeaningLength,
                        std::vector<CodeMeaningRecord>{{"U1", Gb("甲")}, {"U2", Gb("乙")}, {"U3", Gb("甲")}});
    const std::string list = Context().ParaFolder + "DMJG.001";
    const std::string sound = machine.ReadFile(list);
    const std::string condition = "[$Z1]|[\"" + Gb("甲") + "\"]|=";
    const auto made = Fixed(1, {"QY.043"}, condition);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Values, std::vector<double>{5});
    const std::vector<test::SpoiledFile> cases = test::SpoiledMeaningLists(machine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine.WriteFile(list, sound);
        c.spoil();
        test::MessageScript messages;
        messages.AcceptNotices();
        EXPECT_FALSE(Fixed(1, {"QY.043"}, condition));
        files::FaultInjector::Clear();
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{text::ToUtf8(c.said)});
        const auto kept = ReadFixedResult("CSJG.001", Context().AnalFolder);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->Values, std::vector<double>{5});
        ExpectNothingLeft();
    }
}

TEST_F(FixedGenerationTest, AStopKeepsTheOldResult) {
    Table(1, test::EstimationTable('X', 1, 1, 1100));
    Lines(1, {"//S1.2004.1~2:", "[AA(1,1)]|[#005]|:"});
    test::WriteTaskListOfTable(1, {tasks.Current}, 1100);
    Units(tasks.Current, 1, "QY", {{1, 0}, {2, 0}});
    Units(tasks.Current, 2, "QY", {{1, 0}, {2, 0}});
    FixedResult old;
    old.Rows = old.Columns = 1;
    old.Values = {77};
    ASSERT_TRUE(WriteFixedResult("CSJG.001", Context().AnalFolder, old));
    progress.StopAfter(3);
    EXPECT_FALSE(Fixed(1));
    EXPECT_TRUE(progress.stopped);
    const auto kept = ReadFixedResult("CSJG.001", Context().AnalFolder);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Values, std::vector<double>{77});
    ExpectNothingLeft();
}

// A run over a fixed and a floating table, a result per database (QY and QZ): four results, two
// of them there before. A read, write, flush or rename failing after a result was written left
// that one new and the others old; now every file of ANAL is as it was (no work file left) or
// every result is made, and a clean run again gives each result once.
TEST_F(FixedGenerationTest, ARunOverSeveralTablesAndDatabasesChangesEveryResultOrNone) {
    test::MessageScript messages;
    messages.AcceptNotices();
    Table(1, test::EstimationTable('X', 1, 2, 0));
    Lines(1, {"[AA(1,1)]|[#005]|:", "[AA(1,2)]|[#004]|:"});
    Table(2, test::EstimationTable('F', 1, 1, 0), {}, {test::RowItem("甲", "1")});
    Lines(2, {"[AA(1,1)]|[#005]|:"}, {""});
    Units(tasks.Current, 3, "QY", {{1.5, 10}, {2.5, 20}, {3.5, 30}});
    Units(tasks.Current, 3, "QZ", {{4, 40}, {5, 50}});
    const std::string anal = Context().AnalFolder;
    FixedResult old;
    old.Rows = old.Columns = 1;
    old.Values = {77};
    ASSERT_TRUE(WriteFixedResult("QY.001", anal, old));
    ASSERT_TRUE(WriteFixedResult("QZ.002", anal, old));
    const test::FolderImage image(machine.Host(anal));
    test::AllOrNoneSweep sweep;
    sweep.reset = [&] { image.Restore(); };
    sweep.run = [&] {
        run.Begin();
        run.Settings.ResultName.fill(0);
        run.Settings.ResultName[0] = '*';
        run.ProduceTables({1, 2}, [&](int table, const TableParamRecord& record) {
            if (record.Type == 'F') {
                FloatingTableGeneration listed(table, 0);
                return run.GenerateTable(table, {"QY.043", "QZ.043"}, progress, true, &listed);
            }
            FixedTableGeneration fixed(table);
            return run.GenerateTable(table, {"QY.043", "QZ.043"}, progress, false, &fixed);
        });
        run.DeleteWorkFiles();
        return std::optional<bool>();
    };
    sweep.files = [&] { return test::FolderBytes(machine, anal); };
    const std::size_t files = test::FolderBytes(machine, anal).size();
    EXPECT_EQ(test::RunAllOrNoneSweep(sweep).size(), files + 2) << "QY.002 and QZ.001 made";
    const auto qy = ReadFixedResult("QY.001", anal);
    ASSERT_TRUE(qy);
    EXPECT_EQ(qy->Values, (std::vector<double>{7.5, 60}));
    const auto qz = ReadFloatingResult("QZ.002", anal);
    ASSERT_TRUE(qz);
    EXPECT_EQ(qz->Records.front().Values, std::vector<double>{9});
    // Ended at each write, flush, second name and rename: every result old or new, never a mix.
    const int cuts = test::CrashSweepOf(sweep, {anal});
    RecordProperty("cuts", cuts);
    EXPECT_GT(cuts, 12);
}

// Generation under the read-fault sweep (each read failing in turn; the database and the table's
// headers cut inside a record or their signature overwritten), fixed and floating: the result a
// run with no fault makes, or the old result byte for byte and a message naming what did not read.
TEST_F(FixedGenerationTest, GenerationUnderTheReadFaultSweep) {
    test::MessageScript messages;
    messages.AcceptNotices();
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "fixed");
        const std::string anal = Context().AnalFolder;
        const std::string result = anal + "CSJG.001";
        test::ReadFaultSweep sweep;
        sweep.reset = [&] {
            if (floating) {
                Table(1, test::EstimationTable('F', 1, 2, 0), {},
                      {test::RowItem("A组", "1", 1), test::RowItem("B组", "2", 0), test::RowItem("C组", "2", 0)});
                // Lines of unequal length, so that a cut in the middle falls inside one.
                Lines(1, {"[AA(1,1)]|[#005]|:", "[AA(2,1)]|[#004]|[#004]|+|:"}, {"", "[#005]|[2]|>", ""});
            } else {
                Table(1, test::EstimationTable('X', 1, 2, 0));
                Lines(1, {"[AA(1,1)]|[#005]|:", "[AA(1,2)]|[#004]|[#004]|+|:"});
            }
            Units(tasks.Current, 3, "QY", {{1.5, 10}, {2.5, 20}, {3.5, 30}});
            FixedResult old;
            old.Rows = old.Columns = 1;
            old.Values = {77};
            ASSERT_TRUE(WriteFixedResult("CSJG.001", anal, old));
        };
        sweep.run = [&] {
            const std::size_t first = messages.Shown().size();
            FixedTableGeneration fixed(1);
            FloatingTableGeneration listed(1, 0);
            const bool made = floating ? Generate(listed, 1, {"QY.043"}, {}, "CSJG", true) : Generate(fixed, 1, {"QY.043"});
            return test::SweepOutcome{!made, test::MessageTexts(messages.Shown(), first), machine.ReadFile(result)};
        };
        sweep.written = {machine.Host(result)};
        sweep.reset();
        sweep.inputs = {test::RecordFileInput(machine.Host(Context().DataFolder + "QY.043"))};
        // The compiled formulas too: a file cut inside a line computes something else.
        for (const char* formulas : {"CSBGETJG.001", "CSBSTTJG.001"}) {
            if (std::filesystem::exists(machine.Host(anal + formulas))) sweep.inputs.push_back({machine.Host(anal + formulas)});
        }
        for (const char* header : {"CSBHBT", "CSBZBT"}) {
            const std::vector<FileFindRecord> found = ListFiles(anal + header + "*.001", 4);
            for (const FileFindRecord& file : found) sweep.inputs.push_back(test::RecordFileInput(machine.Host(anal + file.name)));
        }
        const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
        EXPECT_GT(summary.saidFailed, 0);
    }
}

// Table records and headers from outside: a table without rows is refused with its number;
// decimals past a byte and no header at all still give a result.
TEST_F(FixedGenerationTest, DamagedTablesAreRefusedOrReadSafely) {
    test::MessageScript messages;
    messages.AcceptNotices();
    Units(tasks.Current, 3, "QY", {{1.25, 0}});
    Table(1, test::EstimationTable('X', 0, 2, 0));
    Lines(1, {"[AA(1,1)]|[#005]|:"});
    EXPECT_FALSE(Fixed(1));
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(1表)报表参数不全"});

    Lines(1, {"[AA(1,1)]|[#005]|:"}, {""});
    Table(1, test::EstimationTable('V', 2, 2, 0),
          {test::ColumnItem("!甲", 1, 'F', 12, 300), test::ColumnItem("乙", 1, 'F', 12, -7)},
          {test::RowItem("一", "1", 9999), test::RowItem("二", "2", -3)});
    const auto result = Fixed(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Values.size(), 4u);

    EXPECT_TRUE(files::RemoveFile(files::JoinWindowsPath(Context().AnalFolder, "CSBHBT.001")));
    EXPECT_TRUE(files::RemoveFile(files::JoinWindowsPath(Context().AnalFolder, "CSBZBT.001")));
    const auto bare = Fixed(1);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->Values[0], 1) << "no decimals: whole numbers";
}

}  // namespace
}  // namespace qv
