#include "platform/files/ShareMode.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

#include "platform/files/CommitClaim.h"
#include "platform/files/CommitRecovery.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/RecentlyWritten.h"
#include "platform/files/TaskSubfolder.h"

namespace qv::files {

namespace {

static_assert(sizeof(off_t) == 8, "the marker bytes need 64-bit file offsets");

// Marker bytes, one per fact about an open; far beyond any file's end, so they never meet the
// byte-range locks the stores take on records.
constexpr off_t kMarkerBase = 0x7FFF'FFFF'0000'0000;
enum Marker : off_t { HasRead = 0, HasWrite = 1, DeniesRead = 2, DeniesWrite = 3 };
// A run's hold of a file it reads now and commits over later: one byte per process, at its
// process number, so that the holder's own opens (the run reading or checking its own file) are
// not refused by it while every other program's write is.
constexpr off_t kRunHeldBase = kMarkerBase + 16;
constexpr off_t kRunHeldSpan = off_t{1} << 23;  // beyond every process number (at most 2^22)

// True when another open file description holds the marker (any lock conflicts with F_WRLCK).
// Returns -errno on failure.
int MarkerHeld(int fd, Marker marker) {
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kMarkerBase + marker;
    probe.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return -errno;
    return probe.l_type != F_UNLCK ? 1 : 0;
}

int TakeByte(int fd, off_t at) {
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : -errno;
}

int TakeMarker(int fd, Marker marker) { return TakeByte(fd, kMarkerBase + marker); }

// True when a run of another process holds the file (its byte in the run-hold span); -errno on
// failure.
int OtherRunHolds(int fd) {
    const off_t own = ::getpid();
    for (const auto& [from, length] : {std::pair<off_t, off_t>{kRunHeldBase, own},
                                       std::pair<off_t, off_t>{kRunHeldBase + own + 1, kRunHeldSpan - own - 1}}) {
        if (length <= 0) continue;
        struct flock probe = {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = from;
        probe.l_len = length;
        if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return -errno;
        if (probe.l_type != F_UNLCK) return 1;
    }
    return 0;
}

// Holds flock(LOCK_EX) on the descriptor while it lives, so that checking the markers and taking
// them is one step for every process of ours (flock and OFD locks do not interact on Linux).
class ExclusiveGuard {
public:
    explicit ExclusiveGuard(int fd) : fd_(fd) {
        while ((error_ = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (error_ != 0) error_ = -errno;
    }
    ~ExclusiveGuard() {
        if (error_ == 0) ::flock(fd_, LOCK_UN);
    }
    ExclusiveGuard(const ExclusiveGuard&) = delete;
    ExclusiveGuard& operator=(const ExclusiveGuard&) = delete;
    int Error() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

// Checks the markers of the other opens against ours and takes ours. `markers` false: the
// descriptor cannot hold read locks (write-only), so we check but take none. An open that writes
// or denies writing is refused while a run of another process holds the file.
int ClaimShare(int fd, bool wantRead, bool wantWrite, bool denyRead, bool denyWrite, bool markers) {
    ExclusiveGuard guard(fd);
    if (guard.Error() != 0) return guard.Error();
    if (wantWrite || denyWrite) {
        const int held = OtherRunHolds(fd);
        if (held < 0) return held;
        if (held > 0) return -EACCES;
    }
    const struct {
        bool applies;
        Marker conflicting;
    } checks[] = {
        {wantRead, DeniesRead},
        {wantWrite, DeniesWrite},
        {denyRead, HasRead},
        {denyWrite, HasWrite},
    };
    for (const auto& check : checks) {
        if (!check.applies) continue;
        const int held = MarkerHeld(fd, check.conflicting);
        if (held < 0) return held;
        if (held > 0) return -EACCES;
    }
    if (!markers) return 0;
    const struct {
        bool applies;
        Marker ours;
    } takes[] = {
        {wantRead, HasRead},
        {wantWrite, HasWrite},
        {denyRead, DeniesRead},
        {denyWrite, DeniesWrite},
    };
    for (const auto& take : takes) {
        if (!take.applies) continue;
        if (int rc = TakeMarker(fd, take.ours); rc != 0) return rc;
    }
    return 0;
}

// A run's hold: refused by a writer or an open that denies reading or writing (of any process),
// or another program's run; takes a reader's mark and this process's run byte.
// 0 when no other open holds the file for writing or denies writing it (nor, with `denyRead`,
// denies reading it) and no other program's run holds it; -EACCES when one does, or -errno.
int NoOtherWriter(int fd, bool denyRead) {
    for (const Marker conflicting : {DeniesRead, DeniesWrite, HasWrite}) {
        if (conflicting == DeniesRead && !denyRead) continue;
        const int held = MarkerHeld(fd, conflicting);
        if (held < 0) return held;
        if (held > 0) return -EACCES;
    }
    const int held = OtherRunHolds(fd);
    if (held < 0) return held;
    return held > 0 ? -EACCES : 0;
}

int ClaimRunHold(int fd) {
    ExclusiveGuard guard(fd);
    if (guard.Error() != 0) return guard.Error();
    if (int rc = NoOtherWriter(fd, true); rc != 0) return rc;
    if (int rc = TakeMarker(fd, HasRead); rc != 0) return rc;
    return TakeByte(fd, kRunHeldBase + ::getpid());
}

// The descriptors of this process that are holds (HoldForCommit), not opens a caller reads or
// writes through: a commit may carry one over to the new file.
struct Holds {
    std::mutex mutex;
    std::set<int> fds;
};

Holds& TheHolds() {
    static Holds holds;
    return holds;
}

int OpenRaw(const std::filesystem::path& host, int flags) {
    int fd;
    do {
        fd = ::open(host.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -errno : fd;
}

std::function<void(const std::filesystem::path&)>& WhileMaking() {
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

// Opens the file at `host`, or makes it where none is. A file not there that another program's
// live commit is changing (moved aside, or yet to come) or claims is not made: it would stand in
// that commit's way. The new file is made before the look for claims, and a commit claims its
// targets before it looks at them: of an open and a commit that both find no file, one always
// sees the other. A claim found then takes the file made away again (only it, by identity, and
// only while no other open has it), and the open is refused (-EACCES, `claimed`, in use); where the claims could not be read, with the
// listing's -errno (a write that failed).
template <class OpenWith>
int MakeOrOpen(const std::filesystem::path& host, const OpenWith& openWith, bool& claimed) {
    const auto refused = [&] {
        claimed = true;
        return -EACCES;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = openWith(0);
        if (fd != -ENOENT) return fd;
        if (ChangedByLiveCommit(host)) return refused();
        fd = openWith(O_CREAT | O_EXCL);
        if (fd == -ENOENT && MakeMissingTaskSubfolder(host.parent_path())) fd = openWith(O_CREAT | O_EXCL);
        if (fd == -EEXIST) continue;  // made meanwhile by another: opened as it stands
        if (fd < 0) return fd;
        if (const auto hook = WhileMaking()) hook(host);
        int unread = 0;
        if (!ClaimedByAnother(host, false, &unread)) return fd;
        // Taken away only while no other open has it: a commit that looked meanwhile holds it as
        // its old file, a program that opened it as there may write it; either keeps it.
        const FileId made = IdOfOpen(fd);
        if (made.Known() && IdOf(host) == made && MarkerHeld(fd, HasRead) == 0 && MarkerHeld(fd, HasWrite) == 0) {
            (void)::unlink(host.c_str());
        }
        ::close(fd);
        return unread != 0 ? unread : refused();
    }
    return refused();  // made and gone again each time: another program is at it
}

}  // namespace

int OpenShared(const std::filesystem::path& host, Access access, Disposition disposition, Share share) {
    // Emptying a file is writing to it: it needs write access and must respect deny-write.
    const bool wantRead = access != Access::Write;
    const bool wantWrite = access != Access::Read || disposition == Disposition::CreateAlways;
    const bool denyRead = share == Share::DenyRead || share == Share::DenyReadWrite;
    const bool denyWrite = share == Share::DenyWrite || share == Share::DenyReadWrite;

    // Truncation waits until the share check has passed, so a refused open empties nothing.
    const int create = disposition == Disposition::OpenExisting ? 0 : O_CREAT;
    if (int fault = InjectedFault(FileOp::Open, host)) return fault;
    bool markers = true;
    const auto openWith = [&](int creating) {
        if (!wantWrite) return OpenRaw(host, O_RDONLY | creating);
        // Read locks need a readable descriptor, so a write-only open still asks for reading.
        int fd = OpenRaw(host, O_RDWR | creating);
        if (fd == -EACCES && !wantRead) {
            fd = OpenRaw(host, O_WRONLY | creating);
            markers = false;
        }
        return fd;
    };
    int fd = -ENOENT;
    if (create != 0) {
        bool claimed = false;
        fd = MakeOrOpen(host, openWith, claimed);
        if (claimed) {
            NoteOpenRefused(host, true);
            return fd;
        }
    } else {
        fd = openWith(0);
    }
    // Not there because another program's live commit moved it aside (or removes its folder):
    // in use until that commit ends, which may put it back; never taken for a file that is gone.
    if (fd == -ENOENT && create == 0 && LiveCommitsSeen() && ChangedByLiveCommit(host)) {
        NoteOpenRefused(host, true);
        return -EACCES;
    }
    if (fd < 0) {
        NoteOpenRefused(host, false);  // a denied access is no other program's doing
        return fd;
    }

    int rc = ClaimShare(fd, wantRead, wantWrite, denyRead, denyWrite, markers);
    // Refused by another open's marks: the file is in use, which the caller says as such. Opened:
    // a refusal of it before is past, and a later fault of it is not said as in use.
    NoteOpenRefused(host, rc == -EACCES);
    if (rc == 0 && disposition == Disposition::CreateAlways) rc = TruncateTo(fd, 0);
    if (rc != 0) {
        ::close(fd);
        return rc;
    }
    if (wantWrite && create != 0) NoteWrittenHostPath(host);
    return fd;
}

void SetWhileMakingHook(std::function<void(const std::filesystem::path& host)> hook) { WhileMaking() = std::move(hook); }

int HoldForCommit(const std::filesystem::path& host) {
    // A lock taken, not a read: the commit's own look-up of the target is its fault point.
    const int fd = OpenRaw(host, O_RDONLY);
    // A file this user may not read is held by no one: it is one that does not read, never one
    // another program has in use.
    if (fd == -EACCES) return -EPERM;
    if (fd < 0) return fd;
    // Every open's marks count, this process's own too (a run's own hold is handed to the commit
    // as a descriptor and never comes here): a writer or an open that denies writing refuses the
    // hold, as does another program's run. The hold's own marks are a reader's and its process's
    // run byte: every other program's open that writes or denies writing is refused while it
    // stands, this process's own are not (a run reads and checks its own files).
    const int rc = ClaimRunHold(fd);
    if (rc != 0) {
        ::close(fd);
        return rc;
    }
    Holds& holds = TheHolds();
    std::lock_guard lock(holds.mutex);
    holds.fds.insert(fd);
    return fd;
}

bool WrittenElsewhere(int fd) { return MarkerHeld(fd, HasWrite) != 0; }

// Probed through the run's own descriptor: its own marks never count against it.
int KeepsWritersOut(int fd) { return NoOtherWriter(fd, false); }

bool IsHold(int fd) {
    Holds& holds = TheHolds();
    std::lock_guard lock(holds.mutex);
    return holds.fds.contains(fd);
}

int CloseShared(int fd) {
    {
        Holds& holds = TheHolds();
        std::lock_guard lock(holds.mutex);
        holds.fds.erase(fd);
    }
    // No retry on EINTR: on Linux the descriptor is gone either way.
    return ::close(fd) == 0 ? 0 : -errno;
}

}  // namespace qv::files
