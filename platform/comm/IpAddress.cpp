/*
 * Parses an address in one pass over the text, giving nullopt at the first character that breaks
 * the form.
 */
#include "platform/comm/IpAddress.h"

namespace qv::comm {

std::optional<std::array<std::uint8_t, 4>> ParseIpAddress(std::string_view text) {
    std::array<std::uint8_t, 4> address{};
    std::size_t pos = 0;
    for (std::size_t group = 0; group < 4; ++group) {
        if (group > 0) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
        int value = 0;
        std::size_t digits = 0;
        // Up to four digits are taken so that "1234" is refused by the count below, while value
        // cannot exceed 9999.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return std::nullopt;
        address[group] = static_cast<std::uint8_t>(value);
    }
    if (pos != text.size()) return std::nullopt;
    return address;
}

}  // namespace qv::comm
