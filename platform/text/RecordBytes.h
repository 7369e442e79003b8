#pragma once
// Fields inside record buffers: little-endian numbers, read and written byte by byte whatever
// the host, and zero-terminated texts of a fixed width.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text/Gb2312.h"

namespace qv::le {

inline std::uint16_t GetU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::int16_t GetInt16(const std::uint8_t* p) { return static_cast<std::int16_t>(GetU16(p)); }

inline std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int32_t GetInt32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetU32(p)); }

inline double GetDouble(const std::uint8_t* p) {
    const std::uint64_t bits = GetU32(p) | (static_cast<std::uint64_t>(GetU32(p + 4)) << 32);
    return std::bit_cast<double>(bits);
}

// GetDouble's value in one load where the host is little-endian, as records are: for the loops
// that read many values a record (byte by byte they would become vectors of bytes).
inline double LoadDouble(const std::uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        double value;
        std::memcpy(&value, p, sizeof value);
        return value;
    } else {
        return GetDouble(p);
    }
}

inline void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutInt16(std::uint8_t* p, std::int16_t v) { PutU16(p, static_cast<std::uint16_t>(v)); }

inline void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

inline void PutInt32(std::uint8_t* p, std::int32_t v) { PutU32(p, static_cast<std::uint32_t>(v)); }

inline void PutDouble(std::uint8_t* p, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    PutU32(p, static_cast<std::uint32_t>(bits));
    PutU32(p + 4, static_cast<std::uint32_t>(bits >> 32));
}

// A zero-terminated text in a field of `width` bytes: at most width - 1 bytes, so a field
// without its terminator is cut there and never read past.
inline std::string GetText(const std::uint8_t* p, int width) {
    const char* text = reinterpret_cast<const char*>(p);
    return std::string(text, ::strnlen(text, static_cast<std::size_t>(width - 1)));
}

// Writes the text zero-padded to `width` bytes, cut to width - 1 bytes on a character boundary.
inline void PutText(std::uint8_t* p, int width, std::string_view text) {
    const std::string cut = text::CutAt(text, static_cast<std::size_t>(width - 1));
    std::memset(p, 0, static_cast<std::size_t>(width));
    std::memcpy(p, cut.data(), cut.size());
}

}  // namespace qv::le
