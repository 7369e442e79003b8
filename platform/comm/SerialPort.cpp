#include "platform/comm/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// 8N1 raw, reads that return at once; 0 or -errno.
int MakeRaw(int fd, int bitRate) {
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0) return -errno;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CSIZE);
    tio.c_cflag |= CS8 | CLOCAL | CREAD | HUPCL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, Speed(bitRate));
    ::cfsetospeed(&tio, Speed(bitRate));
    return ::tcsetattr(fd, TCSANOW, &tio) != 0 ? -errno : 0;
}

}  // namespace

SerialPort::SerialPort() : cancel_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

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
    if (const int error = MakeRaw(fd, bitRate); error != 0) {
        ::close(fd);
        return error;
    }
    fd_ = fd;
    path_ = hostPath;
    return 0;
}

int SerialPort::Adopt(int fd, const std::string& name) {
    Close();
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || !::isatty(fd)) {
        const int error = ::isatty(fd) ? errno : ENOTTY;
        ::close(fd);
        return -error;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (const int error = MakeRaw(fd, 115200); error != 0) {
        ::close(fd);
        return error;
    }
    fd_ = fd;
    path_ = name;
    return 0;
}

void SerialPort::Close() {
    if (fd_ >= 0) ::close(fd_);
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

std::int64_t SerialPort::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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

LineStatus SerialPort::Write(const std::uint8_t* data, std::size_t count, int timeoutMs, std::size_t& written) {
    written = 0;
    const std::int64_t until = NowMs() + std::max(timeoutMs, 0);
    while (written < count) {
        const ssize_t n = ::write(fd_, data + written, count - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return LineStatus::Failed;
        const LineStatus status = PollFor(POLLOUT, static_cast<int>(std::max<std::int64_t>(until - NowMs(), 0)));
        if (status != LineStatus::Ok) return status;
    }
    return LineStatus::Ok;
}

LineStatus SerialPort::Read(std::uint8_t* buffer, std::size_t count, int timeoutMs, int intervalMs, std::size_t& got) {
    got = 0;
    int wait = timeoutMs;
    while (got < count) {
        const LineStatus status = PollFor(POLLIN, wait);
        if (status == LineStatus::TimedOut) return got > 0 ? LineStatus::Ok : status;
        if (status != LineStatus::Ok) return status;
        const ssize_t n = ::read(fd_, buffer + got, count - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            return got > 0 ? LineStatus::Ok : LineStatus::Failed;  // the device went away
        }
        wait = intervalMs;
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
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(cancel_, &one, sizeof one);
}

void SerialPort::ClearCancel() {
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(cancel_, &value, sizeof value);
}

}  // namespace qv::comm
