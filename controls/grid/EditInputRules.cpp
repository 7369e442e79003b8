/*
 * Filters text on its way into a cell: MaskAccepts judges single bytes, and FilterInsertion
 * applies it to whole characters before case and length are settled.
 */
#include "controls/grid/EditInputRules.h"

#include "platform/text/Gb2312.h"

namespace qv {

bool MaskAccepts(TMyEditMask mask, unsigned char c) {
    if (c < 32) return true;
    const bool digit = c >= '0' && c <= '9';
    switch (mask) {
    case myFloat: return digit || c == '+' || c == '-' || c == '.';
    case myNumber: return digit;
    case myCharAlpha: return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    case myNoCare: return true;
    }
    return true;
}

std::string FilterInsertion(std::string_view gb, TMyEditMask mask, TEditCharCase charCase, long room) {
    std::string kept;
    for (std::size_t pos = 0; pos < gb.size();) {
        const std::size_t length = text::CharLength(gb, pos);
        const std::string_view ch = gb.substr(pos, length);
        pos += length;
        // MaskAccepts lets control characters through for the sake of typed keys, so inserted text
        // has to refuse them here.
        bool accepted = static_cast<unsigned char>(ch[0]) >= 32;
        for (char byte : ch) accepted = accepted && MaskAccepts(mask, static_cast<unsigned char>(byte));
        if (accepted) kept += ch;
    }
    if (charCase == ecUpperCase) kept = text::UpperCase(kept);
    if (charCase == ecLowerCase) kept = text::LowerCase(kept);
    // The cut comes last, so `room` is measured against the bytes that are really kept.
    if (room >= 0 && kept.size() > static_cast<std::size_t>(room)) kept = text::CutAt(kept, static_cast<std::size_t>(room));
    return kept;
}

}  // namespace qv
