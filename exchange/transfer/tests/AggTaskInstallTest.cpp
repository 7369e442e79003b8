// A new aggregation task installed from a "QH3PARA" floppy set or an ".HPR" package: registered
// in CONFIG.QVH with the carrier's identity and its .QH3 folders, the split file of a three-disk
// set joined whole, the wrong disk refused, hostile headers and packages refused before any
// folder is made, and with any file operation failing no half task registered and CONFIG.QVH
// whole.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "core/archive/PackedFileArchive.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "exchange/floppy/FloppyControlFile.h"
#include "exchange/transfer/ParameterTransfer.h"
#include "exchange/transfer/TaskInstall.h"
#include "exchange/transfer/tests/TransferFixture.h"
#include "platform/files/FileIo.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/text/Gb2312.h"
#include "testing/DamagedFiles.h"
#include "testing/TaskListBuilder.h"

namespace qv {
namespace {

using test::Folder;
using test::kOut;

constexpr files::FileOp kInstallOps[] = {files::FileOp::Read, files::FileOp::Write, files::FileOp::Sync,
                                         files::FileOp::Rename, files::FileOp::Remove};

class AggTaskInstallTest : public test::TransferFixture {
protected:
    void TearDown() override { files::FaultInjector::Clear(); }

    // Disk 1's control file text: the header lines as given, then the files and the status.
    static std::string ControlText(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        return text;
    }
    // A three-disk set of task HZ1 (quarterly, 2004, mark AB): disk 2 ends in status "2", so
    // BIG.HZB goes on at the start of disk 3.
    void MakeThreeDiskSet() {
        disks[1] = {{"QH3PARA.001", ControlText({Gb("汇总一"), "HZ1", "J/AB", "2004", "BT.HZB", "HZBHBT.04A", "1"})},
                    {"BT.HZB", "directory"},
                    {"HZBHBT.04A", "header"}};
        disks[2] = {{"QH3PARA.002", ControlText({"YXDW.QVH", "BIG.HZB", "2"})}, {"YXDW.QVH", "units"}, {"BIG.HZB", "first "}};
        disks[3] = {{"QH3PARA.003", ControlText({"BIG.HZB", "0"})}, {"BIG.HZB", "second"}};
    }
    static const Folder& Installed() {
        static const Folder files{{"BT.HZB", "directory"}, {"HZBHBT.04A", "header"}, {"YXDW.QVH", "units"},
                                  {"BIG.HZB", "first second"}};
        return files;
    }
    static std::vector<TaskRecord> AggTasks() {
        const auto list = ReadTaskList(kAggTaskList);
        return list ? list->Tasks : std::vector<TaskRecord>{};
    }
    // An aggregation package P.HPR in C:\OUT\ of task `id` with one definition file.
    void MakePackage(const std::string& id) {
        const TaskRecord saved = Context().CurrentTask;
        Context().CurrentTask = test::MakeTask("包任务", 'C', id, kPeriodMonthly, "2003", "SETX");
        Context().CurrentTask.TransferMark = "CD";
        PutIn("C:\\PK\\", "BT.HZB", "packed directory");
        const std::vector<std::string> names{"BT.HZB"};
        ASSERT_EQ(PackFiles(names, "C:\\PK\\", "P.HPR", kOut), 1);
        Context().CurrentTask = saved;
    }
    // The folders and files of drive C's root that look like tasks.
    std::vector<std::string> AggFoldersOnC() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine.Drive('C'))) {
            if (entry.path().extension() == ".QH3") names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(AggTaskInstallTest, AThreeDiskSetIsInstalledWholeAfterTheWrongDiskWasRefused) {
    MakeThreeDiskSet();
    const std::string unitList = machine.ReadFile("C:\\QV3\\CONFIG.QVF");
    messages.AcceptNotices();
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.AnswerAfter([this] { Insert(3); }, ui::mrYes);  // disk 3 offered for disk 2
    messages.Answer(ui::mrOk);                               // 盘号错,请换软盘
    messages.AnswerAfter([this] { Insert(2); }, ui::mrYes);
    messages.AnswerAfter([this] { Insert(3); }, ui::mrYes);
    EXPECT_EQ(InstallFromFloppies(1, 'C', kLocationDriveRoot, progress, kAggTaskList), 1);
    EXPECT_EQ(messages.TrimmedTextsUtf8(),
              (std::vector<std::string>{"请将(1)号盘插入驱动器", "请将(2)号盘插入驱动器", "盘号错,请换软盘",
                                        "请将(2)号盘插入驱动器", "请将(3)号盘插入驱动器"}));
    EXPECT_EQ(test::ReadFolder(machine.Host("C:\\HZ1.QH3\\PARA\\")), Installed());
    for (const char* sub : {"DATA", "SING"}) EXPECT_TRUE(std::filesystem::is_directory(machine.Host(std::string("C:\\HZ1.QH3\\") + sub)));
    const std::vector<TaskRecord> tasks = AggTasks();
    ASSERT_EQ(tasks.size(), 1u);
    TaskRecord expected = test::MakeTask("汇总一", 'C', "HZ1", kPeriodQuarterly, "2004");
    expected.TransferMark = "AB";
    EXPECT_EQ(tasks[0], expected);
    EXPECT_TRUE(std::filesystem::exists(machine.Host("C:\\HZ1.QH3\\CONFIG.OLD")));
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\CONFIG.QVF"), unitList) << "the per-unit list is not touched";

    // Again, with the task known under another case: refused before any folder is touched.
    std::filesystem::remove_all(machine.Host("C:\\HZ1.QH3\\SING"));
    messages.Clear();
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    EXPECT_EQ(InstallFromFloppies(1, 'D', kLocationDriveRoot, progress, kAggTaskList), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8().back(), "任务已存在,不能按新任务装入");
    EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\HZ1.QH3\\SING")));
    EXPECT_EQ(AggTasks().size(), 1u);
}

TEST_F(AggTaskInstallTest, GivingUpAtALaterDiskRegistersNothingAndRemovesTheFolders) {
    MakeThreeDiskSet();
    messages.AcceptNotices();
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.AnswerAfter([this] { Insert(2); }, ui::mrYes);
    messages.Answer(ui::mrNo);  // disk 3 not given
    EXPECT_EQ(InstallFromFloppies(1, 'C', kLocationInstallRoot, progress, kAggTaskList), 0);
    EXPECT_TRUE(AggTasks().empty());
    EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\QV3\\" + Gb("汇总任务") + "\\HZ1.QH3")));
}

// Headers another program or a hostile disk wrote: nothing is made and nothing registered.
TEST_F(AggTaskInstallTest, HostileHeadersAreRefusedBeforeAnyFolder) {
    const std::vector<std::vector<std::string>> headers = {
        {"X", "..\\X", "N", "2004"},          // an identifier that is a path
        {"X", "ABCDEFGHI", "N", "2004"},      // nine characters
        {"X", "HZ2", "N", "20O4"},            // a letter in the year
        {"X", "HZ2", "Q", "2004"},            // no such period kind
        {"X", "HZ2", "N/ABC", "2004"},        // a mark of three letters
        {std::string(39, 'M'), "HZ2", "N", "2004"},
    };
    for (const std::vector<std::string>& header : headers) {
        SCOPED_TRACE(header[1] + " " + header[3]);
        std::vector<std::string> lines = header;
        lines.insert(lines.end(), {"BT.HZB", "0"});
        disks[1] = {{"QH3PARA.001", ControlText(lines)}, {"BT.HZB", "directory"}};
        messages.Clear();
        messages.AcceptNotices();
        messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
        const Folder before = test::ReadFolder(machine.Drive('C'));
        EXPECT_EQ(InstallFromFloppies(1, 'C', kLocationDriveRoot, progress, kAggTaskList), 0);
        EXPECT_EQ(test::ReadFolder(machine.Drive('C')), before);
        EXPECT_TRUE(AggTasks().empty());
        EXPECT_EQ(messages.TrimmedTextsUtf8().back(), "(QH3PARA.001)文件已损坏,不能装入");
    }
}

// A three-disk install ended by a power cut at any write, flush, second name or rename: the next
// start finds the task in CONFIG.QVH with its CONFIG.OLD and every parameter, or none of them.
TEST_F(AggTaskInstallTest, ACutAnywhereInstallsTheTaskWholeOrNotAtAll) {
    MakeThreeDiskSet();
    messages.AcceptNotices();
    const int cuts = InstallCrashSweep("C:\\HZ1.QH3\\", [&] {
        ScriptLoad(3);
        (void)InstallFromFloppies(1, 'C', kLocationDriveRoot, progress, kAggTaskList);
    });
    std::printf("aggregation task install: %d cut points\n", cuts);
    EXPECT_GT(cuts, 8);
    ASSERT_EQ(AggTasks().size(), 1u);
    EXPECT_EQ(test::ReadFolder(machine.Host("C:\\HZ1.QH3\\PARA\\")), Installed());
}

TEST_F(AggTaskInstallTest, APackageIsListedAmongHprAloneAndInstalledOutsideAnySet) {
    MakePackage("PK1");
    PutIn(kOut, "OTHER.FPR", "a per-unit package");
    const std::vector<ParameterPackage> listed = ListParameterPackages(std::string(kOut), ParameterCarriersOf(kAggTaskList));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].Name, "P.HPR");
    EXPECT_EQ(listed[0].Task.FolderId, "PK1");

    machine.Drive('E');
    ASSERT_EQ(InstallFromPackage(std::string(kOut), "P.HPR", 'E', kLocationInstallRoot, kAggTaskList), 1);
    const std::vector<TaskRecord> tasks = AggTasks();
    ASSERT_EQ(tasks.size(), 1u);
    TaskRecord expected = test::MakeTask("包任务", 'E', "PK1", kPeriodMonthly, "2003", "", kLocationInstallRoot);
    expected.TransferMark = "CD";
    EXPECT_EQ(tasks[0], expected);
    EXPECT_EQ(test::ReadFolder(machine.Host("E:\\QV3\\" + Gb("汇总任务") + "\\PK1.QH3\\PARA\\")),
              (Folder{{"BT.HZB", "packed directory"}}));

    // Known (in another case): refused before any folder is made.
    messages.AcceptNotices();
    TaskList list = *ReadTaskList(kAggTaskList);
    list.Tasks[0].FolderId = "pk1";
    ASSERT_TRUE(WriteTaskList(kAggTaskList, list));
    EXPECT_EQ(InstallFromPackage(std::string(kOut), "P.HPR", 'C', kLocationDriveRoot, kAggTaskList), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8().back(), "任务已存在,不能按新任务装入");
    EXPECT_TRUE(AggFoldersOnC().empty());
}

TEST_F(AggTaskInstallTest, DamagedPackagesMakeNoFolderAndNoTask) {
    messages.AcceptNotices();
    for (const test::DamagedFile& file : test::ReadDamagedFiles(QV_PACKAGE_CORPUS)) {
        if (file.name.starts_with("opens-")) continue;
        SCOPED_TRACE(file.name);
        PutIn(kOut, "D.HPR", file.bytes);
        const Folder before = test::ReadFolder(machine.Drive('C'));
        EXPECT_EQ(InstallFromPackage(std::string(kOut), "D.HPR", 'C', kLocationDriveRoot, kAggTaskList), 0);
        EXPECT_EQ(test::ReadFolder(machine.Drive('C')), before);
        EXPECT_TRUE(AggTasks().empty());
    }
}

// Every read, write, flush, rename and removal of both installs failing in turn: CONFIG.QVH
// reads whole each time and holds the task only with all its parameters; a task not registered
// leaves no folder.
TEST_F(AggTaskInstallTest, WithAnyFileOperationFailingNoHalfTaskIsRegistered) {
    MakeThreeDiskSet();
    MakePackage("PK1");
    const std::vector<std::pair<std::string, std::function<int()>>> installs = {
        {"disks",
         [this] {
             // Each disk prompt is answered with the disk it asks for, a dozen at most (a read
             // that fails asks again); notices are accepted.
             int prompts = 0;
             const ui::MessageHandler previous = ui::SetMessageHandler([&](const ui::MessageSpec& box) {
                 if (box.buttons == ui::MessageButtons::Ok) return static_cast<int>(ui::mrOk);
                 const std::size_t open = box.text.find('(');
                 if (++prompts > 12 || open == std::string::npos) return static_cast<int>(ui::mrNo);
                 Insert(std::atoi(box.text.c_str() + open + 1));
                 return static_cast<int>(ui::mrYes);
             });
             const int installed = InstallFromFloppies(1, 'C', kLocationDriveRoot, progress, kAggTaskList);
             ui::SetMessageHandler(previous);
             return installed;
         }},
        {"package",
         [this] {
             messages.Clear();
             messages.AcceptNotices();
             return InstallFromPackage(std::string(kOut), "P.HPR", 'C', kLocationDriveRoot, kAggTaskList);
         }},
    };
    for (const auto& [what, install] : installs) {
        int failures = 0;
        for (const files::FileOp op : kInstallOps) {
            for (int nth = 1; nth < 200; ++nth) {
                SCOPED_TRACE(what + " " + std::to_string(static_cast<int>(op)) + " " + std::to_string(nth));
                files::FaultInjector::Clear();
                files::FaultInjector::FailNth(op, nth);
                const int installed = install();
                const bool reached = files::FaultInjector::Count(op) >= nth;
                files::FaultInjector::Clear();
                const auto list = ReadTaskList(kAggTaskList);
                const std::vector<TaskRecord> tasks = list ? list->Tasks : std::vector<TaskRecord>{};
                if (installed == 1) {
                    ASSERT_TRUE(list.has_value());
                    ASSERT_EQ(tasks.size(), 1u);
                    std::string para;
                    AggTaskPaths(tasks[0], para, kParaPath);
                    EXPECT_FALSE(test::ReadFolder(machine.Host(para)).empty());
                    if (what == "disks") {
                        EXPECT_EQ(test::ReadFolder(machine.Host(para)), Installed());
                    }
                } else {
                    ++failures;
                    EXPECT_TRUE(tasks.empty());
                    // (unless the removal itself is what fails)
                    if (op != files::FileOp::Remove) {
                        EXPECT_TRUE(AggFoldersOnC().empty()) << "a failed install leaves no folder";
                    }
                }
                // Back to a machine without the task.
                std::filesystem::remove(machine.Host("C:\\QV3\\CONFIG.QVH"));
                for (const std::string& folder : AggFoldersOnC()) std::filesystem::remove_all(machine.Drive('C') / folder);
                if (!reached) break;
            }
        }
        EXPECT_GT(failures, 3) << what;
    }
}

// What Sumbrant's parameter unload writes, another machine installs as a new task: a two-disk
// QH3PARA set and an .HPR package of the current task, each installed into an empty machine's
// list, every parameter file byte for byte.
TEST_F(AggTaskInstallTest, TheParameterUnloadsSetAndPackageInstallAsANewTaskByteForByte) {
    Folder para{{"HZBHBT.04A", test::Pattern(30000, 2)},
                {"HZBBDS.04A", test::Pattern(700, 3)},
                {"YXDW.QVH", test::Pattern(5000, 4)}};
    for (const auto& [name, bytes] : para) PutIn(Context().ParaFolder, name, bytes);
    para["BT.HZB"] = PutDirectory("BT.HZB");  // a record file, looked at as it goes
    const TaskRecord carried = Context().CurrentTask;
    ScriptUnload(2, 30000);
    ASSERT_EQ(UnloadParameters(1, true, progress, AggParameterCarriers()), 1);
    TakeOut(2);
    ASSERT_EQ(disks.size(), 2u) << "the set spans two disks";
    ASSERT_EQ(PackParameters(std::string(kOut), AggParameterCarriers()), 1);
    ASSERT_TRUE(AggTasks().empty());

    messages.Clear();
    messages.AcceptNotices();
    ScriptLoad(2);
    ASSERT_EQ(InstallFromFloppies(1, 'C', kLocationDriveRoot, progress, kAggTaskList), 1);
    const std::string setFolder = "C:\\" + carried.FolderId + ".QH3\\PARA\\";
    EXPECT_EQ(test::ReadFolder(machine.Host(setFolder)), para);
    ASSERT_EQ(AggTasks().size(), 1u);
    EXPECT_EQ(AggTasks()[0].FolderId, carried.FolderId);
    EXPECT_EQ(AggTasks()[0].Year, carried.Year);
    EXPECT_EQ(AggTasks()[0].TransferMark, carried.TransferMark);

    // The package, on a machine that does not know the task yet.
    std::filesystem::remove_all(machine.Host("C:\\" + carried.FolderId + ".QH3"));
    ASSERT_TRUE(WriteTaskList(kAggTaskList, TaskList{}));
    machine.Drive('E');
    ASSERT_EQ(InstallFromPackage(std::string(kOut), carried.FolderId + ".HPR", 'E', kLocationInstallRoot, kAggTaskList), 1);
    EXPECT_EQ(test::ReadFolder(machine.Host("E:\\QV3\\" + Gb("汇总任务") + "\\" + carried.FolderId + ".QH3\\PARA\\")), para);
    ASSERT_EQ(AggTasks().size(), 1u);
    EXPECT_EQ(AggTasks()[0].Name, carried.Name);
}

}  // namespace
}  // namespace qv
