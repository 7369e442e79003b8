/*
 * Compares, searches, cuts and reads numbers from text that may mix ASCII with double-byte
 * characters. CompareNoCase and ContainsNoCase share CompareFolded, which folds ASCII letters
 * only. The views returned by CutText and RecordText point into the caller's bytes, which must
 * outlive them.
 */
#include "core/evaluator/FormulaText.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>

#include "platform/text/Gb2312.h"

namespace qv {

namespace {

unsigned char Fold(char c) { return text::UpperAscii(static_cast<unsigned char>(c)); }

// Compares a and b from the start over at most `count` bytes; a double-byte character is
// compared byte for byte, without folding its trail byte.
int CompareFolded(std::string_view a, std::string_view b, std::size_t count) {
    std::size_t i = 0;
    // Single bytes on both sides first (most codes are ASCII): no double-byte character starts
    // below 0x80, so the general loop below, which goes on from the first other byte, would have
    // compared these the same way.
    const std::size_t both = std::min({a.size(), b.size(), count});
    for (; i < both; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        // One test covers both sides: the high bit survives the OR if either byte has it.
        if ((ca | cb) >= 0x80) {
            break;
        }
        if (ca != cb) {
            const unsigned char fa = Fold(a[i]);
            const unsigned char fb = Fold(b[i]);
            if (fa != fb) {
                return fa < fb ? -1 : 1;
            }
        }
    }
    while (i < count) {
        if (i == a.size() || i == b.size()) {
            // The text that ends first is the lower one; if both end here they are equal.
            return (i == a.size() ? 0 : 1) - (i == b.size() ? 0 : 1);
        }
        const std::size_t length = text::CharLength(a, i);
        if (length == 2 || text::CharLength(b, i) == 2) {
            // A double-byte character on either side: its two bytes as they are.
            const std::size_t end = i + 2 <= count ? i + 2 : count;
            for (; i < end; ++i) {
                if (i == a.size() || i == b.size()) {
                    return (i == a.size() ? 0 : 1) - (i == b.size() ? 0 : 1);
                }
                const auto ca = static_cast<unsigned char>(a[i]);
                const auto cb = static_cast<unsigned char>(b[i]);
                if (ca != cb) {
                    return ca < cb ? -1 : 1;
                }
            }
            continue;
        }
        const unsigned char ca = Fold(a[i]);
        const unsigned char cb = Fold(b[i]);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        ++i;
    }
    return 0;
}

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
    // The longer length is the limit, so a prefix is not taken as equal: "AB" against "abc" runs
    // out at index 2 and gives -1.
    return CompareFolded(a, b, a.size() > b.size() ? a.size() : b.size());
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
    if (part.empty()) {
        return true;
    }
    // Stepping by whole characters keeps a match from starting on a trail byte. The sum in the
    // condition avoids an unsigned subtraction that would wrap when `part` is longer.
    for (std::size_t start = 0; start + part.size() <= text.size(); start += text::CharLength(text, start)) {
        if (CompareFolded(text.substr(start, part.size()), part, part.size()) == 0) {
            return true;
        }
    }
    return false;
}

std::string_view CutText(std::string_view text, std::size_t maximum) {
    if (text.size() <= maximum) {
        return text;
    }
    std::size_t length = maximum;
    // With one ASCII letter and two double-byte characters, a maximum of 4 falls inside the last
    // character and is moved back to 3.
    while (length > 0 && !text::IsCharBoundary(text, length)) {
        --length;
    }
    return text.substr(0, length);
}

double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    // The sign is handled here because std::from_chars accepts no leading "+".
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    bool point = false;
    bool digit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            // A second point ends the number: "1.2.3" gives 1.2.
            point = true;
        } else {
            break;
        }
    }
    if (!digit) {
        return 0.0;
    }
    double value = 0.0;
    // The range holds only digits and at most one point, so an exponent is not read: "1.5E3" gives
    // 1.5.
    std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
    return negative ? -value : value;
}

bool RecordText(std::span<const std::uint8_t> record, std::uint16_t first, std::uint16_t last, std::string_view& text) {
    // Cleared first, so a caller that ignores the result, as PeriodDatabase::MainCode does, gets
    // an empty text.
    text = {};
    if (first < 1 || last < first || first > record.size()) {
        return false;
    }
    const std::size_t start = first - 1U;
    // Bytes 3 to 6 start at offset 2 and are 4 wide; in a record of 5 bytes only 3 remain. The
    // width also bounds strnlen when the field has no zero byte.
    const std::size_t width = std::min<std::size_t>(last - start, record.size() - start);
    const char* bytes = reinterpret_cast<const char*>(record.data() + start);
    text = {bytes, ::strnlen(bytes, width)};
    return true;
}

}  // namespace qv
