// Cross-task simple tables: the task list checked against the table and the task set, every
// operand numbered once in the reference table, and the units of every month the formulas name
// matched into the work database that generation then reads, or a code structure that did not
// read named in its place.

#include <cstdio>

#include "analysis/simple/tests/SimpleTableFixture.h"
#include "core/helpers/PathHelpers.h"
#include "core/tasks/TaskList.h"
#include "platform/files/HostPath.h"
#include "testing/FolderBytes.h"
#include "testing/FolderCrashSweep.h"

namespace qv {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class CrossTaskSimpleTest : public test::SimpleTableFixture {
protected:
    // JBBRWB.nnn as the extraction page writes it.
    static void WriteTaskList(int table, const std::vector<TaskRecord>& tasks, int scope, int match = 1) {
        r_open list(SimpleTableFileName(kSimpleTaskListStem, table), kModeCreate, "V1.0", kTypePlain,
                    kTaskRecordLength, Context().JstjFolder);
        ASSERT_TRUE(list.IsOpen());
        std::vector<std::uint8_t> bytes(kTaskRecordLength);
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            tasks[i].Encode(bytes.data());
            list.WriteRecord(static_cast<std::int32_t>(i) + 1, bytes.data());
        }
        list.SetUserInt(1, static_cast<std::int32_t>(tasks.size()));
        list.SetUserInt(2, scope);
        list.SetUserInt(3, match);
    }
    // A cross-month table whose columns are a name and field 1 of months 1 and 3.
    void MonthsTable() {
        WriteTables({SimpleTable(kSimpleScopeMonths)});
        WriteHeader(1, {test::ColumnItem("名称", 1, 'W', 10), test::ColumnItem("一月", 1, 'F', 12, 2),
                        test::ColumnItem("三月", 1, 'F', 12, 2)});
        WriteLines("JBBGETJG.001", {"//说明", "[Z2]", "[#001.01]", "[#001]"});
        WriteTaskList(1, {tasks.Current}, kSimpleScopeMonths);
    }
    // The months table over QY of months 1 and 3, units A1 and A2 in both; month 3's, the one
    // chosen.
    std::string MonthsOfTwoUnits() {
        MonthsTable();
        test::WritePeriodDatabase(tasks.Current, 1, "QY", {"A1", "A2"}, [](int u, int f) { return 10.0 * u + f; });
        return test::WritePeriodDatabase(tasks.Current, 3, "QY", {"A1", "A2"}, [](int u, int f) { return 100.0 * u + f; });
    }
};

TEST_F(CrossTaskSimpleTest, TaskListsThatDoNotFitTheTableEndTheRunWithTheirMessage) {
    struct Case {
        const char* what;
        int scope;
        std::function<void()> list;
        std::string said;
    } const cases[] = {
        {"a cross-month table whose list was written for another scope", kSimpleScopeMonths,
         [this] { WriteTaskList(1, {tasks.Current}, kSimpleScopeYears); }, "(001)公式与标题说明不符"},
        {"a cross-year table naming a year the set has no task of", kSimpleScopeYears,
         [this] {
             TaskRecord missing = tasks.LastYear;
             missing.Year = "2002";
             WriteTaskList(1, {tasks.Current, missing}, kSimpleScopeYears);
         },
         "(001)公式中说明的集或年度不存在,请检查"},
        {"no list at all", kSimpleScopeMonths, [] {}, "(001)公式中没有跨任务说明,请检查"},
        {"a list of garbage: damaged, named, never taken for no list", kSimpleScopeYears,
         [this] { machine.WriteFile(Context().JstjFolder + "JBBRWB.001", std::string(300, '\x7f')); },
         "(" + text::ToUtf8(Context().JstjFolder) + "JBBRWB.001)文件已损坏"},
        {"a task list of garbage: named, never taken for one without the year", kSimpleScopeYears,
         [this] {
             WriteTaskList(1, {tasks.Current, tasks.LastYear}, kSimpleScopeYears);
             machine.WriteFile(Context().InstallRoot + "CONFIG.QVF", std::string(300, '\x7f'));
         },
         text::ToUtf8(files::JoinWindowsPath(Context().InstallRoot, "CONFIG.QVF")) + "读文件错!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        DeleteFiles("JBBRWB.001", Context().JstjFolder);
        WriteTables({SimpleTable(c.scope)});
        WriteHeader(1);
        WriteLines("JBBGETJG.001", {"[Z2]"});
        c.list();
        run.GenerateSimpleTables({1}, {WriteDatabase("QY", 2)}, progress);
        EXPECT_EQ(Said(), std::vector<std::string>{c.said});
        EXPECT_TRUE(ListSimpleResults(1).empty());
    }
}

TEST_F(CrossTaskSimpleTest, ListedYearsAreTheCurrentSetsTasksOfThoseYears) {
    WriteTaskList(1, {tasks.Current, tasks.LastYear}, kSimpleScopeYearsPeriodic);
    run.Begin();
    run.Table = 1;
    ASSERT_TRUE(run.LoadSimpleTableTasks(SimpleTable(kSimpleScopeYearsPeriodic)));
    ASSERT_EQ(run.Tasks.size(), 2U);
    EXPECT_EQ(run.Tasks[0].Task, tasks.Current);
    EXPECT_EQ(run.Tasks[1].Task, tasks.LastYear);
    EXPECT_TRUE(run.Matching);

    // A stored 1000 is read as 1100.
    WriteTaskList(1, {tasks.Current}, kSimpleScopeMonths, 0);
    ASSERT_TRUE(run.LoadSimpleTableTasks(SimpleTable(1000)));
    EXPECT_EQ(run.Scope, kSimpleScopeMonths);
    EXPECT_FALSE(run.Matching);
}

TEST_F(CrossTaskSimpleTest, OperandsAreNumberedOnceAndCommentLinesDropped) {
    WriteLines("JBBGETJG.001", {"//2002年", "[#005.2002]|[#001]|+", "", "[#005.2002]"});
    run.Begin();
    run.Table = 1;
    std::vector<TotalRowItem> rows{{"甲", 0, "[#001]|[15]|>"}, {"乙", 0, ""}};
    EXPECT_EQ(run.RemapSimpleTableFormulas(rows), 2);
    EXPECT_EQ(machine.ReadFile(Context().JstjFolder + run.RemappedFormulasName()), "[#001]|[#002]|+\r\n\r\n[#001]\r\n");
    EXPECT_EQ(rows[0].Dec, "[#002]|[15]|>");
    EXPECT_EQ(rows[1].Dec, "");
    ASSERT_EQ(run.References().size(), 2U);
    EXPECT_EQ(run.References()[0].Year, 2002);
    EXPECT_EQ(run.References()[0].Period, 3);
    EXPECT_EQ(run.References()[0].SourceField, 5);
    EXPECT_EQ(run.References()[1].Year, 2004);
}

TEST_F(CrossTaskSimpleTest, TwoMonthsAreReadAsTwoSourcesKeepingUnitsFoundInBoth) {
    MonthsTable();
    test::WritePeriodDatabase(tasks.Current, 1, "QY", {"A1", "A2", "A3"}, [](int u, int f) { return 10.0 * u + f; });
    const std::string chosen =
        test::WritePeriodDatabase(tasks.Current, 3, "QY", {"A1", "A3"}, [](int u, int f) { return 100.0 * u + f; });
    run.GenerateSimpleTables({1}, {chosen}, progress);
    EXPECT_TRUE(Said().empty());
    EXPECT_EQ(Result("QY.001"), (Rows{{"合    计", "42.00", "302.00"},
                                       {"  单位1", "11.00", "101.00"},
                                       {"  单位2", "31.00", "201.00"}}));
    ASSERT_GE(progress.starts.size(), 2U);
    EXPECT_EQ(text::ToUtf8(progress.starts[0].text), "产生简表结果--正在进行企业对照");
    EXPECT_EQ(labels, (std::vector<std::string>{"数据库：QY.041", "数据库：QY.043", "数据库：QY"}));
    for (const std::string& folder : {Context().DataFolder, Context().JstjFolder}) {
        EXPECT_TRUE(test::WorkFilesIn(machine, folder).empty()) << "the matched database and remapped formulas go";
    }
    EXPECT_EQ(Context().DataFolder, "C:\\T.QF3\\DATA\\");
}

// The run ended at each write, flush, second name and rename: the matched database and the
// remapped formulas are the run's work files, so a cut leaves neither in DATA or JSTJ at the next
// start (none listed, none moved with the table), and the run again gives the whole run's result.
TEST_F(CrossTaskSimpleTest, ARunCutAnywhereLeavesNoWorkFileBehind) {
    MonthsTable();
    test::WritePeriodDatabase(tasks.Current, 1, "QY", {"A1", "A2", "A3"}, [](int u, int f) { return 10.0 * u + f; });
    const std::string chosen =
        test::WritePeriodDatabase(tasks.Current, 3, "QY", {"A1", "A3"}, [](int u, int f) { return 100.0 * u + f; });
    const int cuts = test::SweepFolders(machine, {Context().DataFolder, Context().JstjFolder},
                                        [&] { run.GenerateSimpleTables({1}, {chosen}, progress); });
    std::printf("%d cut points\n", cuts);
    EXPECT_GT(cuts, 6);
    EXPECT_EQ(Result("QY.001").size(), 3U);
}

// A code structure there but not read is named in the matching's place, not called missing,
// and no result is written.
TEST_F(CrossTaskSimpleTest, ACodeStructureThatDidNotReadIsNamedAndNothingIsMatched) {
    const std::string chosen = MonthsOfTwoUnits();
    const std::string path = Context().ParaFolder + "DMJG.QVF";
    const std::string whole = machine.ReadFile(path);
    machine.WriteFile(path, whole.substr(0, whole.size() - 10));
    run.GenerateSimpleTables({1}, {chosen}, progress);
    EXPECT_EQ(Said(), std::vector<std::string>{path + "读文件错!"});
    EXPECT_TRUE(ListSimpleResults(1).empty());
}

// Formulas cut inside their last line are named damaged, never remapped into formulas that
// compute something else, and no result is written.
TEST_F(CrossTaskSimpleTest, FormulasCutInsideTheirLastLineAreNamedAndNothingIsMatched) {
    const std::string chosen = MonthsOfTwoUnits();
    const std::string path = Context().JstjFolder + "JBBGETJG.001";
    machine.WriteFile(path, Gb("//说明\r\n[Z2]\r\n[#001.01]\r\n[#00"));
    run.GenerateSimpleTables({1}, {chosen}, progress);
    EXPECT_EQ(Said(), std::vector<std::string>{"(" + text::ToUtf8(path) + ")文件已损坏"});
    EXPECT_TRUE(ListSimpleResults(1).empty());
    EXPECT_TRUE(test::WorkFilesIn(machine, Context().JstjFolder).empty());
}

TEST_F(CrossTaskSimpleTest, MainCodesEqualButForCaseAreOneUnit) {
    MonthsTable();
    test::WritePeriodDatabase(tasks.Current, 1, "QY", {"A1", "B2"}, [](int u, int f) { return 10.0 * u + f; });
    const std::string chosen =
        test::WritePeriodDatabase(tasks.Current, 3, "QY", {"a1", "b2"}, [](int u, int f) { return 100.0 * u + f; });
    run.GenerateSimpleTables({1}, {chosen}, progress);
    EXPECT_EQ(Result("QY.001").size(), 3U);
}

}  // namespace
}  // namespace qv
