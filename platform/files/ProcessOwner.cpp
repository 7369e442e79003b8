#include "platform/files/ProcessOwner.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <sstream>
#include <vector>

namespace qv::files {

namespace {

std::atomic<bool> refuseLocks{false};

}  // namespace

std::string SmallFileText(const char* path) {
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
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

}  // namespace

ProcessOwner ProcessOwner::Self() {
    ProcessOwner self;
    self.host = HostName();
    self.boot = Trimmed(SmallFileText("/proc/sys/kernel/random/boot_id"));
    if (self.boot.empty()) self.boot = "-";
    self.pid = ::getpid();
    if (const std::optional<Stat> st = StatOf(self.pid)) self.start = st->start;
    return self;
}

std::string ProcessOwner::Format() const {
    return host + '\t' + boot + '\t' + std::to_string(pid) + '\t' + std::to_string(start);
}

std::optional<ProcessOwner> ProcessOwner::Parse(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = text.find('\t', from)) != std::string::npos; from = tab + 1) {
        fields.push_back(text.substr(from, tab - from));
    }
    fields.push_back(text.substr(from));
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty()) return std::nullopt;
    ProcessOwner owner;
    owner.host = fields[0];
    owner.boot = fields[1];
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
    if (host != self.host) return Life::Unknown;
    if (boot == "-" || self.boot == "-") return Life::Unknown;
    if (boot != self.boot) return Life::Ended;
    const std::optional<Stat> st = StatOf(pid);
    // A process ended but not yet waited for by its parent is ended.
    if (!st || st->start != start || st->state == 'Z' || st->state == 'X') return Life::Ended;
    return Life::Live;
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
