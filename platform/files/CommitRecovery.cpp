#include "platform/files/CommitRecovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/files/DriveTable.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/WorkNames.h"

namespace qv::files {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCommitFolder = ".commits";

struct State {
    std::recursive_mutex mutex;
    fs::path root;                             // the machine root the state below is of
    bool commitsChecked = false;
    bool pending = false;
    bool recovering = false;                   // a recovery runs: its own steps do not start another
    struct timespec seen {};                   // the commit folder's change time at the last look
    ino_t seenIno = 0;
    std::unordered_set<std::string> touched;   // folders looked at for work files left behind
    std::set<fs::path> live;                   // this process's work files
    // What a live commit of another process changes: its targets' folders, its targets, and the
    // folders it moves or removes (every path below them changes with them).
    struct Changing {
        std::set<fs::path> folders;
        std::set<fs::path> targets;
        std::set<fs::path> trees;
    };
    std::map<fs::path, Changing> running;  // by record
    std::set<fs::path> needed;                 // work files and second names a record names
    bool unsure = false;                       // a record that did not read: what it needs is unknown
    std::set<std::string> told;                // records already told of by this process
    std::vector<RecoveredCommit> recovered;
    int liveFd = -1;                           // holds the live lock while the process runs
    pid_t liveFor = 0;
};

State& TheState() {
    static State state;
    return state;
}

// The lock every process of the machine holds while it has work files: a shared lock on the
// byte of its own process number in the machine root folder, taken on this process's own open of
// it. Another process's lock stands on another byte, so asking whether one is there never asks
// for, or lets go of, this one's (a child forked from another takes its own, so that its end lets
// go of it).
void HoldLiveLock(State& s) {
    if (s.liveFd >= 0 && s.liveFor == ::getpid()) return;
    s.liveFd = -1;  // a parent's descriptor stays open in the child: the parent still holds it
    const int fd = ::open(s.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = ::getpid();
    lock.l_len = 1;
    (void)::fcntl(fd, F_OFD_SETLK, &lock);  // without it the process only counts as not alone
    s.liveFd = fd;
    s.liveFor = ::getpid();
}

// Whether a lock of another process stands in [start, start + length) (length 0: to the end).
bool OtherLockIn(int fd, off_t start, off_t length) {
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    return ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}

// No other process of the machine holds work files.
bool Alone(State& s) {
    HoldLiveLock(s);
    if (s.liveFd < 0) return false;
    const off_t own = ::getpid();
    return !OtherLockIn(s.liveFd, 0, own) && !OtherLockIn(s.liveFd, own + 1, 0);
}

void ResetFor(State& s, const fs::path& root) {
    if (s.root == root) return;
    if (s.liveFd >= 0 && s.liveFor == ::getpid()) ::close(s.liveFd);
    s.liveFd = -1;
    s.liveFor = 0;
    s.root = root;
    s.commitsChecked = false;
    s.pending = false;
    s.seen = {};
    s.seenIno = 0;
    s.touched.clear();
    s.running.clear();
    s.needed.clear();
    s.unsure = false;
    s.told.clear();
    s.recovered.clear();
}

bool ReadAll(int fd, std::string& text) {
    char buffer[8192];
    for (off_t at = 0;;) {
        const ssize_t n = ReadAt(fd, buffer, sizeof buffer, at);
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

void Tell(State& s, const fs::path& record, RecoveredCommit said) {
    said.record = record.stem().string();
    if (s.told.insert(said.record).second) s.recovered.push_back(std::move(said));
}

void Need(State& s, const std::vector<CommitEntry>& entries) {
    for (const CommitEntry& e : entries) {
        if (!e.work.empty()) s.needed.insert(e.work);
        s.needed.insert(e.kept);
    }
}

// What a start tells of a record: one that does not read, or a commit finished (`finished`) or
// undone, or not put right with the files in `notRight`.
RecoveredCommit Unreadable() {
    RecoveredCommit said;
    said.failed = true;
    said.unreadable = true;
    return said;
}

RecoveredCommit Outcome(bool finished, const std::vector<CommitEntry>& entries, std::vector<fs::path> notRight = {}) {
    RecoveredCommit said;
    said.finished = finished;
    for (const CommitEntry& e : entries) said.targets.push_back(e.target);
    said.failed = !notRight.empty();
    said.notRight = std::move(notRight);
    return said;
}

// One record (or a record's unfinished first write): finished, undone, or left for its live
// owner. A record that is not put right keeps every file it names.
bool RecoverRecord(State& s, const fs::path& record) {
    if (InjectedFault(FileOp::Open, record) != 0) {
        s.unsure = true;
        Tell(s, record, Unreadable());
        return false;
    }
    const int fd = ::open(record.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    const std::string ext = record.extension().string();
    const bool isRecord = ext == ".QVC" || ext == ".QVU";
    std::string text;
    std::vector<CommitEntry> entries;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Its commit is running in a live process: what it names stays, and its folders are
        // looked at again as they are touched, in case that process ends.
        if (isRecord && ReadAll(fd, text) && ParseCommitRecord(text, entries)) {
            Need(s, entries);
            State::Changing& changing = s.running[record];
            for (const CommitEntry& e : entries) {
                changing.folders.insert(e.target.parent_path());
                changing.targets.insert(e.target);
                if (e.folder) changing.trees.insert(e.target);
            }
        }
        ::close(fd);
        return true;
    }
    struct stat st {};
    // The owner may have removed the record and let go of its lock just before this one took it.
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        ::close(fd);
        return true;
    }
    bool done = true;
    if (isRecord) {
        if (!ReadAll(fd, text) || !ParseCommitRecord(text, entries) || !CommitRecordSound(entries)) {
            // Nothing is done on a record that does not read or names what it may not; while it
            // stands, no work file is taken for one left behind.
            s.unsure = true;
            Tell(s, record, Unreadable());
            ::close(fd);
            return false;
        }
        std::vector<fs::path> notRight;
        done = ext == ".QVC" ? RollForward(entries, &notRight) : RollBack(entries, &notRight);
        if (!done) {
            Need(s, entries);
            if (notRight.empty()) {
                for (const CommitEntry& e : entries) notRight.push_back(e.target);
            }
            Tell(s, record, Outcome(ext == ".QVC", entries, std::move(notRight)));
            ::close(fd);
            return false;
        }
    }
    // Told only once the record is gone: one that stays is put right (and told) again.
    const int removed = RemovePath(record);
    if (removed != 0 && removed != -ENOENT) {
        if (isRecord) Need(s, entries);
        ::close(fd);
        return false;
    }
    (void)SyncFolder(record.parent_path());
    if (isRecord) Tell(s, record, Outcome(ext == ".QVC", entries));
    ::close(fd);
    return true;
}

// Every record in the commit folder, oldest first (a record's name begins with the time it was
// made): two of one target are put right in the order of their runs.
bool RecoverIn(State& s, const fs::path& folder) {
    s.running.clear();
    s.needed.clear();
    s.unsure = false;
    if (InjectedFault(FileOp::List, folder) != 0) {
        s.unsure = true;
        return false;
    }
    std::error_code ec;
    std::vector<fs::path> records;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (ext == ".QVC" || ext == ".QVU" || ext == ".TMP") records.push_back(it->path());
    }
    if (ec && ec != std::errc::no_such_file_or_directory) {
        s.unsure = true;
        return false;
    }
    std::sort(records.begin(), records.end(), [](const fs::path& a, const fs::path& b) { return a.stem() < b.stem(); });
    bool all = true;
    for (const fs::path& record : records) all = RecoverRecord(s, record) && all;
    if (!records.empty()) ::rmdir(folder.c_str());  // gone when empty: nothing of it stays in the machine root
    return all;
}

// Whether the record's commit still runs in a live process.
bool StillRunning(const fs::path& record) {
    const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool running = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return running;
}

// `path` is `tree` or lies below it.
bool Below(const fs::path& path, const fs::path& tree) {
    const std::string& p = path.native();
    const std::string& t = tree.native();
    return p.size() >= t.size() && p.compare(0, t.size(), t) == 0 && (p.size() == t.size() || p[t.size()] == '/');
}

bool Changes(const State::Changing& changing, const fs::path& folder) {
    if (changing.folders.contains(folder)) return true;
    for (const fs::path& tree : changing.trees) {
        if (Below(folder, tree)) return true;
    }
    return false;
}

// The commit folder looked at again when it changed since the last look, or when a commit of
// another process was changing `folder` (or a folder above it) and that process may have ended:
// a dead commit is put right before anything of its folders is read.
bool CheckCommits(State& s, const fs::path* folder) {
    if (s.recovering) return true;
    const fs::path commits = s.root / kCommitFolder;
    struct stat st {};
    const bool there = ::lstat(commits.c_str(), &st) == 0;
    bool look = !s.commitsChecked || s.pending ||
                (there && (st.st_ino != s.seenIno || st.st_mtim.tv_sec != s.seen.tv_sec || st.st_mtim.tv_nsec != s.seen.tv_nsec));
    if (!look && folder != nullptr) {
        for (const auto& [record, changing] : s.running) {
            if (Changes(changing, *folder) && !StillRunning(record)) look = true;
        }
    }
    if (!there) {
        s.commitsChecked = true;
        s.pending = false;
        s.running.clear();
        s.needed.clear();
        s.unsure = false;
        return true;
    }
    if (!look) return true;
    s.commitsChecked = true;
    s.pending = false;
    // The folder's state as it is before the listing: a record made while it is listed changes
    // it again, so the next touch looks again.
    s.seenIno = st.st_ino;
    s.seen = st.st_mtim;
    s.recovering = true;
    const bool all = RecoverIn(s, commits);
    s.recovering = false;
    return all;
}

bool IsLive(const State& s, const fs::path& path) {
    if (s.live.count(path) || s.needed.count(path)) return true;
    std::string name = path.string();
    if (!name.empty() && name.back() == 'K') name.pop_back();  // an old file's second name
    return s.live.count(fs::path(name)) > 0;
}

void SweepLeftWork(State& s, const fs::path& folder) {
    if (s.unsure) return;
    std::error_code ec;
    std::vector<fs::path> left;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (IsWorkFileName(it->path().filename().string()) && !IsLive(s, it->path())) left.push_back(it->path());
    }
    if (left.empty() || !Alone(s)) return;
    for (const fs::path& path : left) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            (void)RemovePath(path);
        } else if (S_ISDIR(st.st_mode)) {
            (void)RemoveTree(path);  // a work folder (members of a load on their way)
        }
    }
}

}  // namespace

fs::path CommitFolder() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    ResetFor(s, DriveTable::Instance().MachineRoot());
    HoldLiveLock(s);
    const fs::path folder = s.root / kCommitFolder;
    // A folder made is durable before a record in it counts on it.
    if (::mkdir(folder.c_str(), 0700) == 0 && !SyncFolder(s.root)) {
        ::rmdir(folder.c_str());
        return {};
    }
    return folder;
}

fs::path CommitFolderPath() { return DriveTable::Instance().MachineRoot() / kCommitFolder; }

void TouchFolder(const fs::path& folder) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    ResetFor(s, DriveTable::Instance().MachineRoot());
    if (s.root.empty()) return;
    // A record that could not be put right is told (TakeRecoveredCommits) and tried again at
    // the next start; its files stay as they are meanwhile.
    (void)CheckCommits(s, &folder);
    if (s.touched.insert(folder.string()).second) SweepLeftWork(s, folder);
}

bool RecoverCommits() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    ResetFor(s, DriveTable::Instance().MachineRoot());
    s.commitsChecked = false;
    return CheckCommits(s, nullptr);
}

std::vector<RecoveredCommit> TakeRecoveredCommits() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.recovered, {});
}

bool ChangedByLiveCommit(const fs::path& path) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    ResetFor(s, DriveTable::Instance().MachineRoot());
    if (s.root.empty()) return false;
    const fs::path folder = path.parent_path();
    (void)CheckCommits(s, &folder);
    for (const auto& [record, changing] : s.running) {
        bool names = changing.targets.contains(path);
        for (const fs::path& tree : changing.trees) names = names || Below(path, tree);
        if (names && StillRunning(record)) return true;
    }
    return false;
}

void NoteLiveWork(const fs::path& work) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    ResetFor(s, DriveTable::Instance().MachineRoot());
    HoldLiveLock(s);
    s.live.insert(work);
}

void DropLiveWork(const fs::path& work) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.live.erase(work);
}

void NotePendingCommit() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.pending = true;
}

void ForgetTouchedFolders() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.commitsChecked = false;
    s.touched.clear();
    s.told.clear();
}

}  // namespace qv::files
