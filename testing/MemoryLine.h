#pragma once
// A modem call in memory for the transfer protocol's tests: two byte lines joined back to back
// on a simulated clock that moves on only when every thread on the lines waits, to the earliest
// time one of them waits for. Time-outs of seconds take no real time, and a run gives the same
// result on any machine. Faults are set per direction, on the writes (frames) of that direction
// counted from 0 or on its byte count, or drawn from a seed.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/comm/ByteLine.h"

namespace qv::test {

struct LineFault {
    enum class Kind {
        FlipBit,         // bit `bit` of byte `offset` of write `write`
        DropBytes,       // `count` bytes from `offset` of write `write` are lost
        DuplicateBytes,  // `count` bytes from `offset` of write `write` come twice
        DropWrite,       // write `write` is lost whole
        DuplicateWrite,  // write `write` comes twice
        InsertBefore,    // `bytes` come before write `write` (garbage, runs of 0x02)
        Delay,           // write `write` comes `delayMs` late (behind what is written after it)
        SplitAt,         // write `write` from byte `offset` on comes `delayMs` later
        SilenceFrom,     // from byte `offset` of the direction on, `count` bytes are lost (0: all)
        HangUpAt,        // the call ends after byte `offset` of the direction
    };
    Kind kind = Kind::FlipBit;
    int write = 0;
    std::size_t offset = 0;
    std::size_t count = 1;
    int bit = 0;
    std::string bytes;
    int delayMs = 0;
};

// Each write of the direction meets a fault with these chances, drawn from `seed`.
struct RandomFaults {
    std::uint32_t seed = 1;
    double flipBit = 0;
    double dropByte = 0;
    double duplicateByte = 0;
    double dropWrite = 0;
    double duplicateWrite = 0;
    double garbage = 0;   // up to 20 bytes, often 0x02 runs, before the write
    double delay = 0;     // the write comes `delayMs` late
    int delayMs = 4000;
};

class MemoryLinePair {
public:
    enum Direction { AtoB = 0, BtoA = 1 };

    // Bytes take the time of `bitRate` bits a second at 10 bits a byte on the line.
    explicit MemoryLinePair(int bitRate = 115200);
    ~MemoryLinePair();
    MemoryLinePair(const MemoryLinePair&) = delete;
    MemoryLinePair& operator=(const MemoryLinePair&) = delete;

    comm::ByteLine& A();
    comm::ByteLine& B();
    void AddFault(Direction direction, const LineFault& fault);
    void SetRandomFaults(Direction direction, const RandomFaults& faults);
    std::int64_t NowMs();
    // Bytes written into a direction so far (before faults).
    std::size_t BytesWritten(Direction direction);

    class End;
    struct State;

private:
    std::unique_ptr<State> state_;
    std::unique_ptr<End> a_;
    std::unique_ptr<End> b_;
};

}  // namespace qv::test
