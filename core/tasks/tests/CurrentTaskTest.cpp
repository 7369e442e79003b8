// Loading the task context from the task list, the caption, and the scoped folders.

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "core/tasks/CurrentTask.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskListConversion.h"
#include "core/tasks/tests/TaskFixture.h"
#include "platform/files/FileIo.h"

namespace qv {
namespace {

using test::MakeTask;

// The tests write list files into the fixture's machine, call LoadCurrentTask and compare the
// shared Context() and the recorded messages with what the list should give.
class CurrentTaskTest : public test::TaskFixture {
protected:
    // Checks the five folders against `root` + sub-folder (all empty when `root` is).
    void ExpectFolders(const std::string& root) {
        const TaskContext& c = Context();
        // An empty root must give five empty strings, not bare sub-folder names such as "PARA\".
        const auto sub = [&](const char* name) { return root.empty() ? std::string() : root + name; };
        EXPECT_EQ(c.ParaFolder, sub("PARA\\"));
        EXPECT_EQ(c.DataFolder, sub("DATA\\"));
        EXPECT_EQ(c.CodeFolder, sub("CODE\\"));
        EXPECT_EQ(c.JstjFolder, sub("JSTJ\\"));
        EXPECT_EQ(c.AnalFolder, sub("ANAL\\"));
    }
};

TEST_F(CurrentTaskTest, InitialContext) {
    // A fresh object, not the shared Context(), so nothing the fixture sets can hide a wrong
    // default.
    const TaskContext c;
    EXPECT_EQ(c.InstallRoot, "C:\\QV3\\");
    EXPECT_EQ(c.TempFolder, "C:\\QV3\\TEMP\\");
    EXPECT_EQ(c.CurrentYearText, "1994");
    EXPECT_EQ(c.ParaFolder, "C:\\QV3\\PARA\\");
    EXPECT_EQ(c.AnalFolder, "C:\\QV3\\ANAL\\");
    EXPECT_EQ(c.CurrentTask, TaskRecord{});
    EXPECT_EQ(c.CurrentTaskSet, TaskSetRecord{});
}

TEST_F(CurrentTaskTest, NoTaskListLeavesTheOtherValues) {
    std::vector<std::string> shown;
    Context().CaptionChanged = [&](const std::string& caption) { shown.push_back(caption); };
    // Stale values are planted first, so the zeros expected below prove that the load resets them.
    Context().CurrentTaskNumber = 3;
    Context().CurrentPeriod = 2;
    EXPECT_EQ(LoadCurrentTask(), 0);
    EXPECT_EQ(Context().CurrentTaskNumber, 0);
    EXPECT_EQ(Context().CurrentPeriod, 0);
    EXPECT_EQ(Context().MainCaption, Gb("zozurazo[没有任务,请设置]"));
    EXPECT_EQ(shown, std::vector<std::string>{Context().MainCaption});
    EXPECT_EQ(Context().ParaFolder, "C:\\QV3\\PARA\\");
    EXPECT_EQ(Context().CurrentYearText, "1994");

    // The header names task 1 in period 1, yet with no record in the list the result is the same
    // as for a missing file.
    WriteList("CONFIG.QVF", {}, 1, 1);  // an empty list is no list
    EXPECT_EQ(LoadCurrentTask(), 0);
    EXPECT_EQ(Context().MainCaption, Gb("zozurazo[没有任务,请设置]"));
}

// At start, a list that is there but does not read (its header damaged, cut inside the current
// task's record, its reads failing) is said, with how to rebuild it: its tasks are not gone.
TEST_F(CurrentTaskTest, ATaskListThatDoesNotReadIsSaidAtStart) {
    std::filesystem::create_directories(machine.Drive('D') / "A1.QF3");
    WriteList("CONFIG.QVF", {MakeTask("A", 'D', "A1", 'Y', "2003")}, 1, 3);
    const std::string whole = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
    const std::string said = text::ToUtf8(DamagedTaskListText("CONFIG.QVF"));
    EXPECT_NE(said.find("寻找"), std::string::npos);
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const std::vector<Case> cases{
        {"the header's data offset overwritten",
         [&] {
             std::string bytes = whole;
             bytes[21] = 7;
             machine.WriteFile("C:\\QV3\\CONFIG.QVF", bytes);
         }},
        {"cut inside the current task's record",
         [&] { machine.WriteFile("C:\\QV3\\CONFIG.QVF", whole.substr(0, whole.size() - kTaskRecordLength / 2)); }},
        {"every read failing", [] { files::FaultInjector::FailNth(files::FileOp::Read, 1, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the undamaged bytes, so one case's damage does not carry into the
        // next.
        machine.WriteFile("C:\\QV3\\CONFIG.QVF", whole);
        messages.Clear();
        c.damage();
        LoadCurrentTask();
        // The read fault is set to repeat, so it is removed before the checks and the next case.
        files::FaultInjector::Clear();
        EXPECT_EQ(Context().CurrentTaskNumber, 0);
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{said});
    }
    // The control run: the undamaged bytes load in silence, which ties the messages above to the
    // damage alone.
    machine.WriteFile("C:\\QV3\\CONFIG.QVF", whole);
    messages.Clear();
    EXPECT_EQ(LoadCurrentTask(), 1);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(CurrentTaskTest, ListWithoutCurrentTask) {
    MakeTaskFolder('D', "A1.QF3");
    WriteList("CONFIG.QVF", {MakeTask("A", 'D', "A1", 'Y', "2003")}, 0, 5);
    // The result 1 says that there is a list, not that a task was chosen; the number below is
    // still 0.
    EXPECT_EQ(LoadCurrentTask(), 1);
    EXPECT_EQ(Context().CurrentTaskNumber, 0);
    EXPECT_EQ(Context().CurrentPeriod, 5);  // kept when no task is chosen
    EXPECT_EQ(Context().CurrentTask, TaskRecord{});
    ExpectFolders("");
    // The year is emptied here, whereas without any list the initial "1994" stays.
    EXPECT_EQ(Context().CurrentYearText, "");
    EXPECT_EQ(Context().MainCaption, Gb("zozurazo [当前任务未选择]"));
}

TEST_F(CurrentTaskTest, CaptionsOfTheCurrentTask) {
    MakeTaskFolder('D', "A1.QF3");
    // The set that the cases refer to is the second record, so finding it takes a search by
    // identifier and not just the first entry.
    WriteSets({{Gb("其他"), "T", 'Y', 'K'}, {"S", "SET1", 'Y', 'K'}});
    const struct {
        char kind;
        std::string setId;
        std::string caption;
    } cases[] = {
        {'Y', "", "zozurazo [没有入集的其他任务::A(2003年5月)]"},
        {'Y', "SET1", "zozurazo [S::A(2003年5月)]"},
        {'J', "", "zozurazo [没有入集的其他任务::A(2003年4季度)]"},
        {'N', "SET1", "zozurazo [S::A(2003年)]"},
        {'Y', "SET", "zozurazo [没有入集的其他任务::A(2003年5月)]"},  // not in SET.QVF
        {'Y', "set1", "zozurazo [没有入集的其他任务::A(2003年5月)]"},  // compared exactly
    };
    for (const auto& c : cases) {
        // The quarterly case gets period 4, since 5 is no quarter. The yearly case keeps 5 in the
        // list, and its caption shows no period.
        WriteList("CONFIG.QVF", {MakeTask("A", 'D', "A1", c.kind, "2003", c.setId)}, 1, c.kind == 'J' ? 4 : 5);
        EXPECT_EQ(LoadCurrentTask(), 1);
        EXPECT_EQ(Context().MainCaption, Gb(c.caption)) << c.caption;
        EXPECT_EQ(BuildMainTitle(), Gb(c.caption));
        // The context outlives each turn of the loop, so a case without a matching set also proves
        // that SET1 from the case before is cleared.
        EXPECT_EQ(Context().CurrentTaskSet.SetId, c.setId == "SET1" ? "SET1" : "");
    }
}

// Sets have had one record length only: a set list of another is damaged, said, and the
// current task shown in no set.
TEST_F(CurrentTaskTest, ASetListOfAnotherRecordLengthIsSaidDamaged) {
    MakeTaskFolder('D', "A1.QF3");
    WriteRecordFile("SET.QVF", 40, {"S"});
    WriteList("CONFIG.QVF", {MakeTask("A", 'D', "A1", 'Y', "2003", "SET1")}, 1, 5);
    // The damaged set list costs only the set name: the load still succeeds and task 1 stays
    // chosen.
    EXPECT_EQ(LoadCurrentTask(), 1);
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(C:\\QV3\\SET.QVF)文件已损坏"});
    EXPECT_EQ(Context().MainCaption, Gb("zozurazo [没有入集的其他任务::A(2003年5月)]"));
}

TEST_F(CurrentTaskTest, CurrentTaskFillsTheContext) {
    MakeTaskFolder('D', "B2.QF3");
    const TaskRecord task = MakeTask("B", 'D', "B2", 'J', "2004");
    // The current task is the second record, so numbers count from 1. This test makes no folder
    // for task A, and the load succeeds without a message about it.
    WriteList("CONFIG.QVF", {MakeTask("A", 'D', "A1", 'Y', "2003"), task}, 2, 3);
    EXPECT_EQ(LoadCurrentTask(), 1);
    EXPECT_EQ(Context().CurrentTaskNumber, 2);
    EXPECT_EQ(Context().CurrentPeriod, 3);
    EXPECT_EQ(Context().CurrentTask, task);
    EXPECT_EQ(Context().CurrentYearText, "2004");
    ExpectFolders("D:\\B2.QF3\\");
    EXPECT_TRUE(messages.Shown().empty());
}

// For location 1 the folders lie under the install root with its letter replaced, here "E:\QV3\"
// although InstallRoot is on C.
TEST_F(CurrentTaskTest, InstallRootLocationOnAnotherDrive) {
    machine.Drive('E');
    const std::string folder = "E:\\QV3\\" + Gb("分户任务") + "\\E1.QF3\\";
    std::filesystem::create_directories(machine.Host(folder));
    // A yearly task is accepted in period 0, where the next test expects monthly and quarterly
    // tasks to be refused.
    WriteList("CONFIG.QVF", {MakeTask("E", 'E', "E1", 'N', "2004", "", kLocationInstallRoot)}, 1, 0);
    EXPECT_EQ(LoadCurrentTask(), 1);
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    ExpectFolders(folder);
}

// Each case writes a list whose current task cannot be used and expects the same outcome: the load
// returns 1, number and period are 0, and task and folders are empty. Only the number of messages
// differs.
TEST_F(CurrentTaskTest, UnusableCurrentTaskIsNotChosen) {
    MakeTaskFolder('D', "A1.QF3");
    TaskRecord traversal = MakeTask("X", 'D', "A1", 'Y', "2003");
    // The folder D:\A1.QF3 exists, so this record and the next can be refused only for the field
    // changed here: IsValidTaskFolder rejects the dots, and TaskPaths knows no location 2.
    traversal.FolderId = "..";
    TaskRecord location2 = MakeTask("L", 'D', "A1", 'Y', "2003");
    location2.Location = 2;
    // A folder that is not there (deleted, a medium not in) is a state of the machine, left
    // unsaid; a number or period that nothing stores is a damaged list, said.
    const struct {
        const char* what;
        std::vector<TaskRecord> tasks;
        std::int32_t current;
        std::size_t messages;
        // Period 7 fits a monthly task, so the rows that leave it out fail for their number,
        // record or folder and not for the period.
        std::int32_t period = 7;
    } cases[] = {
        {"folder gone", {MakeTask("A", 'D', "GONE", 'Y', "2003")}, 1, 0},
        {"drive absent", {MakeTask("A", 'Q', "A1", 'Y', "2003")}, 1, 0},
        {"beyond the list", {MakeTask("A", 'D', "A1", 'Y', "2003")}, 2, 1},
        {"far beyond the list", {MakeTask("A", 'D', "A1", 'Y', "2003")}, 65535, 1},
        {"negative", {MakeTask("A", 'D', "A1", 'Y', "2003")}, -1, 1},
        {"damaged record", {traversal}, 1, 1},
        {"unknown location, a damaged record", {location2}, 1, 1},
        {"a monthly task in period 0", {MakeTask("A", 'D', "A1", 'Y', "2003")}, 1, 1, 0},
        {"a quarterly task in period 5", {MakeTask("A", 'D', "A1", 'J', "2003")}, 1, 1, 5},
        {"a quarterly task in period 0", {MakeTask("A", 'D', "A1", 'J', "2003")}, 1, 1, 0},
    };
    for (const auto& c : cases) {
        messages.Clear();
        WriteList("CONFIG.QVF", c.tasks, c.current, c.period);
        // Kept to prove that the load only reads: an unusable current task is dropped from the
        // context, never from the file.
        const std::string before = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
        EXPECT_EQ(LoadCurrentTask(), 1) << c.what;
        EXPECT_EQ(Context().CurrentTaskNumber, 0) << c.what;
        EXPECT_EQ(Context().CurrentPeriod, 0) << c.what;
        EXPECT_EQ(Context().CurrentTask, TaskRecord{}) << c.what;
        ExpectFolders("");
        EXPECT_EQ(Context().MainCaption, Gb("zozurazo [当前任务未选择]")) << c.what;
        // An assertion that stops the test, because the next line reads the first message and
        // needs it to exist.
        ASSERT_EQ(messages.Shown().size(), c.messages) << c.what;
        if (c.messages > 0) EXPECT_NE(messages.TrimmedTextsUtf8()[0].find("CONFIG.QVF"), std::string::npos) << c.what;
        EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), before) << c.what;
    }
}

TEST_F(CurrentTaskTest, DeletingTheFolderOutsideTheProgram) {
    const auto folder = MakeTaskFolder('D', "A1.QF3");
    WriteList("CONFIG.QVF", {MakeTask("A", 'D', "A1", 'Y', "2003")}, 1, 5);
    ASSERT_EQ(LoadCurrentTask(), 1);
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    std::filesystem::remove_all(folder);
    // The second load looks at the disk again, so the folder's removal shows without any change to
    // the list.
    ASSERT_EQ(LoadCurrentTask(), 1);
    EXPECT_EQ(Context().CurrentTaskNumber, 0);
    // The period falls to 0 along with the refused task; a list that names no current task keeps
    // its period instead.
    EXPECT_EQ(Context().CurrentPeriod, 0);
    const Listed list = ReadList("C:\\QV3\\", "CONFIG.QVF");
    // The file still names task 1; only the context has let go of it.
    EXPECT_EQ(list.userInt1, 1);
}

TEST_F(CurrentTaskTest, LoadConvertsBothOldLists) {
    MakeTaskFolder('D', "A1.QF3");
    // One old-layout record serves both lists. It has no set or location, so the task is looked
    // for in the root of D and captioned as belonging to no set.
    const std::string old = test::EncodedOldLayout(MakeTask("A", 'D', "A1", 'Y', "2003"));
    WriteRecordFile("CONFIG.QVF", kOldTaskRecordLength, {old}, 1, 5);
    WriteRecordFile("CONFIG.QVH", kOldTaskRecordLength, {old}, 1, 5);
    EXPECT_EQ(LoadCurrentTask(), 1);
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    EXPECT_EQ(Context().MainCaption, Gb("zozurazo [没有入集的其他任务::A(2003年5月)]"));
    // The other program's list is converted by the same load, although only CONFIG.QVF fills the
    // context.
    EXPECT_EQ(ReadList("C:\\QV3\\", "CONFIG.QVH").length, kTaskRecordLength);
}

TEST_F(CurrentTaskTest, RefusedOldListLoadsAsNoList) {
    // A record length of 60 is neither the old 47 nor the current 72, so the conversion leaves the
    // file as it is.
    WriteRecordFile("CONFIG.QVF", 60, {"whatever"}, 1, 1);
    EXPECT_EQ(LoadCurrentTask(), 0);
    EXPECT_EQ(Context().MainCaption, Gb("zozurazo[没有任务,请设置]"));
    // The caption is the same as for a missing list, so this one message is what tells the user
    // that a file was refused.
    EXPECT_EQ(messages.Shown().size(), 1u);
}

TEST_F(CurrentTaskTest, ScopedFoldersAlwaysComeBack) {
    MakeTaskFolder('D', "A1.QF3");
    WriteList("CONFIG.QVF", {MakeTask("A", 'D', "A1", 'Y', "2003")}, 1, 5);
    ASSERT_EQ(LoadCurrentTask(), 1);
    // This test makes no folder for the task on E, and PointAt still accepts it: the paths follow
    // from the record alone.
    const TaskRecord other = MakeTask("B", 'E', "B2", 'Y', "2001", "", kLocationInstallRoot);
    try {
        ScopedTaskFolders scope;
        EXPECT_TRUE(scope.PointAt(other));
        EXPECT_EQ(Context().ParaFolder, "E:\\QV3\\" + Gb("分户任务") + "\\B2.QF3\\PARA\\");
        EXPECT_EQ(Context().CurrentYearText, "2001");
        // The scope moves the folders and the year, while the current task's number stays that of
        // the list.
        EXPECT_EQ(Context().CurrentTaskNumber, 1);
        TaskRecord bad = other;
        bad.FolderId = "..";
        EXPECT_FALSE(scope.PointAt(bad));
        // The cleared record is refused as well, although UnitTaskPaths answers it with an empty
        // path. After both refusals the folders still point at task B.
        EXPECT_FALSE(scope.PointAt(TaskRecord{}));
        EXPECT_EQ(Context().ParaFolder, "E:\\QV3\\" + Gb("分户任务") + "\\B2.QF3\\PARA\\");
        // Leaves the block by an exception, so the folders can come back only through the
        // destructor of `scope` as the stack unwinds.
        throw std::runtime_error("compiler failed");
    } catch (const std::runtime_error&) {
    }
    // The values from before the scope are back, those of task A.
    ExpectFolders("D:\\A1.QF3\\");
    EXPECT_EQ(Context().CurrentYearText, "2003");
}

}  // namespace
}  // namespace qv
