#include "platform/files/CommitRecovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/files/DriveTable.h"
#include "platform/files/FileCommit.h"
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
    std::unordered_set<std::string> touched;   // folders looked at for work files left behind
    std::set<fs::path> live;                   // this process's work files
    std::vector<RecoveredCommit> recovered;
    int liveFd = -1;                           // holds a shared lock while the process has work files
    pid_t liveFor = 0;
};

State& TheState() {
    static State state;
    return state;
}

// The lock every process of the machine holds while it has work files: a shared lock on the
// machine root folder, taken by this process on its own open of it (a child forked from another
// takes its own, so that its end lets go of it).
void HoldLiveLock(State& s) {
    if (s.liveFd >= 0 && s.liveFor == ::getpid()) return;
    s.liveFd = -1;  // a parent's descriptor stays open in the child: the parent still holds it
    const int fd = ::open(s.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::flock(fd, LOCK_SH);  // without it the process only counts as not alone
    s.liveFd = fd;
    s.liveFor = ::getpid();
}

// No other process of the machine holds work files: this one's shared lock alone can be made
// exclusive.
bool Alone(State& s) {
    HoldLiveLock(s);
    if (s.liveFd < 0 || ::flock(s.liveFd, LOCK_EX | LOCK_NB) != 0) return false;
    (void)::flock(s.liveFd, LOCK_SH);
    return true;
}

void ResetFor(State& s, const fs::path& root) {
    if (s.root == root) return;
    if (s.liveFd >= 0 && s.liveFor == ::getpid()) ::close(s.liveFd);
    s.liveFd = -1;
    s.liveFor = 0;
    s.root = root;
    s.commitsChecked = false;
    s.pending = false;
    s.touched.clear();
    s.recovered.clear();
}

bool ReadAll(int fd, std::string& text) {
    char buffer[8192];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

void FlushFolderRaw(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// One record (or a record's unfinished first write): finished, undone or left for its live owner.
bool RecoverRecord(const fs::path& record, std::vector<RecoveredCommit>& recovered) {
    const int fd = ::open(record.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // its commit is running in a live process
        ::close(fd);
        return true;
    }
    struct stat st {};
    // The owner may have removed the record and let go of its lock just before this one took it.
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        ::close(fd);
        return true;
    }
    const std::string ext = record.extension().string();
    bool done = true;
    if (ext == ".QVC" || ext == ".QVU") {
        std::string text;
        std::vector<CommitEntry> entries;
        if (!ReadAll(fd, text) || !ParseCommitRecord(text, entries)) {
            ::close(fd);
            return false;  // kept: nothing is done on a record that does not read
        }
        done = ext == ".QVC" ? RollForward(entries) : RollBack(entries);
        if (done) {
            RecoveredCommit said{ext == ".QVC", {}};
            for (const CommitEntry& e : entries) said.targets.push_back(e.target);
            recovered.push_back(std::move(said));
        }
    }
    if (done) {
        ::unlink(record.c_str());
        FlushFolderRaw(record.parent_path());
    }
    ::close(fd);
    return done;
}

bool RecoverIn(const fs::path& folder, std::vector<RecoveredCommit>& recovered) {
    std::error_code ec;
    std::vector<fs::path> records;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (ext == ".QVC" || ext == ".QVU" || ext == ".TMP") records.push_back(it->path());
    }
    if (ec && ec != std::errc::no_such_file_or_directory) return false;
    bool all = true;
    for (const fs::path& record : records) all = RecoverRecord(record, recovered) && all;
    if (!records.empty()) ::rmdir(folder.c_str());  // gone when empty: nothing of it stays in the machine root
    return all;
}

bool IsLive(const State& s, const fs::path& path) {
    if (s.live.count(path)) return true;
    std::string name = path.string();
    if (!name.empty() && name.back() == 'K') name.pop_back();  // an old file's second name
    return s.live.count(fs::path(name)) > 0;
}

void SweepLeftWork(State& s, const fs::path& folder) {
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
            ::unlink(path.c_str());
        } else if (S_ISDIR(st.st_mode)) {
            fs::remove_all(path, ec);  // a work folder (members of a load on their way)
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
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

void TouchFolder(const fs::path& folder) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    ResetFor(s, DriveTable::Instance().MachineRoot());
    if (s.root.empty()) return;
    if (!s.commitsChecked || s.pending) {
        s.commitsChecked = true;
        s.pending = false;
        // A record that could not be put right is tried again at the next start.
        (void)RecoverIn(s.root / kCommitFolder, s.recovered);
    }
    if (s.touched.insert(folder.string()).second) SweepLeftWork(s, folder);
}

bool RecoverCommits() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    ResetFor(s, DriveTable::Instance().MachineRoot());
    s.commitsChecked = true;
    s.pending = false;
    return RecoverIn(s.root / kCommitFolder, s.recovered);
}

std::vector<RecoveredCommit> TakeRecoveredCommits() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.recovered, {});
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
}

}  // namespace qv::files
