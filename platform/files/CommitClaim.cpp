#include "platform/files/CommitClaim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ProcessOwner.h"
#include "platform/text/Gb2312.h"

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
// while it does; where the file system takes no locks, its owner line tells. Nothing here can
// tell of one of another machine, or of a boot this machine does not know as its own.
enum class ClaimLife { Runs, Ended, Unknown };
ClaimLife LifeOf(const fs::path& note, const std::optional<ProcessOwner>& owner) {
    const int fd = ::open(note.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ClaimLife::Ended;
    const ByteLock lock = LockWhole(fd, false);
    ::close(fd);
    if (lock == ByteLock::Held) return ClaimLife::Runs;
    if (lock == ByteLock::Taken) return ClaimLife::Ended;
    if (!owner) return ClaimLife::Unknown;
    const ProcessOwner self = ProcessOwner::Self();
    if (owner->pid == self.pid && owner->start == self.start && owner->host == self.host && owner->boot == self.boot) {
        return ClaimLife::Ended;  // this process's, and no longer among its claims
    }
    switch (owner->Look()) {
    case ProcessOwner::Life::Live: return ClaimLife::Runs;
    case ProcessOwner::Life::Ended: return ClaimLife::Ended;
    case ProcessOwner::Life::Unknown: break;
    }
    return ClaimLife::Unknown;
}

// One that may run counts as running.
bool Live(const fs::path& note, const std::optional<ProcessOwner>& owner) { return LifeOf(note, owner) != ClaimLife::Ended; }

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

// A claim note as it was put in place: its owner where the file system took no lock, and what
// it claims; nothing when it did not read whole.
struct ClaimNote {
    std::optional<ProcessOwner> owner;
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
};

std::optional<ClaimNote> ReadClaim(const fs::path& note) {
    const std::optional<std::string> body = ReadNote(note);
    if (!body) return std::nullopt;
    ClaimNote claim;
    for (const std::vector<std::string>& fields : NoteLines(*body)) {
        if (!fields.empty() && fields[0] == "O") claim.owner = OwnerOfLine(fields);
        if (fields.size() != 2) continue;
        if (fields[0] == "T") claim.files.emplace_back(fields[1]);
        if (fields[0] == "F") claim.folders.emplace_back(fields[1]);
    }
    return claim;
}

// The claims of other processes in the claims folder (none when it does not list).
std::vector<fs::path> OthersClaims(const fs::path& folder) {
    std::vector<fs::path> notes;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == kClaimExt && !IsOwn(it->path())) notes.push_back(it->path());
    }
    return notes;
}

// The machine a claim names as its owner's (empty where a lock stood for it).
std::string OwnerHost(const ClaimNote& claim) { return claim.owner ? claim.owner->host : std::string(); }

// Whether `inner` lies below `outer` (both upper-cased Windows paths).
bool Below(const std::string& inner, const std::string& outer) {
    if (outer.empty() || inner.size() <= outer.size() || inner.compare(0, outer.size(), outer) != 0) return false;
    return outer.back() == '\\' || inner[outer.size()] == '\\';
}

// `winPath` (upper-cased, a folder without its last backslash) is `named` (a host path), lies
// below it as a folder claimed, or is a folder with `named` below it (refused as a whole for it).
// A database named without its folder, as the data collection names it, is matched by its name.
bool NamesIn(const std::string& winPath, const fs::path& named, bool tree) {
    const std::optional<std::string> win = ToWindowsPath(named);
    if (!win) return false;
    std::string upper = text::UpperCase(*win);
    while (upper.size() > 3 && upper.back() == '\\') upper.pop_back();
    if (winPath.find_first_of("\\/:") == std::string::npos) return winPath == upper.substr(upper.find_last_of('\\') + 1);
    return winPath == upper || (tree && Below(winPath, upper)) || Below(upper, winPath);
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

bool ClaimedByAnother(const fs::path& path, bool orBelow, int* unread) {
    if (unread != nullptr) *unread = 0;
    const fs::path folder = ClaimFolder();
    if (folder.empty()) return false;
    // A claim missed for a listing that failed would let the caller make or replace a file another
    // program's commit is about to place: not knowing is no "no claim".
    const auto failed = [&](int error) {
        if (unread != nullptr) *unread = error < 0 ? error : -EIO;
        return true;
    };
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 && errno == ENOENT) return false;  // no claim stands
    // Counted as a listing made for `path`: a fault there fails the call on `path`, naming it.
    if (const int fault = InjectedResolveFault(FileOp::List, path)) return failed(fault);
    std::error_code ec;
    std::vector<fs::path> notes;
    bool swept = false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& name = it->path();
        if (name.extension() == kClaimExt && !IsOwn(name)) notes.push_back(name);
        if (name.extension() == ".TMP" && LeftBehind(name)) swept = ::unlink(name.c_str()) == 0 || swept;
    }
    // No folder: no claim stands (the last claim's end removes it).
    if (ec && ec != std::errc::no_such_file_or_directory) return failed(-ec.value());
    bool claimed = false;
    for (const fs::path& note : notes) {
        const std::optional<ClaimNote> claim = ReadClaim(note);
        if (!claim) continue;  // gone meanwhile
        const bool covers =
            std::any_of(claim->files.begin(), claim->files.end(),
                        [&](const fs::path& named) { return named == path || (orBelow && AtOrBelow(named, path)); }) ||
            std::any_of(claim->folders.begin(), claim->folders.end(), [&](const fs::path& named) {
                return AtOrBelow(path, named) || (orBelow && AtOrBelow(named, path));
            });
        if (Live(note, claim->owner)) {
            claimed = claimed || covers;
        } else {
            swept = ::unlink(note.c_str()) == 0 || swept;  // its process ended: its commit is the recovery's
        }
    }
    if (swept) (void)::rmdir(folder.c_str());  // gone when nothing else stands in it
    return claimed;
}

std::vector<UnknownClaim> SweepEndedClaims() {
    const fs::path folder = ClaimFolder();
    std::vector<UnknownClaim> unknown;
    if (folder.empty()) return unknown;
    bool swept = false;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".TMP" && LeftBehind(it->path())) swept = ::unlink(it->path().c_str()) == 0 || swept;
    }
    for (const fs::path& note : OthersClaims(folder)) {
        const std::optional<ClaimNote> claim = ReadClaim(note);
        switch (LifeOf(note, claim ? claim->owner : std::nullopt)) {
        case ClaimLife::Runs: break;
        case ClaimLife::Ended: swept = ::unlink(note.c_str()) == 0 || swept; break;
        case ClaimLife::Unknown:
            // One that did not read claims nothing (ClaimedByAnother passes it by), and one that
            // names no owner names no machine: nothing to say of them.
            if (!claim || !claim->owner) break;
            UnknownClaim said;
            said.name = note.stem().string();
            said.owner = OwnerHost(*claim);
            said.paths = claim->files;
            said.paths.insert(said.paths.end(), claim->folders.begin(), claim->folders.end());
            unknown.push_back(std::move(said));
            break;
        }
    }
    if (swept) (void)::rmdir(folder.c_str());  // gone when nothing else stands in it
    return unknown;
}

std::string UnknownClaimerOf(std::string_view winPath) {
    const fs::path folder = ClaimFolder();
    if (folder.empty()) return {};
    std::string upper = text::UpperCase(winPath);
    while (upper.size() > 3 && upper.back() == '\\') upper.pop_back();
    for (const fs::path& note : OthersClaims(folder)) {
        const std::optional<ClaimNote> claim = ReadClaim(note);
        if (!claim || !claim->owner) continue;
        const bool covers =
            std::any_of(claim->files.begin(), claim->files.end(), [&](const fs::path& f) { return NamesIn(upper, f, false); }) ||
            std::any_of(claim->folders.begin(), claim->folders.end(), [&](const fs::path& f) { return NamesIn(upper, f, true); });
        if (covers && LifeOf(note, claim->owner) == ClaimLife::Unknown) return OwnerHost(*claim);
    }
    return {};
}

}  // namespace qv::files
