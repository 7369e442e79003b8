#pragma once
// Dotted IP addresses as the settings keep them.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::comm {

// "a.b.c.d": four groups of one to three decimal digits, each 0 to 255; anything else (an empty
// group, a blank, a fifth group, "300") is not an address.
std::optional<std::array<std::uint8_t, 4>> ParseIpAddress(std::string_view text);

}  // namespace qv::comm
