/*
 * Cleans up and checks short texts: blanks, name characters, thousands separators, leading marks
 * and index lists. NormaliseBlanks does the groundwork for CheckNameCharacters, and the small
 * character tests at the top steer which blanks it keeps. Texts may hold double-byte characters,
 * so NormaliseBlanks advances by whole characters. Functions that take a string reference change
 * the caller's text in place, and their result is a length, a status or whether anything changed.
 */
#include "core/text/TextHelpers.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr unsigned char kFullWidthBlankByte = 0xA1;  // the full-width blank is A1 A1
constexpr unsigned char kFillByte = 0xFF;

bool IsOpening(char c) { return c == '(' || c == '[' || c == '{'; }
bool IsClosing(char c) { return c == ')' || c == ']' || c == '}'; }
// Closing brackets and operators: no blank before them, none kept right after them.
bool IsSeparator(char c) {
    return std::string_view(")*+,-/;<=>]}").find(c) != std::string_view::npos;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal integer as atoi reads it (blanks, sign, digits); nullopt when there is no digit.
std::optional<int> ReadInteger(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    const bool negative = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        ++pos;
    }
    if (pos >= text.size() || !IsDigit(text[pos])) {
        return std::nullopt;
    }
    long long value = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        // Capping at each digit keeps value small enough for the next multiplication, and its
        // negative always fits an int.
        value = std::min<long long>(value * 10 + (text[pos] - '0'), INT_MAX);
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

int NormaliseBlanks(std::string& text, int mode) {
    // Only blanks, full-width blanks and fill bytes change: a text without them stays.
    if (std::none_of(text.begin(), text.end(), [](char c) {
            return c == ' ' || static_cast<unsigned char>(c) == kFullWidthBlankByte ||
                   static_cast<unsigned char>(c) == kFillByte;
        })) {
        return static_cast<int>(text.size());
    }
    // Stepping by character matters because A1 can also be a second byte. In B0 A1 A1 B0 the
    // middle pair belongs to two different characters and must not turn into blanks.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = text::CharLength(text, pos);
        if (len == 2 && static_cast<unsigned char>(text[pos]) == kFullWidthBlankByte &&
            static_cast<unsigned char>(text[pos + 1]) == kFullWidthBlankByte) {
            text[pos] = text[pos + 1] = ' ';
        }
        pos += len;
    }
    if (mode == kBlanksTrimEnd) {
        while (!text.empty() &&
               (text.back() == ' ' || static_cast<unsigned char>(text.back()) == kFillByte)) {
            text.pop_back();
        }
        return static_cast<int>(text.size());
    }

    std::string out;
    out.reserve(text.size());
    // Starting as if after a separator drops leading blanks. Only tidy mode ever sets this to
    // false, so in the remove-all mode no blank is kept.
    bool afterSeparator = true;
    for (std::size_t pos = 0; pos < text.size();) {
        const char c = text[pos];
        const std::size_t len = text::CharLength(text, pos);
        if (static_cast<unsigned char>(c) == kFillByte) {
            ++pos;
            continue;
        }
        if (len == 2) {
            out.append(text, pos, 2);
            pos += 2;
            if (mode == kBlanksTidy) {
                afterSeparator = false;
            }
            continue;
        }
        ++pos;
        if (c == ' ') {
            // Tidy mode reduces a run of blanks to one and also keeps one after a closing bracket:
            // "(A)  B" becomes "(A) B". The second blank goes because out then ends in a blank and
            // not in the bracket.
            const bool keep = !afterSeparator ||
                              (mode == kBlanksTidy && !out.empty() && IsClosing(out.back()));
            if (keep) {
                out += ' ';
                afterSeparator = true;
            }
            continue;
        }
        out += c;
        if (IsOpening(c)) {
            afterSeparator = true;
        } else if (IsSeparator(c)) {
            afterSeparator = true;
            // A blank was already copied before the separator was seen, so it is taken out
            // afterwards. This way "A + B" becomes "A+B".
            if (out.size() >= 2 && out[out.size() - 2] == ' ') {
                out.erase(out.size() - 2, 1);
            }
        } else if (mode == kBlanksTidy) {
            afterSeparator = false;
        }
    }
    text = std::move(out);
    return static_cast<int>(text.size());
}

// Returns 1 for a digit, -1 for a sign or point and 0 for anything else, so nonzero means the
// character may occur in a number.
int NumericCharClass(char c) {
    if (IsDigit(c)) {
        return 1;
    }
    return (c == '+' || c == '-' || c == '.') ? -1 : 0;
}

bool IsLetterAZ(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Looks at single characters and not at the form of the number: "1-2" passes, and so does an empty
// text.
bool IsNumericText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return NumericCharClass(c) != 0; });
}

// The caller's text is left without blanks and in upper case, whatever the result. " ab-1 "
// becomes "AB-1" and returns 4, an empty text returns 0, and a character that is not allowed
// returns -1.
int CheckNameCharacters(std::string& text) {
    NormaliseBlanks(text, kBlanksRemoveAll);
    text = text::UpperCase(text);
    if (text.empty()) {
        return 0;
    }
    const bool allowed = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '+' || c == '-';
    });
    return allowed ? static_cast<int>(text.size()) : -1;
}

int InsertThousandsSeparators(std::string& text) {
    const std::size_t point = text.rfind('.');
    const std::size_t integerEnd = point == std::string::npos ? text.size() : point;
    std::size_t inserted = 0;
    int passed = 0;
    // Goes from the last integer digit to the left, so an insertion never shifts the characters
    // still to be visited. "1234567.89" gets its first comma before the 5 and the next before the
    // 2, giving "1,234,567.89".
    for (std::size_t i = integerEnd; i-- > 0;) {
        const char c = text[i];
        if (c == '+' || c == '-' || c == ' ') {
            break;
        }
        if (passed == 3 && IsDigit(c)) {
            text.insert(i + 1, 1, ',');
            ++inserted;
            passed = 0;
        }
        ++passed;
    }
    const std::size_t leadingBlanks = std::min(text.find_first_not_of(' '), text.size());
    // Leading blanks make room for the commas, so a padded column keeps its width: "  1234"
    // becomes " 1,234". Without enough blanks the text grows.
    text.erase(0, std::min(inserted, leadingBlanks));
    return 1;
}

// Two combinations of letter and direction leave the text alone. Otherwise "!!#!A" first loses its
// leading marks and then the one after '#', which leaves "#A".
bool StripBangMarks(char typeLetter, std::string& text, bool horizontal) {
    if ((typeLetter == 'V' && horizontal) || (typeLetter == 'U' && !horizontal)) {
        return false;
    }
    bool removed = false;
    const std::size_t bangs = std::min(text.find_first_not_of('!'), text.size());
    if (bangs > 0) {
        text.erase(0, bangs);
        removed = true;
    }
    // The page or block mark in front stays: only the '!'s after it go.
    if (text.size() >= 2 && (text[0] == '#' || text[0] == '@') && text[1] == '!') {
        text.erase(1, std::min(text.find_first_not_of('!', 1), text.size()) - 1);
        removed = true;
    }
    return removed;
}

// Expands a list such as "{1,3~5}" to 1, 3, 4, 5 and returns 4. The closing brace needs no
// handling because ReadInteger stops at the first character that is not a digit. Once out is full,
// the remaining values are dropped.
int ParseIndexList(std::string_view list, std::span<int> out) {
    if (!list.empty() && list.front() == '{') {
        list.remove_prefix(1);
    }
    std::size_t count = 0;
    while (!list.empty() && count < out.size()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);

        const std::size_t tilde = item.find('~');
        const std::optional<int> first = ReadInteger(item.substr(0, tilde));
        // Items that do not start with a number are skipped, so "1,,2" gives 1 and 2.
        if (!first) {
            continue;
        }
        const int last = tilde == std::string_view::npos
                             ? 0
                             : ReadInteger(item.substr(tilde + 1)).value_or(0);
        // An upper end that is missing, unreadable or 0 makes the item a single value: "4~" gives
        // 4. A range that runs downwards, such as "5~3", adds nothing.
        if (last == 0) {
            out[count++] = *first;
            continue;
        }
        // The wider counter can step past an upper end of INT_MAX without overflowing.
        for (long long value = *first; value <= last && count < out.size(); ++value) {
            out[count++] = static_cast<int>(value);
        }
    }
    return static_cast<int>(count);
}

}  // namespace qv
