#include "platform/files/FileIo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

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
};

struct Faults {
    std::mutex mutex;
    int counts[kKinds] = {};
    int total = 0;
    std::vector<Rule> rules;
    bool diskLimited = false;
    long long diskLeft = 0;
    int shortWriteAt = 0;  // the write count at which a write comes out short; 0 for none
    std::size_t shortKeep = 0;
    std::filesystem::path failedFile;
    bool recordOpens = false;
    std::vector<std::filesystem::path> opened;
};

Faults& State() {
    static Faults faults;
    return faults;
}

// Counts one operation of `op` moving `bytes`; returns 0, or the -errno it must fail with.
int Inject(FileOp op, std::size_t bytes = 0) {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    const int count = ++f.counts[static_cast<int>(op)];
    ++f.total;
    for (const Rule& rule : f.rules) {
        if (rule.op != op && rule.op != FileOp::Any) continue;
        const int seen = rule.op == FileOp::Any ? f.total : count;
        if (rule.crash && seen == rule.at) ::_exit(FaultInjector::kCrashed);
        if (seen == rule.at || (rule.persistent && seen > rule.at)) return -rule.error;
    }
    if (op == FileOp::Write && f.diskLimited) {
        if (static_cast<unsigned long long>(f.diskLeft) < bytes) return -ENOSPC;
        f.diskLeft -= static_cast<long long>(bytes);
    }
    return 0;
}

int Result(int rc) { return rc == 0 ? 0 : -errno; }

// Keeps the file an injected fault fell on; only faults pay for the look-up.
int Failed(int fault, int fd) {
    std::error_code ec;
    std::filesystem::path file = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    f.failedFile = ec ? std::filesystem::path() : std::move(file);
    return fault;
}

// Keeps the path an injected fault fell on.
int FailedAt(int fault, const std::filesystem::path& host) {
    Faults& f = State();
    std::lock_guard lock(f.mutex);
    f.failedFile = host;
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

int InjectedFault(FileOp op, const std::filesystem::path& host) {
    if (int fault = Inject(op)) return FailedAt(fault, host);
    if (op == FileOp::Open) {
        Faults& f = State();
        std::lock_guard lock(f.mutex);
        if (f.recordOpens && std::find(f.opened.begin(), f.opened.end(), host) == f.opened.end()) f.opened.push_back(host);
    }
    return 0;
}

ssize_t ReadAt(int fd, void* buffer, std::size_t count, off_t offset) {
    if (int fault = Inject(FileOp::Read)) return Failed(fault, fd);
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
    if (int fault = Inject(FileOp::Write, count)) return Failed(fault, fd);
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
    if (int fault = Inject(FileOp::Truncate)) return Failed(fault, fd);
    int rc;
    do {
        rc = ::ftruncate(fd, length);
    } while (rc != 0 && errno == EINTR);
    return Result(rc);
}

int SyncFile(int fd) {
    if (int fault = Inject(FileOp::Sync)) return Failed(fault, fd);
    return Result(::fsync(fd));
}

int RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (int fault = Inject(FileOp::Rename)) return FailedAt(fault, from);
    int rc = Result(::rename(from.c_str(), to.c_str()));
    if (rc == -ENOENT && MakeMissingTaskSubfolder(to.parent_path())) rc = Result(::rename(from.c_str(), to.c_str()));
    return rc;
}

int LinkFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (int fault = Inject(FileOp::Link)) return FailedAt(fault, to);
    int rc = Result(::link(from.c_str(), to.c_str()));
    if (rc == -ENOENT && MakeMissingTaskSubfolder(to.parent_path())) rc = Result(::link(from.c_str(), to.c_str()));
    return rc;
}

int RemovePath(const std::filesystem::path& path) {
    if (int fault = Inject(FileOp::Remove)) return FailedAt(fault, path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return -errno;
    return Result(S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str()));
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
    f.diskLimited = false;
    f.diskLeft = 0;
    f.failedFile.clear();
    f.recordOpens = false;
    f.opened.clear();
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
