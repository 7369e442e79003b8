#include "platform/files/CommitClaim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "platform/files/CommitNotes.h"
#include "platform/files/DriveTable.h"
#include "platform/files/ProcessOwner.h"

namespace qv::files {

namespace {

namespace fs = std::filesystem;

constexpr const char* kClaimFolder = ".claims";
constexpr const char* kClaimExt = ".QVA";

// This process's own claims, never counted against it (a child forked from it has none of them).
struct OwnClaims {
    std::mutex mutex;
    pid_t pid = 0;
    std::set<fs::path> notes;
};

OwnClaims& TheOwn() {
    static OwnClaims own;
    return own;
}

bool IsOwn(const fs::path& note) {
    OwnClaims& own = TheOwn();
    std::lock_guard lock(own.mutex);
    return own.pid == ::getpid() && own.notes.contains(note);
}

void NoteOwn(const fs::path& note, bool add) {
    OwnClaims& own = TheOwn();
    std::lock_guard lock(own.mutex);
    if (own.pid != ::getpid()) {
        own.notes.clear();
        own.pid = ::getpid();
    }
    if (add) {
        own.notes.insert(note);
    } else {
        own.notes.erase(note);
    }
}

// `path` is `tree` or lies below it.
bool AtOrBelow(const fs::path& path, const fs::path& tree) {
    const std::string& p = path.native();
    const std::string& t = tree.native();
    return p.size() >= t.size() && p.compare(0, t.size(), t) == 0 && (p.size() == t.size() || p[t.size()] == '/');
}

// Whether the process that put the note `note` in place still runs: it holds the note's lock
// while it does; where the file system takes no locks, its owner line tells (one of another
// machine counts as running: nothing here can tell).
bool Live(const fs::path& note, const std::optional<ProcessOwner>& owner) {
    const int fd = ::open(note.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ByteLock lock = LockWhole(fd, false);
    ::close(fd);
    if (lock == ByteLock::Held) return true;
    if (lock == ByteLock::Taken) return false;
    if (!owner) return true;
    const ProcessOwner self = ProcessOwner::Self();
    if (owner->pid == self.pid && owner->start == self.start && owner->host == self.host && owner->boot == self.boot) {
        return false;  // this process's, and no longer among its claims
    }
    return owner->Look() != ProcessOwner::Life::Ended;
}

// A claim's first write whose writer ended before it put it in place: unlocked, and not written
// for a while (a writer locks it as soon as it made it).
bool LeftBehind(const fs::path& first) {
    struct stat st {};
    if (::lstat(first.c_str(), &st) != 0 || st.st_mtime + 60 > ::time(nullptr)) return false;
    const int fd = ::open(first.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool unlocked = LockWhole(fd, false) == ByteLock::Taken;
    ::close(fd);
    return unlocked;
}

}  // namespace

fs::path ClaimFolder() {
    const fs::path& root = DriveTable::Instance().MachineRoot();
    return root.empty() ? fs::path() : root / kClaimFolder;
}

bool CommitClaim::Take(const std::vector<fs::path>& files, const std::vector<fs::path>& folders) {
    LetGo();
    error_ = 0;
    const fs::path folder = ClaimFolder();
    if (folder.empty()) return true;  // no machine root: no other program to tell
    static std::atomic<unsigned> made{0};
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%016llX-%d-%u",
                  static_cast<unsigned long long>(now.tv_sec) * 1000000000ULL + static_cast<unsigned long long>(now.tv_nsec),
                  static_cast<int>(::getpid()), made.fetch_add(1));
    const fs::path first = folder / (std::string(stamp) + ".TMP");
    const fs::path note = folder / (std::string(stamp) + kClaimExt);
    // Written under a name no one reads and locked before it is renamed into place: a claim found
    // is whole, and live while its lock stands. No flush: it counts only while this process runs.
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 3; ++attempt) {
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error_ = errno;
            return false;
        }
        fd = ::open(first.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != ENOENT) {  // ENOENT: another claim's end removed the folder
            error_ = errno;
            return false;
        }
    }
    if (fd < 0) {
        error_ = ENOENT;
        return false;
    }
    std::string body;
    if (LockWhole(fd, true) == ByteLock::Refused) body = OwnerLine();
    for (const fs::path& file : files) body += "T\t" + file.string() + '\n';
    for (const fs::path& tree : folders) body += "F\t" + tree.string() + '\n';
    body += "END\n";
    errno = 0;
    if (!WriteAllOf(fd, body) || ::rename(first.c_str(), note.c_str()) != 0) {
        error_ = errno != 0 ? errno : EIO;
        (void)::unlink(first.c_str());
        ::close(fd);
        (void)::rmdir(folder.c_str());
        return false;
    }
    NoteOwn(note, true);
    fd_ = fd;
    note_ = note;
    return true;
}

void CommitClaim::LetGo() {
    if (fd_ < 0) return;
    // The name goes before the lock: no other program finds it without its lock.
    (void)::unlink(note_.c_str());
    ::close(fd_);
    NoteOwn(note_, false);
    (void)::rmdir(note_.parent_path().c_str());  // gone when no other claim stands
    fd_ = -1;
    note_.clear();
}

bool ClaimedByAnother(const fs::path& path, bool orBelow) {
    const fs::path folder = ClaimFolder();
    if (folder.empty()) return false;
    std::error_code ec;
    std::vector<fs::path> notes;
    bool swept = false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& name = it->path();
        if (name.extension() == kClaimExt && !IsOwn(name)) notes.push_back(name);
        if (name.extension() == ".TMP" && LeftBehind(name)) swept = ::unlink(name.c_str()) == 0 || swept;
    }
    bool claimed = false;
    for (const fs::path& note : notes) {
        const std::optional<std::string> body = ReadNote(note);
        if (!body) continue;  // gone meanwhile
        std::optional<ProcessOwner> owner;
        bool covers = false;
        for (const std::vector<std::string>& fields : NoteLines(*body)) {
            if (!fields.empty() && fields[0] == "O") owner = OwnerOfLine(fields);
            if (fields.size() != 2) continue;
            const fs::path named = fields[1];
            if ((fields[0] == "T" && (named == path || (orBelow && AtOrBelow(named, path)))) ||
                (fields[0] == "F" && (AtOrBelow(path, named) || (orBelow && AtOrBelow(named, path))))) {
                covers = true;
            }
        }
        if (Live(note, owner)) {
            claimed = claimed || covers;
        } else {
            swept = ::unlink(note.c_str()) == 0 || swept;  // its process ended: its commit is the recovery's
        }
    }
    if (swept) (void)::rmdir(folder.c_str());  // gone when nothing else stands in it
    return claimed;
}

}  // namespace qv::files
