// A commit beside other programs of the machine: each other program is a forked child, holding a
// file with its share marks, stopped part way through a commit of its own, or killed there.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/CommitClaim.h"
#include "platform/files/CommitNotes.h"
#include "platform/files/CommitRecovery.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ProcessOwner.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/files/WorkFolder.h"
#include "platform/files/WorkNames.h"
#include "testing/FolderBytes.h"
#include "testing/OtherProgram.h"
#include "testing/MachineRoot.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;
using test::OtherProgram;

const std::string kData = "C:\\T\\DATA\\";
const std::string kA = "C:\\T\\DATA\\A.043";
const std::string kB = "C:\\T\\DATA\\B.043";

class CommitAmongProgramsTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        FaultInjector::Clear();
        machine.WriteFile(kA, "old A");
        machine.WriteFile(kB, "old B");
        data_ = machine.Host(kData);
        hostB_ = machine.Host(kB);
        (void)TakeRecoveredCommits();
        ForgetTouchedFolders();
    }
    void TearDown() override {
        FaultInjector::Clear();
        RefuseByteLocks(false);
    }

    // The folder's files read around the file layer, which would put a record right first.
    std::map<std::string, std::string> RawFiles() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(data_)) {
            std::ifstream in(entry.path(), std::ios::binary);
            found[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return found;
    }
    std::string Raw(const std::string& name) const { return RawFiles()[name]; }
    std::size_t RawWorkFiles() const {
        std::size_t n = 0;
        for (const auto& [name, bytes] : RawFiles()) n += IsWorkFileName(name) ? 1 : 0;
        return n;
    }

    // The run: A and B rewritten as one commit.
    static bool Run(std::string* failed = nullptr) {
        ReplaceFile a(kA, ".043");
        ReplaceFile b(kB, ".043");
        if (!a.WriteWork("new A") || !b.WriteWork("new B") || !a.Flush() || !b.Flush()) return false;
        std::vector<ReplaceFile*> replaces{&a, &b};
        std::string said;
        const bool done = CommitWorkFiles(replaces, {}, said);
        if (failed != nullptr) *failed = said;
        return done;
    }

    std::map<std::string, std::string> Files() const { return test::FolderBytes(machine, kData); }
    std::map<std::string, std::string> Old() const { return {{"A.043", "old A"}, {"B.043", "old B"}}; }
    std::map<std::string, std::string> New() const { return {{"A.043", "new A"}, {"B.043", "new B"}}; }

    // What the commit folder holds but the notes of live programs whose live lock was refused.
    std::vector<std::string> Records() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(machine.Root() / ".commits", ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != ".QVL") names.push_back(it->path().filename().string());
        }
        return names;
    }

    // A run of another program cut by a kill just before its nth rename: the record stays.
    void CutRunAt(int nthRename) const {
        const pid_t child = ::fork();
        if (child == 0) {
            FaultInjector::Clear();
            FaultInjector::CrashNth(FileOp::Rename, nthRename);
            (void)Run();
            ::_exit(0);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0) {
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == FaultInjector::kCrashed);
        ASSERT_FALSE(Records().empty());
    }

    // No record, no work file: the old A and B alone.
    void Afresh() const {
        fs::remove_all(machine.Root() / ".commits");
        for (const auto& [name, bytes] : RawFiles()) fs::remove(data_ / name);
        machine.WriteFile(kA, "old A");
        machine.WriteFile(kB, "old B");
    }
    // The new files on their way lost; the old files' second names stay.
    void LoseWorkFiles() const {
        for (const auto& [name, bytes] : RawFiles()) {
            if (IsWorkFileName(name) && name.back() != 'K') fs::remove(data_ / name);
        }
    }

    // The folder looked at by this program, as any command of it does.
    static void Look() { EXPECT_FALSE(ListDirectory(kData + "*.*").Failed()); }

    // A record of a commit replacing A (its new file at `work`) and removing C, cut once C went to
    // its second name `keptC`.
    void RecordReplacingAAndRemovingC(const fs::path& work, const fs::path& keptC) const {
        const fs::path a = machine.Host(kA);
        const fs::path c = machine.Host("C:\\T\\DATA\\C.043");
        machine.WriteFile("C:\\T\\DATA\\C.043", "old C");
        const FileId oldA = IdOf(a);
        const FileId oldC = IdOf(c);
        std::ofstream(work, std::ios::binary) << "new A";
        const FileId made = IdOf(work);
        fs::rename(c, keptC);
        fs::create_directories(machine.Root() / ".commits");
        std::ofstream(machine.Root() / ".commits" / "0000000000000001AAAAA.QVC", std::ios::binary) << FormatCommitRecord(
            {{a, work, fs::path(work.string() + "K"), true, false, oldA, made}, {c, {}, keptC, true, false, oldC, {}}});
    }

    // A start, as a new program's: the one record is said not put right, and stays.
    static void ExpectSaidNotPutRight() {
        ForgetTouchedFolders();
        EXPECT_FALSE(RecoverCommits());
        const std::vector<RecoveredCommit> told = TakeRecoveredCommits();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].failed);
    }

    fs::path data_;
    fs::path hostB_;
};

// A database another program holds for update (deny read, as data entry opens it) is never
// replaced under it: the commit is refused naming it, nothing changes, and that program's save
// into the file it holds is kept.
TEST_F(CommitAmongProgramsTest, AFileAnotherProgramHoldsRefusesTheCommitAndItsSaveIsKept) {
    const fs::path a = machine.Host(kA);
    OtherProgram entry([&] {
        // Held until the child ends.
        if (OpenShared(a, Access::ReadWrite, Disposition::OpenExisting, Share::DenyRead) < 0) ::_exit(2);
    });
    ASSERT_TRUE(entry.WaitReady());

    std::string failed;
    EXPECT_FALSE(Run(&failed));
    EXPECT_EQ(failed, kA);
    EXPECT_TRUE(RefusedAsHeld(kA));
    EXPECT_FALSE(RefusedAsHeld(kB));
    EXPECT_EQ(Files(), Old()) << "nothing changes, no work file stays";
    EXPECT_TRUE(Records().empty());
    // One file alone is refused alike.
    EXPECT_FALSE(WriteFileReplacing(kA, "new A"));
    EXPECT_EQ(machine.ReadFile(kA), "old A");
    EXPECT_TRUE(RefusedAsHeld(kA));
    entry.Release();

    // Once it opens, a later fault of the same file is no other program's doing.
    const int opened = OpenShared(a, Access::Read, Disposition::OpenExisting, Share::DenyNone);
    ASSERT_GE(opened, 0);
    EXPECT_FALSE(RefusedAsHeld(kA));
    EXPECT_EQ(CloseShared(opened), 0);
    EXPECT_TRUE(Run());
    EXPECT_EQ(Files(), New());
}

// A form of this program that merely reads the file skips none of the others' marks: the commit
// is refused while another program writes it. Only a run's own hold, handed to the commit, is
// taken as the run's.
TEST_F(CommitAmongProgramsTest, AReadOpenOfThisProgramDoesNotLetACommitPastAnotherProgramsWriter) {
    const fs::path a = machine.Host(kA);
    const int reading = OpenShared(a, Access::Read, Disposition::OpenExisting, Share::DenyNone);
    ASSERT_GE(reading, 0);
    OtherProgram writer([&] {
        if (OpenShared(a, Access::ReadWrite, Disposition::OpenExisting, Share::DenyNone) < 0) ::_exit(2);
    });
    ASSERT_TRUE(writer.WaitReady());
    EXPECT_FALSE(Run());
    EXPECT_TRUE(RefusedAsHeld(kA));
    EXPECT_EQ(Files(), Old());
    writer.Release();
    EXPECT_EQ(CloseShared(reading), 0);
}

// A descriptor handed to the commit is the run's hold only when it keeps other writers out: a
// plain read open handed over does not let the commit past another program's writer.
TEST_F(CommitAmongProgramsTest, ADescriptorHandedOverThatKeepsNoWriterOutIsNoHold) {
    const fs::path a = machine.Host(kA);
    OtherProgram writer(test::HoldingOpen(a, Share::DenyNone));
    ASSERT_TRUE(writer.WaitReady());
    const int reading = OpenShared(a, Access::Read, Disposition::OpenExisting, Share::DenyNone);
    ASSERT_GE(reading, 0);
    {
        ReplaceFile replace(kA, ".043");
        ASSERT_TRUE(replace.WriteWork("new A"));
        replace.HoldsTarget(reading);
        EXPECT_FALSE(replace.Commit());
    }
    EXPECT_TRUE(RefusedAsHeld(kA));
    EXPECT_EQ(Files(), Old());
    writer.Release();
    // Once no other program writes it, the run's own open carries the commit.
    ReplaceFile replace(kA, ".043");
    ASSERT_TRUE(replace.WriteWork("new A"));
    replace.HoldsTarget(reading);
    EXPECT_TRUE(replace.Commit());
    EXPECT_EQ(machine.ReadFile(kA), "new A");
    EXPECT_EQ(CloseShared(reading), 0);
}

// The save of a program holding the file goes into the file the others read: written through its
// descriptor while a commit was tried, it is there after.
TEST_F(CommitAmongProgramsTest, ASaveThroughAHeldDescriptorIsNeverLostToACommit) {
    const fs::path a = machine.Host(kA);
    int opened[2];
    int tried[2];
    ASSERT_EQ(::pipe(opened), 0);
    ASSERT_EQ(::pipe(tried), 0);
    OtherProgram entry([&] {
        const int fd = OpenShared(a, Access::ReadWrite, Disposition::OpenExisting, Share::DenyRead);
        if (fd < 0) ::_exit(2);
        const char ready = 1;
        (void)!::write(opened[1], &ready, 1);
        char go = 0;
        (void)!::read(tried[0], &go, 1);  // the parent's commit has been tried
        (void)WriteAt(fd, "typed", 5, 0);
    });
    char ready = 0;
    ASSERT_EQ(::read(opened[0], &ready, 1), 1);
    EXPECT_FALSE(Run());
    const char go = 1;
    ASSERT_EQ(::write(tried[1], &go, 1), 1);
    ASSERT_TRUE(entry.WaitReady());
    entry.Release();
    for (const int fd : {opened[0], opened[1], tried[0], tried[1]}) ::close(fd);
    EXPECT_EQ(machine.ReadFile(kA), "typed");
    EXPECT_EQ(machine.ReadFile(kB), "old B");
}

// Another program stopped between its two renames: its files are held (no program writes one
// meanwhile), its work files are not swept by a look at the folder, and once it is killed the
// running program's next look finishes its commit before anything is read; a save made after is
// never put under by a later recovery.
TEST_F(CommitAmongProgramsTest, ACommitOfAProgramStoppedAndKilledIsFinishedByTheRunningOne) {
    Look();  // this program is running, and has looked at the folder already
    OtherProgram load([&] {
        // Stopped before B's rename, A's done.
        FaultInjector::StopNth(FileOp::Rename, 2);
        (void)Run();
    });
    ASSERT_TRUE(load.WaitStopped());
    EXPECT_EQ(Raw("A.043"), "new A");
    EXPECT_EQ(Raw("B.043"), "old B");
    EXPECT_EQ(OpenShared(hostB_, Access::ReadWrite, Disposition::OpenExisting, Share::DenyNone), -EACCES)
        << "a file of a commit under way is not written by another program";
    EXPECT_EQ(OpenShared(machine.Host(kA), Access::ReadWrite, Disposition::OpenExisting, Share::DenyNone), -EACCES)
        << "nor is a new file already in place";
    EXPECT_FALSE(WriteFileReplacing(kA, "another program's A")) << "nor is one replaced";
    EXPECT_TRUE(RefusedAsHeld(kA));
    ForgetTouchedFolders();
    Look();
    EXPECT_EQ(RawWorkFiles(), 3u) << "the stopped commit's work file and second names stay";
    // A program starting meanwhile leaves the live commit to its owner and tells nothing of it.
    ForgetTouchedFolders();
    EXPECT_TRUE(RecoverCommits());
    EXPECT_TRUE(TakeRecoveredCommits().empty());
    EXPECT_EQ(Raw("A.043"), "new A");
    EXPECT_EQ(Raw("B.043"), "old B");
    EXPECT_FALSE(Records().empty());
    EXPECT_EQ(RawWorkFiles(), 3u);

    load.Kill();
    Look();  // no new start: the running program's next look
    EXPECT_EQ(Files(), New());
    EXPECT_TRUE(Records().empty());
    const std::vector<RecoveredCommit> told = TakeRecoveredCommits();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].finished);
    EXPECT_FALSE(told[0].failed);

    // A save after: no later start puts the dead run's file over it.
    ASSERT_TRUE(WriteFileReplacing(kB, "saved B"));
    ForgetTouchedFolders();
    EXPECT_TRUE(RecoverCommits());
    Look();
    EXPECT_EQ(machine.ReadFile(kB), "saved B");
}

// A file another program's commit under way has moved aside is not made anew meanwhile: it would
// stand in the way of that commit, and be lost under its finishing.
TEST_F(CommitAmongProgramsTest, AFileACommitUnderWayMovedAsideIsNotMadeMeanwhile) {
    const fs::path a = machine.Host(kA);
    OtherProgram remove([&] {
        // C placed and A moved aside (its removal), stopped before B's.
        FaultInjector::StopNth(FileOp::Rename, 3);
        ReplaceFile c("C:\\T\\DATA\\C.043", ".043");
        if (!c.WriteWork("new C") || !c.Flush()) ::_exit(2);
        std::vector<ReplaceFile*> replaces{&c};
        const std::vector<std::string> removes{kA, kB};
        std::string failed;
        (void)CommitWorkFiles(replaces, removes, failed);
    });
    ASSERT_TRUE(remove.WaitStopped());
    ASSERT_FALSE(fs::exists(a));
    ForgetTouchedFolders();
    EXPECT_EQ(OpenShared(a, Access::ReadWrite, Disposition::OpenAlways, Share::DenyNone), -EACCES);
    EXPECT_FALSE(WriteFileReplacing(kA, "made meanwhile"));
    EXPECT_FALSE(fs::exists(a));
    remove.Kill();
    Look();
    EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"C.043", "new C"}}));
    EXPECT_TRUE(Records().empty());
}

// A target not yet there is claimed before the commit looks at it: stopped at any point of a
// commit (as it starts, and before each of its calls), another program that makes the file, by an
// open or by a commit of its own, is refused and said in use, or its file stays; it is never told
// written and then replaced.
TEST_F(CommitAmongProgramsTest, ATargetYetToComeIsNeverMadeByAnotherProgramAndThenReplaced) {
    const std::string kNew = "C:\\T\\DATA\\NEW.043";
    const fs::path hostNew = machine.Host(kNew);
    enum class Way { Open, Commit };
    const struct {
        const char* what;
        bool withA;  // the run replaces A.043 too (a commit with a record), or makes NEW.043 alone
        Way way;
    } cases[] = {
        {"an open making it, beside a commit of two", true, Way::Open},
        {"a commit of its own, beside a commit of two", true, Way::Commit},
        {"an open making it, beside a commit of it alone", false, Way::Open},
        {"a commit of its own, beside a commit of it alone", false, Way::Commit},
    };
    for (const auto& c : cases) {
        int stops = 0;
        for (int at = 0;; ++at) {
            SCOPED_TRACE(std::string(c.what) + ", stopped at " + std::to_string(at));
            machine.WriteFile(kA, "old A");
            fs::remove(hostNew);
            ForgetTouchedFolders();
            OtherProgram run([&] {
                // Stopped as its commit starts (0), or just before its nth call from then.
                SetBeforeCommitHook([at](const std::vector<fs::path>&) {
                    if (at == 0) {
                        ::raise(SIGSTOP);
                    } else {
                        FaultInjector::StopNth(FileOp::Any, at);
                    }
                });
                ReplaceFile a(kA, ".043");
                ReplaceFile made(kNew, ".043");
                if (!made.WriteWork("the run's NEW") || !made.Flush() || (c.withA && (!a.WriteWork("new A") || !a.Flush()))) {
                    ::_exit(2);
                }
                std::vector<ReplaceFile*> replaces{&made};
                if (c.withA) replaces.push_back(&a);
                std::string failed;
                ::_exit(CommitWorkFiles(replaces, {}, failed) ? 0 : 3);
            });
            if (!run.WaitStopped()) break;  // the commit ended before the nth call: every point tried
            ++stops;
            bool told = false;
            bool refused = false;
            if (c.way == Way::Open) {
                const int fd = OpenShared(hostNew, Access::ReadWrite, Disposition::OpenAlways, Share::DenyNone);
                refused = fd == -EACCES;
                told = fd >= 0 && WriteAt(fd, "its NEW", 7, 0) == 7;
                if (fd >= 0) EXPECT_EQ(CloseShared(fd), 0);
            } else {
                told = WriteFileReplacing(kNew, "its NEW");
                refused = !told && RefusedAsHeld(kNew);
            }
            EXPECT_TRUE(told || refused) << "neither written nor said in use";
            run.Continue();
            run.Release();
            ForgetTouchedFolders();
            Look();
            if (told) {
                EXPECT_EQ(machine.ReadFile(kNew), "its NEW") << "told written, then replaced";
            } else {
                EXPECT_EQ(machine.ReadFile(kNew), "the run's NEW");
                if (c.withA) EXPECT_EQ(machine.ReadFile(kA), "new A");
            }
            EXPECT_TRUE(Records().empty());
            EXPECT_EQ(RawWorkFiles(), 0u);
        }
        EXPECT_GE(stops, 3) << c.what;
    }
    EXPECT_FALSE(fs::exists(machine.Root() / ".claims")) << "nothing of the claims stays in the machine root";
}

// A file made at a target that had none by a program that looked before the claim stood, once the
// commit had looked: the commit never renames over it; it is undone and says the target in use.
TEST_F(CommitAmongProgramsTest, AFileMadeAtATargetAfterTheLookIsNeverWrittenOver) {
    const std::string kNew = "C:\\T\\DATA\\NEW.043";
    for (const bool withA : {true, false}) {
        SCOPED_TRACE(withA ? "a commit of two" : "a commit of it alone");
        machine.WriteFile(kA, "old A");
        fs::remove(machine.Host(kNew));
        int said[2];
        ASSERT_EQ(::pipe(said), 0);
        OtherProgram run([&] {
            FaultInjector::StopNth(FileOp::Rename, 1);  // NEW.043's, the first
            ReplaceFile made(kNew, ".043");
            ReplaceFile a(kA, ".043");
            if (!made.WriteWork("the run's NEW") || !made.Flush() || (withA && (!a.WriteWork("new A") || !a.Flush()))) {
                ::_exit(2);
            }
            std::vector<ReplaceFile*> replaces{&made};
            if (withA) replaces.push_back(&a);
            std::string failed;
            const char result = CommitWorkFiles(replaces, {}, failed) ? 'W' : failed == kNew && RefusedAsHeld(kNew) ? 'U' : 'F';
            (void)!::write(said[1], &result, 1);
        });
        ASSERT_TRUE(run.WaitStopped());
        std::ofstream(machine.Host(kNew), std::ios::binary) << "its NEW";
        run.Continue();
        char result = 0;
        ASSERT_EQ(::read(said[0], &result, 1), 1);
        run.Release();
        ::close(said[0]);
        ::close(said[1]);
        EXPECT_EQ(result, 'U') << "the run's commit is said in use";
        ForgetTouchedFolders();
        Look();
        EXPECT_EQ(machine.ReadFile(kNew), "its NEW");
        EXPECT_EQ(machine.ReadFile(kA), "old A");
        EXPECT_TRUE(Records().empty());
        EXPECT_EQ(RawWorkFiles(), 0u);
    }
}

// A run that saw no file at its target decided on none there: a file another program made and
// was told written since refuses the run's commit, said in use, whether the commit places that
// file alone, with another, or through its own work file; nothing of the run is put in place.
TEST_F(CommitAmongProgramsTest, AFileMadeWhereTheRunSawNoneIsNeverWrittenOverAtItsCommit) {
    const std::string kNew = "C:\\T\\DATA\\NEW.043";
    enum class Way { Alone, WithA, OwnCommit };
    for (const Way way : {Way::Alone, Way::WithA, Way::OwnCommit}) {
        SCOPED_TRACE(static_cast<int>(way));
        machine.WriteFile(kA, "old A");
        fs::remove(machine.Host(kNew));
        ReplaceFile made(kNew, ".043");
        ReplaceFile a(kA, ".043");
        ASSERT_TRUE(made.WriteWork("the run's NEW") && made.Flush() && a.WriteWork("new A") && a.Flush());
        OtherProgram other([&] {
            if (!WriteFileReplacing(kNew, "its NEW")) ::_exit(2);
        });
        ASSERT_TRUE(other.WaitReady());
        other.Release();

        bool placed = false;
        std::string failed;
        if (way == Way::OwnCommit) {
            placed = made.Commit();
        } else {
            std::vector<ReplaceFile*> replaces{&made};
            if (way == Way::WithA) replaces.push_back(&a);
            placed = CommitWorkFiles(replaces, {}, failed);
            EXPECT_EQ(failed, kNew);
        }
        EXPECT_FALSE(placed);
        EXPECT_TRUE(RefusedAsHeld(kNew));
        EXPECT_EQ(machine.ReadFile(kNew), "its NEW");
        EXPECT_EQ(machine.ReadFile(kA), "old A");
        EXPECT_TRUE(Records().empty());
    }
}

// An open that makes a file and a run that claims the missing target before it looks (as a run
// keeps a target not there) each publish before they look: with the claim taken and looked from
// between the open's two steps, the run sees the file or the open is refused, and a refused open
// leaves no file of its own behind.
TEST_F(CommitAmongProgramsTest, AnOpenMakingAFileAndAClaimOfItAlwaysSeeEachOther) {
    const std::string kNew = "C:\\T\\DATA\\NEW.043";
    const fs::path hostNew = machine.Host(kNew);
    for (const Disposition disposition : {Disposition::OpenAlways, Disposition::CreateAlways}) {
        fs::remove(hostNew);
        int said[2];
        ASSERT_EQ(::pipe(said), 0);
        std::unique_ptr<OtherProgram> run;
        char runSaw = 0;
        SetWhileMakingHook([&](const fs::path& host) {
            run = std::make_unique<OtherProgram>([&] {
                auto* claim = new CommitClaim;  // stands until the program ends
                if (!claim->Take({host}, {})) ::_exit(2);
                const char saw = LookUpHostPath(host).Found() ? 'F' : 'N';
                (void)!::write(said[1], &saw, 1);
            });
            EXPECT_TRUE(run->WaitReady());
            EXPECT_EQ(::read(said[0], &runSaw, 1), 1);
        });
        const int fd = OpenShared(hostNew, Access::ReadWrite, disposition, Share::DenyNone);
        SetWhileMakingHook({});
        ::close(said[0]);
        ::close(said[1]);
        ASSERT_NE(run, nullptr) << "the open made the file";
        EXPECT_TRUE(runSaw == 'F' || fd == -EACCES) << "neither saw the other";
        if (fd < 0) {
            EXPECT_EQ(fd, -EACCES);
            EXPECT_TRUE(RefusedAsHeld(kNew));
            EXPECT_FALSE(fs::exists(hostNew)) << "the refused open's file stays in the run's way";
        } else {
            EXPECT_EQ(CloseShared(fd), 0);
        }
        run->Release();
    }
}

// A commit that looked between an open's two steps found the file the open made, and holds it
// as its old one: the open, refused by that commit's claim, leaves the file to it, and the commit
// goes through rather than fail on a target taken from under it.
TEST_F(CommitAmongProgramsTest, AFileARefusedOpenMadeIsLeftToTheCommitThatHoldsIt) {
    const std::string kNew = "C:\\T\\DATA\\NEW.043";
    const fs::path hostNew = machine.Host(kNew);
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    std::unique_ptr<OtherProgram> run;
    SetWhileMakingHook([&](const fs::path&) {
        run = std::make_unique<OtherProgram>([&] {
            FaultInjector::StopNth(FileOp::Link, 1);  // NEW.043 held as the old file, before its second name
            ReplaceFile made(kNew, ".043");
            ReplaceFile a(kA, ".043");
            if (!made.WriteWork("the run's NEW") || !a.WriteWork("new A") || !made.Flush() || !a.Flush()) ::_exit(2);
            std::vector<ReplaceFile*> replaces{&made, &a};
            std::string failed;
            const char result = CommitWorkFiles(replaces, {}, failed) ? 'W' : 'F';
            (void)!::write(said[1], &result, 1);
        });
        EXPECT_TRUE(run->WaitStopped());
    });
    EXPECT_EQ(OpenShared(hostNew, Access::ReadWrite, Disposition::OpenAlways, Share::DenyNone), -EACCES);
    SetWhileMakingHook({});
    ASSERT_NE(run, nullptr);
    run->Continue();
    char result = 0;
    EXPECT_EQ(::read(said[0], &result, 1), 1);
    run->Release();
    ::close(said[0]);
    ::close(said[1]);
    EXPECT_EQ(result, 'W');
    ForgetTouchedFolders();
    Look();
    EXPECT_EQ(machine.ReadFile(kNew), "the run's NEW");
    EXPECT_EQ(machine.ReadFile(kA), "new A");
    EXPECT_TRUE(Records().empty());
}

// Claims that did not list tell no "no claim": with a claims folder there, an open that would make
// a file fails (a write that failed, not in use) and leaves none, and a commit fails before
// anything changes, its target as one that could not be looked up. A file there opens as before.
TEST_F(CommitAmongProgramsTest, ClaimsThatDidNotListRefuseWhatWouldMakeOrReplaceAFile) {
    const std::string kNew = "C:\\T\\DATA\\NEW.043";
    const fs::path hostNew = machine.Host(kNew);
    fs::create_directories(ClaimFolder());
    FaultInjector::FailAt(FileOp::List, FilePlace{hostNew});
    EXPECT_EQ(OpenShared(hostNew, Access::ReadWrite, Disposition::OpenAlways, Share::DenyNone), -EIO);
    EXPECT_FALSE(RefusedAsHeld(kNew));
    EXPECT_FALSE(fs::exists(hostNew));
    FaultInjector::FailAt(FileOp::List, FilePlace{machine.Host(kA)});
    const int there = OpenShared(machine.Host(kA), Access::ReadWrite, Disposition::OpenAlways, Share::DenyNone);
    EXPECT_GE(there, 0);
    if (there >= 0) EXPECT_EQ(CloseShared(there), 0);

    ReplaceFile a(kA, ".043");
    ReplaceFile b(kB, ".043");
    ASSERT_TRUE(a.WriteWork("new A") && b.WriteWork("new B") && a.Flush() && b.Flush());
    std::vector<ReplaceFile*> replaces{&a, &b};
    std::string failed;
    bool lookUpFailed = false;
    EXPECT_FALSE(CommitWorkFiles(replaces, {}, failed, &lookUpFailed));
    EXPECT_EQ(failed, kA);
    EXPECT_TRUE(lookUpFailed);
    EXPECT_FALSE(RefusedAsHeld(kA));
    FaultInjector::Clear();
    EXPECT_EQ(Files(), Old());
    EXPECT_TRUE(Records().empty());
}

// A commit that removes a folder covers every path below it: once its program is killed, the
// running program's next touch of a folder inside finishes it before a save there is told
// written, so no save is later removed with the folder.
TEST_F(CommitAmongProgramsTest, ACommitRemovingAFolderIsFinishedBeforeAnythingBelowItIsWritten) {
    machine.WriteFile("C:\\QV3\\LIST.DAT", "old list");
    Look();
    OtherProgram taskDelete([&] {
        // The new list in place, stopped before the task folder goes.
        FaultInjector::StopNth(FileOp::Rename, 2);
        ReplaceFile list("C:\\QV3\\LIST.DAT", ".DAT");
        if (!list.WriteWork("new list") || !list.Flush()) ::_exit(2);
        std::vector<ReplaceFile*> replaces{&list};
        FolderChanges folders;
        folders.removes.push_back("C:\\T");
        std::string failed;
        (void)CommitWorkFiles(replaces, {}, folders, failed);
    });
    ASSERT_TRUE(taskDelete.WaitStopped());
    ForgetTouchedFolders();
    Look();  // this program looks at the task's folder while the delete stands
    ASSERT_TRUE(fs::is_directory(machine.Host("C:\\T")));
    taskDelete.Kill();
    const bool saved = WriteFileReplacing(kA, "saved A");
    EXPECT_FALSE(ListDirectory("C:\\*.*").Failed());  // the task list's folder
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\LIST.DAT"), "new list");
    EXPECT_FALSE(saved) << "a save told written into a task being removed";
    EXPECT_FALSE(fs::exists(machine.Root() / "C" / "T"));
    EXPECT_TRUE(Records().empty());
}

// The recovery moves, removes or writes over only the files whose identity its record gives: a
// file put at a target since, or an old file at neither name, is not put right and is told.
TEST_F(CommitAmongProgramsTest, ARecoveryNeverWritesOverAFileItsRecordDoesNotKnow) {
    const fs::path a = machine.Host(kA);
    const fs::path work = machine.Host("C:\\T\\DATA\\~QVWWWWW.$$$.043");
    const fs::path kept = fs::path(work.string() + "K");
    enum class Setup {
        PersonsFileAtTarget,
        PersonsFileAtTargetOldKept,
        OldAtNeitherName,
        RestoredFileTookTheWorkFilesInode,
        RestoredFileTookTheWorkFilesInodeNoBirth,
        NewFileInPlaceKnownByInodeAlone,
    };
    const struct {
        const char* what;
        const char* ext;
        Setup setup;
    } cases[] = {
        {"finishing over a file put at the target since", ".QVC", Setup::PersonsFileAtTarget},
        {"undoing over a file put at the target since", ".QVU", Setup::PersonsFileAtTargetOldKept},
        {"undoing with the old file at neither name", ".QVU", Setup::OldAtNeitherName},
        {"finishing with a restored file under the lost work file's inode", ".QVC", Setup::RestoredFileTookTheWorkFilesInode},
        {"the same where the file system keeps no birth time", ".QVC", Setup::RestoredFileTookTheWorkFilesInodeNoBirth},
        {"finishing by a record that knows its files by device and inode alone", ".QVC", Setup::NewFileInPlaceKnownByInodeAlone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(machine.Root() / ".commits");
        for (const fs::path& p : {work, kept}) fs::remove(p);
        machine.WriteFile(kA, "old A");
        const FileId old = IdOf(a);
        machine.WriteFile("C:\\T\\DATA\\~QVWWWWW.$$$.043", "new A");
        FileId made = IdOf(work);
        std::string expected;
        switch (c.setup) {
        case Setup::PersonsFileAtTargetOldKept:
            fs::create_hard_link(a, kept);
            [[fallthrough]];
        case Setup::PersonsFileAtTarget:
            fs::remove(a);
            machine.WriteFile(kA, "the person's A");
            expected = "the person's A";
            break;
        case Setup::OldAtNeitherName:
            fs::remove(a);
            break;
        case Setup::RestoredFileTookTheWorkFilesInode:
            fs::remove(a);
            fs::rename(work, a);  // as if the restored file had taken the work file's inode
            machine.WriteFile(kA, "restored A");
            made = IdOf(a);
            made.birth += 1;
            expected = "restored A";
            break;
        case Setup::RestoredFileTookTheWorkFilesInodeNoBirth:
            made.birth = 0;  // the work file's size and write time tell it
            fs::remove(a);
            fs::rename(work, a);
            machine.WriteFile(kA, "restored A");
            ASSERT_EQ(IdOf(a).ino, made.ino);
            expected = "restored A";
            break;
        case Setup::NewFileInPlaceKnownByInodeAlone:
            made = FileId{made.dev, made.ino};  // as a version 2 record gives it
            fs::remove(a);
            fs::rename(work, a);  // the work file in place: nothing tells whether it is that file
            expected = "new A";
            break;
        }
        fs::create_directories(machine.Root() / ".commits");
        std::ofstream(machine.Root() / ".commits" / (std::string("0000000000000001AAAAA") + c.ext), std::ios::binary)
            << FormatCommitRecord({{a, work, kept, true, false, old, made}});
        ForgetTouchedFolders();
        EXPECT_FALSE(RecoverCommits());
        const std::vector<RecoveredCommit> told = TakeRecoveredCommits();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].failed);
        EXPECT_EQ(told[0].notRight, std::vector<fs::path>{a});
        if (!expected.empty()) EXPECT_EQ(Raw("A.043"), expected);
        if (c.setup == Setup::OldAtNeitherName) EXPECT_FALSE(fs::exists(a));
        EXPECT_FALSE(Records().empty()) << "kept for a person to look at";
    }
}

// The lock that marks a live program is kept when another program's sweep is refused: a third
// program's first look never removes this program's work files.
TEST_F(CommitAmongProgramsTest, ALiveProgramsWorkFileIsNeverSweptWhenAnotherEnds) {
    machine.WriteFile("C:\\T\\PARA\\~QVLEFT1.$$$.FHB", "left by a program that ended");
    ReplaceFile mine(kA, ".043");
    ASSERT_TRUE(mine.WriteWork("new A") && mine.Flush());
    {
        OtherProgram second([] {
            ReplaceFile its(kB, ".043");  // a program with work files of its own
            (void)its.WriteWork("its B");
        });
        ASSERT_TRUE(second.WaitReady());
        ForgetTouchedFolders();
        EXPECT_FALSE(ListDirectory("C:\\T\\PARA\\*.*").Failed());  // this program's sweep, refused: not alone
        EXPECT_EQ(test::WorkFilesIn(machine, "C:\\T\\PARA\\").size(), 1u);
        second.Release();
    }
    OtherProgram third([] {
        ForgetTouchedFolders();
        (void)ListDirectory(kData + "*.*");
    });
    ASSERT_TRUE(third.WaitReady());
    third.Release();
    EXPECT_TRUE(fs::exists(mine.WorkHost().path)) << "this program's live work file was swept";
    EXPECT_TRUE(mine.Commit());
    EXPECT_EQ(machine.ReadFile(kA), "new A");
}

// A recovery step that fails once (a failing disk): the record stays with every file it names,
// a look at the folder sweeps none of them, the start tells the commit as not put right, naming
// its files, and the next start finishes it.
TEST_F(CommitAmongProgramsTest, ARecoveryStepFailingOnceKeepsTheRecordAndItsFiles) {
    CutRunAt(2);  // A in place, B's work file still on its way
    EXPECT_EQ(Raw("A.043"), "new A");
    FaultInjector::FailNth(FileOp::Rename, 1);
    EXPECT_FALSE(RecoverCommits());
    FaultInjector::Clear();
    std::vector<RecoveredCommit> told = TakeRecoveredCommits();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].failed);
    EXPECT_FALSE(told[0].notRight.empty());
    EXPECT_FALSE(Records().empty());

    // Nothing the record names is swept; the next start finishes it.
    Look();
    EXPECT_EQ(RawWorkFiles(), 3u);
    ForgetTouchedFolders();
    EXPECT_TRUE(RecoverCommits());
    told = TakeRecoveredCommits();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].finished);
    EXPECT_FALSE(told[0].failed);
    Look();
    EXPECT_EQ(Files(), New());
}

// A commit whose work file is gone (swept by something else, a disk that lost it) is told as not
// finished, naming the file, never as finished; nothing is put over what stands.
TEST_F(CommitAmongProgramsTest, ACommitWhoseFilesAreGoneIsNeverToldFinished) {
    CutRunAt(2);
    for (const auto& [name, bytes] : RawFiles()) {
        if (IsWorkFileName(name) && name.back() != 'K') fs::remove(data_ / name);
    }
    ForgetTouchedFolders();
    EXPECT_FALSE(RecoverCommits());
    const std::vector<RecoveredCommit> told = TakeRecoveredCommits();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].failed);
    ASSERT_EQ(told[0].notRight.size(), 1u);
    EXPECT_EQ(told[0].notRight[0], hostB_);
    EXPECT_EQ(Raw("B.043"), "old B");
}

// An undo whose files are gone: a file standing at a target that had none is not the record's:
// it stays, and the commit is told not put right.
TEST_F(CommitAmongProgramsTest, AnUndoNeverRemovesAFileItDidNotPutThere) {
    const fs::path target = machine.Host("C:\\T\\DATA\\NEW.043");
    const fs::path work = machine.Host("C:\\T\\DATA\\~QVNNNNN.$$$.043");
    machine.WriteFile("C:\\T\\DATA\\NEW.043", "another program's file");
    const std::vector<CommitEntry> entries = {
        {target, work, fs::path(work.string() + "K"), false, false, {}, FileId{1, 12345}},
    };
    fs::create_directories(machine.Root() / ".commits");
    std::ofstream(machine.Root() / ".commits" / "0000000000000001AAAAA.QVU", std::ios::binary) << FormatCommitRecord(entries);
    EXPECT_FALSE(RecoverCommits());
    EXPECT_EQ(machine.ReadFile("C:\\T\\DATA\\NEW.043"), "another program's file");
    const std::vector<RecoveredCommit> told = TakeRecoveredCommits();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].failed);
    EXPECT_EQ(told[0].notRight, std::vector<fs::path>{target});
}

// Records that name what a commit never names are refused and nothing of them is done: each is
// moved out of the way where a person finds it, said once, and no work file it names is swept
// while it lies there (any other left behind is). Two records of one target are put right in the
// order they were made.
TEST_F(CommitAmongProgramsTest, ARecordIsTrustedNoFurtherThanItsShape) {
    const fs::path a = machine.Host(kA);
    const fs::path work = machine.Host("C:\\T\\DATA\\~QVWWWWW.$$$.043");
    const fs::path outside = machine.Root() / "outside.txt";
    machine.WriteFile("C:\\T\\DATA\\~QVWWWWW.$$$.043", "work");
    const FileId oldA = IdOf(a);
    const FileId made = IdOf(work);
    const struct {
        const char* what;
        CommitEntry entry;
        bool ids = true;  // the identities a sound record gives
    } cases[] = {
        {"a target outside every drive", {outside, outside.parent_path() / "~QVWWWWW.$$$.TXT", outside.parent_path() / "~QVWWWWW.$$$.TXTK", true}},
        {"a relative target", {"T/DATA/A.043", "T/DATA/~QVWWWWW.$$$.043", "T/DATA/~QVWWWWW.$$$.043K", true}},
        {"a target climbing out", {machine.Host("C:\\T") / ".." / ".." / "outside.txt", work, fs::path(work.string() + "K"), true}},
        {"a control byte in a name", {fs::path(a.string() + "\x01"), work, fs::path(work.string() + "K"), true}},
        {"a work file in another folder", {a, machine.Host("C:\\T") / "~QVWWWWW.$$$.043", fs::path(work.string() + "K"), true}},
        {"a work file that is no work name", {a, machine.Host("C:\\T\\DATA\\B.043"), fs::path(work.string() + "K"), true}},
        {"a second name that is no work name", {a, work, machine.Host("C:\\T\\DATA\\B.043"), true}},
        {"a replacement without the new file's identity", {a, work, fs::path(work.string() + "K"), true, false, oldA, {}}, false},
        {"an old file without its identity", {a, work, fs::path(work.string() + "K"), true, false, {}, made}, false},
        {"a removal without the old file's identity", {a, {}, fs::path(work.string() + "K"), true}, false},
        {"a folder removal without its identity", {machine.Host("C:\\T"), {}, machine.Host("C:\\~QVWWWWW.$$$K"), true, true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommitEntry entry = c.entry;
        if (c.ids) {
            entry.old = oldA;
            entry.made = made;
        }
        EXPECT_FALSE(CommitRecordSound({entry}));
        std::ofstream(outside, std::ios::binary) << "outside";
        machine.WriteFile("C:\\T\\DATA\\~QVWWWWW.$$$.043", "work");
        fs::create_directories(machine.Root() / ".commits");
        std::ofstream(machine.Root() / ".commits" / "0000000000000001AAAAA.QVC", std::ios::binary)
            << FormatCommitRecord({entry});
        ForgetTouchedFolders();
        EXPECT_TRUE(RecoverCommits());
        const std::vector<RecoveredCommit> told = TakeRecoveredCommits();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].unreadable);
        EXPECT_EQ(told[0].setAside, machine.Root() / "damaged-commits" / "0000000000000001AAAAA.QVC");
        EXPECT_TRUE(fs::exists(told[0].setAside));
        EXPECT_EQ(machine.ReadFile(kA), "old A");
        EXPECT_EQ(machine.ReadFile("C:\\T\\DATA\\B.043"), "old B");
        EXPECT_TRUE(fs::exists(outside));
        EXPECT_TRUE(fs::is_directory(machine.Host("C:\\T")));
        machine.WriteFile("C:\\T\\DATA\\~QVLEFT1.$$$.043", "left by a program that ended");
        ForgetTouchedFolders();
        Look();
        // One that does not parse may name any: nothing is swept while it lies there.
        std::vector<CommitEntry> named;
        const bool parses = ParseCommitRecord(FormatCommitRecord({entry}), named);
        EXPECT_EQ(fs::exists(work), !parses || entry.work == work || entry.kept == work)
            << "a work file swept while a record naming it lies set aside, or one it does not name kept";
        EXPECT_EQ(fs::exists(machine.Host("C:\\T\\DATA\\~QVLEFT1.$$$.043")), !parses)
            << "a work file no record names kept while a record lies set aside";
        fs::remove(machine.Host("C:\\T\\DATA\\~QVLEFT1.$$$.043"));
        ForgetTouchedFolders();
        EXPECT_TRUE(RecoverCommits());
        EXPECT_TRUE(TakeRecoveredCommits().empty()) << "said once";
        fs::remove_all(machine.Root() / ".commits");
        fs::remove_all(machine.Root() / "damaged-commits");
    }
    fs::remove(work);

    // Two records of A, the later made first in the folder's order or not: the later wins.
    const fs::path w1 = machine.Host("C:\\T\\DATA\\~QVONEON.$$$.043");
    const fs::path w2 = machine.Host("C:\\T\\DATA\\~QVTWOTW.$$$.043");
    machine.WriteFile("C:\\T\\DATA\\~QVONEON.$$$.043", "first run");
    machine.WriteFile("C:\\T\\DATA\\~QVTWOTW.$$$.043", "second run");
    fs::create_directories(machine.Root() / ".commits");
    // The second run's old file is the first run's new one.
    std::ofstream(machine.Root() / ".commits" / "0000000000000002ZZZZZ.QVC", std::ios::binary)
        << FormatCommitRecord({{a, w2, fs::path(w2.string() + "K"), true, false, IdOf(w1), IdOf(w2)}});
    std::ofstream(machine.Root() / ".commits" / "0000000000000001AAAAA.QVC", std::ios::binary)
        << FormatCommitRecord({{a, w1, fs::path(w1.string() + "K"), true, false, IdOf(a), IdOf(w1)}});
    ForgetTouchedFolders();
    EXPECT_TRUE(RecoverCommits());
    EXPECT_EQ(machine.ReadFile(kA), "second run");
}

// A commit another program finished while this one ran is said at the next start of any program
// (the person who ran it may start another program to look, and must not run it again), once.
TEST_F(CommitAmongProgramsTest, ACommitARunningProgramFinishedIsSaidAtTheNextStart) {
    CutRunAt(2);
    Look();  // a running program's look finishes it; its window says nothing of it
    EXPECT_EQ(Files(), New());
    (void)TakeRecoveredCommits();

    ForgetTouchedFolders();  // as the next start
    EXPECT_TRUE(RecoverCommits());
    std::vector<RecoveredCommit> told = TakeRecoveredCommits();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].finished);
    EXPECT_FALSE(told[0].failed);
    EXPECT_EQ(told[0].targets, (std::vector<fs::path>{machine.Host(kA), hostB_}));

    ForgetTouchedFolders();
    EXPECT_TRUE(RecoverCommits());
    EXPECT_TRUE(TakeRecoveredCommits().empty()) << "said once";
}

// The commit folder's state is noted before it is listed: a record another program makes while a
// look at the folder runs, after its listing, is seen at the next touch and its commit put right
// before anything of its folder is read.
TEST_F(CommitAmongProgramsTest, ARecordMadeWhileTheCommitFolderIsLookedAtIsSeenAtTheNextTouch) {
    const fs::path commits = machine.Root() / ".commits";
    // A commit of A whose program ended, for the look to find: A's work file not yet in place.
    const auto deadCommit = [&](const std::string& target, const std::string& record) {
        const fs::path host = machine.Host(target);
        const fs::path work = host.parent_path() / ("~QV" + record.substr(16, 5) + ".$$$.043");
        std::ofstream(work, std::ios::binary) << "new " << host.stem().string();
        fs::create_directories(commits);
        std::ofstream(commits / (record + ".TMP"), std::ios::binary)
            << FormatCommitRecord({{host, work, fs::path(work.string() + "K"), true, false, IdOf(host), IdOf(work)}});
        fs::rename(commits / (record + ".TMP"), commits / (record + ".QVC"));  // as a commit makes it whole
    };
    deadCommit(kA, "0000000000000001AAAAA");
    OtherProgram running([&] {
        ForgetTouchedFolders();
        FaultInjector::StopNth(FileOp::Open, 1);  // the listing made, before the record found is opened
        Look();
        Look();  // its next touch of the folder
    });
    ASSERT_TRUE(running.WaitStopped());
    ASSERT_EQ(Raw("A.043"), "old A") << "stopped before the record it listed was put right";
    deadCommit(kB, "0000000000000002BBBBB");
    running.Continue();
    ASSERT_TRUE(running.WaitReady());
    EXPECT_EQ(Raw("A.043"), "new A");
    EXPECT_EQ(Raw("B.043"), "new B") << "a record made after the listing was not seen at the next touch";
    EXPECT_TRUE(Records().empty());
    running.Release();
}

// What a running program put right is kept for the next start to say; where that note cannot be
// written, it is said at once (naming the note), never dropped in silence.
TEST_F(CommitAmongProgramsTest, ACommitPutRightWhoseNoteDidNotWriteIsSaidAtOnce) {
    static std::vector<fs::path> said;
    said.clear();
    TellUnwrittenNotesWith([](const fs::path& note) { said.push_back(note); });
    CutRunAt(2);
    const fs::path note = machine.Root() / ".told-commits" / (fs::path(Records().at(0)).stem().string() + ".QVS");
    FaultInjector::FailAt(FileOp::Open, FilePlace{note});
    Look();
    FaultInjector::Clear();
    TellUnwrittenNotesWith(nullptr);
    EXPECT_EQ(Files(), New());
    EXPECT_EQ(said, std::vector<fs::path>{note});
    EXPECT_FALSE(fs::exists(note));
}

// A commit that could not be put right (its work file gone) is said at every start until every
// file it names is whole again, by the run again or every file restored from a backup: then it
// ends, said no more, and what it kept is swept as left behind. One file restored while another
// stays the run's new one is still a mix, and still said; a file the run removed that is still
// gone is whole as the run again leaves it.
TEST_F(CommitAmongProgramsTest, ACommitThatCouldNotBePutRightEndsOnceEveryFileIsWholeAgain) {
    const fs::path c043 = machine.Host("C:\\T\\DATA\\C.043");
    // A's work file lost with B's old file kept aside and C removed: A is not put right.
    const auto lostWithARemoval = [&] {
        const fs::path work = data_ / "~QVLOSTA.$$$.043";
        RecordReplacingAAndRemovingC(work, data_ / "~QVGONEC.$$$K");
        fs::remove(work);
    };
    const auto workFileLost = [&] {
        CutRunAt(2);
        LoseWorkFiles();
    };
    const auto write = [&](const std::string& file, const std::string& bytes) {
        return [this, file, bytes] { machine.WriteFile(file, bytes); };
    };
    const struct {
        const char* what;
        std::function<void()> cut;
        std::vector<std::function<void()>> remedies;  // each but the last leaves it said
        std::map<std::string, std::string> after;
    } cases[] = {
        {"the run again", workFileLost, {[] { EXPECT_TRUE(Run()); }}, New()},
        {"one file restored from a backup, then the other", workFileLost,
         {write(kB, "old B restored"), write(kA, "old A restored")},
         {{"A.043", "old A restored"}, {"B.043", "old B restored"}}},
        {"the run again, its removed file still gone", lostWithARemoval, {write(kA, "new A again")},
         {{"A.043", "new A again"}, {"B.043", "old B"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        c.cut();
        for (int start = 1; start <= 2; ++start) {
            ForgetTouchedFolders();
            EXPECT_FALSE(RecoverCommits());
            const std::vector<RecoveredCommit> told = TakeRecoveredCommits();
            ASSERT_EQ(told.size(), 1u);
            EXPECT_TRUE(told[0].failed);
        }
        for (std::size_t i = 0; i < c.remedies.size(); ++i) {
            c.remedies[i]();
            ForgetTouchedFolders();
            const bool last = i + 1 == c.remedies.size();
            EXPECT_EQ(RecoverCommits(), last);
            const std::vector<RecoveredCommit> told = TakeRecoveredCommits();
            EXPECT_EQ(told.size(), last ? 0u : 1u) << "after remedy " << i + 1;
            EXPECT_EQ(Records().empty(), last);
        }
        Look();
        EXPECT_EQ(Files(), c.after);
        EXPECT_EQ(RawWorkFiles(), 0u);
    }
}

// A note of files written since, beside a record, ends it only when it names every file of the
// record and each was written since: the roll is tried first, and a note that names other files
// (of an earlier shape, or not) ends nothing, nor lets the record's second names be swept.
TEST_F(CommitAmongProgramsTest, ANoteNamingOtherFilesEndsNoRecord) {
    const fs::path c043 = machine.Host("C:\\T\\DATA\\C.043");
    for (const char* header : {"QV MIX 1\n", "QV MIX 2\n", "QV MIX 3\n"}) {
        for (const bool workLost : {false, true}) {
            SCOPED_TRACE(testing::Message() << header << (workLost ? "B's work file lost" : "B on its way"));
            Afresh();
            machine.WriteFile("C:\\T\\DATA\\C.043", "written since");
            CutRunAt(2);
            if (workLost) LoseWorkFiles();
            for (const std::string& name : Records()) {
                const fs::path note = machine.Root() / ".commits" / (fs::path(name).stem().string() + ".QVM");
                ASSERT_TRUE(WriteNote(note, std::string(header) + c043.string() + "\t1:2:3:4.5\n", false));
            }
            ForgetTouchedFolders();
            EXPECT_EQ(RecoverCommits(), !workLost);
            const std::vector<RecoveredCommit> told = TakeRecoveredCommits();
            ASSERT_EQ(told.size(), 1u);
            if (!workLost) {
                EXPECT_TRUE(told[0].finished);
                EXPECT_FALSE(told[0].failed);
                EXPECT_EQ(Raw("A.043"), "new A");
                EXPECT_EQ(Raw("B.043"), "new B");
                continue;
            }
            EXPECT_TRUE(told[0].failed);
            EXPECT_FALSE(Records().empty());
            Look();
            EXPECT_EQ(RawWorkFiles(), 2u) << "the old files' second names, their only copies, stay";
        }
    }
}

// A record not put right ends only when its files are written again: a change that writes nothing
// (of mode, or a new link, as a link copy to the trash makes) is no remedy, whatever note an
// earlier program left. It is said at every start and the old A's second name, its only copy,
// stays; a write of every file then ends it.
TEST_F(CommitAmongProgramsTest, AChangeThatWritesNothingEndsNoRecord) {
    const fs::path links = machine.Root() / "links";
    const auto chmod = [&] {
        for (const std::string& file : {kA, kB}) {
            fs::permissions(machine.Host(file), fs::perms::group_write, fs::perm_options::add);
        }
    };
    // What an earlier program noted: each file's change time (its note of that shape), then a chmod.
    const auto changeTimeNote = [&] {
        std::string body = "QV MIX 2\n";
        for (const std::string& file : {kA, kB}) {
            struct stat st {};
            ASSERT_EQ(::lstat(machine.Host(file).c_str(), &st), 0);
            body += machine.Host(file).string() + '\t' + std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
                    std::to_string(st.st_size) + ':' + std::to_string(st.st_ctim.tv_sec) + '.' +
                    std::to_string(st.st_ctim.tv_nsec) + '\n';
        }
        for (const std::string& name : Records()) {
            if (fs::path(name).extension() != ".QVM") continue;
            ASSERT_TRUE(WriteNote(machine.Root() / ".commits" / name, body, false));
        }
        chmod();
    };
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a change of mode", chmod},
        {"a new link to each", [&] {
             fs::create_directories(links);
             fs::create_hard_link(machine.Host(kA), links / "A");
             fs::create_hard_link(machine.Host(kB), links / "B");
         }},
        {"a note of their change times, then a change of mode", changeTimeNote},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        fs::remove_all(links);
        CutRunAt(2);  // A in place, B on its way
        LoseWorkFiles();
        ExpectSaidNotPutRight();
        c.change();
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            ExpectSaidNotPutRight();
            Look();
            EXPECT_EQ(RawWorkFiles(), 2u) << "the old files' second names, their only copies, stay";
        }
        machine.WriteFile(kA, "old A restored");
        machine.WriteFile(kB, "old B restored");
        ForgetTouchedFolders();
        EXPECT_TRUE(RecoverCommits());
        EXPECT_TRUE(TakeRecoveredCommits().empty());
        EXPECT_TRUE(Records().empty());
        Look();
        EXPECT_EQ(RawWorkFiles(), 0u);
    }
    fs::remove_all(links);
}

// A note beside a record that names not every file of it, each with a standing the recovery
// takes, is no note: it is written anew from what stands. Touches with nothing written keep
// saying the record (A holds the person's file, C removed) and keep the new A on its way.
TEST_F(CommitAmongProgramsTest, ANoteNotNamingEveryFileAsItStoodIsWrittenAnew) {
    const fs::path a = machine.Host(kA);
    const fs::path c043 = machine.Host("C:\\T\\DATA\\C.043");
    const fs::path work = data_ / "~QVMINEA.$$$.043";
    const fs::path keptC = data_ / "~QVGONEC.$$$K";
    const struct {
        const char* what;
        std::string lines;  // after the header; what stands now at A is not what they say
    } cases[] = {
        {"naming A alone", a.string() + "\t1:2:3:4.5\n"},
        {"naming both, A's standing not one the recovery takes", a.string() + "\tstale\n" + c043.string() + "\t-\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        RecordReplacingAAndRemovingC(work, keptC);
        fs::remove(a);
        std::ofstream(a, std::ios::binary) << "the person's A";  // around the layer, which would look at the record
        ASSERT_TRUE(WriteNote(machine.Root() / ".commits" / "0000000000000001AAAAA.QVM", "QV MIX 3\n" + c.lines, false));
        for (int touch = 1; touch <= 3; ++touch) {
            SCOPED_TRACE(touch);
            ExpectSaidNotPutRight();
            Look();
            EXPECT_EQ(Raw(work.filename().string()), "new A") << "the new A's work copy was swept at touch " << touch;
            EXPECT_EQ(Raw(keptC.filename().string()), "old C");
        }
    }
}

// A machine root whose file system takes no byte locks (a home on a network file system): a
// commit stopped part way is left to its live program, never taken for one that ended, and once
// that program is killed the running program's next look finishes it and tells it.
TEST_F(CommitAmongProgramsTest, OnARootWithoutLocksACutCommitIsFinishedOnceItsProgramEnded) {
    RefuseByteLocks(true);  // in the other program too
    Look();
    OtherProgram load([&] {
        FaultInjector::StopNth(FileOp::Rename, 2);
        (void)Run();
    });
    ASSERT_TRUE(load.WaitStopped());
    ForgetTouchedFolders();
    EXPECT_TRUE(RecoverCommits());
    EXPECT_TRUE(TakeRecoveredCommits().empty());
    EXPECT_EQ(Raw("A.043"), "new A");
    EXPECT_EQ(Raw("B.043"), "old B");
    EXPECT_EQ(RawWorkFiles(), 3u) << "the live commit's work file and second names stay";

    load.Kill();
    Look();
    EXPECT_EQ(Files(), New());
    EXPECT_TRUE(Records().empty()) << ::testing::PrintToString(Records());
    const std::vector<RecoveredCommit> told = TakeRecoveredCommits();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].finished);
    EXPECT_FALSE(told[0].failed);
}

// On a root without byte locks, a commit is put right only when its owner is known to be this
// machine's and ended: a machine cloned from this one (or left with a default name) shares its
// name but runs its own boot, and a container on this system numbers its own processes; their
// commits are left as they stand and said. A boot this machine ran before a restart is its own.
TEST_F(CommitAmongProgramsTest, OnARootWithoutLocksOnlyThisMachinesEndedCommitIsPutRight) {
    RefuseByteLocks(true);
    const ProcessOwner self = ProcessOwner::Self();
    const std::string otherBoot = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";
    const struct {
        const char* what;
        std::string boot;
        std::string space;
        bool ranHere;  // the boot is one this machine ran
        bool putRight;
        bool listOpen = false;  // another user may write the list of this machine's boots
    } cases[] = {
        {"a machine of the same name running now", otherBoot, self.space, false, false},
        {"another container of this system", self.boot, "pid:[1]", false, false},
        {"this machine before a restart", otherBoot, self.space, true, true},
        {"a boot a list others may write calls this machine's", otherBoot, self.space, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Afresh();
        CutRunAt(2);  // A in place, B on its way; its owner noted beside the record
        if (c.ranHere) {
            std::ofstream(machine.Root().string() + ".boots", std::ios::app) << c.boot << '\n';
        }
        fs::permissions(machine.Root().string() + ".boots", fs::perms::group_write | fs::perms::others_write,
                        c.listOpen ? fs::perm_options::add : fs::perm_options::remove);
        ProcessOwner owner = self;
        owner.boot = c.boot;
        owner.space = c.space;
        owner.pid = 1;  // a process number whatever it is here
        for (const std::string& name : Records()) {
            if (fs::path(name).extension() == ".QVO") {
                ASSERT_TRUE(WriteNote(machine.Root() / ".commits" / name, "QV OWNER 1\n" + owner.Format() + "\n", false));
            }
        }
        ForgetTouchedFolders();
        (void)RecoverCommits();
        const std::vector<RecoveredCommit> told = TakeRecoveredCommits();
        ASSERT_EQ(told.size(), 1u);
        if (c.putRight) {
            EXPECT_TRUE(told[0].finished);
            EXPECT_FALSE(told[0].failed);
            EXPECT_EQ(Files(), New());
            continue;
        }
        EXPECT_TRUE(told[0].ownerUnknown);
        EXPECT_EQ(told[0].owner, self.host);
        EXPECT_EQ(Raw("A.043"), "new A");
        EXPECT_EQ(Raw("B.043"), "old B");
        EXPECT_EQ(RawWorkFiles(), 3u) << "the other machine's work file and second names stay";
    }
}

// A program killed in its commit leaves its claim: it goes at the next program's first look (with
// or without byte locks), as the commit is put right; a live commit's claim stays meanwhile.
TEST_F(CommitAmongProgramsTest, AClaimOfAProgramKilledInItsCommitGoesAtTheNextLook) {
    const fs::path claims = machine.Root() / ".claims";
    const auto claimed = [&] {
        std::size_t n = 0;
        std::error_code ec;
        for (fs::directory_iterator it(claims, ec), end; !ec && it != end; it.increment(ec)) {
            n += it->path().extension() == ".QVA" ? 1 : 0;
        }
        return n;
    };
    for (const bool locks : {true, false}) {
        SCOPED_TRACE(locks ? "with byte locks" : "on a root without them");
        Afresh();
        fs::remove_all(claims);
        RefuseByteLocks(!locks);  // in the other program too
        OtherProgram run([] {
            FaultInjector::StopNth(FileOp::Rename, 2);
            ::_exit(Run() ? 0 : 3);
        });
        ASSERT_TRUE(run.WaitStopped());
        ForgetTouchedFolders();
        Look();
        EXPECT_EQ(claimed(), 1u) << "a live commit's claim went";
        run.Kill();
        ForgetTouchedFolders();
        Look();
        EXPECT_EQ(claimed(), 0u);
        EXPECT_FALSE(fs::exists(claims)) << "nothing of the claims stays in the machine root";
        EXPECT_EQ(Files(), New());
        RefuseByteLocks(false);
    }
}

// On a root without byte locks, a claim is taken for ended only when its owner is this machine's
// and ended (of a boot it ran before a restart). One of a machine that may still run (another of
// the same name, or a boot this machine does not know) stays: a start says it, naming the file
// and the machine, and the layer names that machine for a refusal of the file as in use.
TEST_F(CommitAmongProgramsTest, OnARootWithoutLocksAClaimOfAnotherMachineStaysAndIsSaid) {
    RefuseByteLocks(true);
    NoteThisBoot();  // this machine's boots, as a note of its own begins them
    const fs::path claims = machine.Root() / ".claims";
    const fs::path note = claims / "0000000000000001-1-0.QVA";
    ProcessOwner owner = ProcessOwner::Self();
    owner.boot = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";
    owner.pid = 1;
    for (const bool ranHere : {false, true}) {
        SCOPED_TRACE(ranHere ? "this machine before a restart" : "a machine of the same name running now");
        Afresh();
        if (ranHere) std::ofstream(machine.Root().string() + ".boots", std::ios::app) << owner.boot << '\n';
        fs::permissions(machine.Root().string() + ".boots", fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        fs::create_directories(claims);
        ASSERT_TRUE(WriteNote(note, "O\t" + owner.Format() + "\nT\t" + machine.Host(kA).string() + "\n", false));
        ForgetTouchedFolders();
        EXPECT_TRUE(RecoverCommits());
        const std::vector<RecoveredCommit> told = TakeRecoveredCommits();
        const bool saved = WriteFileReplacing(kA, "saved here");
        if (ranHere) {
            EXPECT_TRUE(told.empty());
            EXPECT_FALSE(fs::exists(note));
            EXPECT_TRUE(saved);
            EXPECT_EQ(UnknownClaimerOf(kA), "");
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].claim);
        EXPECT_TRUE(told[0].ownerUnknown);
        EXPECT_EQ(told[0].owner, owner.host);
        EXPECT_EQ(told[0].targets, std::vector<fs::path>{machine.Host(kA)});
        EXPECT_TRUE(fs::exists(note));
        EXPECT_FALSE(saved);
        EXPECT_TRUE(RefusedAsHeld(kA));
        // Named as each refusal names it: a database without its folder (as the data collection
        // names it), a folder refused as a whole for the file below it.
        for (const char* named : {"c:\\t\\data\\a.043", "A.043", "C:\\T\\DATA", "C:\\T\\DATA\\"}) {
            EXPECT_EQ(UnknownClaimerOf(named), owner.host) << named;
        }
        for (const char* named : {kB.c_str(), "B.043", "C:\\T\\DAT", "C:\\T\\DATA\\A.04"}) {
            EXPECT_EQ(UnknownClaimerOf(named), "") << named;
        }
        EXPECT_EQ(Raw("A.043"), "old A");
        fs::remove(note);
    }
}

// A program whose live lock its file system refused is still seen running: another program's
// first look never sweeps its work file, and sweeps it once that program ended.
TEST_F(CommitAmongProgramsTest, AProgramWhoseLiveLockWasRefusedKeepsItsWorkFiles) {
    OtherProgram second([] {
        RefuseByteLocks(true);
        auto* its = new ReplaceFile(kB, ".043");  // its work file lives until the program ends
        (void)its->WriteWork("its B");
    });
    ASSERT_TRUE(second.WaitReady());
    ForgetTouchedFolders();
    Look();
    EXPECT_EQ(RawWorkFiles(), 1u) << "a live program's work file was swept";
    second.Kill();
    ForgetTouchedFolders();
    Look();
    EXPECT_EQ(RawWorkFiles(), 0u);
}

// A target whose look-up fails may be there: the commit fails before its record, nothing changes.
// A record that cannot be written names the commit folder.
TEST_F(CommitAmongProgramsTest, AFailedLookUpOrRecordFailsTheCommitBeforeAnythingChanges) {
    ReplaceFile a(kA, ".043");
    ReplaceFile b(kB, ".043");
    ASSERT_TRUE(a.WriteWork("new A") && b.WriteWork("new B"));
    FileCommit commit;
    commit.Replace(machine.Host(kA), a.WorkHost().path);
    commit.Replace(machine.Host(kB), b.WorkHost().path);
    FaultInjector::FailAt(FileOp::Info, FilePlace{machine.Host(kB)});
    EXPECT_FALSE(commit.Run());
    FaultInjector::Clear();
    EXPECT_EQ(commit.LastFailure(), FileCommit::Failure::LookUp);
    EXPECT_EQ(commit.FailedTarget(), machine.Host(kB));
    EXPECT_EQ(Files(), Old());

    std::ofstream(machine.Root() / ".commits", std::ios::binary) << "not a folder";
    std::string failed;
    EXPECT_FALSE(Run(&failed));
    EXPECT_NE(failed.find(".commits"), std::string::npos) << failed;
    EXPECT_EQ(Files(), Old());
    fs::remove(machine.Root() / ".commits");
}

// Folders in a commit: one built beside its target put in place, one removed whole, with a file,
// all or none.
TEST_F(CommitAmongProgramsTest, FoldersGoInPlaceAndAwayWithTheFiles) {
    machine.WriteFile("C:\\T\\OLD\\X.043", "old task");
    WorkFolder built("C:\\T\\");
    ASSERT_TRUE(built.Made());
    machine.WriteFile(built.Path() + "Y.043", "new task");
    ReplaceFile list("C:\\T\\CONFIG.QVF", ".QVF");
    ASSERT_TRUE(list.WriteWork("list") && list.Flush());
    std::vector<ReplaceFile*> replaces{&list};
    FolderChanges folders;
    folders.places.emplace_back("C:\\T\\NEW\\", built.Path());
    folders.removes.push_back("C:\\T\\OLD\\");
    std::string failed;
    ASSERT_TRUE(CommitWorkFiles(replaces, {}, folders, failed)) << failed;
    built.Placed();
    EXPECT_EQ(machine.ReadFile("C:\\T\\NEW\\Y.043"), "new task");
    EXPECT_FALSE(fs::exists(machine.Host("C:\\T") / "OLD"));
    EXPECT_EQ(machine.ReadFile("C:\\T\\CONFIG.QVF"), "list");
    EXPECT_TRUE(test::WorkFilesIn(machine, "C:\\T\\").empty());
}

}  // namespace
}  // namespace qv::files
