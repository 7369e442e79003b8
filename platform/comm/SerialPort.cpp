#include "platform/comm/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace qv::comm {

namespace {

speed_t Speed(int bitRate) {
    switch (bitRate) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return B115200;
    }
}

// 8N1 raw, a read returning as soon as a byte is there; 0 or -errno.
int MakeRaw(int fd, int bitRate) {
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0) return -errno;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CSIZE);
    tio.c_cflag |= CS8 | CLOCAL | CREAD | HUPCL;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, Speed(bitRate));
    ::cfsetospeed(&tio, Speed(bitRate));
    return ::tcsetattr(fd, TCSANOW, &tio) != 0 ? -errno : 0;
}

// Clears O_NONBLOCK: reads and writes wait in the kernel. 0 or -errno.
int MakeBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return -errno;
    return 0;
}

// The signal that interrupts a blocking call: its handler does nothing, and without SA_RESTART
// the call returns EINTR.
int InterruptSignal() {
    static const int number = [] {
        // Ignored by default, and not queued: a late or doubled one does no harm.
        const int sig = SIGURG;
        struct sigaction action {};
        action.sa_handler = [](int) {};
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(sig, &action, nullptr);
        return sig;
    }();
    // A thread started with the signal blocked would never be interrupted.
    thread_local const bool unblocked = [] {
        sigset_t set;
        ::sigemptyset(&set);
        ::sigaddset(&set, number);
        return ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr) == 0;
    }();
    (void)unblocked;
    return number;
}

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Sleeps until the time of the call in hand is up, or until a cancel, and then interrupts the
// call with a signal (again every few milliseconds: the signal may come just before the call
// blocks). A call announces itself without a system call; it wakes the watch only when it ends
// sooner than the watch means to look, which a steady flow of frames with one time-out never does.
class SerialPort::Watch {
public:
    explicit Watch(const std::atomic<bool>& cancelled) : cancelled_(cancelled) {}
    ~Watch() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // The calling thread is about to block until `untilMs`; false when another thread's call is
    // in hand (the caller then polls).
    bool Begin(std::int64_t untilMs) {
        bool idle = false;
        if (!busy_.compare_exchange_strong(idle, true)) return false;
        if (!thread_.joinable()) {
            // Started by the first call; only the holder of the watch gets here.
            std::lock_guard lock(mutex_);
            thread_ = std::thread([this] { Run(); });
        }
        caller_ = ::pthread_self();
        until_.store(untilMs);
        calling_.store(true);
        if (planned_.load() > untilMs) Nudge();
        return true;
    }
    void End() {
        {
            // The watch signals only under the lock: never a thread that has left its call (and
            // may have ended).
            std::lock_guard lock(mutex_);
            calling_.store(false);
        }
        busy_.store(false);
    }
    // A cancel: the call in hand is interrupted at once.
    void Nudge() {
        std::lock_guard lock(mutex_);
        wake_.notify_one();
    }

private:
    void Run() {
        const int signal = InterruptSignal();
        std::unique_lock lock(mutex_);
        while (!stop_) {
            const std::int64_t now = SteadyMs();
            std::int64_t next = now + 1000;
            bool interrupted = false;
            if (calling_.load()) {
                const std::int64_t until = until_.load();
                if (cancelled_.load() || now >= until) {
                    ::pthread_kill(caller_, signal);
                    next = now + 2;
                    interrupted = true;
                } else {
                    next = until;
                }
            }
            planned_.store(next);
            // A call that began before the plan was stored saw the old one.
            if (!interrupted && calling_.load() && (cancelled_.load() || until_.load() < next)) continue;
            wake_.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::milliseconds(next)));
        }
    }

    const std::atomic<bool>& cancelled_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<bool> busy_{false};     // a thread holds the watch
    std::atomic<bool> calling_{false};  // it is in (or entering) its call
    std::atomic<std::int64_t> until_{0};
    std::atomic<std::int64_t> planned_{std::numeric_limits<std::int64_t>::max()};
    pthread_t caller_{};
    std::thread thread_;
};

SerialPort::SerialPort() : cancel_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), watch_(std::make_unique<Watch>(cancelled_)) {}

SerialPort::~SerialPort() {
    Close();
    if (cancel_ >= 0) ::close(cancel_);
}

int SerialPort::Open(const std::string& hostPath, int bitRate) {
    Close();
    const int fd = ::open(hostPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -errno;
    if (!::isatty(fd)) {
        ::close(fd);
        return -ENOTTY;
    }
    // Exclusive: a second open of the device fails with EBUSY, as a port in use did. The
    // terminal's own mark does not hold against a privileged process; the lock does.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -EBUSY;
    }
    ::ioctl(fd, TIOCEXCL);
    if (int error = MakeRaw(fd, bitRate); error != 0 || (error = MakeBlocking(fd)) != 0) {
        ::close(fd);
        return error;
    }
    // What the modem said while no one had the line open (a call's NO CARRIER, an OK to a
    // hang-up read too late) would be taken for its answer to this open's first command.
    ::tcflush(fd, TCIFLUSH);
    fd_ = fd;
    path_ = hostPath;
    return 0;
}

int SerialPort::Adopt(int fd, const std::string& name) {
    Close();
    if (!::isatty(fd)) {
        ::close(fd);
        return -ENOTTY;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (int error = MakeRaw(fd, 115200); error != 0 || (error = MakeBlocking(fd)) != 0) {
        ::close(fd);
        return error;
    }
    fd_ = fd;
    path_ = name;
    return 0;
}

void SerialPort::Close() {
    if (fd_ >= 0) {
        // A line whose device outlives this open (a pseudo-terminal) keeps the exclusive mark
        // after the close: without this, no unprivileged open, ours included, would get it again.
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    fd_ = -1;
}

std::optional<int> SerialPort::ModemStatus() const {
    int bits = 0;
    if (fd_ < 0 || ::ioctl(fd_, TIOCMGET, &bits) != 0) return std::nullopt;
    return bits;
}

bool SerialPort::PulseDtr(int ms) {
    int dtr = TIOCM_DTR;
    if (fd_ < 0 || ::ioctl(fd_, TIOCMBIC, &dtr) != 0) return false;
    Pause(ms);
    ::ioctl(fd_, TIOCMBIS, &dtr);
    return true;
}

std::int64_t SerialPort::NowMs() { return SteadyMs(); }

LineStatus SerialPort::PollFor(short events, int timeoutMs) {
    if (fd_ < 0) return LineStatus::Failed;
    const std::int64_t until = NowMs() + std::max(timeoutMs, 0);
    for (;;) {
        pollfd fds[2] = {{fd_, events, 0}, {cancel_, POLLIN, 0}};
        const int left = static_cast<int>(std::max<std::int64_t>(until - NowMs(), 0));
        const int n = ::poll(fds, 2, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return LineStatus::Failed;
        }
        if (fds[1].revents & POLLIN) return LineStatus::Cancelled;
        if (fds[0].revents & events) return LineStatus::Ok;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return LineStatus::Failed;
        if (n == 0 || NowMs() >= until) return LineStatus::TimedOut;
    }
}

ssize_t SerialPort::Blocking(bool write, std::uint8_t* data, std::size_t count, std::int64_t untilMs) {
    if (fd_ < 0) return -EBADF;
    InterruptSignal();
    for (;;) {
        if (cancelled_.load()) return -ECANCELED;
        ssize_t n = 0;
        int error = 0;
        if (watch_->Begin(untilMs)) {
            // Checked again once the watch knows of the call: a cancel from now on interrupts it.
            if (cancelled_.load()) {
                watch_->End();
                return -ECANCELED;
            }
            n = write ? ::write(fd_, data, count) : ::read(fd_, data, count);
            error = errno;
            watch_->End();
        } else {
            // Another thread's call holds the watch: this one waits by polling.
            const LineStatus ready = PollFor(write ? POLLOUT : POLLIN, static_cast<int>(std::max<std::int64_t>(untilMs - NowMs(), 0)));
            if (ready == LineStatus::Cancelled) return -ECANCELED;
            if (ready == LineStatus::TimedOut) return -ETIMEDOUT;
            if (ready == LineStatus::Failed) return write ? -EIO : 0;
            n = write ? ::write(fd_, data, count) : ::read(fd_, data, count);
            error = errno;
        }
        if (n >= 0) return n;
        if (error != EINTR) return -error;
        // Interrupted: by the watch when the time is up or the line cancelled, else tried again.
        if (cancelled_.load()) return -ECANCELED;
        if (NowMs() >= untilMs) return -ETIMEDOUT;
    }
}

LineStatus SerialPort::Write(const std::uint8_t* data, std::size_t count, int timeoutMs, std::size_t& written) {
    written = 0;
    if (fd_ < 0) return LineStatus::Failed;
    const std::int64_t until = NowMs() + std::max(timeoutMs, 0);
    while (written < count) {
        if (timeoutMs <= 0) {
            // No time to wait: only what the device takes at once.
            const LineStatus ready = PollFor(POLLOUT, 0);
            if (ready != LineStatus::Ok) return ready;
        }
        // (No time at all: the watch ends a write the device cannot take whole at once.)
        const ssize_t n = Blocking(true, const_cast<std::uint8_t*>(data) + written, count - written,
                                   timeoutMs <= 0 ? NowMs() + 1 : until);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n == -ECANCELED) return LineStatus::Cancelled;
        if (n == -ETIMEDOUT) return LineStatus::TimedOut;
        return LineStatus::Failed;
    }
    return LineStatus::Ok;
}

LineStatus SerialPort::Read(std::uint8_t* buffer, std::size_t count, int timeoutMs, int intervalMs, std::size_t& got) {
    got = 0;
    if (fd_ < 0) return LineStatus::Failed;
    if (count == 0) return LineStatus::Ok;
    // The first bytes: waited for inside the read (a steady flow costs one call a frame).
    // No time to wait: only what is there now.
    if (timeoutMs <= 0) {
        const LineStatus ready = PollFor(POLLIN, 0);
        if (ready != LineStatus::Ok) return ready;
    }
    const ssize_t first = Blocking(false, buffer, count, NowMs() + std::max(timeoutMs, 1));
    if (first == -ECANCELED) return LineStatus::Cancelled;
    if (first == -ETIMEDOUT) return LineStatus::TimedOut;
    if (first <= 0) return LineStatus::Failed;  // the device went away
    got = static_cast<std::size_t>(first);
    // The rest of a piece that came apart: until a pause of `intervalMs`.
    while (got < count) {
        const LineStatus status = PollFor(POLLIN, intervalMs);
        if (status == LineStatus::TimedOut) return LineStatus::Ok;
        if (status != LineStatus::Ok) return status;
        const ssize_t n = ::read(fd_, buffer + got, count - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            return LineStatus::Ok;  // the device went away: what came is given first
        }
    }
    return LineStatus::Ok;
}

LineStatus SerialPort::WaitInput(int timeoutMs) { return PollFor(POLLIN, timeoutMs); }

LineStatus SerialPort::Pause(int ms) {
    pollfd fd = {cancel_, POLLIN, 0};
    const std::int64_t until = NowMs() + std::max(ms, 0);
    for (;;) {
        const int left = static_cast<int>(std::max<std::int64_t>(until - NowMs(), 0));
        const int n = ::poll(&fd, 1, left);
        if (n > 0) return LineStatus::Cancelled;
        if (n == 0 || NowMs() >= until) return LineStatus::Ok;
        if (errno != EINTR) return LineStatus::Failed;
    }
}

std::size_t SerialPort::InputWaiting() {
    int n = 0;
    return fd_ >= 0 && ::ioctl(fd_, FIONREAD, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t SerialPort::OutputWaiting() {
    int n = 0;
    return fd_ >= 0 && ::ioctl(fd_, TIOCOUTQ, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
}

void SerialPort::PurgeInput() {
    if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

void SerialPort::PurgeOutput() {
    if (fd_ >= 0) ::tcflush(fd_, TCOFLUSH);
}

void SerialPort::Cancel() {
    cancelled_.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(cancel_, &one, sizeof one);
    watch_->Nudge();
}

void SerialPort::ClearCancel() {
    cancelled_.store(false);
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(cancel_, &value, sizeof value);
}

}  // namespace qv::comm
