/*
 * Takes a field's text out of a record as a view, without copying, and orders two main codes byte
 * by byte with ASCII letters raised to upper case.
 */
#include "tables/dbmanage/MainCodes.h"

#include <algorithm>
#include <cstring>

#include "platform/text/Gb2312.h"

namespace qv {

std::string_view FieldTextView(const FieldDescriptor& field, std::span<const std::uint8_t> record) {
    if (field.First < 1 || field.First > record.size()) return {};
    const std::size_t first = field.First - 1U;
    // A field reaching past the record is cut at its end: positions 11 to 20 of a 15-byte record
    // give at most 5 bytes.
    const std::size_t last = std::min<std::size_t>(std::max<std::size_t>(field.Last, field.First), record.size());
    const auto* begin = reinterpret_cast<const char*>(record.data()) + first;
    const std::size_t room = last - first;
    const auto* zero = static_cast<const char*>(std::memchr(begin, 0, room));
    return {begin, zero != nullptr ? static_cast<std::size_t>(zero - begin) : room};
}

int CompareMainCodes(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t x = text::UpperAscii(static_cast<std::uint8_t>(a[i]));
        const std::uint8_t y = text::UpperAscii(static_cast<std::uint8_t>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // When one code begins the other, the shorter comes first, so A1 precedes A10.
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace qv
