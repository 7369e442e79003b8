// Loading table sizes and code fields, participating tasks of cross-task tables, qualifier lines
// and task lists, with real task folders in a machine root.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/formula/tests/FormulaFixture.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "core/tasks/CurrentTask.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"

namespace qv {
namespace {

// Builds five tasks on disk and checks how a compiler context reads their definitions and resolves
// cross-task formulas against them. SetUp writes a folder with table and code definitions per
// task, then the task list, and makes T1 current. The tests then load a scope with
// LoadParticipatingTasks before they try qualifier lines, elements or table task lists, which
// resolve against the tasks that load kept. Participating() counts from 0, while
// CurrentParticipatingTask and UsedTask() hold numbers from 1. The loads share Context(), whose
// folders must point at T1 again after a scope load.
TaskRecord Task(const char* id, const char* year, const char* setId) {
    TaskRecord task;
    task.Name = id;
    task.Drive = 'C';
    task.FolderId = id;
    task.PeriodKind = kPeriodMonthly;
    task.Year = year;
    task.SetId = setId;
    return task;
}

std::string Para(const TaskRecord& task) {
    std::string path;
    UnitTaskPaths(task, path, kParaPath);
    return path;
}

// Table A of `rows` x `columns` from value `first`, table B undefined (but with sizes), and
// code fields of the given widths (enumerable digits 1 each).
void WriteDefinitions(const std::string& para, int rows, int columns, int first, const std::vector<int>& widths) {
    {
        r_open directory(kBaseTableDirectory, kModeCreate, kRecordVersion, kTypePlain, kTableParamLength, para);
        ASSERT_TRUE(directory.IsOpen()) << para;
        TableParamRecord a;
        a.Structure = 'Y';
        a.Rows = static_cast<std::int16_t>(rows);
        a.Columns = static_cast<std::int16_t>(columns);
        a.ValueA = static_cast<std::int16_t>(first);
        // Structure stays at its default here, in contrast to the 'Y' of table A, and that is what
        // makes B undefined. A load that took sizes without looking at Structure would show 7 rows
        // where the tests expect 0.
        TableParamRecord b;
        b.Rows = 7;
        b.Columns = 7;
        b.ValueA = 99;
        ASSERT_EQ(WriteTableParams(directory, 1, a), 1);
        ASSERT_EQ(WriteTableParams(directory, 2, b), 1);
    }
    r_open codes(kCodeStructureFile, kModeCreate, kRecordVersion, kTypePlain, kCodeStructureLength, para);
    ASSERT_TRUE(codes.IsOpen());
    for (std::size_t k = 0; k < widths.size(); ++k) {
        CodeStructureRecord record;
        record.Name = "Z";
        record.Width = static_cast<std::int16_t>(widths[k]);
        record.EnumerableDigits = 1;
        std::array<std::uint8_t, kCodeStructureLength> bytes{};
        record.Encode(bytes.data());
        // Records are numbered from 1 and the context's fields from 0, so widths {3, 6} go to
        // records 1 and 2 and come back as CodeFields[0] and CodeFields[1].
        ASSERT_EQ(codes.WriteRecord(static_cast<std::int32_t>(k + 1), bytes.data()), kCodeStructureLength);
    }
}

class CrossTaskScopeTest : public test::FormulaFixture {
protected:
    // The base SetUp comes first, since it fills tables and code fields by hand. The tables are
    // replaced below, while the code fields keep widths 5 and 8 until a test loads a structure.
    void SetUp() override {
        FormulaFixture::SetUp();
        std::filesystem::create_directories(machine.Drive('C') / "QV3" / "TEMP");
        // Seen from T1, T2 shares the year but not the set, T3 the set but not the year, T4 has
        // the year and no set, and T5 shares neither. A scope that picks a wrong task shows up in
        // the count or the folder name.
        tasks = {Task("T1", "2004", "S1"), Task("T2", "2004", "S2"), Task("T3", "2003", "S1"),
                 Task("T4", "2004", ""), Task("T5", "2002", "S3")};
        // Rows, columns and first value of table A. No two tasks share a number in the same
        // position, and the code field width is the index plus 3 (T1 3, T2 4, T3 5), so a value
        // read back tells which task it came from.
        const int sizes[][3] = {{2, 2, 1}, {3, 3, 5}, {4, 4, 7}, {5, 5, 9}, {6, 6, 11}};
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            CreateTaskFolders(tasks[i]);
            WriteDefinitions(Para(tasks[i]), sizes[i][0], sizes[i][1], sizes[i][2], {static_cast<int>(i) + 3});
        }
        WriteList();
        ASSERT_EQ(LoadCurrentTask(), 1);
        ASSERT_EQ(Context().ParaFolder, "C:\\T1.QF3\\PARA\\");
        cx.Tables = {};
        cx.Tables[0] = {2, 2, 1};
    }

    // Has to run again after a test edits tasks, because the loads take the task list from disk.
    void WriteList() { ASSERT_TRUE(WriteTaskList(kUnitTaskList, TaskList{tasks, 1, 5})); }

    // Writes a cross-task table's task list into ANAL.
    static void WriteTableTaskList(const std::vector<TaskRecord>& listed, int userInt3) {
        r_open file("RWLB.001", kModeCreate, kRecordVersion, kTypePlain, kTaskRecordLength, "C:\\T1.QF3\\ANAL\\");
        ASSERT_TRUE(file.IsOpen());
        for (std::size_t n = 0; n < listed.size(); ++n) {
            std::array<std::uint8_t, kTaskRecordLength> bytes{};
            listed[n].Encode(bytes.data());
            ASSERT_EQ(file.WriteRecord(static_cast<std::int32_t>(n + 1), bytes.data()), kTaskRecordLength);
        }
        // LoadTableTaskList hands this number back when it accepts the list, so tests pass a
        // nonzero one to tell success from the 0 of a refusal.
        file.SetUserInt(3, userInt3);
    }

    bool Qualifier(const char* line, std::string* normalised = nullptr, int* count = nullptr) {
        std::string text;
        int periods = 0;
        const bool ok = cx.CheckTaskQualifier(line, text, periods);
        if (normalised != nullptr) *normalised = text;
        if (count != nullptr) *count = periods;
        return ok;
    }

    std::vector<TaskRecord> tasks;
};

TEST_F(CrossTaskScopeTest, TableSizesAndCodeFieldsOfTheCurrentTask) {
    // Table number 0 loads the whole directory; a table's own number loads that table alone and
    // clears the rest, as the call with 2 shows.
    ASSERT_EQ(cx.LoadTableParameters(0, true), 1);
    EXPECT_EQ(cx.Tables[0].Rows, 2);
    EXPECT_EQ(cx.Tables[0].Columns, 2);
    EXPECT_EQ(cx.Tables[0].FirstValue, 1);
    EXPECT_EQ(cx.Tables[1].Rows, 0) << "an undefined table has no cells, whatever its record holds";
    EXPECT_EQ(cx.Tables[1].Columns, 0);

    EXPECT_EQ(cx.LoadTableParameters(2, true), 1);
    EXPECT_EQ(cx.Tables[0].Rows, 0) << "table 2 only";
    EXPECT_EQ(cx.LoadTableParameters(3, true), 0) << "fewer than 3 tables";
    // A nonzero size is put back first, since Tables[0] is already empty after the load of table 2
    // and clearing would not show.
    cx.Tables[0] = {1, 1, 1};
    EXPECT_EQ(cx.LoadTableParameters(0, false), 1);
    EXPECT_EQ(cx.Tables[0].Rows, 0) << "cleared without loading";

    ASSERT_EQ(cx.LoadCodeStructure(true), 1);
    EXPECT_EQ(cx.CodeFields[0].Width, 3);
    EXPECT_EQ(cx.CodeFields[0].EnumerableDigits, 1);
    EXPECT_EQ(cx.CodeFields[1].Width, 0);

    Context().ParaFolder = "C:\\NONE\\PARA\\";
    EXPECT_EQ(cx.LoadTableParameters(0, true), 0) << "no table directory";
    EXPECT_EQ(cx.LoadCodeStructure(true), 1) << "no code structure is no code fields";
    EXPECT_EQ(cx.CodeFields[0].Width, 0);
}

// A code structure that is there but did not read (a read failing, cut inside its last record,
// its signature overwritten) is said by the caller, never taken for a task without code fields:
// the load answers 0, and a cross-task scope over such a task keeps no task.
TEST_F(CrossTaskScopeTest, ACodeStructureThatDidNotReadIsNoStructure) {
    // Two fields, so that a cut inside the last record leaves the first one whole.
    // CodeFields[0].Width must still be 0 afterwards: a partly read structure gives no fields at
    // all.
    WriteDefinitions(Para(tasks[0]), 2, 2, 1, {3, 6});
    const std::string whole = machine.ReadFile("C:\\T1.QF3\\PARA\\DMJG.QVF");
    ASSERT_EQ(cx.LoadCodeStructure(true), 1);
    ASSERT_EQ(cx.CodeFields[1].Width, 6);
    std::string signature = whole;
    signature[3] = static_cast<char>(~signature[3]);
    struct Case {
        std::string what;
        std::string bytes;
        int failingRead;  // 0: none
    };
    std::vector<Case> cases{{"cut inside its last record", whole.substr(0, whole.size() - 10), 0},
                            {"its signature overwritten", signature, 0}};
    for (int nth = 1; nth <= 3; ++nth) cases.push_back({"read " + std::to_string(nth) + " failing", whole, nth});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine.WriteFile("C:\\T1.QF3\\PARA\\DMJG.QVF", c.bytes);
        files::FaultInjector::Clear();
        if (c.failingRead > 0) files::FaultInjector::FailNth(files::FileOp::Read, c.failingRead);
        EXPECT_EQ(cx.LoadCodeStructure(true), 0);
        files::FaultInjector::Clear();
        EXPECT_EQ(cx.CodeFields[0].Width, 0) << "no field from what did not read";
        EXPECT_EQ(cx.UnreadFile(), "C:\\T1.QF3\\PARA\\DMJG.QVF");
    }

    // T2's structure cut: a scope of T1 and T2 keeps neither.
    machine.WriteFile("C:\\T1.QF3\\PARA\\DMJG.QVF", whole);
    const std::string t2 = Para(tasks[1]) + "DMJG.QVF";
    const std::string t2Whole = machine.ReadFile(t2);
    machine.WriteFile(t2, t2Whole.substr(0, t2Whole.size() - 10));
    EXPECT_EQ(cx.LoadParticipatingTasks(10000), 0);
    EXPECT_EQ(cx.ParticipatingTaskCount(), 0);
    EXPECT_EQ(cx.UnreadFile(), t2) << "the task's own file is named";
    EXPECT_EQ(Context().ParaFolder, "C:\\T1.QF3\\PARA\\");
    EXPECT_FALSE(cx.LoadScopeDefinitions(10000));
    machine.WriteFile(t2, t2Whole);
    EXPECT_EQ(cx.LoadParticipatingTasks(10000), 1);
    EXPECT_TRUE(cx.UnreadFile().empty());
}

// A table directory that is there but did not read is no task without tables: the load names
// it, for the current task and for each participating one. A missing directory (no tables yet)
// stays no fault.
TEST_F(CrossTaskScopeTest, ATableDirectoryThatDidNotReadIsNamed) {
    const std::string t1 = "C:\\T1.QF3\\PARA\\" + std::string(kBaseTableDirectory);
    const std::string t2 = Para(tasks[1]) + std::string(kBaseTableDirectory);
    const std::string whole = machine.ReadFile(t1);
    const std::string t2Whole = machine.ReadFile(t2);
    struct Case {
        std::string what;
        std::string bytes;
        int failingRead;  // 0: none
    };
    std::vector<Case> cases{{"cut inside its last record", whole.substr(0, whole.size() - 10), 0}};
    for (int nth = 1; nth <= 3; ++nth) cases.push_back({"read " + std::to_string(nth) + " failing", whole, nth});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& file : {t1, t2}) {
            // Reads are counted on the current task's directory alone: the scope reads others first.
            if (file == t2 && c.failingRead > 0) continue;
            SCOPED_TRACE(file);
            machine.WriteFile(file, c.bytes);
            files::FaultInjector::Clear();
            if (c.failingRead > 0) files::FaultInjector::FailNth(files::FileOp::Read, c.failingRead);
            if (file == t1) {
                EXPECT_EQ(cx.LoadTableParameters(0, true), 0);
                EXPECT_EQ(cx.Tables[0].Rows, 0) << "no size from what did not read";
                // LoadDefinitions reads the directory anew, so the fault has to be armed a second
                // time with a fresh count.
                files::FaultInjector::Clear();
                if (c.failingRead > 0) files::FaultInjector::FailNth(files::FileOp::Read, c.failingRead);
                EXPECT_FALSE(cx.LoadDefinitions(0));
            } else {
                // The pass over t1 has just left Tables[0] empty, so a size is put back to show
                // that the failed scope load leaves it alone.
                cx.Tables[0] = {2, 2, 1};
                EXPECT_EQ(cx.LoadParticipatingTasks(10000), 0);
                EXPECT_EQ(cx.ParticipatingTaskCount(), 0);
                EXPECT_EQ(cx.Tables[0].Rows, 2) << "the context keeps its own sizes";
            }
            files::FaultInjector::Clear();
            EXPECT_EQ(cx.UnreadFile(), file);
            machine.WriteFile(file, file == t1 ? whole : t2Whole);
        }
    }

    // No directory yet: no fault named; the task takes part without tables.
    ASSERT_TRUE(files::RemoveFile(t2));
    EXPECT_EQ(cx.LoadParticipatingTasks(10000), 1);
    EXPECT_TRUE(cx.UnreadFile().empty());
    ASSERT_EQ(cx.ParticipatingTaskCount(), 2);
    EXPECT_EQ(cx.Participating(1).Tables[0].Rows, 0);
    EXPECT_EQ(cx.Participating(1).CodeFields[0].Width, 4);
    ASSERT_TRUE(files::RemoveFile(t1));
    // The return value is 0 for a missing directory as for an unreadable one. UnreadFile tells
    // them apart, and LoadDefinitions accepts the first and refuses the second.
    EXPECT_EQ(cx.LoadTableParameters(0, true), 0);
    EXPECT_TRUE(cx.UnreadFile().empty());
    EXPECT_TRUE(cx.LoadDefinitions(0));
    EXPECT_EQ(cx.CodeFields[0].Width, 3);
}

// Too few tasks is left to the formulas; only a file that did not read stops the load.
TEST_F(CrossTaskScopeTest, TooFewTasksIsNoUnreadFile) {
    // Without T2's set, T1 is the one task of 2004 that is in a set, as T4 has none, and scope
    // 10000 needs at least two.
    tasks[1].SetId.clear();
    WriteList();
    EXPECT_EQ(cx.LoadParticipatingTasks(10000), 0);
    EXPECT_TRUE(cx.UnreadFile().empty());
    EXPECT_TRUE(cx.LoadScopeDefinitions(10000));
    EXPECT_EQ(cx.CodeFields[0].Width, 3) << "the current task's own definitions";
}

TEST_F(CrossTaskScopeTest, ParticipatingTasksByScope) {
    EXPECT_EQ(cx.LoadParticipatingTasks(0), 1);
    EXPECT_EQ(cx.ParticipatingTaskCount(), 0);
    EXPECT_EQ(cx.LoadParticipatingTasks(1100), 1);
    ASSERT_EQ(cx.ParticipatingTaskCount(), 1);
    EXPECT_EQ(cx.Participating(0).Task.FolderId, "T1");

    // Same year, other sets: T1 and T2 (T4 is in no set).
    ASSERT_EQ(cx.LoadParticipatingTasks(10000), 1);
    ASSERT_EQ(cx.ParticipatingTaskCount(), 2);
    EXPECT_EQ(cx.ScopeCode, 10000);
    EXPECT_EQ(cx.Participating(1).Task.FolderId, "T2");
    EXPECT_EQ(cx.Participating(1).Tables[0].Rows, 3);
    EXPECT_EQ(cx.Participating(1).Tables[0].FirstValue, 5);
    EXPECT_EQ(cx.Participating(1).CodeFields[0].Width, 4);
    EXPECT_EQ(cx.Participating(0).Tables[0].Rows, 2);

    // Same set, other years: T1 and T3.
    ASSERT_EQ(cx.LoadParticipatingTasks(21000), 1);
    ASSERT_EQ(cx.ParticipatingTaskCount(), 2);
    EXPECT_EQ(cx.Participating(1).Task.FolderId, "T3");
    EXPECT_EQ(cx.Participating(1).Tables[0].Columns, 4);

    // The context points at the current task again, and this context keeps its own sizes.
    EXPECT_EQ(Context().ParaFolder, "C:\\T1.QF3\\PARA\\");
    EXPECT_EQ(Context().DataFolder, "C:\\T1.QF3\\DATA\\");
    EXPECT_EQ(Context().CurrentYearText, "2004");
    EXPECT_EQ(cx.Tables[0].Rows, 2);
}

TEST_F(CrossTaskScopeTest, OneTaskOfTheYearInASetIsTooFew) {
    tasks[1].SetId.clear();
    WriteList();
    EXPECT_EQ(cx.LoadParticipatingTasks(10000), 0);
    EXPECT_EQ(Context().ParaFolder, "C:\\T1.QF3\\PARA\\");
}

// In scope 20000 T1 takes part as number 1 and T3 as number 2, so 2 below stands for the task of
// 2003.
TEST_F(CrossTaskScopeTest, ElementsOfOtherYears) {
    ASSERT_EQ(cx.LoadParticipatingTasks(20000), 1);
    // With AddUsedTasks off, a reference may name only a task already in the used list; with it
    // on, the reference adds the task.
    cx.AddUsedTasks = false;
    EXPECT_EQ(Compile("2003:A(1,1)", kValueFormula), "error 41") << "task 2 is not used yet";
    cx.AddUsedTasks = true;
    // 7 + (4 - 1) * 4 + (4 - 1) = 22, counted with T3's four columns; in T1's 2 x 2 table the cell
    // does not exist.
    EXPECT_EQ(Compile("2003:A(4,4)", kValueFormula), "[#022.2003]") << "T3's table A: 4 x 4 from value 7";
    EXPECT_EQ(Compile("2003:A(5,1)", kValueFormula), "error 5");
    EXPECT_EQ(Compile("2002:A(1,1)", kValueFormula), "error 14") << "2002 does not take part";
    EXPECT_EQ(Compile("03:A(1,1)", kValueFormula), "error 18");
    ASSERT_EQ(cx.UsedTaskCount(), 1);
    EXPECT_EQ(cx.UsedTask(0), 2);

    EXPECT_EQ(Compile("2003:A(1,1)>A(1,1)", kConditionFormula), "error 29");
    EXPECT_EQ(Compile("2003:A(1,1)>2004:A(1,1)", kConditionFormula), "error 29");
    // ScopeCode alone is changed and the participating tasks stay loaded. Under 20100 one
    // condition may compare two years, which 20000 refuses with error 29.
    cx.ScopeCode = 20100;
    EXPECT_EQ(Compile("2003:A(1,1)>2004:A(1,1)", kConditionFormula), "[#007.2003]|[#001.2004]|>");
    EXPECT_EQ(Compile("2003:A(1,1)&2003:A(1,2)", kValueFormula), "error 3") << "the prefix belongs to no range";

    // Without a prefix an element belongs to the task of the line's qualifier.
    cx.ScopeCode = 20000;
    // The accepted line makes T3 the task for unprefixed elements, so A(4,4) gives 22 again, this
    // time without a year in the output. A 2003 prefix then agrees with the line, while a 2004 one
    // mixes years and gives error 29.
    ASSERT_TRUE(Qualifier("S1.2003.1:"));
    EXPECT_EQ(cx.CurrentParticipatingTask, 2);
    EXPECT_EQ(Compile("A(4,4)", kValueFormula), "[#022]");
    EXPECT_EQ(Compile("A(4,4)>2003:A(1,1)", kConditionFormula), "[#022]|[#007.2003]|>");
    EXPECT_EQ(Compile("A(4,4)>2004:A(1,1)", kConditionFormula), "error 29");
}

TEST_F(CrossTaskScopeTest, QualifierLines) {
    // Same year, other sets: the set names the task.
    ASSERT_EQ(cx.LoadParticipatingTasks(10000), 1);
    cx.AddUsedTasks = true;
    EXPECT_TRUE(Qualifier("s2:")) << "sets compare ignoring case";
    EXPECT_EQ(cx.CurrentParticipatingTask, 2);
    // The first qualifier has put T2 in the used list, so it passes with adding switched off. S1
    // names T1, which takes part but was not used, hence error 41 and not 20.
    cx.AddUsedTasks = false;
    EXPECT_TRUE(Qualifier("S2.2004.MM:")) << "already used";
    EXPECT_FALSE(Qualifier("S1:"));
    EXPECT_EQ(cx.ErrorState(), 41);
    EXPECT_FALSE(Qualifier("S2.2003:"));
    EXPECT_EQ(cx.ErrorState(), 20);

    // Same set, other years: the year names the task.
    std::string normalised;
    int count = 0;
    ASSERT_EQ(cx.LoadParticipatingTasks(20000), 1);
    cx.AddUsedTasks = true;
    // 1~3 spans three periods, hence the count of 3; the normalised line gains leading slashes
    // that the input lacks.
    EXPECT_TRUE(Qualifier("S1.2003.1~3:", &normalised, &count));
    EXPECT_EQ(normalised, "//S1.2003.1~3:");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(cx.CurrentParticipatingTask, 2);
    EXPECT_TRUE(Qualifier("2004:"));
    EXPECT_EQ(cx.CurrentParticipatingTask, 1);
    EXPECT_EQ(cx.UsedTaskCount(), 2);
    // In turn: a foreign set, a year whose task T5 is in another set, a year without a task, and a
    // period past 12.
    const char* refused[] = {"S2.2003.1:", "S1.2002.1:", "S1.1970.1:", "S1.2003.13:"};
    for (const char* line : refused) {
        EXPECT_FALSE(Qualifier(line)) << line;
        EXPECT_EQ(cx.ErrorState(), 20) << line;
        // Task 1 was chosen before the loop, so 0 shows that a refused line drops the earlier
        // choice.
        EXPECT_EQ(cx.CurrentParticipatingTask, 0) << line;
    }

    // One task: the current set and year only.
    ASSERT_EQ(cx.LoadParticipatingTasks(1000), 1);
    EXPECT_TRUE(Qualifier("S1.2004.MM:"));
    EXPECT_EQ(cx.CurrentParticipatingTask, 1);
    EXPECT_FALSE(Qualifier("S2.2004.MM:"));

    SetTask(kPeriodAnnual, 0);
    EXPECT_FALSE(Qualifier("S1.2004.3:"));
    EXPECT_EQ(cx.ErrorState(), 28);
    EXPECT_TRUE(Qualifier("S1.2004:"));
}

TEST_F(CrossTaskScopeTest, TableTaskLists) {
    ASSERT_EQ(cx.LoadParticipatingTasks(20000), 1);
    // T3 is listed twice but used once, and the order of first appearance is kept: participating
    // numbers 2, then 1.
    WriteTableTaskList({tasks[2], tasks[0], tasks[2]}, 7);
    EXPECT_EQ(cx.LoadTableTaskList("C:\\T1.QF3\\ANAL\\RWLB.001"), 7);
    EXPECT_EQ(cx.ErrorState(), 0);
    ASSERT_EQ(cx.UsedTaskCount(), 2);
    EXPECT_EQ(cx.UsedTask(0), 2);
    EXPECT_EQ(cx.UsedTask(1), 1);

    WriteTableTaskList({tasks[0], tasks[1]}, 7);
    EXPECT_EQ(cx.LoadTableTaskList("C:\\T1.QF3\\ANAL\\RWLB.001"), 0) << "T2 does not take part";
    EXPECT_EQ(cx.ErrorState(), 40);
    EXPECT_EQ(cx.LoadTableTaskList("C:\\T1.QF3\\ANAL\\NONE.001"), 0);
    EXPECT_EQ(cx.ErrorState(), 40);
    WriteTableTaskList({}, 7);
    EXPECT_EQ(cx.LoadTableTaskList("C:\\T1.QF3\\ANAL\\RWLB.001"), 0) << "an empty list";

    ASSERT_EQ(cx.LoadParticipatingTasks(1000), 1);
    // T2 does not take part in scope 1000, yet the list is accepted and task 1 is marked used: in
    // this one-task scope the listed task need not be the participating one.
    WriteTableTaskList({tasks[1]}, 3);
    EXPECT_EQ(cx.LoadTableTaskList("C:\\T1.QF3\\ANAL\\RWLB.001"), 3);
    ASSERT_EQ(cx.UsedTaskCount(), 1);
    EXPECT_EQ(cx.UsedTask(0), 1);
}

TEST_F(CrossTaskScopeTest, ReferencesMatchTheYearOfATask) {
    // A four-digit year suffix is compared with the task's year: .2003 fits T3 and not T1, while a
    // plain reference and the period suffix .05 are passed over. Text without a year suffix, the
    // empty one included, matches.
    EXPECT_TRUE(cffx::ReferencesMatchYear("[#001.2003]|[#002]|[#003.05]|+", tasks[2]));
    EXPECT_FALSE(cffx::ReferencesMatchYear("[#001.2003]|[#002]|+", tasks[0]));
    EXPECT_TRUE(cffx::ReferencesMatchYear("[#002]|[Z1]|=", tasks[0]));
    EXPECT_TRUE(cffx::ReferencesMatchYear("", tasks[0]));
}

}  // namespace
}  // namespace qv
