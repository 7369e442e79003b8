#include "platform/files/FileCommit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/files/CommitRecovery.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/OpenFileLimit.h"
#include "platform/files/ShareMode.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WorkNames.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/MachineRoot.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kFolders = {"C:\\T\\DATA\\", "C:\\T\\PARA\\"};

class FileCommitTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        FaultInjector::Clear();
        Reset();
    }
    void TearDown() override { FaultInjector::Clear(); }

    // Three old files in two folders; the run replaces two, adds one and removes one.
    void Reset() const {
        for (const std::string& folder : kFolders) (void)RemoveTree(machine.Host(folder));
        machine.WriteFile("C:\\T\\DATA\\A.043", "old A");
        machine.WriteFile("C:\\T\\DATA\\B.043", "old B");
        machine.WriteFile("C:\\T\\PARA\\GONE.FHB", "to be removed");
    }

    // The run: every work file written, then one commit.
    bool Run() const {
        ReplaceFile a("C:\\T\\DATA\\A.043", ".043");
        ReplaceFile b("C:\\T\\DATA\\B.043", ".043");
        ReplaceFile c("C:\\T\\PARA\\NEW.FHB", ".FHB");
        if (!a.WriteWork("new A") || !b.WriteWork("new B") || !c.WriteWork("made") || !a.Flush() || !b.Flush() ||
            !c.Flush()) {
            return false;
        }
        FileCommit commit;
        commit.Replace(ToHostPath(a.Target()).path, a.WorkHost().path);
        commit.Replace(ToHostPath(b.Target()).path, b.WorkHost().path);
        commit.Replace(ToHostPath(c.Target()).path, c.WorkHost().path);
        commit.Remove(ToHostPath("C:\\T\\PARA\\GONE.FHB").path);
        if (!commit.Run()) return false;
        a.Placed();
        b.Placed();
        c.Placed();
        return true;
    }

    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> all;
        for (const std::string& folder : kFolders) {
            for (auto& [name, bytes] : test::FolderBytes(machine, folder)) all[folder + name] = bytes;
        }
        return all;
    }

    std::vector<std::string> Records() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(machine.Root() / ".commits", ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename() != "LIVE") names.push_back(it->path().filename().string());
        }
        return names;
    }
};

TEST_F(FileCommitTest, PutsEveryFileInPlaceAndLeavesNoWorkFileOrRecord) {
    ASSERT_TRUE(Run());
    const std::map<std::string, std::string> want = {{"C:\\T\\DATA\\A.043", "new A"},
                                                     {"C:\\T\\DATA\\B.043", "new B"},
                                                     {"C:\\T\\PARA\\NEW.FHB", "made"}};
    EXPECT_EQ(Files(), want);
    EXPECT_TRUE(Records().empty());
}

// Whether a hook was destroyed while it ran: the mark of the copy that runs is told apart from
// the others by its address.
struct RunningMark {
    static inline const RunningMark* running = nullptr;
    static inline bool destroyedRunning = false;
    ~RunningMark() {
        if (this == running) destroyedRunning = true;
    }
};

// A test's hook that clears itself (it was to act once) runs to its end: the seam calls a copy,
// never the one it keeps, which the clearing destroys.
TEST_F(FileCommitTest, AHookThatClearsItselfIsNotDestroyedWhileItRuns) {
    const struct {
        const char* seam;
        std::function<void()> set;
        std::function<void()> trigger;
    } cases[] = {
        {"before a commit",
         [] {
             SetBeforeCommitHook([mark = RunningMark{}](const std::vector<fs::path>&) {
                 RunningMark::running = &mark;
                 SetBeforeCommitHook({});
                 RunningMark::running = nullptr;
             });
         },
         [] { EXPECT_TRUE(WriteFileReplacing("C:\\T\\DATA\\A.043", "new A")); }},
        {"while an open makes a file",
         [] {
             SetWhileMakingHook([mark = RunningMark{}](const fs::path&) {
                 RunningMark::running = &mark;
                 SetWhileMakingHook({});
                 RunningMark::running = nullptr;
             });
         },
         [&] {
             const int fd = OpenShared(machine.Host("C:\\T\\DATA\\MADE.043"), Access::ReadWrite,
                                       Disposition::OpenAlways, Share::DenyNone);
             EXPECT_GE(fd, 0);
             if (fd >= 0) EXPECT_EQ(CloseShared(fd), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seam);
        RunningMark::destroyedRunning = false;
        c.set();
        c.trigger();
        EXPECT_FALSE(RunningMark::destroyedRunning);
    }
}

TEST_F(FileCommitTest, AFailedRenameOrSecondNameOrRecordPutsEveryOldFileBack) {
    const std::map<std::string, std::string> before = Files();
    for (const FileOp op : {FileOp::Write, FileOp::Sync, FileOp::Link, FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " #" << nth);
            Reset();
            FaultInjector::Clear();
            FaultInjector::FailNth(op, nth);
            const bool done = Run();
            const bool reached = FaultInjector::Count(op) >= nth;
            FaultInjector::Clear();
            if (!reached) break;
            EXPECT_FALSE(done);
            EXPECT_EQ(Files(), before);
            EXPECT_TRUE(Records().empty());
        }
    }
}

TEST_F(FileCommitTest, ACutAtEveryStepLeavesEveryFileOldOrNew) {
    test::CrashSweep sweep;
    sweep.reset = [&] { Reset(); };
    sweep.run = [&] { (void)Run(); };
    sweep.files = [&] { return Files(); };
    sweep.folders = kFolders;
    const int cuts = test::RunCrashSweep(sweep);
    RecordProperty("cuts", cuts);
    EXPECT_GT(cuts, 8);
    EXPECT_TRUE(Records().empty());
}

// Work files put in place through CommitWorkFiles: a target named twice (in another case) is
// refused, every old file kept and no work file left; otherwise all go in place, removals too.
TEST_F(FileCommitTest, WorkFilesCommitTogetherAndATargetNamedTwiceIsRefused) {
    const std::map<std::string, std::string> before = Files();
    {
        ReplaceFile a("C:\\T\\DATA\\A.043", ".043");
        ReplaceFile again("C:\\T\\DATA\\a.043", ".043");
        ASSERT_TRUE(a.WriteWork("new A") && again.WriteWork("other A") && a.Flush() && again.Flush());
        std::vector<ReplaceFile*> replaces{&a, &again};
        std::string failed;
        EXPECT_FALSE(CommitWorkFiles(replaces, {}, failed));
        EXPECT_EQ(failed, "C:\\T\\DATA\\a.043");
    }
    EXPECT_EQ(Files(), before);
    ReplaceFile b("C:\\T\\DATA\\B.043", ".043");
    ASSERT_TRUE(b.WriteWork("new B") && b.Flush());
    std::vector<ReplaceFile*> replaces{&b};
    const std::vector<std::string> removes{"C:\\T\\PARA\\GONE.FHB"};
    std::string failed;
    ASSERT_TRUE(CommitWorkFiles(replaces, removes, failed));
    EXPECT_TRUE(failed.empty());
    const std::map<std::string, std::string> want = {{"C:\\T\\DATA\\A.043", "old A"}, {"C:\\T\\DATA\\B.043", "new B"}};
    EXPECT_EQ(Files(), want);
}

// A record the process left while it undid its commit: the next start finishes the undoing,
// whatever step of it was done.
TEST_F(FileCommitTest, AnUndoingLeftHalfDoneIsFinishedAtTheNextTouch) {
    const fs::path a = machine.Host("C:\\T\\DATA\\A.043");
    const fs::path b = machine.Host("C:\\T\\DATA\\B.043");
    const fs::path workB = machine.Host("C:\\T\\DATA\\~QVBBBBB.$$$.043");
    const fs::path keptA = machine.Host("C:\\T\\DATA\\~QVAAAAA.$$$.043K");
    // A went in place and its old file kept its second name; B's work file is still there.
    machine.WriteFile("C:\\T\\DATA\\~QVAAAAA.$$$.043K", "old A");
    machine.WriteFile("C:\\T\\DATA\\A.043", "new A");
    machine.WriteFile("C:\\T\\DATA\\~QVBBBBB.$$$.043", "new B");
    const std::vector<CommitEntry> entries = {
        {a, machine.Host("C:\\T\\DATA\\~QVAAAAA.$$$.043"), keptA, true, false, IdOf(keptA), IdOf(a)},
        {b, workB, fs::path(workB.string() + "K"), true, false, IdOf(b), IdOf(workB)},
    };
    fs::create_directories(machine.Root() / ".commits");
    const std::string text = FormatCommitRecord(entries);
    std::ofstream(machine.Root() / ".commits" / "ABCDE.QVU", std::ios::binary) << text;
    ForgetTouchedFolders();
    EXPECT_FALSE(ListDirectory("C:\\T\\DATA\\*.*").Failed());
    EXPECT_EQ(machine.ReadFile("C:\\T\\DATA\\A.043"), "old A");
    EXPECT_EQ(machine.ReadFile("C:\\T\\DATA\\B.043"), "old B");
    EXPECT_EQ(test::FolderBytes(machine, "C:\\T\\DATA\\").size(), 2u);
    EXPECT_TRUE(Records().empty());
}

// The files below a folder removed are held through the layer's listing: a folder below that does
// not list fails the hold as a read that failed, naming that folder, and the commit with it.
TEST_F(FileCommitTest, AFolderBelowThatDoesNotListFailsTheHoldNamingIt) {
    machine.WriteFile("C:\\T\\PARA\\SUB\\X.FHB", "below");
    const fs::path sub = machine.Host("C:\\T\\PARA\\SUB");
    FaultInjector::FailAt(FileOp::List, FilePlace{sub});
    std::vector<int> fds;
    fs::path at;
    EXPECT_EQ(HoldFilesBelow(machine.Host("C:\\T"), fds, at), -EIO);
    EXPECT_EQ(at, sub);
    for (const int fd : fds) EXPECT_EQ(CloseShared(fd), 0);
    EXPECT_FALSE(StoppedByOpenFileLimit("C:\\T\\PARA\\SUB"));

    FolderChanges folders;
    folders.removes.push_back("C:\\T\\PARA");
    std::string failed;
    bool lookUpFailed = false;
    EXPECT_FALSE(CommitWorkFiles({}, {}, folders, failed, &lookUpFailed));
    EXPECT_TRUE(lookUpFailed);
    EXPECT_EQ(failed, "C:\\T\\PARA\\SUB");
    FaultInjector::Clear();
    EXPECT_EQ(machine.ReadFile("C:\\T\\PARA\\SUB\\X.FHB"), "below");
}

// A folder of more files than the process may open: its hold stops at the limit and says so,
// naming the folder, never as a read that failed; a program's start raises the limit as far as the
// system lets it. In a child, whose limit is lowered.
TEST_F(FileCommitTest, AFolderOfMoreFilesThanMayBeOpenSaysSoAndTheLimitIsRaised) {
    for (int i = 0; i < 48; ++i) machine.WriteFile("C:\\T\\MANY\\F" + std::to_string(i) + ".FHB", "x");
    const pid_t child = ::fork();
    if (child == 0) {
        int highest = 2;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) highest = std::max(highest, std::stoi(entry.path().filename().string()));
        // Every free number up to the highest taken, so that the limit leaves exactly 16 more.
        for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) {
            if (fd > highest) {
                ::close(fd);
                break;
            }
        }
        rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(10);
        const rlim_t hard = limit.rlim_max;
        limit.rlim_cur = static_cast<rlim_t>(highest) + 17;  // a listing and some holds, not 48
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(11);
        std::vector<int> fds;
        fs::path at;
        const int rc = HoldFilesBelow(machine.Host("C:\\T\\MANY"), fds, at);
        for (const int fd : fds) (void)CloseShared(fd);
        if (rc != -EMFILE) ::_exit(12);
        if (at != machine.Host("C:\\T\\MANY") || !StoppedByOpenFileLimit("C:\\T\\MANY\\")) ::_exit(13);
        FolderChanges folders;
        folders.removes.push_back("C:\\T\\MANY");
        std::string failed;
        bool lookUpFailed = false;
        if (CommitWorkFiles({}, {}, folders, failed, &lookUpFailed) || failed != "C:\\T\\MANY" || !StoppedByOpenFileLimit(failed)) {
            ::_exit(14);
        }
        if (RaiseOpenFileLimit() != static_cast<long>(std::min<rlim_t>(hard, LONG_MAX))) ::_exit(15);
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur != hard) ::_exit(16);
        if (hard > static_cast<rlim_t>(highest) + 64 && !CommitWorkFiles({}, {}, folders, failed)) ::_exit(17);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CommitRecordTest, ARecordCutShortOrWithAFieldMissingIsNoRecord) {
    const std::vector<CommitEntry> entries = {{"/m/C/T/A.043", "/m/C/T/~QVAAAAA.$$$.043", "/m/C/T/~QVAAAAA.$$$.043K", true},
                                              {"/m/C/T/B.043", "", "/m/C/T/~QVBBBBB.$$$K", false}};
    const std::string text = FormatCommitRecord(entries);
    std::vector<CommitEntry> read;
    ASSERT_TRUE(ParseCommitRecord(text, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].work, entries[0].work);
    EXPECT_TRUE(read[0].had);
    EXPECT_TRUE(read[1].work.empty());
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        EXPECT_FALSE(ParseCommitRecord(text.substr(0, cut), read)) << "cut at " << cut;
    }
    std::string noKept = text;
    noKept.replace(noKept.find("/m/C/T/~QVAAAAA.$$$.043K"), 24, "");
    EXPECT_FALSE(ParseCommitRecord(noKept, read));
}

// Identities read back with their birth times, sizes and write times. Where no birth time is
// kept, the size and write time tell a later file under a freed inode apart; an identity with
// neither (a version 2 record's, or a version 3 record's of such a file system) still reads but
// matches no file, whatever its device and inode.
TEST(CommitRecordTest, IdentitiesReadBackAndOnesThatTellNoLaterFileApartMatchNone) {
    const FileId old{8, 1234, 1700000000123456789ULL, 5, 1700000000111111111ULL};
    const FileId made{8, 5678, 1700000000987654321ULL, 5, 1700000000222222222ULL};
    std::vector<CommitEntry> read;
    ASSERT_TRUE(ParseCommitRecord(
        FormatCommitRecord({{"/m/C/T/A.043", "/m/C/T/~QVAAAAA.$$$.043", "/m/C/T/~QVAAAAA.$$$.043K", true, false, old, made}}),
        read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].old, old);
    EXPECT_EQ(read[0].made.birth, made.birth);
    EXPECT_EQ(read[0].made.size, made.size);
    EXPECT_EQ(read[0].made.written, made.written);
    EXPECT_NE((FileId{8, 5678, made.birth + 1, made.size, made.written}), made) << "a later file under a freed inode";

    const FileId unborn{8, 5678, 0, 5, 1700000000222222222ULL};  // a file system without birth times
    const struct {
        const char* what;
        FileId now;
        bool same;
    } nows[] = {
        {"the file itself", unborn, true},
        {"the file, its birth time now known", {8, 5678, 1700000000222222222ULL, 5, unborn.written}, true},
        {"a later file of another size", {8, 5678, 0, 6, unborn.written}, false},
        {"a later file written at another time", {8, 5678, 0, 5, unborn.written + 1}, false},
        {"a file of another inode", {8, 5679, 0, 5, unborn.written}, false},
    };
    for (const auto& n : nows) {
        SCOPED_TRACE(n.what);
        EXPECT_EQ(n.now == unborn, n.same);
    }
    ASSERT_TRUE(ParseCommitRecord(
        FormatCommitRecord({{"/m/C/T/A.043", "/m/C/T/~QVAAAAA.$$$.043", "/m/C/T/~QVAAAAA.$$$.043K", true, false, old, unborn}}),
        read));
    EXPECT_EQ(read[0].made, unborn);

    const struct {
        const char* what;
        std::string text;
    } olders[] = {
        {"version 2", "QV COMMIT 2\nR\t/m/C/T/A.043\t/m/C/T/~QVAAAAA.$$$.043\t/m/C/T/~QVAAAAA.$$$.043K\t1\t8:1234\t8:5678\nEND\n"},
        {"version 3 without birth times",
         "QV COMMIT 3\nR\t/m/C/T/A.043\t/m/C/T/~QVAAAAA.$$$.043\t/m/C/T/~QVAAAAA.$$$.043K\t1\t8:1234:0\t8:5678:0\nEND\n"},
    };
    for (const auto& o : olders) {
        SCOPED_TRACE(o.what);
        ASSERT_TRUE(ParseCommitRecord(o.text, read));
        EXPECT_TRUE(read[0].made.Known());
        EXPECT_EQ(read[0].made.birth, 0u);
        for (const FileId& now : {made, unborn, read[0].made}) EXPECT_NE(read[0].made, now);
    }
    ASSERT_TRUE(ParseCommitRecord(
        "QV COMMIT 3\nR\t/m/C/T/A.043\t/m/C/T/~QVAAAAA.$$$.043\t/m/C/T/~QVAAAAA.$$$.043K\t1\t8:1234:7\t8:5678:9\nEND\n", read));
    EXPECT_EQ(read[0].made, (FileId{8, 5678, 9, 5, 1}));
    for (const char* id : {"8:5678:", "8:5678:9:5", "8:5678:9:5:1"}) {
        EXPECT_FALSE(ParseCommitRecord(
            std::string("QV COMMIT 3\nR\t/m/C/T/A.043\t/m/C/T/~QVAAAAA.$$$.043\t/m/C/T/~QVAAAAA.$$$.043K\t1\t8:1234:7\t") + id +
                "\nEND\n",
            read))
            << id;
    }
    EXPECT_FALSE(ParseCommitRecord(
        "QV COMMIT 4\nR\t/m/C/T/A.043\t/m/C/T/~QVAAAAA.$$$.043\t/m/C/T/~QVAAAAA.$$$.043K\t1\t8:1234:7\t8:5678:9:5\nEND\n", read));
}

TEST(WorkNamesTest, WorkFilesAreToldFromData) {
    for (const char* name : {"~QVAB12C.$$$", "~qvab12c.$$$.043", "~QV00000.$$$.03AK", "~JOIN.$$$.04D"}) {
        EXPECT_TRUE(IsWorkFileName(name)) << name;
    }
    for (const char* name : {"QY.043", "DAT.$$$", "~QVAB1.$$$", "~QVAB12C.$$", "~QV-B12C.$$$", "DATA.$$$", "~QVAB12CD.$$$"}) {
        EXPECT_FALSE(IsWorkFileName(name)) << name;
    }
}

TEST_F(FileCommitTest, AWorkFileIsNeverListed) {
    machine.WriteFile("C:\\T\\DATA\\~QVAB12C.$$$.043", "half");
    const DirListing listing = ListDirectory("C:\\T\\DATA\\*.043");
    ASSERT_FALSE(listing.Failed());
    std::vector<std::string> names;
    for (const DirEntry& e : listing.entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.043", "B.043"}));
}

}  // namespace
}  // namespace qv::files
