#include "core/store/Scramble.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <type_traits>

namespace qv {

namespace {

inline void RotateWord(std::uint8_t* p, unsigned amount) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) {
        v = __builtin_bswap32(v);
    }
    v = std::rotl(v, static_cast<int>(amount));
    if constexpr (std::endian::native == std::endian::big) {
        v = __builtin_bswap32(v);
    }
    std::memcpy(p, &v, 4);
}

// The words of a group share one rotation, so a group turns in a few vector steps: 16-byte
// vectors everywhere, 32- or 64-byte ones where the processor has them (the kernel is chosen
// once, at load time). Every width gives the same bytes.
using Lanes4 = std::uint32_t __attribute__((vector_size(16)));
using Lanes8 = std::uint32_t __attribute__((vector_size(32)));
using Lanes16 = std::uint32_t __attribute__((vector_size(64)));

// Turns the words of one vector at p left by `left` (32 - `left` right): one amount for every
// lane, or an amount per lane.
template <typename Vector, typename Amount>
[[gnu::always_inline]] inline void TurnLanes(std::uint8_t* p, const Amount& left, const Amount& right) {
    Vector v;
    std::memcpy(&v, p, sizeof v);
    v = (v << left) | (v >> right);
    std::memcpy(p, &v, sizeof v);
}

// `words` words of each of `count` records turn, the first at `first` in the record; word k by
// amounts[k / kGroupWords % kCycle].
using TurnRecordsKernel = void (*)(std::uint8_t* first, std::size_t recordLength, std::size_t count, int words,
                                   const std::uint8_t* amounts);

template <typename Vector>
[[gnu::always_inline]] inline void TurnRecordsWith(std::uint8_t* first, std::size_t recordLength, std::size_t count,
                                                   int words, const std::uint8_t* amounts) {
    constexpr int lanes = sizeof(Vector) / 4;
    constexpr int kCycle = RecordScramble::kCycle;
    constexpr int kGroupWords = RecordScramble::kGroupWords;
    // Each amount and its complement; for wide vectors put in every lane, so that a group's steps
    // take them from memory as they are (16-byte vectors shift by one scalar amount).
    using Amount = std::conditional_t<(lanes > 4), Vector, unsigned>;
    Amount left[kCycle];
    Amount right[kCycle];
    for (int j = 0; j < kCycle; ++j) {
        left[j] = Amount{} + amounts[j];
        right[j] = Amount{} + (32u - amounts[j]);
    }
    const int groups = words / kGroupWords;
    const int rest = words % kGroupWords;
    const int lastCycle = groups % kCycle;
    const unsigned last = amounts[lastCycle];
    for (std::size_t r = 0; r < count; ++r) {
        std::uint8_t* p = first + r * recordLength;
        for (int g = 0; g < groups; g += kCycle) {
            const int n = groups - g < kCycle ? groups - g : kCycle;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < kGroupWords / lanes; ++i, p += sizeof(Vector)) {
                    TurnLanes<Vector>(p, left[j], right[j]);
                }
            }
        }
        int leftover = rest;
        for (; leftover >= lanes; leftover -= lanes, p += sizeof(Vector)) {
            TurnLanes<Vector>(p, left[lastCycle], right[lastCycle]);
        }
        if constexpr (lanes > 8) {
            if (leftover >= 8) {
                TurnLanes<Lanes8>(p, Lanes8{} + last, Lanes8{} + (32u - last));
                leftover -= 8;
                p += 32;
            }
        }
        if constexpr (lanes > 4) {
            if (leftover >= 4) {
                TurnLanes<Lanes4>(p, last, 32u - last);
                leftover -= 4;
                p += 16;
            }
        }
        for (; leftover > 0; --leftover, p += 4) {
            RotateWord(p, last);
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QV_WIDER_VECTORS 1
[[gnu::target("avx512f")]] void TurnRecords16(std::uint8_t* first, std::size_t recordLength, std::size_t count,
                                              int words, const std::uint8_t* amounts) {
    TurnRecordsWith<Lanes16>(first, recordLength, count, words, amounts);
}

[[gnu::target("avx2")]] void TurnRecords8(std::uint8_t* first, std::size_t recordLength, std::size_t count, int words,
                                          const std::uint8_t* amounts) {
    TurnRecordsWith<Lanes8>(first, recordLength, count, words, amounts);
}
#endif

void TurnRecords4(std::uint8_t* first, std::size_t recordLength, std::size_t count, int words,
                  const std::uint8_t* amounts) {
    TurnRecordsWith<Lanes4>(first, recordLength, count, words, amounts);
}

// The widest kernel of at most `bytes` bytes a vector that the processor runs.
TurnRecordsKernel KernelUpTo(int bytes) {
#ifdef QV_WIDER_VECTORS
    __builtin_cpu_init();
    if (bytes >= 64 && __builtin_cpu_supports("avx512f")) {
        return TurnRecords16;
    }
    if (bytes >= 32 && __builtin_cpu_supports("avx2")) {
        return TurnRecords8;
    }
#endif
    return TurnRecords4;
}

// The 16-byte form until this file's start-up has run, so a record turned before then is right too.
std::atomic<TurnRecordsKernel> gTurnRecords{TurnRecords4};
const bool gWidened = (gTurnRecords.store(KernelUpTo(64), std::memory_order_relaxed), true);

}  // namespace

void RecordScramble::LimitVectorBytes(int bytes) {
    gTurnRecords.store(KernelUpTo(bytes), std::memory_order_relaxed);
}

RecordScramble::RecordScramble(std::int32_t key) {
    if (key == 0) {
        return;
    }
    active_ = true;
    // Nine decimal digits, most significant first; a key from a damaged file may be anything.
    std::uint32_t value = key < 0 ? 0u - static_cast<std::uint32_t>(key) : static_cast<std::uint32_t>(key);
    value %= 1000000000u;
    std::array<int, 9> digit{};
    for (int i = 8; i >= 0; --i) {
        digit[i] = static_cast<int>(value % 10);
        value /= 10;
    }
    // Every digit weighs in every amount, so keys that differ in one digit differ everywhere.
    int weighted = 0;
    for (int i = 0; i < 9; ++i) {
        weighted += digit[i] * (i + 1);
    }
    start_ = weighted % 4;
    for (int j = 0; j < kCycle; ++j) {
        left_[j] = static_cast<std::uint8_t>(1 + (digit[j % 9] * 7 + digit[(j + 4) % 9] * 3 + weighted + 5 * j) % 31);
        inverse_[j] = static_cast<std::uint8_t>(32 - left_[j]);
    }
}

void RecordScramble::Scramble(std::uint8_t* bytes, int from, int to) const {
    RotateRange(bytes, from, to, left_);
}

void RecordScramble::Unscramble(std::uint8_t* bytes, int from, int to) const {
    RotateRange(bytes, from, to, inverse_);
}

void RecordScramble::ScrambleRecords(std::uint8_t* bytes, int recordLength, std::size_t count) const {
    RotateRecords(bytes, recordLength, count, left_);
}

void RecordScramble::UnscrambleRecords(std::uint8_t* bytes, int recordLength, std::size_t count) const {
    RotateRecords(bytes, recordLength, count, inverse_);
}

void RecordScramble::RotateRange(std::uint8_t* bytes, int from, int to, const Amounts& amounts) const {
    if (!active_ || from < 1 || to < from) {
        return;
    }
    const int first = from - 1;  // record offsets [first, to)
    int k = first <= start_ ? 0 : (first - start_ + 3) / 4;
    for (int offset = start_ + 4 * k; offset + 4 <= to; offset += 4, ++k) {
        RotateWord(bytes + (offset - first), amounts[(k / kGroupWords) % kCycle]);
    }
}

void RecordScramble::RotateRecords(std::uint8_t* bytes, int recordLength, std::size_t count,
                                   const Amounts& amounts) const {
    if (!active_ || recordLength < start_ + 4) {
        return;
    }
    const int words = (recordLength - start_) / 4;
    if constexpr (std::endian::native == std::endian::little) {
        const TurnRecordsKernel turn = gTurnRecords.load(std::memory_order_relaxed);
        turn(bytes + start_, static_cast<std::size_t>(recordLength), count, words, amounts.data());
        return;
    }
    for (std::size_t r = 0; r < count; ++r) {
        std::uint8_t* word = bytes + r * static_cast<std::size_t>(recordLength) + start_;
        for (int k = 0; k < words; ++k) {
            RotateWord(word + 4 * k, amounts[(k / kGroupWords) % kCycle]);
        }
    }
}

}  // namespace qv
