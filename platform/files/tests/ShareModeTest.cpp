/*
 * Checks the share modes of OpenShared and CloseShared, among opens within one process and between
 * processes. Before each test the fixture writes a file with known content; ExpectOpen then tries
 * one open on it, compares the result with the expected one and closes again. Where a second
 * process is needed, a Holder forks a child whose constructor returns only once the child has
 * tried its open, so the checks after it cannot run too early. Release, or the end of the Holder's
 * scope, lets the child go and waits for it.
 */
#include "platform/files/ShareMode.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>
#include <new>
#include <string>
#include <vector>

#include "testing/MachineRoot.h"
#include "testing/Unprivileged.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

std::string Describe(Access a, Share s) {
    // Both tables are indexed by enumerator value, so they must stay in the order of Access and
    // Share.
    static const char* const access[] = {"Read", "Write", "ReadWrite"};
    static const char* const share[] = {"DenyNone", "DenyRead", "DenyWrite", "DenyReadWrite"};
    return std::string(access[static_cast<int>(a)]) + "/" + share[static_cast<int>(s)];
}

// Whether a second open is allowed while a first is held, by the rules of share modes: each
// side's access must be allowed by the other side's share.
bool Compatible(Access firstAccess, Share firstShare, Access secondAccess, Share secondShare) {
    // ReadWrite counts as reading and as writing, so it must pass both checks.
    auto reads = [](Access a) { return a != Access::Write; };
    auto writes = [](Access a) { return a != Access::Read; };
    auto deniesRead = [](Share s) { return s == Share::DenyRead || s == Share::DenyReadWrite; };
    auto deniesWrite = [](Share s) { return s == Share::DenyWrite || s == Share::DenyReadWrite; };
    // Held ReadWrite/DenyWrite against a new Read/DenyNone gives true: the new side only reads,
    // and denies nothing. Change the new side to Read/DenyWrite and the last term fails, because
    // the first side writes.
    return !(reads(secondAccess) && deniesRead(firstShare)) && !(writes(secondAccess) && deniesWrite(firstShare)) &&
           !(reads(firstAccess) && deniesRead(secondShare)) && !(writes(firstAccess) && deniesWrite(secondShare));
}

// A child process that opens a file with a share mode, reports the result, and holds the file
// open until told to let go. Only async-signal-safe calls and _exit in the child.
class Holder {
public:
    Holder(const fs::path& file, Access access, Share share) {
        // `up` brings one result byte from the child. Nothing is written to `down`: closing its
        // write end is the signal, seen by the child as end of file. A child forked later inherits
        // the write ends of earlier holders, so the newest holder must be released first, as
        // leaving a scope does.
        int up[2], down[2];
        if (::pipe2(up, O_CLOEXEC) != 0 || ::pipe2(down, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            const int fd = OpenShared(file, access, Disposition::OpenAlways, share);
            const char result = fd >= 0 ? 'Y' : 'N';
            (void)!::write(up[1], &result, 1);
            char go;
            (void)!::read(down[0], &go, 1);  // returns when the parent writes or dies
            ::_exit(fd >= 0 && CloseShared(fd) == 0 ? 0 : 1);
        }
        ::close(up[1]);
        ::close(down[0]);
        fromChild_ = up[0];
        toChild_ = down[1];
        char result = 'N';
        // Blocks until the child has tried its open. If the child dies before that, the read
        // returns 0, since the parent has closed its own copy of the write end, and the holder
        // counts as not opened.
        opened_ = ::read(fromChild_, &result, 1) == 1 && result == 'Y';
    }
    ~Holder() { Release(); }

    bool Opened() const { return opened_; }

    // Tells the child to close and waits for it; true when it closed cleanly.
    bool Release() {
        // A repeated call, such as the destructor after an explicit Release, gives the remembered
        // result and does not close the descriptors again.
        if (pid_ <= 0) return released_;
        ::close(toChild_);
        ::close(fromChild_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        // The child exits with 0 only if its open succeeded and CloseShared returned 0, so a
        // holder that was refused gives false here.
        released_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return released_;
    }

private:
    pid_t pid_ = 0;
    int fromChild_ = -1;
    int toChild_ = -1;
    bool opened_ = false;
    bool released_ = false;
};

class ShareModeTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        file = machine.Host("C:\\SHARED.DAT");
        // The temporary stream closes at the end of the statement, so no descriptor of the fixture
        // is open when a test begins.
        std::ofstream(file) << "content";
    }
    std::string Content() const {
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Opens, checks the result against `allowed`, and closes again.
    void ExpectOpen(Access access, Share share, bool allowed) const {
        const int fd = OpenShared(file, access, Disposition::OpenExisting, share);
        if (allowed) {
            // A failed open returns the negative errno, hence the sign change in the message.
            EXPECT_GE(fd, 0) << "errno " << -fd;
            EXPECT_EQ(CloseShared(fd), 0);
        } else {
            // Only -EACCES counts as a refusal; a missing file or another error fails the test.
            EXPECT_EQ(fd, -EACCES);
        }
    }
    fs::path file;
};

constexpr Access kAccesses[] = {Access::Read, Access::Write, Access::ReadWrite};
constexpr Share kShares[] = {Share::DenyNone, Share::DenyRead, Share::DenyWrite, Share::DenyReadWrite};

// Runs 3 x 4 first opens against 3 x 4 second ones, 144 pairs. Classic POSIX record locks would
// not do here, as they never conflict within one process.
TEST_F(ShareModeTest, EveryPairOfOpensInOneProcessFollowsTheShareRules) {
    for (Access a1 : kAccesses) {
        for (Share s1 : kShares) {
            const int first = OpenShared(file, a1, Disposition::OpenExisting, s1);
            ASSERT_GE(first, 0);
            for (Access a2 : kAccesses) {
                for (Share s2 : kShares) {
                    SCOPED_TRACE(Describe(a1, s1) + " then " + Describe(a2, s2));
                    ExpectOpen(a2, s2, Compatible(a1, s1, a2, s2));
                }
            }
            // The first open must be gone before the next combination, or it would take part in
            // those results too.
            ASSERT_EQ(CloseShared(first), 0);
        }
    }
}

TEST_F(ShareModeTest, AnotherProcessDenyingReadKeepsReadersOutUntilItCloses) {
    Holder holder(file, Access::ReadWrite, Share::DenyRead);
    ASSERT_TRUE(holder.Opened());
    ExpectOpen(Access::Read, Share::DenyNone, false);
    ExpectOpen(Access::ReadWrite, Share::DenyNone, false);
    ExpectOpen(Access::Write, Share::DenyNone, true);   // writing was not denied
    ExpectOpen(Access::Write, Share::DenyWrite, false);  // but the holder writes
    ASSERT_TRUE(holder.Release());
    ExpectOpen(Access::Read, Share::DenyReadWrite, true);
}

// Here the later opener's share is checked against the access already held, the other direction
// from a holder that denies something.
TEST_F(ShareModeTest, AReaderInAnotherProcessBlocksALaterDenyReadOpener) {
    Holder reader(file, Access::Read, Share::DenyNone);
    ASSERT_TRUE(reader.Opened());
    ExpectOpen(Access::Write, Share::DenyRead, false);
    ExpectOpen(Access::Read, Share::DenyReadWrite, false);
    ExpectOpen(Access::Read, Share::DenyWrite, true);  // the reader does not write
    ExpectOpen(Access::ReadWrite, Share::DenyNone, true);
}

TEST_F(ShareModeTest, DenyNoneOpensOfSeveralProcessesCoexist) {
    Holder first(file, Access::ReadWrite, Share::DenyNone);
    Holder second(file, Access::Read, Share::DenyNone);
    ASSERT_TRUE(first.Opened());
    ASSERT_TRUE(second.Opened());
    ExpectOpen(Access::ReadWrite, Share::DenyNone, true);
    // A second process asking for what the first denies is refused.
    Holder exclusive(file, Access::ReadWrite, Share::DenyReadWrite);
    EXPECT_FALSE(exclusive.Opened());
}

TEST_F(ShareModeTest, ExclusiveOpensRacingFromManyProcessesNeverOverlap) {
    // Checking the other opens and taking our markers must be one step: otherwise two processes
    // both see a free file and both get it "exclusively".
    struct Shared {
        std::atomic<int> inside;
        std::atomic<int> overlaps;
        std::atomic<int> granted;
    };
    // A shared mapping stays common to parent and children after fork; ordinary variables would be
    // copied, and each child would count alone.
    void* mem = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    auto* shared = new (mem) Shared{};
    constexpr int kProcesses = 6;
    constexpr int kRounds = 1000;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < kRounds; ++i) {
                const int fd = OpenShared(file, Access::ReadWrite, Disposition::OpenExisting, Share::DenyReadWrite);
                // Being refused is a normal outcome of the race and uses up the round. Any other
                // error ends the child with 1, which the parent sees in its exit status.
                if (fd == -EACCES) continue;
                if (fd < 0) ::_exit(1);
                // fetch_add returns the value before the addition: 0 when alone, 1 when another
                // process is still inside, which counts as an overlap.
                if (shared->inside.fetch_add(1) != 0) shared->overlaps.fetch_add(1);
                shared->granted.fetch_add(1);
                // Must come before CloseShared: once the file is let go, another process may enter
                // at once and would find the counter still at 1.
                shared->inside.fetch_sub(1);
                EXPECT_EQ(CloseShared(fd), 0);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(shared->overlaps.load(), 0);
    // Without this the test would also pass if every open had been refused.
    EXPECT_GT(shared->granted.load(), 0);
    ::munmap(mem, sizeof(Shared));
}

TEST_F(ShareModeTest, AProcessThatDiesLetsGoOfItsFile) {
    {
        Holder holder(file, Access::ReadWrite, Share::DenyReadWrite);
        ASSERT_TRUE(holder.Opened());
        ExpectOpen(Access::Read, Share::DenyNone, false);
    }
    // The destructor at the end of the block has waited for the child to exit, so this open does
    // not race with it.
    ExpectOpen(Access::ReadWrite, Share::DenyReadWrite, true);
}

TEST_F(ShareModeTest, RefusedCreateAlwaysEmptiesNothing) {
    Holder holder(file, Access::Read, Share::DenyWrite);
    ASSERT_TRUE(holder.Opened());
    EXPECT_EQ(OpenShared(file, Access::ReadWrite, Disposition::CreateAlways, Share::DenyNone), -EACCES);
    // Emptying is writing, even when only reading was asked for.
    EXPECT_EQ(OpenShared(file, Access::Read, Disposition::CreateAlways, Share::DenyNone), -EACCES);
    // Opening with O_TRUNC would empty the file before the share rules are checked, so the refusal
    // alone proves too little.
    EXPECT_EQ(Content(), "content");
}

TEST_F(ShareModeTest, DispositionsCreateOpenAndEmpty) {
    const fs::path fresh = machine.Host("C:\\NEW.DAT");
    EXPECT_EQ(OpenShared(fresh, Access::Read, Disposition::OpenExisting, Share::DenyNone), -ENOENT);
    EXPECT_FALSE(fs::exists(fresh));

    int fd = OpenShared(fresh, Access::Write, Disposition::OpenAlways, Share::DenyNone);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(CloseShared(fd), 0);
    struct stat st = {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    // Only the owner's bits are compared, since the others depend on the umask. The file is
    // readable too, although it was created by a write-only open.
    EXPECT_EQ(st.st_mode & 0600, 0600);

    fd = OpenShared(file, Access::ReadWrite, Disposition::OpenAlways, Share::DenyNone);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(CloseShared(fd), 0);
    // OpenAlways creates a missing file but leaves the content of an existing one.
    EXPECT_EQ(Content(), "content");

    fd = OpenShared(file, Access::Write, Disposition::CreateAlways, Share::DenyNone);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(CloseShared(fd), 0);
    EXPECT_EQ(Content(), "");

    EXPECT_EQ(OpenShared(machine.Root() / "C" / "NOFOLDER" / "X", Access::Write, Disposition::OpenAlways,
                         Share::DenyNone),
              -ENOENT);
}

TEST_F(ShareModeTest, DescriptorsAreNotInheritedByOtherPrograms) {
    const int fd = OpenShared(file, Access::Read, Disposition::OpenExisting, Share::DenyNone);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_EQ(CloseShared(fd), 0);
    // The number is stale after the first close. Nothing may open a descriptor between the two
    // calls, or it could be given the same number.
    EXPECT_EQ(CloseShared(fd), -EBADF);
}

TEST_F(ShareModeTest, AccessTheFileDoesNotGrantIsRefused) {
    fs::permissions(file, fs::perms::owner_read);
    // Root passes over permission bits, so the refusal shows only without privileges.
    test::RunUnprivileged(machine, [&] {
        EXPECT_EQ(OpenShared(file, Access::Write, Disposition::OpenExisting, Share::DenyNone), -EACCES);
        ExpectOpen(Access::Read, Share::DenyNone, true);
    });
}

TEST_F(ShareModeTest, AWriteOnlyOpenStillRespectsOtherOpens) {
    // The holder opens before the permissions change, because they are checked when a file is
    // opened, not while it is held.
    Holder holder(file, Access::ReadWrite, Share::DenyWrite);
    ASSERT_TRUE(holder.Opened());
    fs::permissions(file, fs::perms::owner_write);
    // Only a write-only descriptor is possible now; it cannot hold markers but still checks them.
    test::RunUnprivileged(machine, [&] {
        EXPECT_EQ(OpenShared(file, Access::Read, Disposition::OpenExisting, Share::DenyNone), -EACCES);
        ExpectOpen(Access::Write, Share::DenyNone, false);
    });
    ASSERT_TRUE(holder.Release());
    // The same open now succeeds, so the earlier refusal came from the holder and not from the
    // permission bits.
    test::RunUnprivileged(machine, [&] { ExpectOpen(Access::Write, Share::DenyNone, true); });
}

}  // namespace
}  // namespace qv::files
