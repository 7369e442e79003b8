/*
 * Runs pppd as a child process for one call at a time and turns its log into events. Dial checks
 * its input, puts the password into one pipe, hands pppd the writing end of another as its output,
 * and keeps the pid and the log's reading end. Pump drains that log without blocking, raises an
 * event for its lines and, at the end of the log, collects the exit status. HangUp and Pump both
 * finish in Reap, which clears the pid and the log descriptor, so a new Dial is possible from then
 * on.
 */
#include "platform/comm/TDialUp.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/comm/HayesModem.h"
#include "platform/comm/PppPeer.h"

extern char** environ;

namespace qv::comm {

namespace {

constexpr int kPasswordFd = 3;  // where pppd's passwordfd plugin reads the password
// WriteAll fills the pipe before pppd exists to read it, so a password larger than the pipe would
// block Dial for good.
constexpr std::size_t kMaxPassword = 1024;

// Gives -1 where the system has no pidfd; Reap then relies on waitpid alone.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Goes on after short writes and signals. An empty password writes nothing and counts as success.
bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool HasControl(std::string_view text) {
    for (const char ch : text) {
        // Where char is signed, a byte such as 0xD0 would be -48 and pass for a control character,
        // refusing names outside ASCII.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

}  // namespace

// The exit status is the index, so the order of the texts must stay: 8 gives "The connect script
// failed", 20 is past the end and gives "pppd ended with status 20", and Reap's -1 gives "pppd was
// killed".
std::string PppdExitText(int status) {
    static const char* const kTexts[] = {
        "The link was terminated",
        "An immediately fatal error occurred",
        "An error was detected in the options",
        "pppd is not setuid-root and the invoking user is not root",
        "The kernel does not support PPP",
        "pppd terminated because it was sent a signal",
        "The serial port could not be locked",
        "The serial port could not be opened",
        "The connect script failed",
        "The pty command could not be run",
        "The PPP negotiation failed",
        "The peer system failed or refused to authenticate itself",
        "The link was terminated because it was idle",
        "The link was terminated because the connect time limit was reached",
        "Callback was negotiated",
        "The peer is not responding to echo requests",
        "The link was terminated by the modem hanging up",
        "Serial loopback was detected",
        "The init script failed",
        "Authentication to the peer failed",
    };
    if (status >= 0 && status < static_cast<int>(std::size(kTexts))) return kTexts[status];
    if (status < 0) return "pppd was killed";
    return "pppd ended with status " + std::to_string(status);
}

TDialUp::~TDialUp() { HangUp(); }

void TDialUp::Error(int code, const std::string& message) {
    if (OnError) OnError(this, code, message);
}

bool TDialUp::Dial(std::string_view user, std::string_view password, std::string_view number) {
    if (Active()) {
        Error(kErrorBusy, "A call is already running");
        return false;
    }
    // An empty number dials the one of the peer file.
    if (!number.empty() && !IsDialableNumber(number)) {
        Error(kErrorBadNumber, "The telephone number is not valid");
        return false;
    }
    if (HasControl(user) || password.size() > kMaxPassword) {
        Error(kErrorBadUser, "The user name or password is not valid");
        return false;
    }

    std::array<int, 2> log{-1, -1};
    std::array<int, 2> secret{-1, -1};
    // Close-on-exec keeps the pipe ends out of other programs started meanwhile; a stray copy of
    // log[1] would hold back the end of the log. The dup2 copies made for pppd do not carry the
    // flag.
    if (::pipe2(log.data(), O_CLOEXEC) != 0) {
        Error(kErrorStart, std::string("Cannot start pppd: ") + std::strerror(errno));
        return false;
    }
    if (::pipe2(secret.data(), O_CLOEXEC) != 0) {
        // The closes below may change errno, so it is kept first.
        const int e = errno;
        ::close(log[0]);
        ::close(log[1]);
        Error(kErrorStart, std::string("Cannot start pppd: ") + std::strerror(e));
        return false;
    }
    // The password waits in the pipe (far below its capacity) with the writing end closed, so
    // pppd reads it whole and then sees the end.
    const bool passed = WriteAll(secret[1], password);
    ::close(secret[1]);

    const std::string program = PppdProgram();
    // With nodetach pppd stays the child spawned here, so pid_ remains the process to signal and
    // to wait for.
    std::vector<std::string> args = {program, "call", std::string(kPppPeerName), "nodetach"};
    if (!user.empty()) args.insert(args.end(), {"user", std::string(user)});
    args.insert(args.end(), {"plugin", "passwordfd.so", "passwordfd", std::to_string(kPasswordFd)});
    if (!number.empty()) args.insert(args.end(), {"connect", ChatCommand(number)});
    std::vector<char*> argv;
    // argv points into the strings of args, which must not change or go away before the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Output and errors go to 1 and 2 before descriptor 3 is overwritten, as log[1] may itself be
    // 3. The parent closes its own log[1] after the spawn, or Pump would never read the end of the
    // log.
    posix_spawn_file_actions_adddup2(&actions, log[1], 1);
    posix_spawn_file_actions_adddup2(&actions, log[1], 2);
    posix_spawn_file_actions_adddup2(&actions, secret[0], kPasswordFd);
    // pppd starts with no signal blocked and the usual actions, whatever the calling thread has.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A signal the caller ignores, SIGPIPE for instance, would stay ignored across the exec if it
    // were not reset here.
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawn returns its error instead of setting errno; a password that was not written
    // takes the same failure path as EPIPE.
    const int spawned = passed ? posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) : EPIPE;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(log[1]);
    ::close(secret[0]);
    if (spawned != 0) {
        ::close(log[0]);
        Error(kErrorStart, "Cannot start pppd: " + std::string(std::strerror(spawned)));
        return false;
    }
    ::fcntl(log[0], F_SETFL, ::fcntl(log[0], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    pidFd_ = OpenPidFd(pid);
    logFd_ = log[0];
    connected_ = false;
    reader_ = PppLogReader();
    // The call's state is complete by now, so the handler may already use Pid() or HangUp().
    if (OnDialing) OnDialing(this);
    return true;
}

void TDialUp::Pump() {
    if (logFd_ < 0) return;
    std::vector<std::string> lines;
    bool ended = false;
    std::array<char, 4096> buffer{};
    // The log is non-blocking: an empty pipe gives EAGAIN and leaves the call running, while a
    // read of 0 means that the writing ends are closed.
    for (;;) {
        const ssize_t n = ::read(logFd_, buffer.data(), buffer.size());
        if (n > 0) {
            reader_.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), lines);
            if (lines.size() > 64) break;  // raise what came in before reading on
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) ended = true;
        break;
    }
    if (ended) reader_.Finish(lines);
    // A handler may hang up, which makes pid_ -1, or even dial again, which gives it another pid.
    // The lines left over belong to the old call and are dropped in both cases.
    const pid_t call = pid_;
    for (const std::string& line : lines) {
        int state = kStateDialling;
        // Only the first local-address line reports kStateConnected; later lines go out as
        // kStateDialling again.
        if (!connected_ && IsLocalAddressLine(line)) {
            connected_ = true;
            state = kStateConnected;
        }
        if (OnAsyncEvent) OnAsyncEvent(this, state, 0, line);
        if (pid_ != call) return;  // a handler hung up
    }
    if (!ended) return;
    const int status = Reap(HangUpWait);
    // Kept aside because connected_ is cleared before the event, so a handler that dials again
    // starts from a clean state.
    const bool wasConnected = connected_;
    connected_ = false;
    if (wasConnected) {
        if (OnAsyncEvent) OnAsyncEvent(this, kStateDisconnected, 0, "Disconnected");
    } else if (OnNotConnected) {
        OnNotConnected(this, status, PppdExitText(status));
    }
}

void TDialUp::HangUp() {
    // Without a call pid_ is -1, and kill(-1) would signal every process the user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    Reap(HangUpWait);
    connected_ = false;
}

int TDialUp::Reap(std::chrono::milliseconds wait) {
    int status = 0;
    bool ended = false;
    if (pidFd_ >= 0) {
        // A pidfd becomes readable when its process ends, so the wait stops at once instead of
        // running its full time.
        pollfd p{pidFd_, POLLIN, 0};
        int r;
        do r = ::poll(&p, 1, static_cast<int>(wait.count()));
        while (r < 0 && errno == EINTR);
        ended = r > 0;
    } else {
        ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
    }
    if (!ended) ::kill(pid_, SIGKILL);
    // The waitpid above has already collected this child and its status; a second one would fail.
    // Otherwise the child is still unreaped, so its pid cannot have passed to another process.
    if (pidFd_ < 0 && ended) {
        // reaped above
    } else {
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (pidFd_ >= 0) ::close(pidFd_);
    pidFd_ = -1;
    pid_ = -1;
    CloseLog();
    // An end by any signal, not just the SIGKILL above, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void TDialUp::CloseLog() {
    if (logFd_ >= 0) ::close(logFd_);
    logFd_ = -1;
}

}  // namespace qv::comm
