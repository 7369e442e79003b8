// Reading and writing task lists, task copies and the sort by year.

#include <filesystem>

#include "core/tasks/TaskList.h"
#include "core/tasks/tests/TaskFixture.h"
#include "platform/files/FileIo.h"

namespace qv {
namespace {

using test::kInstallRoot;
using test::MakeTask;

// Runs list reading, list writing, the task copy and the year sort against the files of the
// fixture's machine. A test puts a list in place, calls the function and compares the result with
// the raw records, the file bytes or the messages shown. The sort tests work through the shared
// Context() instead, so they set its current task number and current task before the call. Task
// numbers count from 1, and 0 means that no task is current.
class TaskListTest : public test::TaskFixture {};

TEST_F(TaskListTest, WrittenListReadsBack) {
    TaskList list;
    list.Tasks = {MakeTask("甲", 'D', "A1", 'Y', "2004", "S1"), MakeTask("乙", 'E', "B2", 'J', "2003")};
    list.CurrentTaskNumber = 2;
    list.CurrentPeriod = 3;
    ASSERT_TRUE(WriteTaskList(kUnitTaskList, list));

    // Reading the raw records first pins the file itself: the current task number lies in userInt1
    // and the period in userInt2. A round trip alone would still pass if writer and reader swapped
    // the two in the same way.
    const Listed raw = ReadList(kInstallRoot, "CONFIG.QVF");
    EXPECT_EQ(raw.length, kTaskRecordLength);
    EXPECT_EQ(raw.tasks, list.Tasks);
    EXPECT_EQ(raw.userInt1, 2);
    EXPECT_EQ(raw.userInt2, 3);

    const auto read = ReadTaskList(kUnitTaskList);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Tasks, list.Tasks);
    EXPECT_EQ(read->CurrentTaskNumber, 2);
    EXPECT_EQ(read->CurrentPeriod, 3);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TaskListTest, FailedWriteLeavesTheOldList) {
    WriteList("CONFIG.QVF", {MakeTask("A", 'D', "OLD", 'Y', "2004")}, 1, 5);
    const std::string before = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
    TaskList list;
    list.Tasks = {MakeTask("B", 'D', "NEW", 'Y', "2005"), MakeTask("C", 'D', "NEW2", 'Y', "2005")};
    // Each pass fails a later write. Since the call must fail even for the fourth, storing these
    // two tasks takes at least four writes, and the old file has to survive a break at every one
    // of them.
    for (int nth = 1; nth <= 4; ++nth) {
        files::FaultInjector::FailNth(files::FileOp::Write, nth);
        EXPECT_FALSE(WriteTaskList(kUnitTaskList, list)) << nth;
        files::FaultInjector::Clear();
        EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), before) << nth;
    }
    // Here all writes succeed and only the rename fails, so the new list must not count as stored
    // before the rename is done. The loop below then checks that no .$$$ file stays behind.
    files::FaultInjector::FailNth(files::FileOp::Rename, 1);
    EXPECT_FALSE(WriteTaskList(kUnitTaskList, list));
    files::FaultInjector::Clear();
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), before);
    for (const auto& entry : std::filesystem::directory_iterator(machine.Drive('C') / "QV3")) {
        EXPECT_NE(entry.path().extension(), ".$$$") << entry.path();
    }
}

TEST_F(TaskListTest, BadRecordsAreLeftOutAndTheCurrentTaskFollows) {
    TaskRecord traversal = MakeTask("X", 'D', "X", 'Y', "2004");
    traversal.FolderId = "..\\..";
    TaskRecord badDrive = MakeTask("Y", '\\', "Y", 'Y', "2004");
    TaskRecord badYear = MakeTask("Z", 'D', "Z", 'Y', "20/4");
    const TaskRecord good1 = MakeTask("A", 'D', "A", 'Y', "2004");
    const TaskRecord good2 = MakeTask("B", 'D', "B", 'Y', "2004");
    // Only records 2 and 5 are good. The current task is number 5 in the file, and with three
    // records before it left out it becomes number 2. The period 7 is not a position and stays as
    // it is.
    WriteList("CONFIG.QVF", {traversal, good1, badDrive, badYear, good2}, 5, 7);

    const auto read = ReadTaskList(kUnitTaskList);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Tasks, (std::vector<TaskRecord>{good1, good2}));
    EXPECT_EQ(read->CurrentTaskNumber, 2);
    EXPECT_EQ(read->CurrentPeriod, 7);
    // The three bad records give one message with their count, not one message each.
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), BadTaskRecordsText("CONFIG.QVF", 3));
}

TEST_F(TaskListTest, CurrentTaskLeftOutOrBeyondTheListIsNone) {
    TaskRecord bad = MakeTask("X", 'D', "", 'Y', "2004");
    // The three values are the left-out record itself, a number past the two records, and a
    // negative number.
    for (std::int32_t current : {1, 3, -1}) {
        WriteList("CONFIG.QVF", {bad, MakeTask("A", 'D', "A", 'Y', "2004")}, current, 1);
        const auto read = ReadTaskList(kUnitTaskList);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->CurrentTaskNumber, 0) << current;
    }
}

TEST_F(TaskListTest, MissingOrForeignListsAreNotRead) {
    EXPECT_FALSE(ReadTaskList(kUnitTaskList));
    WriteRecordFile("CONFIG.QVH", 47, {"old"});
    EXPECT_FALSE(ReadTaskList(kAggTaskList));
    // 3 is neither list kind, and both reading and writing refuse it.
    EXPECT_FALSE(ReadTaskList(3));
    EXPECT_FALSE(WriteTaskList(3, TaskList{}));
}

TEST_F(TaskListTest, TaskCopyGoesOnlyIntoAnExistingFolder) {
    const TaskRecord task = MakeTask("A", 'D', "ABC", 'Y', "2004");
    EXPECT_FALSE(WriteTaskCopy(task, "D:\\ABC.QF3\\"));
    // The failed copy must not have created the folder on its way.
    EXPECT_FALSE(std::filesystem::exists(machine.Root() / "D" / "ABC.QF3"));
    MakeTaskFolder('D', "ABC.QF3");
    ASSERT_TRUE(WriteTaskCopy(task, "D:\\ABC.QF3\\"));
    const Listed copy = ReadList("D:\\ABC.QF3\\", "CONFIG.OLD");
    EXPECT_EQ(copy.tasks, std::vector<TaskRecord>{task});
}

TEST_F(TaskListTest, SortByYearKeepsEqualYearsAndFollowsTheCurrentTask) {
    std::vector<TaskRecord> tasks = {
        MakeTask("A", 'D', "A", 'Y', "2002"), MakeTask("B", 'D', "B", 'Y', "2004"),
        MakeTask("C", 'D', "C", 'Y', "2002"), MakeTask("D", 'D', "D", 'Y', "2003")};
    Context().CurrentTaskNumber = 3;
    Context().CurrentTask = tasks[2];
    // Years run downwards, giving B (2004), D (2003), then A and C (both 2002) in their old order.
    // The current task C moves from number 3 to 4, which is both returned and stored in the
    // context.
    EXPECT_EQ(SortTasksByYear(tasks), 4);
    EXPECT_EQ(Context().CurrentTaskNumber, 4);
    std::vector<std::string> order;
    for (const TaskRecord& task : tasks) order.push_back(task.FolderId);
    EXPECT_EQ(order, (std::vector<std::string>{"B", "D", "A", "C"}));
}

TEST_F(TaskListTest, SortWithoutOrWithAVanishedCurrentTask) {
    std::vector<TaskRecord> tasks = {MakeTask("A", 'D', "A", 'Y', "2002"), MakeTask("B", 'D', "B", 'Y', "2004")};
    // With number 0 there is no current task, even though CurrentTask still holds a record that is
    // in the list. The list is sorted all the same.
    Context().CurrentTaskNumber = 0;
    Context().CurrentTask = tasks[0];
    EXPECT_EQ(SortTasksByYear(tasks), 0);
    EXPECT_EQ(tasks[0].FolderId, "B");

    Context().CurrentTaskNumber = 1;
    Context().CurrentTask = MakeTask("Z", 'D', "GONE", 'Y', "2004");
    EXPECT_EQ(SortTasksByYear(tasks), 0);
    EXPECT_EQ(Context().CurrentTaskNumber, 0);

    // Identifiers are compared exactly.
    Context().CurrentTaskNumber = 1;
    Context().CurrentTask = MakeTask("a", 'D', "a", 'Y', "2002");
    // The sort has put A second, so a comparison that ignored case would return 2 here.
    EXPECT_EQ(SortTasksByYear(tasks), 0);
}

}  // namespace
}  // namespace qv
