#pragma once
// The field arithmetic the benchmarks' hand-written passes do for themselves: a value read where
// its field lies, and the stored rounding, written out as a programmer would from the record
// layout alone.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/store/RecordFileFormat.h"

namespace qv::bench {

inline double PlainPowerOfTen(int decimals) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    return decimals >= 0 && decimals < 10 ? kPowers[decimals] : std::pow(10.0, decimals);
}

// A type-5 field is a 32-bit integer in hundredths (or its decimals); every other value field a
// double. The record is known to hold the field.
inline double PlainValue(const FieldDescriptor& field, const std::uint8_t* record) {
    const std::uint8_t* at = record + field.First - 1;
    if (field.Type == kFieldScaled32) {
        std::int32_t scaled;
        std::memcpy(&scaled, at, sizeof scaled);
        return field.Decimals > 0 ? scaled / PlainPowerOfTen(field.Decimals) : scaled;
    }
    double value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A text field: its bytes up to the first zero, at most the field's width.
inline std::string_view PlainText(const FieldDescriptor& field, const std::uint8_t* record) {
    const auto* at = reinterpret_cast<const char*>(record + field.First - 1);
    const auto* zero = static_cast<const char*>(std::memchr(at, 0, field.Last - field.First + 1U));
    return {at, zero != nullptr ? static_cast<std::size_t>(zero - at) : field.Last - field.First + 1U};
}

// Main codes in order, letter case aside (ASCII letters compared as capitals).
inline int PlainCompareCodes(std::string_view a, std::string_view b) {
    const auto upper = [](char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
        if (upper(a[k]) != upper(b[k])) return upper(a[k]) < upper(b[k]) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Half up to the decimals, the half nudged so that a value just below it in binary still rounds up.
inline double PlainRound(double value, int decimals) {
    const double scale = PlainPowerOfTen(decimals);
    return std::floor(value * scale + 0.5001) / scale;
}

}  // namespace qv::bench
