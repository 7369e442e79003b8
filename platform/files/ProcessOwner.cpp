#include "platform/files/ProcessOwner.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <vector>

namespace qv::files {

namespace {

std::atomic<bool> refuseLocks{false};

}  // namespace

namespace {

std::string TextOf(int fd) {
    std::string text;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace

std::string SmallFileText(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text = TextOf(fd);
    ::close(fd);
    return text;
}

namespace {

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "-";
    return name[0] == '\0' ? "-" : name;
}

struct Stat {
    char state = 0;
    unsigned long long start = 0;
};

// The state and start time of process `pid` from /proc/<pid>/stat; nothing when it is not there.
std::optional<Stat> StatOf(pid_t pid) {
    const std::string text = SmallFileText(("/proc/" + std::to_string(pid) + "/stat").c_str());
    const std::size_t close = text.rfind(')');  // the name before it may hold anything
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::vector<std::string> after;
    for (std::string field; fields >> field;) after.push_back(field);
    // After the name: state (3rd field of the line), ..., starttime (22nd).
    if (after.size() < 20 || after[0].size() != 1) return std::nullopt;
    Stat st;
    st.state = after[0][0];
    const std::string& start = after[19];
    if (std::from_chars(start.data(), start.data() + start.size(), st.start).ec != std::errc{}) return std::nullopt;
    return st;
}

std::string PidSpace() {
    char link[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    if (n <= 0) return "-";
    return std::string(link, static_cast<std::size_t>(n));
}

}  // namespace

ProcessOwner ProcessOwner::Self() {
    ProcessOwner self;
    self.host = HostName();
    self.boot = Trimmed(SmallFileText("/proc/sys/kernel/random/boot_id"));
    if (self.boot.empty()) self.boot = "-";
    self.pid = ::getpid();
    if (const std::optional<Stat> st = StatOf(self.pid)) self.start = st->start;
    self.space = PidSpace();
    return self;
}

std::string ProcessOwner::Format() const {
    return host + '\t' + boot + '\t' + std::to_string(pid) + '\t' + std::to_string(start) + '\t' + space;
}

std::optional<ProcessOwner> ProcessOwner::Parse(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = text.find('\t', from)) != std::string::npos; from = tab + 1) {
        fields.push_back(text.substr(from, tab - from));
    }
    fields.push_back(text.substr(from));
    // Four fields in a note written before the number space was kept.
    if ((fields.size() != 4 && fields.size() != 5) || fields[0].empty() || fields[1].empty()) return std::nullopt;
    if (fields.size() == 5 && fields[4].empty()) return std::nullopt;
    ProcessOwner owner;
    owner.host = fields[0];
    owner.boot = fields[1];
    if (fields.size() == 5) owner.space = fields[4];
    long long pid = 0;
    const std::string& p = fields[2];
    const std::string& s = fields[3];
    if (std::from_chars(p.data(), p.data() + p.size(), pid).ptr != p.data() + p.size() || pid <= 0 ||
        std::from_chars(s.data(), s.data() + s.size(), owner.start).ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    owner.pid = static_cast<pid_t>(pid);
    return owner;
}

ProcessOwner::Life ProcessOwner::Look() const {
    const ProcessOwner self = Self();
    if (boot == "-" || self.boot == "-") return Life::Unknown;
    if (boot != self.boot) {
        // Another boot id is another machine running now, unless this machine ran that boot.
        return BootedHereBefore(boot) ? Life::Ended : Life::Unknown;
    }
    // This running system: its process table tells, in the number space of the note.
    if (!space.empty() && space != self.space) return Life::Unknown;
    const std::optional<Stat> st = StatOf(pid);
    // A process ended but not yet waited for by its parent is ended.
    if (!st || st->start != start || st->state == 'Z' || st->state == 'X') return Life::Ended;
    return Life::Live;
}

namespace {

struct Boots {
    std::mutex mutex;
    std::string file;    // set by a test; else the default
    std::string noted;   // the file this boot was noted in, by this process
};

Boots& TheBoots() {
    static Boots boots;
    return boots;
}

std::string BootsFile(const Boots& b) {
    return b.file.empty() ? "/var/tmp/qv-boots-" + std::to_string(::getuid()) : b.file;
}

// The file open as `fd` is this user's own and no one else may write it: a list another user
// could write would let them pass a live machine's commit for ended.
bool OwnFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

std::vector<std::string> BootsIn(int fd) {
    std::vector<std::string> boots;
    std::istringstream lines(TextOf(fd));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) boots.push_back(line);
    }
    return boots;
}

}  // namespace

void NoteThisBoot() {
    const std::string boot = ProcessOwner::Self().boot;
    if (boot == "-") return;
    Boots& b = TheBoots();
    std::lock_guard lock(b.mutex);
    const std::string file = BootsFile(b);
    if (b.noted == file) return;
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;  // not known after a restart: its notes are then left, and said
    bool noted = false;
    if (OwnFile(fd)) {
        const std::vector<std::string> boots = BootsIn(fd);
        noted = std::find(boots.begin(), boots.end(), boot) != boots.end();
        if (!noted) {
            // Flushed before any note of this boot is: a cut then leaves the note known as ours.
            const std::string line = boot + '\n';
            noted = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
            const int folder = ::open(std::filesystem::path(file).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                (void)::fsync(folder);
                ::close(folder);
            }
        }
    }
    ::close(fd);
    if (noted) b.noted = file;
}

bool BootedHereBefore(const std::string& boot) {
    Boots& b = TheBoots();
    std::lock_guard lock(b.mutex);
    const int fd = ::open(BootsFile(b).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool found = false;
    if (OwnFile(fd)) {
        const std::vector<std::string> boots = BootsIn(fd);
        found = std::find(boots.begin(), boots.end(), boot) != boots.end();
    }
    ::close(fd);
    return found;
}

void KeepBootsIn(const std::string& file) {
    Boots& b = TheBoots();
    std::lock_guard lock(b.mutex);
    b.file = file;
    b.noted.clear();
}

bool NoLocksThere(int error) {
    return error == -ENOLCK || error == -EOPNOTSUPP || error == -ENOTSUP || error == -ENOSYS || error == -EINVAL;
}

ByteLock LockWhole(int fd, bool wait) {
    if (refuseLocks) return ByteLock::Refused;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return ByteLock::Taken;
    return NoLocksThere(-errno) ? ByteLock::Refused : ByteLock::Held;
}

void RefuseByteLocks(bool refuse) { refuseLocks = refuse; }

bool ByteLocksRefused() { return refuseLocks; }

}  // namespace qv::files
