#pragma once
// The data path of a modem call as the transfer thread sees it: bytes in and out with timed
// waits, the queue counts and purges of a serial port, and one clock. Every wait returns when
// its time is up, when input comes or when the line is cancelled from another thread; none
// spins. A serial device implements it over the host's descriptor; tests use lines in memory
// whose clock moves only when every thread on the line waits.

#include <cstddef>
#include <cstdint>

namespace qv::comm {

enum class LineStatus {
    Ok,
    TimedOut,
    Cancelled,  // Cancel was called: the thread is asked to stop
    Failed,     // the line is gone or the device failed
};

class ByteLine {
public:
    virtual ~ByteLine() = default;

    // Milliseconds of the line's clock; only differences mean anything.
    virtual std::int64_t NowMs() = 0;
    // Writes up to `count` bytes, waiting at most `timeoutMs` for room; `written` is what went out.
    virtual LineStatus Write(const std::uint8_t* data, std::size_t count, int timeoutMs, std::size_t& written) = 0;
    // Waits at most `timeoutMs` for a first byte, then takes bytes until `count` are read or no
    // further byte comes within `intervalMs` (a serial port's read interval time-out).
    // TimedOut when nothing came at all.
    virtual LineStatus Read(std::uint8_t* buffer, std::size_t count, int timeoutMs, int intervalMs, std::size_t& got) = 0;
    // Waits at most `timeoutMs` until input is waiting.
    virtual LineStatus WaitInput(int timeoutMs) = 0;
    // Waits `ms`; Cancelled when cancelled first.
    virtual LineStatus Pause(int ms) = 0;
    // Bytes received and not yet read; bytes written and not yet sent.
    virtual std::size_t InputWaiting() = 0;
    virtual std::size_t OutputWaiting() = 0;
    virtual void PurgeInput() = 0;
    virtual void PurgeOutput() = 0;
    // From any thread: every wait, now and later, returns Cancelled until ClearCancel.
    virtual void Cancel() = 0;
    virtual void ClearCancel() = 0;
    // A thread that will act on the line is announced (by its starter) and leaves when it ends:
    // a line on a simulated clock moves time on only when every such thread waits.
    virtual void Attach() {}
    virtual void Detach() {}
};

}  // namespace qv::comm
