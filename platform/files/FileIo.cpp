#include "platform/files/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "platform/files/RecentlyWritten.h"
#include "platform/files/TaskSubfolder.h"

namespace qv::files {

namespace {

constexpr int kKinds = static_cast<int>(FileOp::Any);
// Largest single transfer handed to the kernel; longer ones loop.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

struct Rule {
    FileOp op;
    int at;  // the count (of `op`, or of all kinds for Any) at which it fires
    bool persistent;
    int error;
    bool crash = false;
    bool stop = false;
};

// A fault at one place, every time (FailAt).
struct PlaceRule {
    FileOp op;
    FilePlace place;
    int error;
};

// The place of a one-time fault that fell, to see a later call fall on it again.
struct Watch {
    FileOp op = FileOp::Any;  // Any: none
    std::filesystem::path path;
    dev_t device = 0;
    ino_t inode = 0;
    long long offset = -1;
};

struct Faults {
    std::mutex mutex;
    int counts[kKinds] = {};
    int total = 0;
    std::vector<Rule> rules;
    std::vector<PlaceRule> placeRules;
    bool diskLimited = false;
    long long diskLeft = 0;
    int shortWriteAt = 0;  // the write count at which a write comes out short; 0 for none
    std::size_t shortKeep = 0;
    std::filesystem::path failedFile;
    std::vector<std::filesystem::path> failedFiles;
    std::unordered_set<std::string> failedNames;  // failedFiles' names, to look up without a walk
    bool recordOpens = false;
    std::vector<std::filesystem::path> opened;
    std::unordered_set<std::string> openedNames;
    bool recordPlaces = false;
    std::vector<FilePlace> places[kKinds];
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moved;
    std::map<std::filesystem::path, std::filesystem::path> copies;  // copy -> the file it copies (NoteCopy)
    Watch watch;
    int againAtFault = 0;
};

Faults& State() {
    static Faults faults;
    return faults;
}

// One counted call: of a host path, or of bytes of an open file.
struct Call {
    FileOp op;
    const std::filesystem::path* host = nullptr;
    int fd = -1;
    long long offset = -1;
    std::size_t bytes = 0;
    bool resolving = false;
};

std::filesystem::path PathOf(int fd) {
    std::error_code ec;
    std::filesystem::path file = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    return ec ? std::filesystem::path() : file;
}

bool Covers(const Call& call, long long offset) {
    if (call.bytes == 0) return call.offset == offset;
    return call.offset <= offset && offset < call.offset + static_cast<long long>(call.bytes);
}

// The call falls where a fault that fell once fell (the same file by identity for bytes).
bool AtWatch(const Watch& watch, const Call& call) {
    if (call.host) return call.host->native() == watch.path.native();
    struct stat st {};
    return ::fstat(call.fd, &st) == 0 && st.st_dev == watch.device && st.st_ino == watch.inode &&
           Covers(call, watch.offset);
}

void SetWatch(Watch& watch, const Call& call) {
    watch = Watch{call.op, call.host ? *call.host : std::filesystem::path(), 0, 0, call.offset};
    struct stat st {};
    if (!call.host && ::fstat(call.fd, &st) == 0) {
        watch.device = st.st_dev;
        watch.inode = st.st_ino;
    }
}

thread_local int uncounted = 0;  // UncountedCalls living on the thread

// Copies are kept only for a test that asks where calls fell or fails a place.
bool KeepsCopies(const Faults& f) { return f.recordPlaces || !f.placeRules.empty(); }

// The file `file` is a copy of (the first of a chain of copies); empty when it is no copy.
std::filesystem::path CopiedFrom(const Faults& f, const std::filesystem::path& file) {
    const auto it = f.copies.find(file);
    return it == f.copies.end() ? std::filesystem::path() : it->second;
}

// Keeps `to` as a copy of `from`, or of what `from` is a copy of.
void KeepCopy(Faults& f, const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::path origin = CopiedFrom(f, from);
    if (origin.empty()) origin = from;
    if (origin == to) {
        f.copies.erase(to);  // written back over the file it copies: no copy
    } else {
        f.copies[to] = std::move(origin);
    }
}

// Counts one call; returns 0, or the -errno it must fail with. Production sets no rule, records
// nothing and watches nothing: only tests pay for the places.
int Inject(const Call& call) {
    if (uncounted > 0) return 0;
    const FileOp op = call.op;
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    const int count = ++f.counts[static_cast<int>(op)];
    ++f.total;
    std::filesystem::path file;  // of a call on an open file, looked up when needed
    const auto fileOf = [&]() -> const std::filesystem::path& {
        if (call.host) return *call.host;
        if (file.empty()) file = PathOf(call.fd);
        return file;
    };
    if (f.recordPlaces) {
        f.places[static_cast<int>(op)].push_back(FilePlace{fileOf(), call.host ? -1 : call.offset,
                                                           static_cast<long long>(call.bytes), f.total, call.resolving,
                                                           CopiedFrom(f, fileOf())});
    }
    if (f.watch.op == op && AtWatch(f.watch, call)) ++f.againAtFault;
    for (const Rule& rule : f.rules) {
        if (rule.op != op && rule.op != FileOp::Any) continue;
        const int seen = rule.op == FileOp::Any ? f.total : count;
        if (rule.crash && seen == rule.at) ::_exit(FaultInjector::kCrashed);
        if (rule.stop) {
            if (seen == rule.at) ::raise(SIGSTOP);
            continue;
        }
        if (seen == rule.at || (rule.persistent && seen > rule.at)) {
            if (!rule.persistent && seen == rule.at) SetWatch(f.watch, call);
            return -rule.error;
        }
    }
    for (const PlaceRule& rule : f.placeRules) {
        if (rule.op != op) continue;
        // A place on a copy is one on each copy of the same file (a run's work copy, freshly named).
        if (fileOf().native() != rule.place.file.native() &&
            (rule.place.copiedFrom.empty() || CopiedFrom(f, fileOf()) != rule.place.copiedFrom)) {
            continue;
        }
        if (call.host || Covers(call, rule.place.offset)) return -rule.error;
    }
    if (op == FileOp::Write && f.diskLimited) {
        if (static_cast<unsigned long long>(f.diskLeft) < call.bytes) return -ENOSPC;
        f.diskLeft -= static_cast<long long>(call.bytes);
    }
    return 0;
}

int Inject(FileOp op, int fd, off_t offset = -1, std::size_t bytes = 0) {
    return Inject(Call{op, nullptr, fd, static_cast<long long>(offset), bytes});
}

// Keeps a rename or second name while places are recorded. A second name holds the same bytes
// under a name of its own, as a copy does; a copy renamed is still one.
void NoteMoved(const std::filesystem::path& from, const std::filesystem::path& to, bool secondName) {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    if (f.recordPlaces) f.moved.emplace_back(from, to);
    if (KeepsCopies(f) && (secondName || f.copies.contains(from))) KeepCopy(f, from, to);
}

void KeepFailed(Faults& f, std::filesystem::path file) {
    // A fault for good falls on every call after it: the look-up must not walk the list.
    if (!file.empty() && f.failedNames.insert(file.native()).second) f.failedFiles.push_back(file);
    f.failedFile = std::move(file);
}

int Result(int rc) { return rc == 0 ? 0 : -errno; }

// Keeps the file an injected fault fell on; only faults pay for the look-up.
int Failed(int fault, int fd) {
    std::filesystem::path file = PathOf(fd);
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    KeepFailed(f, std::move(file));
    return fault;
}

// Keeps the path an injected fault fell on.
int FailedAt(int fault, const std::filesystem::path& host) {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    KeepFailed(f, host);
    return fault;
}

// The bytes the write just counted really stores.
std::size_t StoredBytes(std::size_t count) {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    if (f.shortWriteAt == 0 || f.counts[static_cast<int>(FileOp::Write)] != f.shortWriteAt) return count;
    return std::min(count, f.shortKeep);
}

}  // namespace

int InjectedResolveFault(FileOp op, const std::filesystem::path& host) {
    Call call{op, &host};
    call.resolving = true;
    if (int fault = Inject(call)) return FailedAt(fault, host);
    return 0;
}

int InjectedFault(FileOp op, const std::filesystem::path& host) {
    if (int fault = Inject(Call{op, &host})) return FailedAt(fault, host);
    if (op == FileOp::Open) {
        Faults& f = State();
        std::lock_guard lock(f.mutex);
        if (f.recordOpens && f.openedNames.insert(host.native()).second) f.opened.push_back(host);
    }
    return 0;
}

int OpenHostFile(const std::filesystem::path& host, int flags, unsigned mode) {
    if (const int fault = InjectedFault(FileOp::Open, host)) return fault;
    int fd;
    do {
        fd = ::open(host.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -errno : fd;
}

ssize_t ReadAt(int fd, void* buffer, std::size_t count, off_t offset) {
    if (int fault = Inject(FileOp::Read, fd, offset, count)) return Failed(fault, fd);
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, out + done, std::min(count - done, kMaxChunk), offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        if (n == 0) break;  // end of file
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ssize_t WriteAt(int fd, const void* buffer, std::size_t count, off_t offset) {
    if (int fault = Inject(FileOp::Write, fd, offset, count)) return Failed(fault, fd);
    const std::size_t stored = StoredBytes(count);
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < stored) {
        const ssize_t n = ::pwrite(fd, in + done, std::min(stored - done, kMaxChunk), offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        if (n == 0) return -EIO;  // no progress: never loop forever
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(count);
}

int TruncateTo(int fd, off_t length) {
    if (int fault = Inject(FileOp::Truncate, fd)) return Failed(fault, fd);
    int rc;
    do {
        rc = ::ftruncate(fd, length);
    } while (rc != 0 && errno == EINTR);
    return Result(rc);
}

int SyncFile(int fd) {
    if (int fault = Inject(FileOp::Sync, fd)) return Failed(fault, fd);
    return Result(::fsync(fd));
}

bool SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = SyncFile(fd) == 0;
    ::close(fd);
    return flushed;
}

void SyncFolderQuietly(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

int RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (int fault = Inject(Call{FileOp::Rename, &from})) return FailedAt(fault, from);
    NoteMoved(from, to, false);
    int rc = Result(::rename(from.c_str(), to.c_str()));
    if (rc == -ENOENT && MakeMissingTaskSubfolder(to.parent_path())) rc = Result(::rename(from.c_str(), to.c_str()));
    if (rc == 0) MoveWrittenHostPath(from, to);
    return rc;
}

int RenameToNew(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (int fault = Inject(Call{FileOp::Rename, &from})) return FailedAt(fault, from);
    NoteMoved(from, to, false);
    const auto rename = [&] {
        int rc = Result(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
        if (rc == -EINVAL || rc == -ENOSYS || rc == -ENOTSUP) {
            struct stat st {};
            rc = ::lstat(to.c_str(), &st) == 0 ? -EEXIST : Result(::rename(from.c_str(), to.c_str()));
        }
        return rc;
    };
    int rc = rename();
    if (rc == -ENOENT && MakeMissingTaskSubfolder(to.parent_path())) rc = rename();
    if (rc == 0) MoveWrittenHostPath(from, to);
    return rc;
}

int LinkFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (int fault = Inject(Call{FileOp::Link, &to})) return FailedAt(fault, to);
    NoteMoved(from, to, true);
    int rc = Result(::link(from.c_str(), to.c_str()));
    if (rc == -ENOENT && MakeMissingTaskSubfolder(to.parent_path())) rc = Result(::link(from.c_str(), to.c_str()));
    return rc;
}

int RemovePath(const std::filesystem::path& path) {
    if (int fault = Inject(Call{FileOp::Remove, &path})) return FailedAt(fault, path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -errno;
    const int rc = Result(S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str()));
    if (rc == 0) ForgetWrittenHostPath(path);
    return rc;
}

int RemoveTree(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : -errno;
    int first = 0;
    if (S_ISDIR(st.st_mode)) {
        std::error_code ec;
        std::vector<std::filesystem::path> entries;
        for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            entries.push_back(it->path());
        }
        if (ec) first = -ec.value();
        for (const auto& entry : entries) {
            const int rc = RemoveTree(entry);
            if (first == 0) first = rc;
        }
    }
    const int rc = RemovePath(path);
    return first != 0 ? first : rc;
}

void NoteCopy(int from, int to) {
    Faults& f = State();
    {
        std::lock_guard lock(f.mutex);
        if (!KeepsCopies(f)) return;
    }
    const std::filesystem::path source = PathOf(from);
    const std::filesystem::path copy = PathOf(to);
    if (source.empty() || copy.empty()) return;
    std::lock_guard lock(f.mutex);
    KeepCopy(f, source, copy);
}

UncountedCalls::UncountedCalls() { ++uncounted; }

UncountedCalls::~UncountedCalls() { --uncounted; }

void FaultInjector::FailNth(FileOp op, int nth, bool persistent, int error) {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    const int base = op == FileOp::Any ? f.total : f.counts[static_cast<int>(op)];
    f.rules.push_back(Rule{op, base + nth, persistent, error});
}

void FaultInjector::CrashNth(FileOp op, int nth) {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    const int base = op == FileOp::Any ? f.total : f.counts[static_cast<int>(op)];
    f.rules.push_back(Rule{op, base + nth, false, 0, true});
}

void FaultInjector::StopNth(FileOp op, int nth) {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    const int base = op == FileOp::Any ? f.total : f.counts[static_cast<int>(op)];
    Rule rule{op, base + nth, false, 0};
    rule.stop = true;
    f.rules.push_back(rule);
}

void FaultInjector::FailAt(FileOp op, const FilePlace& place, int error) {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    f.placeRules.push_back(PlaceRule{op, place, error});
}

void FaultInjector::DiskFullAfter(long long bytes) {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    f.diskLimited = true;
    f.diskLeft = bytes < 0 ? 0 : bytes;
}

void FaultInjector::ShortWriteNth(int nth, std::size_t keep) {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    f.shortWriteAt = f.counts[static_cast<int>(FileOp::Write)] + nth;
    f.shortKeep = keep;
}

void FaultInjector::Clear() {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    f.shortWriteAt = 0;
    f.shortKeep = 0;
    for (int& c : f.counts) c = 0;
    f.total = 0;
    f.rules.clear();
    f.placeRules.clear();
    f.failedFiles.clear();
    f.failedNames.clear();
    f.recordPlaces = false;
    for (auto& places : f.places) places.clear();
    f.moved.clear();
    f.copies.clear();
    f.watch = Watch{};
    f.againAtFault = 0;
    f.diskLimited = false;
    f.diskLeft = 0;
    f.failedFile.clear();
    f.recordOpens = false;
    f.opened.clear();
    f.openedNames.clear();
}

int FaultInjector::Count(FileOp op) {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    return op == FileOp::Any ? f.total : f.counts[static_cast<int>(op)];
}

std::filesystem::path FaultInjector::FailedFile() {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    return f.failedFile;
}

std::vector<std::filesystem::path> FaultInjector::FailedFiles() {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    return f.failedFiles;
}

int FaultInjector::CallsAgainAtFault() {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    return f.againAtFault;
}

void FaultInjector::RecordPlaces() {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    f.recordPlaces = true;
}

std::vector<FilePlace> FaultInjector::Places(FileOp op) {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    return f.places[static_cast<int>(op)];
}

std::vector<std::pair<std::filesystem::path, std::filesystem::path>> FaultInjector::Moved() {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    return f.moved;
}

void FaultInjector::RecordOpens() {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    f.recordOpens = true;
}

std::vector<std::filesystem::path> FaultInjector::Opened() {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    return f.opened;
}

}  // namespace qv::files
