// The task operations over the aggregation family: the drives its dialogs offer, its task
// folders found again (.QH3 under the drive root and "汇总任务", twins kept by BT.HZB, no
// transfer mark), its list replaced, the identifier check's text, and the fill that keeps every
// record whatever became of its folder.

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "core/taskfill/TaskListFill.h"
#include "core/taskops/TaskOperations.h"
#include "core/taskops/TaskRediscovery.h"
#include "core/taskops/tests/TaskManagerFixture.h"
#include "core/tasks/TaskFamily.h"
#include "platform/files/FileIo.h"
#include "testing/DamagedFiles.h"
#include "testing/MessageScript.h"
#include "testing/RecordingProgress.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::MakeTask;

class AggTaskFamilyTest : public test::TaskMessagesTest {
protected:
    static std::string AggFolderOf(const TaskRecord& task, int kind = kTaskFolderPath) {
        std::string path;
        AggTaskPaths(task, path, kind);
        return path;
    }
    // The aggregation task's folder tree with its CONFIG.OLD.
    void MakeAggFolder(const TaskRecord& task) {
        CreateTaskFolders(kAggTaskList, task);
        ASSERT_TRUE(WriteTaskCopy(task, AggFolderOf(task)));
    }
    static std::vector<std::string> StoredAggIds() {
        std::vector<std::string> ids;
        for (const TaskRecord& task : ReadTaskList(kAggTaskList).value_or(TaskList{}).Tasks) ids.push_back(task.FolderId);
        return ids;
    }
};

TEST_F(AggTaskFamilyTest, TheDialogsOfferOnlyFixedDisksOfCToV) {
    UseDrivesOfEveryKind();  // C, D fixed; E removable; N network; F absent
    for (char letter : {'H', 'I', 'J', 'K', 'L', 'W'}) machine.Drive(letter);
    // The per-unit family takes network drives and W: too; the aggregation family the first six
    // fixed disks alone.
    EXPECT_EQ(TaskDriveLetters(kUnitTaskList), "CDHIJKW");
    EXPECT_EQ(TaskDriveLetters(kAggTaskList), "CDHIJK");
}

TEST_F(AggTaskFamilyTest, ABadTypedIdentifierGetsTheFamilysText) {
    for (const char* id : {"", "AB-C", "ABCDEFGHI", "..\\X"}) {
        messages.Clear();
        EXPECT_FALSE(CheckTypedTaskId(id, kAggTaskList)) << id;
        EXPECT_EQ(Said(), std::vector<std::string>{"任务标识符错"}) << id;
    }
    EXPECT_TRUE(CheckTypedTaskId("AB12", kAggTaskList));
}

// 寻找 on C: and E: with no D:: both drive roots and the install root's 汇总任务 are searched;
// per-unit task folders are not aggregation tasks; a found task has no set and no mark.
TEST_F(AggTaskFamilyTest, TaskFoldersAreFoundOnCAndEWithoutD) {
    machine.Drive('E');
    TaskRecord marked = MakeTask("根", 'C', "ROOT", 'Y', "2003", "SET");
    marked.TransferMark = "AB";
    MakeAggFolder(marked);
    MakeAggFolder(MakeTask("子", 'E', "UNDER", 'J', "2004", "", kLocationInstallRoot));
    MakeAggFolder(MakeTask("E根", 'E', "EROOT", 'N', "2002"));
    MakeTaskFolder(MakeTask("分户", 'C', "UNIT", 'N', "2002"));  // C:\UNIT.QF3

    test::RecordingProgress progress;
    const std::vector<TaskRecord> found = FindTaskFolders(progress, kAggTaskList).value();
    EXPECT_EQ(Where(found), (std::vector<std::string>{"C:ROOT", "E:EROOT", "E...UNDER"}));
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].Name, Gb("根"));
    EXPECT_EQ(found[0].PeriodKind, 'Y');
    EXPECT_TRUE(found[0].SetId.empty());
    EXPECT_TRUE(found[0].TransferMark.empty()) << "aggregation tasks carry no transfer mark";
    EXPECT_EQ(progress.steps, progress.starts.at(0).total);
}

TEST_F(AggTaskFamilyTest, OfTwinsTheFirstIsKeptAndALaterOneOnlyWithBtHzb) {
    machine.Drive('D');
    machine.Drive('E');
    const TaskRecord first = MakeTask("一", 'C', "SAME", 'N', "2003");
    const TaskRecord unitDefined = MakeTask("二", 'D', "SAME", 'N', "2003");
    const TaskRecord aggDefined = MakeTask("三", 'E', "SAME", 'N', "2003", "", kLocationInstallRoot);
    for (const TaskRecord& task : {first, unitDefined, aggDefined}) MakeAggFolder(task);
    machine.WriteFile(AggFolderOf(unitDefined, kParaPath) + "BT.FHB", "per-unit tables");
    machine.WriteFile(AggFolderOf(aggDefined, kParaPath) + "BT.HZB", "aggregation tables");

    test::RecordingProgress progress;
    const std::vector<TaskRecord> kept = KeepDistinctTasks(FindTaskFolders(progress, kAggTaskList).value(), kAggTaskList).value();
    EXPECT_EQ(Where(kept), (std::vector<std::string>{"C:SAME", "E...SAME"}));
}

TEST_F(AggTaskFamilyTest, DamagedTaskCopiesFindNothingAndStayAsTheyAre) {
    for (const test::DamagedFile& file : test::DamagedFiles("config-old")) {
        SCOPED_TRACE(file.name);
        machine.WriteFile("C:\\T1.QH3\\CONFIG.OLD", file.bytes);
        test::MessageScript messages;
        messages.AcceptNotices();
        test::RecordingProgress progress;
        const std::optional<std::vector<TaskRecord>> search = FindTaskFolders(progress, kAggTaskList);
        // A copy that holds no sound record is said damaged, naming it, and the search gives
        // nothing to rebuild the list from.
        ASSERT_EQ(search.has_value(), file.name.starts_with("found-"));
        const std::vector<TaskRecord> found = search.value_or(std::vector<TaskRecord>{});
        ASSERT_EQ(found.size(), search ? 1u : 0u);
        if (found.empty()) {
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_NE(messages.Shown()[0].TextUtf8().find("C:\\T1.QH3\\CONFIG.OLD)文件已损坏"), std::string::npos)
                << messages.Shown()[0].TextUtf8();
        } else {
            EXPECT_TRUE(messages.Shown().empty());
        }
        if (!found.empty()) {
            EXPECT_TRUE(IsValidTaskRecord(found[0]));
        }
        EXPECT_EQ(FileBytes("C:\\T1.QH3\\CONFIG.OLD"), file.bytes);
    }
}

TEST_F(AggTaskFamilyTest, ReplacingTheListWritesConfigQvhAlone) {
    WriteTasks({MakeTask("分户", 'C', "UNIT", 'N', "2003")}, 1, 0);
    const std::string unitList = FileBytes("C:\\QV3\\CONFIG.QVF");
    Context().CurrentTaskNumber = 1;
    Context().CurrentPeriod = 2;
    ASSERT_TRUE(ReplaceTaskList({MakeTask("一", 'C', "ONE", 'N', "2003")}, kAggTaskList));
    EXPECT_EQ(StoredAggIds(), std::vector<std::string>{"ONE"});
    EXPECT_EQ(ReadTaskList(kAggTaskList)->CurrentTaskNumber, 0);
    EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVF"), unitList);
    EXPECT_EQ(Context().CurrentTaskNumber, 0);
}

// The aggregation list keeps a task whose folder left a fixed disk; the per-unit list drops it.
TEST_F(AggTaskFamilyTest, TheFillKeepsTasksWhoseFolderIsGone) {
    const TaskRecord kept = MakeTask("在", 'C', "HERE", 'N', "2003");
    const TaskRecord gone = MakeTask("无", 'C', "GONE", 'N', "2004");
    for (const int which : {kUnitTaskList, kAggTaskList}) {
        SCOPED_TRACE(which);
        CreateTaskFolders(which, kept);
        TaskList list;
        list.Tasks = {kept, gone};
        ASSERT_TRUE(WriteTaskList(which, list));
        const std::vector<TaskSetRecord> entries = ReadTaskSetEntries(which);
        const TaskListFill fill = FillTaskList(entries, static_cast<int>(entries.size()) - 1, 1, 0, false, which);
        const std::size_t expected = TaskFamilyOf(which).DropVanishedTasks ? 1u : 2u;
        EXPECT_EQ(fill.Tasks.size(), expected);
        EXPECT_EQ(ReadTaskList(which)->Tasks.size(), expected);
    }
}

TEST_F(AggTaskFamilyTest, AListOfSixHundredTasksIsKeptWhole) {
    TaskList list;
    for (int n = 0; n < 600; ++n) list.Tasks.push_back(MakeTask("任务", 'C', "T" + std::to_string(n), 'N', "2003"));
    ASSERT_TRUE(WriteTaskList(kAggTaskList, list));
    const std::vector<TaskSetRecord> entries = ReadTaskSetEntries(kAggTaskList);
    const TaskListFill fill = FillTaskList(entries, static_cast<int>(entries.size()) - 1, 1, 0, false, kAggTaskList);
    EXPECT_EQ(fill.Rows.size(), 600u);
    EXPECT_EQ(ReadTaskList(kAggTaskList)->Tasks.size(), 600u);
}

// The file fault seam looped over adding, moving to another drive, deleting (the record out of
// the list and the folder to the trash, then the refill) and 寻找's rebuild: after every failure CONFIG.QVH
// reads whole, and a task in it has its folder whole where its record says.
TEST_F(AggTaskFamilyTest, WithAnyFileOperationFailingTheListReadsWholeAndNoHalfTaskIsThere) {
    machine.Drive('D');
    const TaskRecord task = MakeTask("甲", 'C', "ABC", 'N', "2003");
    const TaskRecord added = MakeTask("乙", 'C', "NEW", 'J', "2004");
    TaskRecord moved = task;
    moved.Drive = 'D';
    const std::vector<std::pair<std::string, std::function<void()>>> operations = {
        {"add", [&] { AddTask(added, kAggTaskList); }},
        {"move", [&] { ModifyTask(task, moved, kAggTaskList); }},
        {"delete",
         [&] {
             if (!DeleteTask(task, kAggTaskList)) return;
             const std::vector<TaskSetRecord> entries = ReadTaskSetEntries(kAggTaskList);
             FillTaskList(entries, static_cast<int>(entries.size()) - 1, 1, 0, false, kAggTaskList);
         }},
        {"rebuild", [&] { ReplaceTaskList({added, task}, kAggTaskList); }},
    };
    constexpr files::FileOp kOps[] = {files::FileOp::Read, files::FileOp::Write, files::FileOp::Sync,
                                      files::FileOp::Rename, files::FileOp::Remove};
    for (const auto& [what, operation] : operations) {
        int runs = 0;
        for (const files::FileOp op : kOps) {
            for (int nth = 1; nth < 200; ++nth) {
                SCOPED_TRACE(what + " op " + std::to_string(static_cast<int>(op)) + " nth " + std::to_string(nth));
                for (const char drive : {'C', 'D'}) {
                    for (const auto& entry : fs::directory_iterator(machine.Drive(drive))) {
                        if (entry.path().extension() == ".QH3") fs::remove_all(entry.path());
                    }
                }
                MakeAggFolder(task);
                machine.WriteFile(AggFolderOf(task, kDataPath) + "HZBDATA.A", "values");
                TaskList list;
                list.Tasks = {task};
                ASSERT_TRUE(WriteTaskList(kAggTaskList, list));
                files::FaultInjector::Clear();
                files::FaultInjector::FailNth(op, nth);
                operation();
                const bool reached = files::FaultInjector::Count(op) >= nth;
                files::FaultInjector::Clear();
                ++runs;
                const auto stored = ReadTaskList(kAggTaskList);
                ASSERT_TRUE(stored.has_value()) << "CONFIG.QVH reads whole";
                for (const TaskRecord& listed : stored->Tasks) {
                    if (what == "delete" && listed.FolderId == "ABC") continue;  // a record outliving its folder stays
                    if (what == "rebuild") continue;                               // found tasks need no folder made
                    EXPECT_TRUE(fs::is_directory(Host(AggFolderOf(listed, kSingPath)))) << listed.FolderId;
                    if (listed.FolderId == "ABC") {
                        EXPECT_EQ(FileBytes(AggFolderOf(listed, kDataPath) + "HZBDATA.A"), "values");
                    }
                }
                if (what == "rebuild") {
                    EXPECT_TRUE(stored->Tasks.size() == 1u || stored->Tasks.size() == 2u);
                }
                if (!reached) break;
            }
        }
        EXPECT_GT(runs, 5) << what;
    }
}

}  // namespace
}  // namespace qv
