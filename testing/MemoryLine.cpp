/*
 * Simulates a call with one State that both ends share under one mutex: a clock, a queue of timed
 * bytes per direction and the list of waiting threads. A write passes through the faults in
 * State::Write, and Deliver queues what survives with an arrival time; the other end can read it
 * once the clock gets there. Blocking calls go through End::Wait to State::WaitUntil, where the
 * last thread to start waiting moves the clock. Threads must attach before they wait: with none
 * attached the clock stands still, and it does not hold back for one that is not counted.
 */
#include "testing/MemoryLine.h"

#include <algorithm>
#include <limits>
#include <list>

namespace qv::test {

using comm::LineStatus;

namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

struct Byte {
    std::int64_t at;  // when it arrives
    std::uint8_t value;
};

}  // namespace

struct MemoryLinePair::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::int64_t now = 0;
    // Counts threads, not ends. An attached thread that is busy elsewhere holds the clock still.
    int attached = 0;
    // The threads now waiting: until when, and whether they could go on already. Both are
    // looked at afresh whenever time may move, since a write changes them.
    struct Waiter {
        // Both point into the waiting thread's stack frame, which is sound because WaitUntil
        // erases the entry before it returns.
        const std::function<std::int64_t()>* deadline;
        const std::function<bool()>* ready;
    };
    std::list<Waiter> waiters;
    bool hungUp = false;

    struct Way {
        std::deque<Byte> queue;  // ordered by arrival
        std::vector<LineFault> faults;
        std::unique_ptr<std::mt19937> random;
        RandomFaults chances;
        int writes = 0;
        std::size_t bytes = 0;  // written so far, before faults
        std::int64_t busyUntil = 0;  // the line carries earlier bytes until then
    };
    int bitRate = 115200;
    Way ways[2];

    // Moves time on when every attached thread waits and none can go on now.
    void MaybeAdvance() {
        // With waiters due at 250 and 1000 the clock goes to 250. A waiter that was notified but
        // has not run yet is still listed: either it is ready, or its passed deadline keeps next
        // from exceeding now, so time cannot run past it.
        if (attached <= 0 || static_cast<int>(waiters.size()) < attached) return;
        std::int64_t next = kNever;
        for (const Waiter& w : waiters) {
            if ((*w.ready)()) return;
            next = std::min(next, (*w.deadline)());
        }
        if (next > now && next != kNever) {
            now = next;
            changed.notify_all();
        }
    }

    // Waits with the lock held until `ready` or `deadline()` is reached (both re-evaluated).
    bool WaitUntil(std::unique_lock<std::mutex>& lock, const std::function<std::int64_t()>& deadline, const std::function<bool()>& ready) {
        for (;;) {
            if (ready()) return true;
            if (now >= deadline()) return false;
            const auto mark = waiters.insert(waiters.end(), Waiter{&deadline, &ready});
            MaybeAdvance();
            // Checked again because MaybeAdvance may just have moved the clock, and its notify
            // cannot wake this thread, which is not waiting yet.
            if (!ready() && now < deadline()) changed.wait(lock);
            waiters.erase(mark);
        }
    }

    std::size_t Readable(int way) const {
        std::size_t n = 0;
        for (const Byte& b : ways[way].queue) {
            // The queue is ordered by arrival, so the first byte still on its way ends the count.
            if (b.at > now) break;
            ++n;
        }
        return n;
    }
    std::int64_t NextArrival(int way) const {
        for (const Byte& b : ways[way].queue) {
            if (b.at > now) return b.at;
        }
        return kNever;
    }

    void Deliver(int way, const std::uint8_t* data, std::size_t count, std::int64_t at) {
        // A byte due at 10 goes in front of a delayed one due at 4010, but behind others due at
        // 10.
        std::deque<Byte>& queue = ways[way].queue;
        // Stable by arrival: a late write goes behind what comes before it.
        auto pos = std::upper_bound(queue.begin(), queue.end(), at, [](std::int64_t t, const Byte& b) { return t < b.at; });
        std::vector<Byte> bytes;
        for (std::size_t i = 0; i < count; ++i) bytes.push_back(Byte{at, data[i]});
        queue.insert(pos, bytes.begin(), bytes.end());
    }

    // One write of a direction through its faults.
    void Write(int way, const std::uint8_t* data, std::size_t count) {
        Way& w = ways[way];
        // Lost writes count too, so a fault's write number refers to calls, not to what arrives.
        const int index = w.writes++;
        std::vector<std::uint8_t> bytes(data, data + count);
        std::vector<std::uint8_t> before;
        std::int64_t at = now;
        bool twice = false;
        // By default the split lies at the end of the write. Where duplicated bytes reach past it,
        // splitDelay is still 0 and both parts arrive together.
        std::size_t splitAt = bytes.size();
        int splitDelay = 0;
        auto applyByteFault = [&](const LineFault& f) {
            switch (f.kind) {
            case LineFault::Kind::FlipBit:
                // The mask keeps the shift within a byte: bit 3 flips 0x08, and bit 9 counts as
                // bit 1.
                if (f.offset < bytes.size()) bytes[f.offset] ^= static_cast<std::uint8_t>(1u << (f.bit & 7));
                break;
            case LineFault::Kind::DropBytes:
                // The end is clamped to the write: offset 3 and count 4 on 5 bytes lose bytes 3
                // and 4.
                if (f.offset < bytes.size())
                    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(f.offset),
                                bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), f.offset + f.count)));
                break;
            case LineFault::Kind::DuplicateBytes:
                if (f.offset < bytes.size()) {
                    std::vector<std::uint8_t> copy(bytes.begin() + static_cast<std::ptrdiff_t>(f.offset),
                                                   bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), f.offset + f.count)));
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(f.offset), copy.begin(), copy.end());
                }
                break;
            case LineFault::Kind::DropWrite: bytes.clear(); break;
            case LineFault::Kind::DuplicateWrite: twice = true; break;
            case LineFault::Kind::InsertBefore: before.insert(before.end(), f.bytes.begin(), f.bytes.end()); break;
            case LineFault::Kind::Delay: at += f.delayMs; break;
            case LineFault::Kind::SplitAt:
                splitAt = f.offset;
                splitDelay = f.delayMs;
                break;
            default: break;
            }
        };
        // Faults apply in the order they were added, so an offset refers to the bytes as earlier
        // faults left them. Silence and hang-up count bytes of the whole direction and are handled
        // further down.
        for (const LineFault& f : w.faults) {
            if (f.write == index && f.kind != LineFault::Kind::SilenceFrom && f.kind != LineFault::Kind::HangUpAt) applyByteFault(f);
        }
        // Random faults come on top of the fixed ones. The order of the draws is part of the
        // result: adding or moving one changes every later fault of the same seed.
        if (w.random) {
            std::uniform_real_distribution<double> chance(0.0, 1.0);
            std::mt19937& r = *w.random;
            const RandomFaults& c = w.chances;
            auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(r); };
            // Braced initialisers are evaluated left to right, which fixes that the offset is
            // drawn before the bit.
            if (chance(r) < c.flipBit) applyByteFault({LineFault::Kind::FlipBit, index, pick(bytes.size()), 1, static_cast<int>(pick(8))});
            if (chance(r) < c.dropByte) applyByteFault({LineFault::Kind::DropBytes, index, pick(bytes.size()), 1 + pick(4)});
            if (chance(r) < c.duplicateByte) applyByteFault({LineFault::Kind::DuplicateBytes, index, pick(bytes.size()), 1 + pick(4)});
            if (chance(r) < c.dropWrite) applyByteFault({LineFault::Kind::DropWrite, index});
            if (chance(r) < c.duplicateWrite) applyByteFault({LineFault::Kind::DuplicateWrite, index});
            if (chance(r) < c.garbage) {
                std::string junk;
                const std::size_t n = 1 + pick(20);
                // About two bytes in three are 0x02; the others are drawn from all 256 values.
                for (std::size_t i = 0; i < n; ++i) junk += static_cast<char>(pick(3) == 0 ? static_cast<std::uint8_t>(pick(256)) : 0x02);
                applyByteFault({LineFault::Kind::InsertBefore, index, 0, 0, 0, junk});
            }
            if (chance(r) < c.delay) applyByteFault({LineFault::Kind::Delay, index, 0, 0, 0, {}, c.delayMs});
        }
        std::vector<std::uint8_t> all = before;
        all.insert(all.end(), bytes.begin(), bytes.end());
        if (twice) all.insert(all.end(), bytes.begin(), bytes.end());
        // The split is given in the write's own bytes, so inserted garbage shifts it: 3 bytes
        // before and a split at 4 give 7.
        const std::size_t splitOffset = std::min(all.size(), before.size() + splitAt);
        // Byte-count faults of the direction: silence and the end of the call.
        const std::size_t first = w.bytes;
        w.bytes += count;
        std::vector<std::uint8_t> kept;
        std::size_t keptSplit = 0;
        for (std::size_t i = 0; i < all.size() && !hungUp; ++i) {
            // Positions count bytes as written, so extra bytes share the position just past the
            // write. With first 100 and count 10, a doubled write has its bytes at 100 to 109 and
            // the second copy at 110.
            const std::size_t pos = first + std::min(i, count);
            bool lost = false;
            for (const LineFault& f : w.faults) {
                if (f.kind == LineFault::Kind::SilenceFrom && pos >= f.offset && (f.count == 0 || pos < f.offset + f.count)) lost = true;
                // The byte at the offset is itself lost: with offset 105, bytes up to 104 still
                // arrive. The flag ends the call for both directions, though bytes already queued
                // can still be read.
                if (f.kind == LineFault::Kind::HangUpAt && pos >= f.offset) hungUp = true;
            }
            if (hungUp) break;
            if (!lost) {
                // Counts only kept bytes, so the split stays at the same byte when silence removes
                // some before it.
                if (i < splitOffset) ++keptSplit;
                kept.push_back(all[i]);
            }
        }
        // The bytes take their time on the line, after what it still carries.
        const std::int64_t carried = std::max(now, w.busyUntil) + (static_cast<std::int64_t>(count) * 10000 + bitRate - 1) / bitRate;
        // Line time is rounded up to whole milliseconds and uses the count as written, so faults
        // do not change it. At 115200 bits a second 1152 bytes take 100 ms, and two such writes at
        // time 0 finish at 100 and 200.
        w.busyUntil = carried;
        // All bytes of a write arrive together when its last one is through, plus any Delay
        // already in at.
        at += carried - now;
        Deliver(way, kept.data(), keptSplit, at);
        Deliver(way, kept.data() + keptSplit, kept.size() - keptSplit, at + splitDelay);
        changed.notify_all();
    }
};

// One side of the call: reads from way in_, writes to way out_ and has its own cancel flag; the
// rest is in the shared State.
class MemoryLinePair::End : public comm::ByteLine {
public:
    End(State& state, int in, int out) : s_(state), in_(in), out_(out) {}

    std::int64_t NowMs() override {
        std::lock_guard lock(s_.mutex);
        return s_.now;
    }

    LineStatus Write(const std::uint8_t* data, std::size_t count, int, std::size_t& written) override {
        std::lock_guard lock(s_.mutex);
        written = 0;
        if (cancelled_) return LineStatus::Cancelled;
        if (s_.hungUp) return LineStatus::Failed;
        // Reports the full count whatever the faults do, as a sender cannot see losses. A hang-up
        // set off by this write shows only at the next one.
        s_.Write(out_, data, count);
        written = count;
        return LineStatus::Ok;
    }

    LineStatus Read(std::uint8_t* buffer, std::size_t count, int timeoutMs, int intervalMs, std::size_t& got) override {
        std::unique_lock lock(s_.mutex);
        got = 0;
        // timeoutMs covers the wait for the first byte only; after that intervalMs limits each
        // gap.
        const LineStatus first = Wait(lock, timeoutMs, [&] { return s_.Readable(in_) > 0; });
        if (first != LineStatus::Ok) return first;
        for (;;) {
            std::deque<Byte>& queue = s_.ways[in_].queue;
            while (got < count && !queue.empty() && queue.front().at <= s_.now) {
                buffer[got++] = queue.front().value;
                queue.pop_front();
            }
            if (got >= count) return LineStatus::Ok;
            const LineStatus more = Wait(lock, intervalMs, [&] { return s_.Readable(in_) > 0; });
            // A gap or hang-up after some bytes is a short read, not an error: 4 of 10 bytes give
            // Ok with got 4. A cancel is still reported, with got holding what was taken.
            if (more != LineStatus::Ok) return more == LineStatus::Cancelled ? more : LineStatus::Ok;
        }
    }

    LineStatus WaitInput(int timeoutMs) override {
        std::unique_lock lock(s_.mutex);
        return Wait(lock, timeoutMs, [&] { return s_.Readable(in_) > 0; });
    }

    LineStatus Pause(int ms) override {
        std::unique_lock lock(s_.mutex);
        // Never ready, so arriving input does not cut the pause short; it ends at the time-out, on
        // a cancel, or once the call is over with nothing left to read.
        const LineStatus status = Wait(lock, ms, [] { return false; });
        return status == LineStatus::Cancelled ? status : LineStatus::Ok;
    }

    std::size_t InputWaiting() override {
        std::lock_guard lock(s_.mutex);
        return s_.Readable(in_);
    }
    std::size_t OutputWaiting() override { return 0; }
    // Drops only what has arrived; bytes still on their way come in later.
    void PurgeInput() override {
        std::lock_guard lock(s_.mutex);
        std::deque<Byte>& queue = s_.ways[in_].queue;
        while (!queue.empty() && queue.front().at <= s_.now) queue.pop_front();
    }
    void PurgeOutput() override {}
    void Cancel() override {
        std::lock_guard lock(s_.mutex);
        // Stays set until ClearCancel, so later writes and waits on this end return Cancelled as
        // well.
        cancelled_ = true;
        s_.changed.notify_all();
    }
    void ClearCancel() override {
        std::lock_guard lock(s_.mutex);
        cancelled_ = false;
    }
    void Attach() override {
        std::lock_guard lock(s_.mutex);
        ++s_.attached;
    }
    void Detach() override {
        std::lock_guard lock(s_.mutex);
        --s_.attached;
        // The threads that remain may all be waiting already, and with one fewer to count nobody
        // else would move the clock.
        s_.MaybeAdvance();
        s_.changed.notify_all();
    }

private:
    // Waits until `ready`, the time-out, a cancel or the end of the call (when nothing is left
    // to read). Input that will arrive wakes the wait at its time.
    LineStatus Wait(std::unique_lock<std::mutex>& lock, int timeoutMs, const std::function<bool()>& ready) {
        // Zero or a negative time-out makes this a poll: Ok if ready now, otherwise TimedOut at
        // once.
        const std::int64_t deadline = s_.now + std::max(timeoutMs, 0);
        bool stop = false;
        const bool ok = s_.WaitUntil(
            lock, [&] { return std::min(deadline, s_.NextArrival(in_)); },
            [&] {
                // A hang-up counts only when nothing is readable or on its way, so the reader
                // first gets everything sent before it.
                stop = cancelled_ || (s_.hungUp && s_.Readable(in_) == 0 && s_.NextArrival(in_) == kNever);
                return stop || ready();
            });
        // Checked first, so a cancel wins even when bytes are ready.
        if (cancelled_) return LineStatus::Cancelled;
        if (ok && ready()) return LineStatus::Ok;
        if (stop) return LineStatus::Failed;
        return LineStatus::TimedOut;
    }

    State& s_;
    int in_;
    int out_;
    bool cancelled_ = false;
};

MemoryLinePair::MemoryLinePair(int bitRate)
    : state_(std::make_unique<State>()),
      a_(std::make_unique<End>(*state_, BtoA, AtoB)),
      b_(std::make_unique<End>(*state_, AtoB, BtoA)) {
    // Must be above zero, as State::Write divides by it.
    state_->bitRate = bitRate;
}

// Defaulted here because State and End are incomplete in the header, where unique_ptr could not
// delete them.
MemoryLinePair::~MemoryLinePair() = default;

comm::ByteLine& MemoryLinePair::A() { return *a_; }
comm::ByteLine& MemoryLinePair::B() { return *b_; }

void MemoryLinePair::AddFault(Direction direction, const LineFault& fault) {
    std::lock_guard lock(state_->mutex);
    // Writes are numbered from the start of the direction, so a fault for one already made has no
    // effect.
    state_->ways[direction].faults.push_back(fault);
}

void MemoryLinePair::SetRandomFaults(Direction direction, const RandomFaults& faults) {
    std::lock_guard lock(state_->mutex);
    state_->ways[direction].chances = faults;
    // Setting the chances again restarts the draws from the seed.
    state_->ways[direction].random = std::make_unique<std::mt19937>(faults.seed);
}

std::int64_t MemoryLinePair::NowMs() {
    std::lock_guard lock(state_->mutex);
    return state_->now;
}

std::size_t MemoryLinePair::BytesWritten(Direction direction) {
    std::lock_guard lock(state_->mutex);
    return state_->ways[direction].bytes;
}

}  // namespace qv::test
