// Adding, joining a set after adding, modifying (rename, move between the two locations, copy to
// another drive), deleting to the trash, and each failure on the way: the disks and the list are
// left as they were, and a folder that was there before is never removed.

#include "core/taskops/TaskOperations.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/store/RecordFileFormat.h"
#include "core/taskops/TaskFolderMove.h"
#include "core/taskops/tests/TaskManagerFixture.h"
#include "platform/files/CommitRecovery.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/CrashSweep.h"
#include "testing/OtherProgram.h"
#include "testing/TrashInMachineRoot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using files::FaultInjector;
using files::FileOp;
using test::MakeSet;
using test::MakeTask;

class TaskOperationsTest : public test::TaskMessagesTest {
protected:
    // True when the one message said contains `utf8`.
    bool SaidOnly(std::string_view utf8) const {
        const auto said = Said();
        return said.size() == 1 && said[0].find(utf8) != std::string::npos;
    }
    // What a task operation changes, read without the file layer: the list's bytes, and every
    // folder and file under the root of C: but the install root (a folder as "<folder>", so that
    // an empty task folder counts).
    std::map<std::string, std::string> TaskFiles() const {
        std::map<std::string, std::string> files;
        files["CONFIG.QVF"] = FileBytes("C:\\QV3\\CONFIG.QVF");
        const auto add = [&](const fs::path& top, const std::string& prefix) {
            if (!fs::exists(top)) return;
            for (const auto& entry : fs::recursive_directory_iterator(top)) {
                const std::string name = prefix + fs::relative(entry.path(), top).string();
                if (name.starts_with("C/QV3")) continue;
                if (entry.is_directory()) {
                    files[name] = "<folder>";
                } else {
                    std::ifstream in(entry.path(), std::ios::binary);
                    const std::string bytes(std::istreambuf_iterator<char>(in), {});
                    files[name] = bytes;
                }
            }
        };
        add(machine.Drive('C'), "C/");
        // The install root's folder of tasks (a work folder left there shows), and what the commit
        // layer leaves in the machine root.
        add(machine.Drive('C') / "QV3" / "分户任务", "TASKS/");
        if (fs::exists(machine.Root() / ".commits")) files["<.commits in the machine root>"] = "";
        // The trash's entries: a delete that went through has its entry, also when a cut ended it
        // part way.
        for (const auto& [name, bytes] : test::TrashInMachineRoot::EntryBytes(HomeTrash())) files["TRASH/" + name] = bytes;
        // A trash entry that is a second name of a file still on C: (restoring it would put a
        // copy over the file).
        std::set<std::pair<dev_t, ino_t>> onC;
        for (const auto& entry : fs::recursive_directory_iterator(machine.Drive('C'))) {
            struct stat st {};
            if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) onC.emplace(st.st_dev, st.st_ino);
        }
        if (fs::exists(HomeTrash() / "files")) {
            for (const auto& entry : fs::recursive_directory_iterator(HomeTrash() / "files")) {
                struct stat st {};
                if (::lstat(entry.path().c_str(), &st) == 0 && onC.contains({st.st_dev, st.st_ino})) {
                    files["TRASH/" + entry.path().filename().string()] = "<an entry of a file still on C:>";
                }
            }
        }
        return files;
    }
    // The power-cut sweep of `run` from the tasks `tasks` (with folders) and an empty trash.
    int CutAnywhere(const std::vector<TaskRecord>& tasks, const std::function<void()>& run) {
        test::CrashSweep sweep;
        sweep.reset = [&] {
            for (const auto& entry : fs::directory_iterator(machine.Drive('C'))) {
                if (entry.path().filename() != "QV3") fs::remove_all(entry.path());
            }
            fs::remove_all(HomeTrash());
            MakeTasks(tasks, 1, 3);
            messages.Clear();
        };
        sweep.run = run;
        sweep.files = [&] { return TaskFiles(); };
        sweep.folders = {"C:\\", "C:\\QV3\\"};
        return test::RunCrashSweep(sweep);
    }
};

// A task goes in the list's year order (after the tasks of its year), the list's and the
// context's current task number following the current task.
TEST_F(TaskOperationsTest, AddMakesTheFolderTreeTheCopyAndTheRecordInEitherLocation) {
    UseDrivesOfEveryKind();
    const TaskRecord old = MakeTask("甲", 'C', "OLD", 'N', "2002");
    MakeTasks({MakeTask("丙", 'C', "NEWEST", 'N', "2005"), old}, 2, 0);
    Context().CurrentTask = old;
    Context().CurrentTaskNumber = 2;
    const TaskRecord root = MakeTask("月报", 'D', "MONTH", 'Y', "2003");
    const TaskRecord under = MakeTask("季报", 'N', "QUART", 'J', "2004", "", kLocationInstallRoot);
    const TaskRecord same = MakeTask("丁", 'C', "SAME", 'N', "2005");
    ASSERT_TRUE(AddTask(root));
    ASSERT_TRUE(AddTask(under));
    ASSERT_TRUE(AddTask(same));

    EXPECT_TRUE(fs::is_directory(machine.Root() / "D" / "MONTH.QF3" / "PARA"));
    EXPECT_TRUE(fs::is_directory(machine.Root() / "net" / "QV3" / "分户任务" / "QUART.QF3" / "DATA"));
    EXPECT_EQ(StoredCopy(root), root);
    EXPECT_EQ(StoredCopy(under), under);
    const TaskList list = StoredList();
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"NEWEST", "SAME", "QUART", "MONTH", "OLD"}));
    EXPECT_EQ(list.CurrentTaskNumber, 5);
    EXPECT_EQ(Context().CurrentTaskNumber, 5);
    EXPECT_TRUE(Said().empty());
}

TEST_F(TaskOperationsTest, AddRefusesAnIdentifierTakenInAnyCaseOnAnyDriveOrYear) {
    machine.Drive('D');
    MakeTasks({MakeTask("甲", 'C', "abc", 'N', "2002")});
    EXPECT_FALSE(AddTask(MakeTask("乙", 'D', "ABC", 'Y', "2004")));
    EXPECT_TRUE(SaidOnly("任务已存在,不能增加"));
    EXPECT_EQ(StoredIds(), std::vector<std::string>{"abc"});
    EXPECT_FALSE(fs::exists(machine.Root() / "D" / "ABC.QF3"));
}

TEST_F(TaskOperationsTest, AddOnADriveThatIsNotThereAddsNothing) {
    UseDrivesOfEveryKind();
    EXPECT_FALSE(AddTask(MakeTask("乙", 'F', "LOST", 'N', "2004")));
    EXPECT_TRUE(SaidOnly("不能建立"));
    EXPECT_FALSE(ReadTaskList(kUnitTaskList).has_value());
}

TEST_F(TaskOperationsTest, AddThatCannotWriteTheListRemovesOnlyTheFolderItMade) {
    MakeTasks({MakeTask("甲", 'C', "OLD", 'N', "2002")});
    const std::string before = FileBytes("C:\\QV3\\CONFIG.QVF");

    FaultInjector::FailNth(FileOp::Rename, 1);  // the list's work file cannot replace it
    EXPECT_FALSE(AddTask(MakeTask("新", 'C', "NEW", 'N', "2004")));
    EXPECT_TRUE(SaidOnly("不能写入"));
    EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVF"), before);
    EXPECT_FALSE(fs::exists(machine.Root() / "C" / "NEW.QF3"));

    // A folder of that name that was there before stays, with what it held.
    messages.Clear();
    machine.WriteFile("C:\\KEEP.QF3\\DATA\\OLD.03D", "kept");
    FaultInjector::FailNth(FileOp::Rename, 1);
    EXPECT_FALSE(AddTask(MakeTask("新", 'C', "KEEP", 'N', "2004")));
    EXPECT_EQ(FileBytes("C:\\KEEP.QF3\\DATA\\OLD.03D"), "kept");
    EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVF"), before);
}

// Each write, flush and rename of an add failing in turn: the task is in the list with its
// CONFIG.OLD, or neither is there (nor its folder) and the list is as before. All or none.
TEST_F(TaskOperationsTest, AnAddRegistersTheTaskWithItsCopyOrLeavesNothing) {
    const TaskRecord added = MakeTask("新", 'C', "NEW", 'N', "2004");
    int refused = 0;
    for (const FileOp op : {FileOp::Write, FileOp::Sync, FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " #" << nth);
            MakeTasks({MakeTask("甲", 'C', "OLD", 'N', "2002")});
            const std::string before = FileBytes("C:\\QV3\\CONFIG.QVF");
            fs::remove_all(machine.Root() / "C" / "NEW.QF3");
            messages.Clear();
            FaultInjector::Clear();
            FaultInjector::FailNth(op, nth);
            const bool ok = AddTask(added);
            const bool fired = FaultInjector::Count(op) >= nth;
            FaultInjector::Clear();
            if (ok) {
                EXPECT_EQ(StoredIds(), (std::vector<std::string>{"NEW", "OLD"}));
                EXPECT_EQ(StoredCopy(added), added);
            } else {
                ++refused;
                // A file not written, or the folder built for the task not put in place.
                EXPECT_TRUE(SaidOnly("不能写入") || SaidOnly("不能建立")) << testing::PrintToString(Said());
                EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVF"), before);
                EXPECT_FALSE(fs::exists(machine.Root() / "C" / "NEW.QF3"));
            }
            if (!fired) break;
        }
    }
    EXPECT_GT(refused, 0);
}

TEST_F(TaskOperationsTest, AListThatCannotBeReadIsNeverReplaced) {
    // A CONFIG.QVF of another record length: not a list these dialogs may overwrite.
    {
        r_open odd("CONFIG.QVF", kModeCreate, kRecordVersion, kTypePlain, 40, "C:\\QV3\\");
        std::string record(40, 'x');
        ASSERT_EQ(odd.WriteRecord(1, record.data()), 40);
    }
    const std::string before = FileBytes("C:\\QV3\\CONFIG.QVF");
    EXPECT_FALSE(AddTask(MakeTask("新", 'C', "NEW", 'N', "2004")));
    EXPECT_TRUE(SaidOnly("不能读出"));
    EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVF"), before);
}

TEST_F(TaskOperationsTest, TypedIdentifiersAreLettersAndDigitsOfAtMostEight) {
    struct Case {
        std::string id;
        bool ok;
    } cases[] = {{"A1", true}, {"ABCDEFGH", true}, {"ABCDEFGHI", false}, {"..", false},
                 {"A\\B", false}, {"A.B", false}, {"", false}, {Gb("任务"), false}};
    for (const Case& c : cases) {
        messages.Clear();
        EXPECT_EQ(CheckTypedTaskId(c.id), c.ok) << c.id;
        EXPECT_EQ(Said().size(), c.ok ? 0u : 1u) << c.id;
    }
}

TEST_F(TaskOperationsTest, ANewTaskJoinsTheSelectedSetByItsRules) {
    const TaskSetRecord monthly = MakeSet("月报集", "MA", 'Y');
    const TaskSetRecord sameYear = MakeSet("同年集", "SY", 'Y', 'X');
    TaskSetRecord others;  // "没有入集的其他任务"
    others.Name = Gb("没有入集的其他任务");
    struct Case {
        const char* what;
        TaskSetRecord entry;
        bool rowsShown;
        std::vector<TaskRecord> before;  // tasks already listed
        std::string joined;              // the new task's set identifier afterwards
        bool told;                       // "该任务增加到其他任务集"
    } cases[] = {
        {"set of another kind", MakeSet("季报集", "QB", 'J'), true, {}, "", true},
        {"an entry that is no set", others, false, {}, "", false},
        {"an empty set", monthly, false, {}, "MA", false},
        {"a K set holding that year", monthly, true, {MakeTask("旧", 'C', "OLD", 'Y', "2004", "MA")}, "", true},
        {"a K set holding other years", monthly, true, {MakeTask("旧", 'C', "OLD", 'Y', "2003", "MA")}, "MA", false},
        {"a set of one year", sameYear, true, {MakeTask("旧", 'C', "OLD", 'Y', "2004", "SY")}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        MakeTasks(c.before);
        const TaskRecord added = MakeTask("新", 'C', "NEW", 'Y', "2004");
        ASSERT_TRUE(AddTask(added));
        const std::optional<TaskRecord> stored = JoinSetAfterAdd(c.entry, c.rowsShown, "NEW");
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->SetId, c.joined);
        EXPECT_EQ(StoredList().Tasks.back().SetId, c.joined);
        EXPECT_EQ(StoredCopy(added)->SetId, c.joined);
        EXPECT_EQ(Said(), c.told ? std::vector<std::string>{"该任务增加到其他任务集"} : std::vector<std::string>{});
        fs::remove_all(machine.Root() / "C" / "NEW.QF3");
        fs::remove_all(machine.Root() / "C" / "OLD.QF3");
        fs::remove(Host("C:\\QV3\\CONFIG.QVF"));
    }
}

// What the disk holds of a task folder: every file under it, with its bytes.
std::map<std::string, std::string> TreeOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

class ModifyTaskTest : public TaskOperationsTest {
protected:
    void SetUp() override {
        TaskOperationsTest::SetUp();
        UseDrivesOfEveryKind();
        task = MakeTask("甲", 'C', "ABC", 'Y', "2003", "MA");
        MakeTasks({MakeTask("乙", 'C', "OTHER", 'N', "2003"), task}, 2, 5);
        machine.WriteFile(FolderOf(task, kParaPath) + "BT.FHB", "definitions");
        tree = TreeOf(Host(FolderOf(task)));
        listBytes = FileBytes("C:\\QV3\\CONFIG.QVF");
    }
    // The task is where it was, whole, and the list is as it was.
    void ExpectUnchanged() {
        EXPECT_EQ(TreeOf(Host(FolderOf(task))), tree);
        EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVF"), listBytes);
    }

    TaskRecord task;
    std::map<std::string, std::string> tree;
    std::string listBytes;
};

TEST_F(ModifyTaskTest, ANameOrMarkAloneLeavesTheFolderWhereItIs) {
    TaskRecord after = task;
    after.Name = Gb("甲 乙");
    after.TransferMark = "AB";
    ASSERT_TRUE(ModifyTask(task, after));
    EXPECT_EQ(StoredList().Tasks[1], after);
    EXPECT_EQ(StoredCopy(after), after);
    EXPECT_EQ(StoredList().CurrentTaskNumber, 2);
    EXPECT_EQ(StoredList().CurrentPeriod, 5);
    tree.erase("CONFIG.OLD");
    auto now = TreeOf(Host(FolderOf(after)));
    now.erase("CONFIG.OLD");
    EXPECT_EQ(now, tree);
}

TEST_F(ModifyTaskTest, TheFolderFollowsItsIdentifierLocationAndDrive) {
    struct Case {
        const char* what;
        char drive;
        std::int16_t location;
        const char* id;
    } cases[] = {
        {"new identifier", 'C', kLocationDriveRoot, "XYZ"},
        {"into the install root's task folder", 'C', kLocationInstallRoot, "ABC"},
        {"to another fixed disk, root", 'D', kLocationDriveRoot, "ABC"},
        {"to a network drive, install root's task folder, new identifier", 'N', kLocationInstallRoot, "NETT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskRecord after = task;
        after.Drive = c.drive;
        after.Location = c.location;
        after.FolderId = c.id;
        ASSERT_TRUE(ModifyTask(task, after));
        EXPECT_FALSE(fs::exists(Host(FolderOf(task))));
        auto moved = TreeOf(Host(FolderOf(after)));
        EXPECT_EQ(moved.erase("CONFIG.OLD"), 1u);
        auto expected = tree;
        expected.erase("CONFIG.OLD");
        EXPECT_EQ(moved, expected);
        EXPECT_EQ(StoredCopy(after), after);
        EXPECT_EQ(StoredList().Tasks[1], after);
        EXPECT_TRUE(Said().empty());
        // And back, for the next case.
        ASSERT_TRUE(ModifyTask(after, task));
        EXPECT_EQ(TreeOf(Host(FolderOf(task))).size(), tree.size());
    }
}

// A move of the folder while another program has a file of it open (its data entry): across
// drives its save into the old copy would go with the old folder, on one drive into a folder
// the program no longer finds. Refused, naming the file as in use; once let go, the move goes.
TEST_F(ModifyTaskTest, AMoveWhileAnotherProgramHasAFileOfTheTaskOpenIsRefused) {
    const std::string database = FolderOf(task, kDataPath) + "A.03D";
    for (const char drive : {'C', 'D'}) {
        SCOPED_TRACE(drive);
        TaskRecord after = task;
        after.Drive = drive;
        after.FolderId = "XYZ";
        test::OtherProgram entry(test::HoldingOpen(Host(database)));
        ASSERT_TRUE(entry.WaitReady());
        messages.Clear();
        EXPECT_FALSE(ModifyTask(task, after));
        EXPECT_TRUE(SaidOnly(database + "正被其它程序使用")) << testing::PrintToString(Said());
        ExpectUnchanged();
        entry.Release();
    }
    TaskRecord after = task;
    after.Drive = 'D';
    messages.Clear();
    EXPECT_TRUE(ModifyTask(task, after));
    EXPECT_EQ(FileBytes(FolderOf(after, kDataPath) + "A.03D"), "data");
}

// The files of a task moved are held through the layer's listing: a folder of it that does not
// list is said as a read that failed, naming that folder, and nothing moves.
TEST_F(ModifyTaskTest, AFolderOfTheTaskThatDoesNotListIsNamedAndNothingMoves) {
    for (const char drive : {'C', 'D'}) {
        SCOPED_TRACE(drive);
        TaskRecord after = task;
        after.Drive = drive;
        after.FolderId = "XYZ";
        FaultInjector::FailAt(FileOp::List, files::FilePlace{Host(FolderOf(task, kParaPath))});
        messages.Clear();
        EXPECT_FALSE(ModifyTask(task, after));
        FaultInjector::Clear();
        EXPECT_TRUE(SaidOnly("\\PARA读文件错")) << testing::PrintToString(Said());
        ExpectUnchanged();
    }
}

// A file another program makes in the task's folder while it moves across drives (between the
// copy and the old folder's removal): refused and said in use, or moved with the task, never
// removed with the old folder.
TEST_F(ModifyTaskTest, AFileMadeInAFolderMovingAcrossDrivesIsRefusedOrMovesWithIt) {
    TaskRecord after = task;
    after.Drive = 'D';
    const std::string made = FolderOf(task, kDataPath) + "NEW.03D";
    std::optional<test::OtherSave> other;
    files::SetBeforeCommitHook([&](const std::vector<fs::path>&) {
        if (other) return;
        other = test::SaveInAnotherProgram(made, [&] {
            files::SetBeforeCommitHook({});
            files::ForgetTouchedFolders();  // a program of its own, that looks at the commits itself
            const int fd = files::OpenShared(Host(made), files::Access::Write, files::Disposition::CreateAlways,
                                             files::Share::DenyNone);
            if (fd < 0) return fd == -EACCES ? test::SaveEnd::Refused : test::SaveEnd::SaidOtherwise;
            const bool written = files::WriteAt(fd, "made", 4, 0) == 4;
            return files::CloseShared(fd) == 0 && written ? test::SaveEnd::Written : test::SaveEnd::SaidOtherwise;
        });
    });
    const bool moved = ModifyTask(task, after);
    files::SetBeforeCommitHook({});
    ASSERT_TRUE(other && other->Ran) << "the move committed nothing";
    if (other->Written) {
        EXPECT_EQ(FileBytes(FolderOf(moved ? after : task, kDataPath) + "NEW.03D"), "made") << "the file made is gone";
    } else {
        EXPECT_TRUE(other->SaidInUse) << "refused, but not said in use";
        EXPECT_TRUE(moved) << testing::PrintToString(Said());
    }
}

TEST_F(ModifyTaskTest, ARenameThatFailsChangesNothing) {
    TaskRecord after = task;
    after.Location = kLocationInstallRoot;
    after.Name = Gb("新名");
    FaultInjector::FailNth(FileOp::Rename, 1);
    EXPECT_FALSE(ModifyTask(task, after));
    EXPECT_TRUE(SaidOnly("不能改为"));
    ExpectUnchanged();
    EXPECT_FALSE(fs::exists(machine.Root() / "C" / "QV3" / "分户任务"));
}

TEST_F(ModifyTaskTest, ACopyThatFailsAnywhereRemovesOnlyWhatItMade) {
    TaskRecord after = task;
    after.Drive = 'D';
    after.Location = kLocationInstallRoot;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        messages.Clear();
        FaultInjector::Clear();
        FaultInjector::FailNth(FileOp::Write, n);
        const bool moved = ModifyTask(task, after);
        if (moved) {
            EXPECT_GT(n, 3);  // each of the three files was written
            break;
        }
        // A failed write of a file of the copy, or of the list after it.
        EXPECT_TRUE(SaidOnly("不能复制到") || SaidOnly("不能写入"));
        ExpectUnchanged();
        // The install root made on D for the copy went with it.
        EXPECT_FALSE(fs::exists(machine.Root() / "D" / "QV3"));
        ASSERT_LT(n, 50);
    }
}

TEST_F(ModifyTaskTest, AFolderAlreadyAtTheTargetIsNeitherUsedNorRemoved) {
    machine.WriteFile("D:\\ABC.QF3\\DATA\\THEIRS.03D", "theirs");
    TaskRecord after = task;
    after.Drive = 'D';
    EXPECT_FALSE(ModifyTask(task, after));
    EXPECT_TRUE(SaidOnly("已存在"));
    EXPECT_EQ(FileBytes("D:\\ABC.QF3\\DATA\\THEIRS.03D"), "theirs");
    EXPECT_EQ(TreeOf(Host("D:\\ABC.QF3")).size(), 1u);
    ExpectUnchanged();
}

TEST_F(ModifyTaskTest, AFolderThatIsNotThereCannotMove) {
    UseDrivesOfEveryKind();
    const TaskRecord away = MakeTask("软盘", 'E', "AWAY", 'N', "2003");
    TaskList list = StoredList();
    list.Tasks.push_back(away);
    ASSERT_TRUE(WriteTaskList(kUnitTaskList, list));
    TaskRecord after = away;
    after.FolderId = "BACK";
    EXPECT_FALSE(ModifyTask(away, after));
    EXPECT_TRUE(SaidOnly("不存在"));
    EXPECT_EQ(StoredList().Tasks.back(), away);
}

TEST_F(ModifyTaskTest, WhenTheListCannotBeWrittenTheFolderGoesBack) {
    for (char drive : {'C', 'D'}) {
        SCOPED_TRACE(drive);
        messages.Clear();
        TaskRecord after = task;
        after.Drive = drive;
        after.FolderId = "MOVED";
        // The rename (on C) is the first; the list's own replacement comes next.
        FaultInjector::FailNth(FileOp::Rename, drive == 'C' ? 2 : 1);
        EXPECT_FALSE(ModifyTask(task, after));
        FaultInjector::Clear();
        EXPECT_TRUE(SaidOnly("不能写入"));
        EXPECT_FALSE(fs::exists(Host(FolderOf(after))));
        ExpectUnchanged();
    }
}

TEST_F(ModifyTaskTest, AnIdentifierOfAnotherTaskOrNoIdentifierIsRefused) {
    for (const char* id : {"other", "A/B"}) {
        messages.Clear();
        TaskRecord after = task;
        after.FolderId = id;
        EXPECT_FALSE(ModifyTask(task, after)) << id;
        EXPECT_EQ(Said().size(), 1u);
        ExpectUnchanged();
    }
}

TEST_F(ModifyTaskTest, AFolderThatCannotGoBackIsSaidWithBothNames) {
    TaskRecord after = task;
    after.FolderId = "MOVED";
    // The folder's rename works; the list's replacement and the rename back fail.
    FaultInjector::FailNth(FileOp::Rename, 2, /*persistent=*/true);
    EXPECT_FALSE(ModifyTask(task, after));
    FaultInjector::Clear();
    const auto said = Said();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find("不能写入"), std::string::npos);
    EXPECT_NE(said[1].find("不能改回"), std::string::npos);
    EXPECT_NE(said[1].find("MOVED.QF3"), std::string::npos);
    EXPECT_NE(said[1].find("ABC.QF3"), std::string::npos);
    EXPECT_EQ(FileBytes("C:\\QV3\\CONFIG.QVF"), listBytes);
    EXPECT_EQ(TreeOf(Host(FolderOf(after))), tree);
}

TEST_F(ModifyTaskTest, ACopyWhoseOldFolderCannotBeRemovedIsKeptAndSaidSo) {
    machine.WriteFile(FolderOf(task, kCodePath) + "X.03C", "code");
    TaskRecord after = task;
    after.Drive = 'D';
    // Only the old folder's removal comes after the list is written.
    FaultInjector::FailNth(FileOp::Remove, 1, /*persistent=*/true, EACCES);
    EXPECT_TRUE(ModifyTask(task, after));
    FaultInjector::Clear();
    EXPECT_TRUE(SaidOnly("不能全部删除"));
    EXPECT_EQ(StoredList().Tasks[1], after);
    EXPECT_EQ(FileBytes("D:\\ABC.QF3\\CODE\\X.03C"), "code");
    EXPECT_EQ(FileBytes(FolderOf(task, kCodePath) + "X.03C"), "code");
}

TEST_F(TaskOperationsTest, DeletingMovesTheFolderIntoTheTrashOrKeepsIt) {
    const TaskRecord task = MakeTask("甲", 'C', "ABC", 'N', "2003");
    MakeTasks({task});

    FaultInjector::FailNth(FileOp::Rename, 1);
    EXPECT_FALSE(TrashTaskFolder(task));
    EXPECT_TRUE(SaidOnly("不能删除"));
    EXPECT_TRUE(FolderThere(task));
    EXPECT_TRUE(!fs::exists(HomeTrash() / "info") || fs::is_empty(HomeTrash() / "info"));

    messages.Clear();
    EXPECT_TRUE(TrashTaskFolder(task));
    EXPECT_FALSE(FolderThere(task));
    EXPECT_TRUE(fs::is_regular_file(HomeTrash() / "files" / "ABC.QF3" / "DATA" / "A.03D"));
    EXPECT_TRUE(fs::is_regular_file(HomeTrash() / "info" / "ABC.QF3.trashinfo"));
    // A task whose folder is gone already has nothing to delete.
    EXPECT_TRUE(TrashTaskFolder(task));
    EXPECT_TRUE(Said().empty());
}

// A database of the task another program has open (its data entry, which saves into it) keeps
// the task: deleted, the folder would go to the trash under that program and its next save
// with it, without a word. The file is named as in use; once it is let go, the delete goes.
TEST_F(TaskOperationsTest, ATaskWithAFileAnotherProgramHasOpenIsNotDeleted) {
    const TaskRecord other = MakeTask("乙", 'C', "XYZ", 'N', "2003");
    const TaskRecord task = MakeTask("甲", 'C', "ABC", 'N', "2003");
    MakeTasks({other, task}, 2, 5);
    const std::string database = FolderOf(task, kDataPath) + "A.03D";
    const fs::path host = Host(database);
    test::OtherProgram entry([&] {
        const int fd = files::OpenShared(host, files::Access::ReadWrite, files::Disposition::OpenExisting,
                                         files::Share::DenyRead);
        if (fd < 0 || files::WriteAt(fd, "typed", 5, 0) != 5) ::_exit(2);
    });
    ASSERT_TRUE(entry.WaitReady());

    EXPECT_FALSE(DeleteTask(task));
    EXPECT_TRUE(SaidOnly(database + "正被其它程序使用")) << testing::PrintToString(Said());
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"XYZ", "ABC"}));
    EXPECT_TRUE(FolderThere(task));
    EXPECT_EQ(FileBytes(database), "typed");
    EXPECT_TRUE(!fs::exists(HomeTrash() / "files") || fs::is_empty(HomeTrash() / "files"));
    entry.Release();

    messages.Clear();
    EXPECT_TRUE(DeleteTask(task));
    EXPECT_EQ(StoredIds(), std::vector<std::string>{"XYZ"});
    EXPECT_EQ(FileBytes(FolderOf(other, kDataPath) + "A.03D"), "data");
}

// A task of more files than the program may hold open: the delete says so, naming the task's
// folder, never that something did not read; nothing is deleted. In a child, its limit lowered.
TEST_F(TaskOperationsTest, ATaskOfMoreFilesThanMayBeOpenIsSaidSoAndKept) {
    const TaskRecord task = MakeTask("甲", 'C', "ABC", 'N', "2003");
    MakeTasks({task});
    for (int i = 0; i < 48; ++i) machine.WriteFile(FolderOf(task, kDataPath) + "F" + std::to_string(i) + ".03D", "data");
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    test::OtherProgram deleting([&] {
        int highest = 2;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) highest = std::max(highest, std::stoi(entry.path().filename().string()));
        for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) {  // every free number up to the highest taken
            if (fd > highest) {
                ::close(fd);
                break;
            }
        }
        rlimit limit {};
        (void)::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(highest) + 25;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(2);
        const char result = DeleteTask(task) ? 'D' : SaidOnly("打开的文件太多") && SaidOnly("ABC.QF3") ? 'S' : 'F';
        (void)!::write(said[1], &result, 1);
    });
    char result = 0;
    ASSERT_EQ(::read(said[0], &result, 1), 1);
    deleting.Release();
    ::close(said[0]);
    ::close(said[1]);
    EXPECT_EQ(result, 'S');
    files::ForgetTouchedFolders();
    EXPECT_EQ(StoredIds(), std::vector<std::string>{"ABC"});
    EXPECT_TRUE(FolderThere(task));
}

// A folder whose look-up failed may be there: it is said, and the task stays.
TEST_F(TaskOperationsTest, AFolderThatCouldNotBeLookedUpIsNeitherTrashedNorTakenForGone) {
    const TaskRecord task = MakeTask("甲", 'C', "ABC", 'N', "2003");
    MakeTasks({task});
    FaultInjector::FailNth(FileOp::Info, 1);
    EXPECT_FALSE(TrashTaskFolder(task));
    EXPECT_TRUE(SaidOnly("ABC.QF3")) << testing::PrintToString(Said());
    EXPECT_TRUE(SaidOnly("读文件错"));
    EXPECT_TRUE(FolderThere(task));
}

// Deleting with each file call failing in turn: the task is gone whole (its record and its
// folder, the current task none when it was the current one) or kept whole, with a message;
// never a record without its folder or a folder left behind unsaid.
TEST_F(TaskOperationsTest, DeletingATaskTakesItsRecordAndFolderOrLeavesBothAndSaysSo) {
    const TaskRecord other = MakeTask("乙", 'C', "XYZ", 'N', "2003");
    const TaskRecord task = MakeTask("甲", 'C', "ABC", 'N', "2003");
    constexpr FileOp kOps[] = {FileOp::Info, FileOp::Open, FileOp::Read, FileOp::Write,
                               FileOp::Sync, FileOp::Rename, FileOp::Remove, FileOp::List};
    for (const FileOp op : kOps) {
        for (int nth = 1; nth < 40; ++nth) {
            SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + " nth " + std::to_string(nth));
            fs::remove_all(machine.Drive('C') / "ABC.QF3");
            fs::remove_all(machine.Drive('C') / "XYZ.QF3");
            fs::remove_all(HomeTrash());
            MakeTasks({other, task}, 2, 5);
            messages.Clear();
            FaultInjector::FailNth(op, nth);
            const bool deleted = DeleteTask(task);
            const bool faulted = !FaultInjector::FailedFile().empty();
            FaultInjector::Clear();
            const TaskList list = StoredList();
            if (deleted) {
                EXPECT_EQ(StoredIds(), std::vector<std::string>{"XYZ"});
                EXPECT_EQ(list.CurrentTaskNumber, 0);
                EXPECT_EQ(list.CurrentPeriod, 0);
                EXPECT_FALSE(FolderThere(task));
            } else {
                EXPECT_EQ(StoredIds(), (std::vector<std::string>{"XYZ", "ABC"}));
                EXPECT_EQ(list.CurrentTaskNumber, 2);
                EXPECT_TRUE(FolderThere(task));
                EXPECT_EQ(FileBytes(FolderOf(task, kDataPath) + "A.03D"), "data");
                EXPECT_FALSE(Said().empty());
            }
            EXPECT_TRUE(FolderThere(other));
            if (!faulted) {
                EXPECT_TRUE(deleted);
                break;
            }
        }
    }
}

// A damaged or hand-edited list holds two records of one identifier, the second with bytes of
// its own where no field lies. A change of the task shown acts on that record, found by its place
// as shown, and a rewrite keeps each record's own bytes: never one written over the other.
TEST_F(TaskOperationsTest, TwoRecordsOfOneIdentifierAreEachChangedAndKeptAsTheirOwn) {
    const TaskRecord first = MakeTask("甲", 'C', "AAA", 'N', "2004");
    const TaskRecord second = MakeTask("甲二", 'C', "AAA", 'N', "2004");
    TaskRecord renamed = second;
    renamed.FolderId = "BBB";
    const std::string kList = "C:\\QV3\\CONFIG.QVF";
    const auto records = [&] {
        const std::string bytes = FileBytes(kList);
        std::vector<std::string> all;
        for (std::size_t at = kRecordHeaderSize; at + kTaskRecordLength <= bytes.size(); at += kTaskRecordLength) {
            all.push_back(bytes.substr(at, kTaskRecordLength));
        }
        return all;
    };
    const struct {
        const char* what;
        std::function<bool(const ShownTaskList&)> run;
        std::vector<int> kept;  // the records as before (0 the first, 1 the second; -1 one changed or new)
    } cases[] = {
        {"another task added", [](const ShownTaskList& shown) {
             return AddTask(MakeTask("丙", 'C', "CCC", 'N', "2005"), kUnitTaskList, &shown);
         }, {-1, 0, 1}},
        {"the second deleted", [&](const ShownTaskList& shown) { return DeleteTask(second, kUnitTaskList, &shown, 1); }, {0}},
        {"the first deleted", [&](const ShownTaskList& shown) { return DeleteTask(first, kUnitTaskList, &shown, 0); }, {1}},
        {"the second renamed", [&](const ShownTaskList& shown) {
             return ModifyTask(second, renamed, kUnitTaskList, &shown, 1);
         }, {0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* id : {"AAA", "BBB", "CCC"}) fs::remove_all(machine.Drive('C') / (std::string(id) + ".QF3"));
        MakeTasks({first, second});
        std::string list = FileBytes(kList);
        list.replace(kRecordHeaderSize + kTaskRecordLength + 68, 4, "OTHR");
        machine.WriteFile(kList, list);
        const std::vector<std::string> before = records();
        ShownTaskList shown;
        shown.Note(StoredList());
        messages.Clear();
        ASSERT_TRUE(c.run(shown)) << ::testing::PrintToString(Said());
        const std::vector<std::string> after = records();
        ASSERT_EQ(after.size(), c.kept.size());
        for (std::size_t n = 0; n < after.size(); ++n) {
            if (c.kept[n] >= 0) EXPECT_EQ(after[n], before[static_cast<std::size_t>(c.kept[n])]) << "record " << n + 1;
        }
        if (c.what == std::string("the second renamed")) {
            EXPECT_EQ(TaskRecord::Decode(reinterpret_cast<const std::uint8_t*>(after[1].data())), renamed);
            EXPECT_EQ(after[1].substr(68), "OTHR") << "the renamed record's own bytes are gone";
        }
    }
}

// A record read as damaged (here a location that names no folder) is said and left out of the
// tasks; a change of the list keeps it, byte for byte, after the tasks: never dropped unseen.
TEST_F(TaskOperationsTest, AChangeKeepsARecordReadAsDamagedAfterTheTasks) {
    const TaskRecord a = MakeTask("甲", 'C', "AAA", 'N', "2004");
    const TaskRecord b = MakeTask("乙", 'C', "BBB", 'N', "2003");
    const std::string kList = "C:\\QV3\\CONFIG.QVF";
    const struct {
        const char* what;
        std::function<bool()> run;
        std::vector<std::string> ids;
    } cases[] = {
        {"added", [] { return AddTask(MakeTask("丙", 'C', "CCC", 'N', "2005")); }, {"CCC", "BBB"}},
        {"deleted", [&] { return DeleteTask(b); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* id : {"AAA", "BBB", "CCC"}) fs::remove_all(machine.Drive('C') / (std::string(id) + ".QF3"));
        MakeTasks({a, b});
        std::string list = FileBytes(kList);
        list[kRecordHeaderSize + 66] = 2;  // the first record's location
        machine.WriteFile(kList, list);
        const std::string damaged = list.substr(kRecordHeaderSize, kTaskRecordLength);
        messages.Clear();
        ASSERT_TRUE(c.run());
        EXPECT_EQ(Said(), std::vector<std::string>{"任务表CONFIG.QVF中有1个任务的盘符、目录名或年度有错,已略去"});
        EXPECT_EQ(StoredIds(), c.ids);
        const std::string after = FileBytes(kList);
        ASSERT_EQ(after.size(), kRecordHeaderSize + (c.ids.size() + 1) * kTaskRecordLength);
        EXPECT_EQ(after.substr(after.size() - kTaskRecordLength), damaged);
    }
}

// An add or a delete ended by a power cut at any write, flush, second name or rename: the next
// start finds the task listed with its folder, or neither (the list as before, no folder made
// for it left standing unlisted); a deleted task's folder is in the trash only once the list
// lost it.
TEST_F(TaskOperationsTest, ACutAnywhereAddsOrDeletesTheTaskWithItsFolderOrNeither) {
    const TaskRecord kept = MakeTask("乙", 'C', "XYZ", 'N', "2003");
    const TaskRecord task = MakeTask("甲", 'C', "ABC", 'N', "2003");
    const int adds = CutAnywhere({kept}, [&] { (void)AddTask(task); });
    std::printf("task add: %d cut points\n", adds);
    EXPECT_GT(adds, 2);
    EXPECT_EQ(StoredIds(), (std::vector<std::string>{"XYZ", "ABC"}));
    const int deletes = CutAnywhere({kept, task}, [&] { (void)DeleteTask(task); });
    std::printf("task delete: %d cut points\n", deletes);
    EXPECT_GT(deletes, 2);
    EXPECT_EQ(StoredIds(), std::vector<std::string>{"XYZ"});
    EXPECT_TRUE(fs::is_regular_file(HomeTrash() / "files" / "ABC.QF3" / "DATA" / "A.03D"));
}

// A delete of a task in the install root's folder of tasks, which a start does not look in, ended
// by a power cut anywhere: the next start leaves no work folder there and nothing in the machine
// root (the recovery takes what the delete kept beside the task).
TEST_F(TaskOperationsTest, ACutDeleteLeavesNothingInTheFolderOfTasks) {
    const TaskRecord kept = MakeTask("乙", 'C', "XYZ", 'N', "2003");
    const TaskRecord task = MakeTask("甲", 'C', "ABC", 'N', "2003", "", kLocationInstallRoot);
    const int deletes = CutAnywhere({kept, task}, [&] { (void)DeleteTask(task); });
    std::printf("install root task delete: %d cut points\n", deletes);
    EXPECT_GT(deletes, 2);
    EXPECT_TRUE(fs::is_regular_file(HomeTrash() / "files" / "ABC.QF3" / "DATA" / "A.03D"));
}

TEST_F(TaskOperationsTest, TheDriveListOffersFixedAndNetworkDrivesAndThoseAfterV) {
    UseDrivesOfEveryKind();  // C, D fixed; E removable; N network; F absent
    fs::create_directories(machine.Root() / "A");
    for (char letter : {'H', 'I', 'J', 'K', 'W'}) machine.Drive(letter);
    // The first six fixed or network drives of C to V, then W.
    EXPECT_EQ(TaskDriveLetters(), "CDHIJKW");
}

}  // namespace
}  // namespace qv
