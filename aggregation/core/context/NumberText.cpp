/*
 * Shortens a number text in place, scanning back from its end once a point is found.
 */
#include "aggregation/core/context/NumberText.h"

namespace qv {

void TrimTrailingZeros(std::string& text) {
    if (text.find('.') == std::string::npos) return;
    std::size_t end = text.size();
    while (end > 1 && text[end - 1] == '0') --end;
    if (text[end - 1] == '.') --end;
    text.resize(end);
}

}  // namespace qv
