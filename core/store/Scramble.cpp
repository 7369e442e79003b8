#include "core/store/Scramble.h"

#include <bit>
#include <cstring>
#include <vector>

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

// The words of a group share one rotation, so a whole group turns in a few vector steps.
using Group = std::uint32_t __attribute__((vector_size(4 * RecordScramble::kGroupWords)));

inline void RotateGroup(std::uint8_t* p, unsigned amount) {
    if constexpr (std::endian::native == std::endian::little) {
        Group v;
        std::memcpy(&v, p, sizeof v);
        v = (v << amount) | (v >> (32 - amount));
        std::memcpy(p, &v, sizeof v);
    } else {
        for (int i = 0; i < RecordScramble::kGroupWords; ++i) {
            RotateWord(p + 4 * i, amount);
        }
    }
}

}  // namespace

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
    // The amounts of one record laid out group by group, so the inner loop is a plain walk.
    const int words = (recordLength - start_) / 4;
    const int groups = words / kGroupWords;
    std::vector<std::uint8_t> perGroup(static_cast<std::size_t>(groups) + 1);
    for (int g = 0; g <= groups; ++g) {
        perGroup[g] = amounts[g % kCycle];
    }
    const std::uint8_t* amount = perGroup.data();
    for (std::size_t r = 0; r < count; ++r) {
        std::uint8_t* word = bytes + r * static_cast<std::size_t>(recordLength) + start_;
        for (int g = 0; g < groups; ++g) {
            RotateGroup(word + 4 * kGroupWords * g, amount[g]);
        }
        for (int k = groups * kGroupWords; k < words; ++k) {
            RotateWord(word + 4 * k, amount[groups]);
        }
    }
}

}  // namespace qv
