#pragma once
// A serial device of the host as a byte line: raw 8N1, opened exclusively. A read or write waits
// inside its own system call (a blocking descriptor), so a frame and its reply cost one call
// each; a watch thread of the port interrupts a call whose time is up or whose line is
// cancelled. Other waits are polls that a cancel (an event descriptor) also wakes. Modem status
// lines are optional: a pseudo-terminal has none.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/comm/ByteLine.h"

namespace qv::comm {

class SerialPort : public ByteLine {
public:
    SerialPort();
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device at a host path; 0 or -errno (-EBUSY when another holds it).
    int Open(const std::string& hostPath, int bitRate = 115200);
    // Takes `fd`, an open terminal such as the master side of a pseudo-terminal, as the device
    // (raw, blocking), known as `name`; the port closes it. 0 or -errno (`fd` closed).
    int Adopt(int fd, const std::string& name);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }

    // The modem status bits (TIOCM_*), or nothing when the device has no modem lines.
    std::optional<int> ModemStatus() const;
    // Drops DTR for `ms` and raises it again; false when the device has no DTR.
    bool PulseDtr(int ms);

    std::int64_t NowMs() override;
    LineStatus Write(const std::uint8_t* data, std::size_t count, int timeoutMs, std::size_t& written) override;
    LineStatus Read(std::uint8_t* buffer, std::size_t count, int timeoutMs, int intervalMs, std::size_t& got) override;
    LineStatus WaitInput(int timeoutMs) override;
    LineStatus Pause(int ms) override;
    std::size_t InputWaiting() override;
    std::size_t OutputWaiting() override;
    void PurgeInput() override;
    void PurgeOutput() override;
    void Cancel() override;
    void ClearCancel() override;

private:
    class Watch;
    // Polls the device for `events` and the cancel descriptor; Ok when the device is ready.
    LineStatus PollFor(short events, int timeoutMs);
    // One read or write of the device that may wait in the kernel until `untilMs`: the bytes
    // moved, 0 for a device that went away, or -errno (-ETIMEDOUT, -ECANCELED).
    ssize_t Blocking(bool write, std::uint8_t* data, std::size_t count, std::int64_t untilMs);

    int fd_ = -1;
    int cancel_ = -1;
    std::atomic<bool> cancelled_{false};
    std::unique_ptr<Watch> watch_;
    std::string path_;
};

}  // namespace qv::comm
