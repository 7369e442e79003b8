// Finding tasks again from their folders: which drives and folders are searched, what a found
// task holds, folders that hold no task, duplicates, and replacing the list.

#include "core/taskops/TaskRediscovery.h"

#include <optional>

#include <gtest/gtest.h>

#include "core/taskops/tests/TaskManagerFixture.h"
#include "platform/files/FileIo.h"
#include "core/tasks/TaskList.h"
#include "testing/DamagedFiles.h"
#include "testing/MessageScript.h"
#include "testing/RecordingProgress.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::MakeTask;

class TaskRediscoveryTest : public test::TaskManagerTest {
protected:
    // Drives C and D fixed, E removable, F absent, G network, H fixed (beyond the search).
    void SetUp() override {
        TaskManagerTest::SetUp();
        for (const char* folder : {"usb", "net"}) fs::create_directories(machine.Root() / folder);
        machine.Drive('D');
        machine.Drive('H');
        machine.WriteDrivesIni("E=removable:" + (machine.Root() / "usb").string() + "\nF=fixed:" +
                               (machine.Root() / "gone").string() + "\nG=remote:" + (machine.Root() / "net").string() +
                               "\n");
    }
};

// Beside a sound task on C:, a damaged copy on D: is said, naming it, and the search gives
// nothing to rebuild the list from: a list of C:'s task alone would lose D:'s.
TEST_F(TaskRediscoveryTest, DamagedTaskCopiesOnDisk) {
    MakeTaskFolder(MakeTask("好", 'C', "GOOD", 'N', "2003"));
    for (const test::DamagedFile& file : test::DamagedFiles("config-old")) {
        SCOPED_TRACE(file.name);
        machine.WriteFile("D:\\T1.QF3\\CONFIG.OLD", file.bytes);
        test::MessageScript messages;
        messages.AcceptNotices();
        test::RecordingProgress progress;
        const std::optional<std::vector<TaskRecord>> found = FindTaskFolders(progress);
        if (file.name.starts_with("found-")) {
            ASSERT_TRUE(found.has_value());
            EXPECT_TRUE(messages.Shown().empty());
            ASSERT_EQ(Where(*found), (std::vector<std::string>{"C:GOOD", "D:T1"}));
            EXPECT_TRUE(IsValidTaskRecord((*found)[1]));
            EXPECT_TRUE((*found)[1].SetId.empty());
        } else {
            EXPECT_FALSE(found.has_value());
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_NE(messages.Shown()[0].TextUtf8().find("D:\\T1.QF3\\CONFIG.OLD)文件已损坏"), std::string::npos)
                << messages.Shown()[0].TextUtf8();
        }
        EXPECT_EQ(FileBytes("D:\\T1.QF3\\CONFIG.OLD"), file.bytes) << "the folder is never changed";
    }
}

TEST_F(TaskRediscoveryTest, TaskFoldersOnDrivesCToGAreFoundWithTheirLocations) {
    MakeTaskFolder(MakeTask("根", 'D', "ROOT", 'Y', "2003", "SET", kLocationDriveRoot));
    MakeTaskFolder(MakeTask("子", 'D', "UNDER", 'J', "2004", "", kLocationInstallRoot));
    MakeTaskFolder(MakeTask("软盘", 'E', "FLOPPY", 'N', "2002"));
    MakeTaskFolder(MakeTask("网络", 'G', "NET", 'N', "2001"));
    MakeTaskFolder(MakeTask("远", 'H', "FAR", 'N', "2001"));
    // Folders that hold no task: no CONFIG.OLD, a name that is no identifier, a file.
    machine.WriteFile("C:\\EMPTY.QF3\\DATA\\X.03D", "x");
    machine.WriteFile("C:\\BAD-ID.QF3\\CONFIG.OLD", FileBytes("D:\\ROOT.QF3\\CONFIG.OLD"));
    machine.WriteFile("C:\\A.B.QF3\\CONFIG.OLD", FileBytes("D:\\ROOT.QF3\\CONFIG.OLD"));
    machine.WriteFile("C:\\FILE.QF3", "not a folder");
    // A folder whose CONFIG.OLD names another identifier is found under its own name.
    machine.WriteFile("C:\\RENAMED.QF3\\CONFIG.OLD", FileBytes("E:\\FLOPPY.QF3\\CONFIG.OLD"));

    test::RecordingProgress progress;
    const std::vector<TaskRecord> found = FindTaskFolders(progress).value();
    EXPECT_EQ(Where(found), (std::vector<std::string>{"C:RENAMED", "D:ROOT", "D...UNDER", "E:FLOPPY", "G:NET"}));
    ASSERT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(progress.starts[0].text, Gb("正在寻找已存在的任务"));
    EXPECT_FALSE(progress.starts[0].canStop);
    EXPECT_EQ(progress.starts[0].total, 9);  // every entry examined
    EXPECT_EQ(progress.steps, 9);

    // The record of its CONFIG.OLD, with the drive, folder and location of where it was found,
    // and no set.
    TaskRecord expected = MakeTask("根", 'D', "ROOT", 'Y', "2003");
    EXPECT_EQ(found[1], expected);
    EXPECT_EQ(found[0].Name, Gb("软盘"));
    EXPECT_EQ(found[0].Drive, 'C');
}

TEST_F(TaskRediscoveryTest, NothingToFindStillEndsTheProgress) {
    test::RecordingProgress progress;
    EXPECT_TRUE(FindTaskFolders(progress).value().empty());
    EXPECT_EQ(progress.steps, progress.starts.at(0).total);
}

// A folder that did not list or a CONFIG.OLD that did not open or read is no folder without
// tasks: the search says it, naming it, and gives nothing to rebuild the list from.
TEST_F(TaskRediscoveryTest, WhatDidNotListOrReadIsSaidAndTheSearchGivesNothing) {
    MakeTaskFolder(MakeTask("根", 'D', "ROOT", 'Y', "2003", "", kLocationDriveRoot));
    MakeTaskFolder(MakeTask("子", 'D', "UNDER", 'J', "2004", "", kLocationInstallRoot));
    test::MessageScript messages;
    messages.AcceptNotices();
    for (const files::FileOp op : {files::FileOp::List, files::FileOp::Open, files::FileOp::Read}) {
        int reached = 0;
        for (int nth = 1;; ++nth) {
            messages.Clear();
            files::FaultInjector::FailNth(op, nth);
            test::RecordingProgress progress;
            const std::optional<std::vector<TaskRecord>> found = FindTaskFolders(progress);
            const fs::path failed = files::FaultInjector::FailedFile();
            files::FaultInjector::Clear();
            if (failed.empty()) break;
            SCOPED_TRACE(failed.string());
            ++reached;
            EXPECT_FALSE(found.has_value());
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_NE(messages.Shown()[0].TextUtf8().find("读文件错"), std::string::npos);
            // The copy or the listed folder by its name (a drive's root by its letter).
            if (failed.parent_path() != machine.Root()) {
                const std::string name = text::UpperCase(Gb(failed.filename().string()));
                EXPECT_NE(text::UpperCase(messages.Shown()[0].Trimmed()).find(name), std::string::npos);
            }
        }
        EXPECT_GT(reached, 0) << static_cast<int>(op);
    }
}

TEST_F(TaskRediscoveryTest, OfTasksWithOneIdentifierTheFirstIsKeptAndOthersWithDefinitions) {
    const TaskRecord first = MakeTask("一", 'C', "SAME", 'N', "2003");
    const TaskRecord bare = MakeTask("二", 'D', "same", 'N', "2003");
    const TaskRecord defined = MakeTask("三", 'E', "SAME", 'N', "2003");
    MakeTaskFolder(defined);
    machine.WriteFile(FolderOf(defined, kParaPath) + "BT.FHB", "tables");
    const std::vector<TaskRecord> found = {MakeTask("乙", 'C', "ZED", 'N', "2003"), first, bare, defined,
                                           MakeTask("甲", 'C', "abc", 'N', "2003")};
    const std::vector<TaskRecord> kept = KeepDistinctTasks(found).value();
    EXPECT_EQ(Where(kept), (std::vector<std::string>{"C:abc", "C:SAME", "E:SAME", "C:ZED"}));

    // A twin whose definitions could not be looked up may be the defined one: nothing is kept,
    // and the folder is named.
    test::MessageScript messages;
    messages.AcceptNotices();
    files::FaultInjector::FailNth(files::FileOp::Info, 1, true);
    EXPECT_FALSE(KeepDistinctTasks(found).has_value());
    files::FaultInjector::Clear();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_NE(messages.Shown()[0].TextUtf8().find("读文件错"), std::string::npos);
    EXPECT_NE(messages.Shown()[0].TextUtf8().find("BT.FHB"), std::string::npos);
    EXPECT_EQ(DuplicateTaskId(kept), "SAME");
    EXPECT_EQ(DuplicateTaskId(std::vector<TaskRecord>{first, MakeTask("甲", 'C', "abc", 'N', "2003")}), "");
}

TEST_F(TaskRediscoveryTest, TheListIsReplacedWholeWithNoCurrentTaskOrKeptWhenItCannotBe) {
    const TaskRecord old = MakeTask("旧", 'C', "OLD", 'N', "2003");
    MakeTasks({old}, 1, 3);
    Context().CurrentTaskNumber = 1;
    Context().CurrentPeriod = 3;
    const std::vector<TaskRecord> found = {MakeTask("一", 'C', "ONE", 'N', "2003"), MakeTask("二", 'C', "TWO", 'N', "2004")};

    test::MessageScript messages;
    messages.AcceptNotices();
    files::FaultInjector::FailNth(files::FileOp::Rename, 1);
    EXPECT_FALSE(ReplaceTaskList(found));
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(StoredIds(), std::vector<std::string>{"OLD"});
    EXPECT_EQ(Context().CurrentTaskNumber, 1);

    ASSERT_TRUE(ReplaceTaskList(found));
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"TWO", "ONE"})) << "newest year first, as shown";
    EXPECT_EQ(StoredList().CurrentTaskNumber, 0);
    EXPECT_EQ(StoredList().CurrentPeriod, 0);
    EXPECT_EQ(Context().CurrentTaskNumber, 0);
    EXPECT_EQ(Context().CurrentPeriod, 0);
}

}  // namespace
}  // namespace qv
