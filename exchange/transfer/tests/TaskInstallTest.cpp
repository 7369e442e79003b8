// A task installed from a parameter set or a package: registered with the carrier's identity on
// the chosen drive, refused before any folder when its folder id is taken, and never registered
// with half its parameters.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/archive/PackedFileArchive.h"
#include "core/tasks/TaskList.h"
#include "exchange/floppy/FloppyControlFile.h"
#include "exchange/transfer/ParameterTransfer.h"
#include "exchange/transfer/TaskInstall.h"
#include "exchange/transfer/tests/TransferFixture.h"
#include "platform/text/Gb2312.h"
#include "testing/DamagedFiles.h"
#include "testing/TaskListBuilder.h"

namespace qv {
namespace {

using test::Folder;
using test::kOut;

// Exercises installing a task that the machine does not yet know, either from floppy disks or from
// a package file, and checks both the task list and the folder left on the drive. A floppy case
// first fills the scripted disks and then queues the answers that insert them, because the install
// asks for each disk as it runs. A package case packs the fixture's own task and removes its
// folder, so that the same task can come back as a new one. Installs return 1 when done and 0 when
// refused or given up, and the tests read the list back from disk to confirm which it was.
class TaskInstallTest : public test::TransferFixture {
protected:
    // A two-disk parameter set of task NEW (quarterly, 2003, mark AB): BIG.FHB cut over both.
    void MakeSet() {
        TaskRecord header = test::MakeTask("新任务", 0, "NEW", kPeriodQuarterly, "2003");
        header.TransferMark = "AB";
        FloppyControlFile first;
        first.Header = header;
        first.Files = {"BT.FHB", "BIG.FHB"};
        first.Status = kDiskCut;
        // BIG.FHB is listed on both disks and its bytes are joined in disk order: "first " and
        // "second" must come out as "first second". The trailing blank belongs to the data.
        disks[1] = {{"QF3PARA.001", first.Text(true)}, {"BT.FHB", "dir"}, {"BIG.FHB", "first "}};
        FloppyControlFile second;
        second.Files = {"BIG.FHB"};
        second.Status = kDiskLast;
        disks[2] = {{"QF3PARA.002", second.Text(true)}, {"BIG.FHB", "second"}};
    }
    std::vector<TaskRecord> Tasks() const {
        // A list that cannot be read comes back as no tasks, so callers assert the size before
        // they index.
        const auto list = ReadTaskList(kUnitTaskList);
        return list ? list->Tasks : std::vector<TaskRecord>{};
    }
};

TEST_F(TaskInstallTest, FromASetOntoTheChosenDrive) {
    MakeSet();
    ScriptLoad(2);
    ASSERT_EQ(InstallFromFloppies(1, 'C', kLocationDriveRoot, progress), 1);
    const std::vector<TaskRecord> tasks = Tasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].Name, Gb("新任务"));
    EXPECT_EQ(tasks[0].FolderId, "NEW");
    EXPECT_EQ(tasks[0].PeriodKind, kPeriodQuarterly);
    EXPECT_EQ(tasks[0].Year, "2003");
    EXPECT_EQ(tasks[0].TransferMark, "AB");
    EXPECT_EQ(tasks[0].Drive, 'C');
    EXPECT_EQ(test::ReadFolder(machine.Host("C:\\NEW.QF3\\PARA\\")),
              (Folder{{"BT.FHB", "dir"}, {"BIG.FHB", "first second"}}));
    EXPECT_TRUE(std::filesystem::exists(machine.Host("C:\\NEW.QF3\\CONFIG.OLD")));

    // The same task again, from its set or a package: refused before any folder is touched.
    std::filesystem::remove_all(machine.Host("C:\\NEW.QF3\\DATA"));
    messages.Clear();
    messages.AcceptNotices();
    // Disk 1 must go in even for a refusal, since the task's identity is in the control file
    // there.
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    EXPECT_EQ(InstallFromFloppies(1, 'C', kLocationDriveRoot, progress), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8().back(), "任务已存在,不能按新任务装入");
    EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\NEW.QF3\\DATA")));
    EXPECT_EQ(Tasks().size(), 1u);
}

TEST_F(TaskInstallTest, GivingUpAtDiskTwoRegistersNothing) {
    MakeSet();
    messages.AcceptNotices();
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    // Yes to the first prompt puts in disk 1, and this No ends the install while BIG.FHB is only
    // half there.
    messages.Answer(ui::mrNo);
    EXPECT_EQ(InstallFromFloppies(1, 'C', kLocationDriveRoot, progress), 0);
    EXPECT_TRUE(Tasks().empty());
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('C') / "NEW.QF3")) << "the folder it made is removed";
}

TEST_F(TaskInstallTest, FromAPackageUnderTheInstallRoot) {
    const std::string dir = PutDirectory("BT.FHB");
    // Set before packing, so that the empty SetId checked below is the install's doing.
    Context().CurrentTask.SetId = "SET1";
    ASSERT_EQ(PackParameters(std::string(kOut)), 1);
    // The package's file name no longer matches the task, so the folder id T found below has to
    // come from its contents.
    std::filesystem::rename(Host(kOut) / "T.FPR", Host(kOut) / "P.FPR");
    std::filesystem::remove_all(machine.Drive('C') / "T.QF3");
    machine.Drive('E');
    ASSERT_EQ(InstallFromPackage(std::string(kOut), "P.FPR", 'E', kLocationInstallRoot), 1);
    const std::vector<TaskRecord> tasks = Tasks();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].FolderId, "T");
    EXPECT_EQ(tasks[0].Drive, 'E');
    EXPECT_EQ(tasks[0].Location, kLocationInstallRoot);
    EXPECT_TRUE(tasks[0].SetId.empty()) << "another computer's set means nothing here";
    EXPECT_EQ(test::ReadFolder(machine.Host("E:\\QV3\\" + Gb("分户任务") + "\\T.QF3\\PARA\\")), (Folder{{"BT.FHB", dir}}));

    // Installed again: refused as existing.
    messages.AcceptNotices();
    // Drive and location both differ from the first install, yet it is refused: the folder id
    // decides, not the place.
    EXPECT_EQ(InstallFromPackage(std::string(kOut), "P.FPR", 'C', kLocationDriveRoot), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8().back(), "任务已存在,不能按新任务装入");
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('C') / "T.QF3"));
}

TEST_F(TaskInstallTest, DamagedPackagesMakeNoFolderAndNoTask) {
    const std::filesystem::path corpus = QV_PACKAGE_CORPUS;
    messages.AcceptNotices();
    for (const test::DamagedFile& file : test::ReadDamagedFiles(corpus)) {
        // The checks below expect a refusal, so samples named as opening are left out.
        if (file.name.starts_with("opens-")) continue;
        SCOPED_TRACE(file.name);
        PutIn(kOut, "D.FPR", file.bytes);
        // Taken after the package is put in place, so that D.FPR itself cannot count as a change
        // to drive C.
        const Folder before = test::ReadFolder(machine.Drive('C'));
        EXPECT_EQ(InstallFromPackage(std::string(kOut), "D.FPR", 'C', kLocationDriveRoot), 0);
        EXPECT_EQ(test::ReadFolder(machine.Drive('C')), before);
        EXPECT_TRUE(Tasks().empty());
    }
}

// An install ended by a power cut at any write, flush, second name or rename: the next start
// finds the task registered with its CONFIG.OLD and all its parameters, or none of them.
TEST_F(TaskInstallTest, ACutAnywhereInstallsTheTaskWholeOrNotAtAll) {
    PutDirectory("BT.FHB");
    ASSERT_EQ(PackParameters(std::string(kOut)), 1);
    // The package's task must be new to the machine when its case runs.
    std::filesystem::remove_all(machine.Drive('C') / "T.QF3");
    MakeSet();
    struct Case {
        const char* what;
        std::string task;  // its folder
        std::function<void()> run;
    };
    const Case cases[] = {
        {"from a floppy set", "C:\\NEW.QF3\\",
         [&] {
             // Queued inside the run because the sweep repeats it, and each repeat uses up its
             // disk answers.
             ScriptLoad(2);
             (void)InstallFromFloppies(1, 'C', kLocationDriveRoot, progress);
         }},
        {"from a package", "C:\\T.QF3\\", [&] { (void)InstallFromPackage(std::string(kOut), "T.FPR", 'C', kLocationDriveRoot); }},
    };
    messages.AcceptNotices();
    // Taken by reference because the position of c in cases gives the expected task count: 1 after
    // the floppy set, 2 after the package.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int cuts = InstallCrashSweep(c.task, c.run);
        std::printf("task install %s: %d cut points\n", c.what, cuts);
        // A floor on the cut points, so that an install ending early cannot pass as a full sweep.
        EXPECT_GT(cuts, 8);
        // Each case's task stays installed for the next.
        EXPECT_EQ(Tasks().size(), static_cast<std::size_t>(&c - cases) + 1);
        EXPECT_TRUE(std::filesystem::exists(Host(c.task + "CONFIG.OLD")));
    }
}

TEST_F(TaskInstallTest, OnlyFixedDisksFromCToF) {
    machine.Drive('D');
    const auto cdrom = machine.Root() / "cdrom";
    std::filesystem::create_directories(cdrom);
    machine.Drive('E');
    // D was made like the other drives and is now declared a CD-ROM, so only its kind keeps it out
    // of "CE".
    machine.WriteDrivesIni("D=cdrom:" + cdrom.string() + "\n");
    EXPECT_EQ(InstallDrives(), "CE");
}

}  // namespace
}  // namespace qv
