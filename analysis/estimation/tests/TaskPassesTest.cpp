// The tasks of a run from the scope code and CSBRWB, the task context pointed at a task while
// its databases are read and always put back, and each pass's database found and prepared.

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "analysis/estimation/EstimationRun.h"
#include "analysis/estimation/EstimationTables.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/FileIo.h"
#include "platform/files/WorkNames.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FolderBytes.h"
#include "testing/MachineRoot.h"
#include "testing/TaskListBuilder.h"

namespace qv {
namespace {

// A snapshot of the context values these tests watch: three folders and the year text. Taken
// before a switch and compared after it, it shows whether everything was put back. The defaulted
// equality compares all four fields, so a brace-built expectation must list them in this order.
struct Folders {
    std::string para, data, anal, year;
    static Folders Now() {
        const TaskContext& c = Context();
        return {c.ParaFolder, c.DataFolder, c.AnalFolder, c.CurrentYearText};
    }
    bool operator==(const Folders&) const = default;
};

// The fixture builds the tasks first and only then takes the snapshot in current, so current
// describes the context with no switch active. The run is begun for table 1, which is why the list
// and formula files in the tests end in .001.
class TaskPassesTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        tasks = test::MakeEstimationTasks(3);
        current = Folders::Now();
        run.Begin();
        run.Table = 1;
    }
    // A 2 by 2 table of type X in which only the scope code varies, so a differing result comes
    // from the scope and not from the table's shape.
    static TableParamRecord Scoped(int scope) { return test::EstimationTable('X', 2, 2, scope); }

    test::EstimationTasks tasks;
    Folders current;
    EstimationRun run;
};

// Each case writes its own task list and loads it with one run object. A case expects either an
// error code or the folders of the tasks found, in list order, with the two flags. The scope
// passed to the load and the one stored in the list are separate columns: 20000 against 20100 is
// refused as a mismatch.
TEST_F(TaskPassesTest, TheTaskListFollowsTheScopeCode) {
    struct Case {
        const char* what;
        int scope;
        int listScope;  // 0: no CSBRWB
        std::vector<TaskRecord> listed;
        int simultaneous;
        int error;
        std::vector<std::string> folders;
        bool sameEnterprise;
        bool simultaneousFlag;
    };
    const TaskRecord lastYear = test::MakeTask("x", 'C', "ZZ", 'Y', "2003", "S1");  // any folder: CONFIG's is used
    const TaskRecord missingYear = test::MakeTask("x", 'C', "ZZ", 'Y', "2001", "S1");
    // The year 2004 is also the current task's year, so this record tells the two searches apart:
    // scope 10000 uses its set S2 and finds folder Q, while scope 20000 ignores S2 and finds the
    // current task, folder T.
    const TaskRecord otherSet = test::MakeTask("x", 'C', "ZZ", 'Y', "2004", "S2");
    const Case cases[] = {
        {"single task", 0, 0, {}, 0, 0, {"T"}, false, false},
        {"periods without a list", 1000, 0, {}, 0, kMsgNoCrossTaskNote, {}, false, false},
        {"periods", 1000, 1000, {tasks.Current}, 0, 0, {"T"}, false, false},
        {"periods, same enterprises", 1100, 1100, {tasks.Current}, 0, 0, {"T"}, true, false},
        {"periods, values of two periods in one line", 1100, 1100, {tasks.Current}, 1, 0, {"T"}, false, true},
        {"a list made for another scope", 20000, 20100, {lastYear}, 0, kMsgFormulaTitleMismatch, {}, false, false},
        {"an empty list", 20000, 20000, {}, 0, kMsgNoCrossTaskNote, {}, false, false},
        {"years of the set, found by year", 20000, 20000, {lastYear, tasks.Current}, 0, 0, {"P", "T"}, false, false},
        {"a year without a task", 20000, 20000, {lastYear, missingYear}, 0, kMsgNotedSetOrYearMissing, {}, false,
         false},
        {"another set of the year, found by set and year", 10000, 10000, {otherSet, tasks.Current}, 0, 0, {"Q", "T"},
         false, false},
        {"another set, looked for among the current set's years", 20000, 20000, {otherSet}, 0, 0, {"T"}, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The run is shared by all cases, so it is begun again each time, and the previous list is
        // deleted because a case with listScope 0 must find none.
        run.Begin();
        run.Table = 1;
        DeleteFiles("CSBRWB.001", Context().AnalFolder);
        if (c.listScope != 0) test::WriteTaskListOfTable(1, c.listed, c.listScope, c.simultaneous);
        const bool loaded = run.LoadTaskList(Scoped(c.scope));
        EXPECT_EQ(loaded, c.error == 0);
        EXPECT_EQ(run.Error, c.error);
        // After a refused load only the error counts; the tasks and flags are not compared.
        if (!loaded) continue;
        std::vector<std::string> folders;
        for (const ParticipatingTask& t : run.Tasks) {
            folders.push_back(t.Task.FolderId);
            // Tasks of other years and sets also carry period 3, the current one.
            EXPECT_EQ(t.Period, 3);
        }
        EXPECT_EQ(folders, c.folders);
        EXPECT_EQ(run.SameEnterprise, c.sameEnterprise);
        EXPECT_EQ(run.Simultaneous, c.simultaneousFlag);
    }
}

// Tells three failures apart: a list that is absent, one that is there but damaged, and one that
// cannot be opened. The first two share an error code, so the path in Damaged or Unread is what
// makes the difference visible.
TEST_F(TaskPassesTest, DamagedTaskListsAreRefused) {
    // Records of another length, and more tasks than a run holds.
    // Named as damaged in the note's place, never taken for a table without one.
    const std::string list = Context().AnalFolder + "CSBRWB.001";
    test::WriteRecords(Context().AnalFolder, "CSBRWB.001", 40, {"abc"}, 1, 20000);
    EXPECT_FALSE(run.LoadTaskList(Scoped(20000)));
    EXPECT_EQ(run.Error, kMsgNoCrossTaskNote);
    EXPECT_EQ(run.Damaged, list);
    // Fifty-one tasks are one too many; the end of this test loads fifty, which fixes the limit on
    // both sides.
    test::WriteTaskListOfTable(1, std::vector<TaskRecord>(51, tasks.Current), 20000);
    // The run is not begun again here, so the error and the path are cleared by hand. Left in
    // place, they would satisfy the next expectations even if the load reported nothing.
    run.Error = 0;
    run.Damaged.clear();
    EXPECT_FALSE(run.LoadTaskList(Scoped(20000)));
    EXPECT_EQ(run.Error, kMsgNoCrossTaskNote);
    EXPECT_EQ(run.Damaged, list);
    // One that is there but does not open is a read fault, named.
    test::WriteTaskListOfTable(1, std::vector<TaskRecord>(50, tasks.Current), 20000);
    run.Error = 0;
    run.Damaged.clear();
    // The list now holds fifty tasks and is valid, so the injected failure of the first open is
    // the sole cause of the refusal. The same file loads once the injector is cleared.
    files::FaultInjector::FailNth(files::FileOp::Open, 1);
    EXPECT_FALSE(run.LoadTaskList(Scoped(20000)));
    EXPECT_EQ(files::FaultInjector::FailedFile().filename(), "CSBRWB.001");
    files::FaultInjector::Clear();
    EXPECT_EQ(run.Unread, list);
    EXPECT_TRUE(run.Damaged.empty());
    run.Error = 0;
    run.Unread.clear();
    EXPECT_TRUE(run.LoadTaskList(Scoped(20000)));
    EXPECT_EQ(run.Tasks.size(), 50u);
}

// The parameter and data folders and the year follow the task, while AnalFolder, where the table
// definitions lie, stays that of the current task.
TEST_F(TaskPassesTest, SwitchingPointsDataAtATaskAndKeepsTheDefinitions) {
    std::string para, data;
    UnitTaskPaths(tasks.LastYear, para, kParaPath);
    UnitTaskPaths(tasks.LastYear, data, kDataPath);
    {
        // The pass asks for period 7, yet the context keeps 3: a switch changes the task and not
        // the period.
        TaskContextSwitch in = run.SwitchTaskContext({tasks.LastYear, 7});
        EXPECT_EQ(Folders::Now(), (Folders{para, data, current.anal, "2003"}));
        EXPECT_EQ(Context().CurrentPeriod, 3) << "the period stays";
        // Moving hands over the duty to restore. Ending the emptied object must do nothing, and
        // the folders return when moved is destroyed at the end of the block.
        TaskContextSwitch moved = std::move(in);
        in.End();
        EXPECT_EQ(Folders::Now(), (Folders{para, data, current.anal, "2003"})) << "the moved-from switch puts nothing back";
    }
    EXPECT_EQ(Folders::Now(), current);
    {
        TaskContextSwitch in = run.SwitchTaskContext({tasks.LastYear, 7});
        in.End();
        EXPECT_EQ(Folders::Now(), current) << "ended early";
    }
}

TEST_F(TaskPassesTest, TheCurrentTaskComesBackWhenARunEndsByAnException) {
    try {
        EstimationRun inner;
        inner.Begin();
        // Nothing here ends the switch explicitly. Unwinding destroys in before inner, as it was
        // declared later, and that destructor restores the folders.
        const TaskContextSwitch in = inner.SwitchTaskContext({tasks.LastYear, 3});
        throw std::runtime_error("mid-run");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Folders::Now(), current);
}

// The result is a position counted from 1, with 0 for no match. The names carry the year 04 and
// the letter C, but the search goes by stem, task year and period: QZ exists only for last year's
// period 2, so that pass gets 3, the current task's gets 2, and period 3 of last year gets 0.
TEST_F(TaskPassesTest, TheFirstDatabaseOfAPassIsLookedForInItsTasksData) {
    test::WritePeriodDatabase(tasks.LastYear, 2, "QZ", {"A"});
    test::WritePeriodDatabase(tasks.Current, 2, "QY", {"A"});
    const std::vector<std::string> chosen{"..\\QZ.04C", "QY.04C", "QZ.04C"};
    EXPECT_EQ(run.FindFirstDatabase(chosen, {tasks.LastYear, 2}), 3) << "an unsafe name is passed over";
    EXPECT_EQ(run.FindFirstDatabase(chosen, {tasks.Current, 2}), 2);
    EXPECT_EQ(run.FindFirstDatabase(chosen, {tasks.LastYear, 3}), 0);
    EXPECT_EQ(Folders::Now(), current);
    // The stem is kept and the extension rebuilt from the pass: year 2003 and period 2 turn QZ.04C
    // into QZ.032.
    EXPECT_EQ(run.SourceDatabaseName("QZ.04C", {tasks.LastYear, 2}, 2), "QZ.032");
    // With the same enterprises in all periods the source is a merged work file instead. Its name
    // depends on the stem alone, so another year, period and letter case give the same name.
    run.SameEnterprise = true;
    const std::string merged = run.SourceDatabaseName("QZ.04C", {tasks.LastYear, 2}, 2);
    EXPECT_TRUE(files::IsWorkFileName(merged)) << merged;
    EXPECT_TRUE(merged.ends_with(".QZ.###")) << "it tells what it stands for";
    EXPECT_EQ(run.SourceDatabaseName("qz.03c", {tasks.Current, 3}, 3), merged) << "one for the stem, in any case";
}

TEST_F(TaskPassesTest, PreparingAPassLoadsItsLinesAndOpensItsDatabaseUnderItsYear) {
    test::WriteEstimationTable(1, test::EstimationTable('X', 2, 2, 20000));
    // Each heading names a set, year and period, and the lines below it belong to that pass. The
    // pass for 2003, period 2, must therefore load the first formula and not the second.
    test::WriteAnalLines("CSBGETJG.001", {"//S1.2003.2:", "[AA(1,1)]|[#005]|:", "//S1.2004.3:", "[AA(1,2)]|[#006]|:"});
    test::WritePeriodDatabase(tasks.LastYear, 2, "QY", {"A", "B"});
    run.Scope = 20000;
    // The scope and tasks are filled in directly, so this test does not depend on loading a task
    // list.
    run.Tasks = {{tasks.Current, 3}, {tasks.LastYear, 2}};
    ASSERT_TRUE(run.PrepareTaskPeriod("QY.04C", run.Tasks[1], test::EstimationTable('X', 2, 2, 20000)));
    EXPECT_EQ(run.Formulas, std::vector<std::string>{"[AA(1,1)]|[#005]|:"});
    EXPECT_EQ(run.CodeFields, 2);
    EXPECT_GT(run.Fields.size(), 2u);
    EXPECT_EQ(Context().CurrentYearText, "2003") << "the switch stays for the pass";
    run.RestoreTaskContext();

    // No database of that period, and a table that needs criteria without them.
    run.Tasks[1].Period = 1;
    test::WriteAnalLines("CSBGETJG.001", {"[AA(1,1)]|[#005.2003.01]|:"});
    EXPECT_FALSE(run.PrepareTaskPeriod("QY.04C", run.Tasks[1], test::EstimationTable('X', 2, 2, 20000)));
    EXPECT_EQ(run.Error, kMsgDatabaseEmpty);
    // Only the table type differs from the call before. Type H takes its rows from criteria, and
    // their absence is reported in place of the missing database.
    EXPECT_FALSE(run.PrepareTaskPeriod("QY.04C", run.Tasks[1], test::EstimationTable('H', 2, 2, 20000)));
    EXPECT_EQ(run.Error, kMsgNoScope);
    run.RestoreTaskContext();
    EXPECT_EQ(Folders::Now(), current);
}

// Work files must be invisible to listings while they exist and gone after the cleanup, and the
// cleanup must leave the ordinary files beside them untouched.
TEST_F(TaskPassesTest, WorkFilesOfATableGoAndAreNeverListed) {
    const std::string data = Context().DataFolder, anal = Context().AnalFolder;
    machine.WriteFile(data + "QY.04C", "x");
    machine.WriteFile(anal + "CSBGETJG.001", "x");
    // The order matters below: the first name belongs in the data folder, the other two in the
    // analysis folder.
    const std::vector<std::string> work{run.MergedDatabaseName("QY.04C"), run.WorkFileName(anal, "CSBGET##.001"),
                                        run.WorkFileName(anal, "CSBSTT##.002")};
    machine.WriteFile(data + work[0], "x");
    machine.WriteFile(anal + work[1], "x");
    machine.WriteFile(anal + work[2], "x");
    for (const std::string& folder : {data, anal}) {
        for (const FileFindRecord& listed : ListFiles(folder + "*.*", 100)) {
            EXPECT_FALSE(files::IsWorkFileName(listed.name)) << "listed: " << listed.name;
        }
    }
    run.DeleteWorkFiles();
    EXPECT_TRUE(test::WorkFilesIn(machine, data).empty());
    EXPECT_TRUE(test::WorkFilesIn(machine, anal).empty());
    EXPECT_TRUE(FileExistsIn("QY.04C", data));
    EXPECT_TRUE(FileExistsIn("CSBGETJG.001", anal));
}

}  // namespace
}  // namespace qv
