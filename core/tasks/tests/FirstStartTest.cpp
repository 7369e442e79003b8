// A new user's first start: the program's drive with the install root and TEMP on a machine that
// has none, and a machine that has its drive left alone.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/messages/PageMessages.h"
#include "core/tasks/FirstStart.h"
#include "platform/files/CommitRecovery.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/ProcessOwner.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/OtherProgram.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Every entry under `root`, as relative paths with '/'.
std::set<std::string> Entries(const fs::path& root) {
    std::set<std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
        entries.insert(fs::relative(it->path(), root).generic_string());
    }
    return entries;
}

class FirstStartTest : public test::MachineRootTest {
protected:
    // Points the drive table at `root`, which may not exist.
    void UseMachineRoot(const fs::path& root) {
        ::setenv("QV_MACHINE", root.c_str(), 1);
        files::DriveTable::Instance().Reload();
    }
    // C:\D\A.03A, and the work file and second name a commit of it names.
    struct CommitOfA {
        fs::path target, work, kept;
    };
    CommitOfA PathsOfA() const {
        return {machine.Host("C:\\D\\A.03A"), machine.Host("C:\\D\\~QVAAAAA.$$$.03A"), machine.Host("C:\\D\\~QVAAAAA.$$$.03AK")};
    }
    // A program's start on the machine as it stands: what it said.
    static std::vector<std::string> Start() {
        files::ForgetTouchedFolders();
        test::MessageScript messages;
        messages.AcceptNotices();
        (void)PrepareFirstStart();
        return messages.TrimmedTextsUtf8();
    }
};

TEST_F(FirstStartTest, MakesTheDriveWithTheInstallRootAndNothingElse) {
    struct Case {
        const char* what;
        bool rootExists;
        const char* drivesIni;  // nullptr: none
        std::set<std::string> made;
    };
    const Case cases[] = {
        {"no machine root", false, nullptr, {"C", "C/QV3", "C/QV3/TEMP"}},
        {"a root without the drive", true, nullptr, {"C", "C/QV3", "C/QV3/TEMP"}},
        {"the program on drive D", true, "program=D\n", {"drives.ini", "D", "D/QV3", "D/QV3/TEMP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = machine.Root() / "new";
        fs::remove_all(root);
        if (c.rootExists) fs::create_directories(root);
        if (c.drivesIni != nullptr) std::ofstream(root / "drives.ini") << c.drivesIni;
        UseMachineRoot(root);
        Context() = TaskContext{};

        EXPECT_TRUE(PrepareFirstStart());
        EXPECT_EQ(Entries(root), c.made);
        // The install root in the context keeps its letter: the main window sets it.
        EXPECT_EQ(Context().InstallRoot, "C:\\QV3\\");
    }
}

TEST_F(FirstStartTest, LeavesAMachineThatHasItsDriveAsItIs) {
    struct Case {
        const char* what;
        const char* drivesIni;
    };
    const Case cases[] = {
        {"drive C without an install root", nullptr},
        // A mapped drive whose folder is missing is a disk that is not there: nothing is made
        // at its mount point.
        {"the program's drive mapped to a folder that is missing", "program=D\nD=fixed:absent/disk\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = machine.Root() / "old";
        fs::remove_all(root);
        fs::create_directories(root / "C");
        if (c.drivesIni != nullptr) std::ofstream(root / "drives.ini") << c.drivesIni;
        UseMachineRoot(root);
        const std::set<std::string> before = Entries(root);

        EXPECT_FALSE(PrepareFirstStart());
        EXPECT_EQ(Entries(root), before);
    }
}

// A drives.ini that does not read is said with its name and nothing is made: the program's
// drive it may map elsewhere is not made a local folder under the root.
TEST_F(FirstStartTest, ADriveTableThatDoesNotReadIsSaidAndNothingMade) {
    const fs::path root = machine.Root() / "unread";
    fs::create_directories(root);
    fs::create_symlink("/proc/self/mem", root / "drives.ini");
    UseMachineRoot(root);
    const std::set<std::string> before = Entries(root);
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_FALSE(PrepareFirstStart());
    EXPECT_EQ(Entries(root), before);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{(root / "drives.ini").string() + "读文件错!"});
}

// A run a power cut ended while it put its two files in place: the next start finishes it
// before anything reads them, and says so, since running it again would apply it twice.
TEST_F(FirstStartTest, ARunACutEndedIsFinishedAndSaidAtTheStart) {
    machine.WriteFile("C:\\D\\A.03A", "old A");
    machine.WriteFile("C:\\D\\B.03B", "old B");
    const fs::path hostB = machine.Host("C:\\D\\B.03B");
    const pid_t child = ::fork();
    if (child == 0) {
        files::ReplaceFile a("C:\\D\\A.03A", ".03A");
        files::ReplaceFile b("C:\\D\\B.03B", ".03B");
        files::FileCommit commit;
        if (a.WriteWork("new A") && b.WriteWork("new B") && a.Flush() && b.Flush()) {
            commit.Replace(machine.Host("C:\\D\\A.03A"), a.WorkHost().path);
            commit.Replace(machine.Host("C:\\D\\B.03B"), b.WorkHost().path);
            files::FaultInjector::CrashNth(files::FileOp::Rename, 2);  // A in place, B not yet
            (void)commit.Run();
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == files::FaultInjector::kCrashed);
    // Read around the file layer, which would finish the commit first.
    std::ifstream b(hostB, std::ios::binary);
    ASSERT_EQ(std::string(std::istreambuf_iterator<char>(b), {}), "old B") << "the cut came before B";

    files::ForgetTouchedFolders();  // as a new start
    test::MessageScript messages;
    messages.AcceptNotices();
    (void)PrepareFirstStart();
    EXPECT_EQ(machine.ReadFile("C:\\D\\A.03A"), "new A");
    EXPECT_EQ(machine.ReadFile("C:\\D\\B.03B"), "new B");
    EXPECT_EQ(messages.TrimmedTextsUtf8(),
              std::vector<std::string>{"(C:\\D\\A.03A等2个文件)上次运行在写盘时中断,现已全部写完,不必再运行"});
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(machine.Host("C:\\D"))) ++names;
    EXPECT_EQ(names, 2U) << "no work file or second name left";
    EXPECT_FALSE(fs::exists(machine.Root() / ".commits")) << "nothing of the commit left in the machine root";
}

// A cut run the start could not put right is said as such, naming its files and what to do, never
// as finished: the person is asked to close the other programs only while another runs. Its files
// stay as they are.
TEST_F(FirstStartTest, ARunThatCouldNotBePutRightIsSaidWithItsFiles) {
    machine.WriteFile("C:\\D\\A.03A", "old A");
    machine.WriteFile("C:\\D\\~QVAAAAA.$$$.03AK", "old A");
    const auto [a, work, kept] = PathsOfA();
    // A in place is not the work file the record names, which is gone: neither old nor new.
    const files::FileId old = files::IdOf(kept);
    fs::create_directories(machine.Root() / ".commits");
    std::ofstream(machine.Root() / ".commits" / "0000000000000001AAAAA.QVC", std::ios::binary)
        << files::FormatCommitRecord({{a, work, kept, true, false, old, files::FileId{old.dev, old.ino + 99999}}});
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "another program runs" : "no other program runs");
        std::optional<test::OtherProgram> other;
        if (another) {
            other.emplace([] { (void)files::RecoverCommits(); });  // its start
            ASSERT_TRUE(other->WaitReady());
        }
        EXPECT_EQ(Start(), std::vector<std::string>{std::string("(C:\\D\\A.03A)上次运行在写盘时中断,现在未能全部写完:这些文件新旧不一,请不要使用。") +
                                                    (another ? "请关闭其它程序后重新启动再试" : "请重新启动再试") +
                                                    ";仍不能完成时,请从备份恢复(C:\\D\\A.03A)后重新运行"});
        EXPECT_TRUE(fs::exists(machine.Root() / ".commits" / "0000000000000001AAAAA.QVC")) << "the record is kept";
        EXPECT_TRUE(fs::exists(kept)) << "what the record names is kept";
    }
    // Restored from a backup (and run again): the record ends, said no more.
    machine.WriteFile("C:\\D\\A.03A", "restored A");
    EXPECT_TRUE(Start().empty());
    EXPECT_EQ(machine.ReadFile("C:\\D\\A.03A"), "restored A");
    EXPECT_FALSE(fs::exists(machine.Root() / ".commits" / "0000000000000001AAAAA.QVC"));
}

// What a running program put right is kept for the next start to say; a note of it that could
// not be written is said at once, as a write that failed, naming it.
TEST_F(FirstStartTest, ARunPutRightWhoseNoteForTheNextStartDidNotWriteIsSaidAtOnce) {
    machine.WriteFile("C:\\D\\A.03A", "old A");
    machine.WriteFile("C:\\D\\~QVAAAAA.$$$.03A", "new A");
    const auto [a, work, kept] = PathsOfA();
    EXPECT_TRUE(Start().empty());  // this program runs
    fs::create_directories(machine.Root() / ".commits");
    std::ofstream(machine.Root() / ".commits" / "0000000000000001AAAAA.QVC", std::ios::binary)
        << files::FormatCommitRecord({{a, work, kept, true, false, files::IdOf(a), files::IdOf(work)}});
    const fs::path note = machine.Root() / ".told-commits" / "0000000000000001AAAAA.QVS";
    test::MessageScript messages;
    messages.AcceptNotices();
    files::FaultInjector::FailAt(files::FileOp::Open, files::FilePlace{note});
    std::string bytes;
    EXPECT_TRUE(files::ReadWholeFile("C:\\D\\A.03A", bytes));  // its look finishes the run first
    files::FaultInjector::Clear();
    EXPECT_EQ(bytes, "new A");
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{note.string() + "写文件错!"});
}

// A damaged record is acted on in nothing: it is moved where a person finds it, the message says
// where, and no later start says it again.
TEST_F(FirstStartTest, ADamagedRecordIsMovedWhereAPersonFindsItAndSaidOnce) {
    fs::create_directories(machine.Root() / ".commits");
    std::ofstream(machine.Root() / ".commits" / "0000000000000001AAAAA.QVC", std::ios::binary) << "QV COMMIT 2\nR\t/etc/passwd\n";
    const fs::path aside = machine.Root() / "damaged-commits" / "0000000000000001AAAAA.QVC";
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const std::vector<std::string> said =
            start == 1 ? std::vector<std::string>{"上次中断的运行留下的写盘记录已损坏,不能据它完成或恢复那次运行,已移到(" +
                                                  aside.string() +
                                                  ")。请检查最近一次中断的运行所写的文件,必要时从备份恢复后重新运行"}
                       : std::vector<std::string>{};
        EXPECT_EQ(Start(), said);
        EXPECT_TRUE(fs::exists(aside));
        EXPECT_FALSE(fs::exists(machine.Root() / ".commits" / "0000000000000001AAAAA.QVC"));
    }
}

// On a machine root without byte locks a commit whose owner is a program of another machine may
// still run there: nothing of it is done, and the start says so, naming that machine, never in
// silence.
TEST_F(FirstStartTest, ACommitOfAProgramOfAnotherMachineIsLeftAndSaid) {
    machine.WriteFile("C:\\D\\A.03A", "old A");
    machine.WriteFile("C:\\D\\~QVAAAAA.$$$.03A", "new A");
    const auto [a, work, kept] = PathsOfA();
    const fs::path commits = machine.Root() / ".commits";
    fs::create_directories(commits);
    std::ofstream(commits / "0000000000000001AAAAA.QVC", std::ios::binary)
        << files::FormatCommitRecord({{a, work, kept, true, false, files::IdOf(a), files::IdOf(work)}});
    std::ofstream(commits / "0000000000000001AAAAA.QVO", std::ios::binary)
        << "QV OWNER 1\nanother-machine.example\t0c0c0c0c\t4242\t99\nEND\n";
    files::RefuseByteLocks(true);
    EXPECT_EQ(Start(), std::vector<std::string>{"(C:\\D\\A.03A)的写盘记录属于另一台计算机(another-machine.example)上的程序,"
                                                "不能确定那次运行是否仍在进行,没有据它完成或恢复。请关闭那台计算机上的程序后重新启动"});
    // Read around the file layer, which would look at the record again.
    std::ifstream in(a, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old A");
    EXPECT_TRUE(fs::exists(work));
    EXPECT_TRUE(fs::exists(commits / "0000000000000001AAAAA.QVC"));
    fs::remove_all(commits);
    files::RefuseByteLocks(false);
}

// On a machine root without byte locks a claim of a program of another machine stands until a
// program there finds it ended, refusing its file: the start says which file and which machine,
// and so does a save of that file it refuses.
TEST_F(FirstStartTest, AClaimOfAProgramOfAnotherMachineIsSaidAtTheStartAndInTheRefusal) {
    machine.WriteFile("C:\\D\\A.03A", "old A");
    const fs::path claims = machine.Root() / ".claims";
    fs::create_directories(claims);
    std::ofstream(claims / "0000000000000001-1-0.QVA", std::ios::binary)
        << "O\tanother-machine.example\t0c0c0c0c\t4242\t99\nT\t" << PathsOfA().target.string() << "\nEND\n";
    files::RefuseByteLocks(true);
    const std::string whose = "正被另一台计算机(another-machine.example)上的程序写盘,不能确定那次写盘是否仍在进行,"
                              "在它结束前不能写入。请关闭那台计算机上的程序后重新启动";
    EXPECT_EQ(Start(), std::vector<std::string>{"(C:\\D\\A.03A)" + whose});
    EXPECT_FALSE(files::WriteFileReplacing("C:\\D\\A.03A", "saved here"));
    EXPECT_EQ(text::ToUtf8(FileWriteFaultText("C:\\D\\A.03A")), "C:\\D\\A.03A正被其它程序使用,没有写入!它" + whose);
    EXPECT_EQ(text::ToUtf8(FileInUseReadText("c:\\d\\a.03a")), "c:\\d\\a.03a正被其它程序使用,不能读!它" + whose);
    EXPECT_EQ(text::ToUtf8(FileInUseText("C:\\D\\B.03A")), "C:\\D\\B.03A正被其它程序使用,没有写入!") << "a file it does not claim";
    fs::remove_all(claims);
    files::RefuseByteLocks(false);
}

}  // namespace
}  // namespace qv
