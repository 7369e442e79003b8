#include "exchange/netsettings/AddressTexts.h"

#include <algorithm>
#include <iterator>

namespace qv::exchange {

std::string RemoveBlanks(std::string_view gb) {
    std::string out;
    out.reserve(gb.size());
    // A blank is never a trail byte (those are 0x40 and above), so bytes can be looked at alone.
    std::copy_if(gb.begin(), gb.end(), std::back_inserter(out), [](char c) { return c != ' '; });
    return out;
}

bool IsMailAddress(std::string_view gb) {
    const std::size_t at = gb.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == gb.size() || gb.find('@', at + 1) != std::string_view::npos) return false;
    return std::none_of(gb.begin(), gb.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c >= 0x7F || c == '<' || c == '>' || c == ',';
    });
}

}  // namespace qv::exchange
