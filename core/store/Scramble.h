#pragma once
// The scramble of keyed record files. Whole 32-bit little-endian words of a record are rotated
// by amounts taken from the key's decimal digits alone. A word's place and rotation depend only
// on the key and its offset within the record, so scrambled records may move between record
// numbers, and a keyed file reads back wherever it is copied and whatever task is current.
// Bytes that do not lie in a whole word of the range given are left as they are; zero bytes
// stay zero.
//
// The transformation, which every program reading these files must share:
//   d0..d8  the decimal digits of |key| mod 10^9, most significant first; w = sum of d_i x (i + 1)
//   words   at record offsets s, s + 4, s + 8, ... with s = w mod 4
//   word k  turns left by a(k / 16 mod 63), a(j) = 1 + (7 d(j mod 9) + 3 d((j + 4) mod 9) + w + 5j) mod 31
// Unscrambling turns each word right by the same amount.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

class RecordScramble {
public:
    // Key 0 scrambles nothing.
    explicit RecordScramble(std::int32_t key);

    bool Active() const { return active_; }
    // Record offset of the first word, 0..3.
    int FirstWord() const { return start_; }

    // `bytes` holds bytes from..to (from 1) of one record; the words wholly inside are changed.
    void Scramble(std::uint8_t* bytes, int from, int to) const;
    void Unscramble(std::uint8_t* bytes, int from, int to) const;

    // `count` whole records of `recordLength` bytes, back to back.
    void ScrambleRecords(std::uint8_t* bytes, int recordLength, std::size_t count) const;
    void UnscrambleRecords(std::uint8_t* bytes, int recordLength, std::size_t count) const;

    // Whole records turn in the widest vectors the processor has, of 16, 32 or 64 bytes; every
    // width gives the same bytes. Tests limit the width to hold each form to the same bytes.
    static void LimitVectorBytes(int bytes);

    // Words turn in groups of kGroupWords by one amount; the amounts repeat every kCycle groups.
    static constexpr int kGroupWords = 16;
    static constexpr int kCycle = 63;

private:
    using Amounts = std::array<std::uint8_t, kCycle>;

    void RotateRange(std::uint8_t* bytes, int from, int to, const Amounts& amounts) const;
    void RotateRecords(std::uint8_t* bytes, int recordLength, std::size_t count,
                       const Amounts& amounts) const;

    bool active_ = false;
    int start_ = 0;       // record offset of the first word, 0..3; words follow every 4 bytes
    Amounts left_{};      // left rotation of word k is left_[k / kGroupWords % kCycle], 1..31
    Amounts inverse_{};   // 32 - left_
};

}  // namespace qv
