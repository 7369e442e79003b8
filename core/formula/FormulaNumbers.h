#pragma once
// Reading the integers that formula texts carry (indices, qualifiers, periods, value numbers).
// Every reader saturates instead of overflowing: a number typed with too many digits reads as a
// value far outside any table, period or year, and is refused as such.

#include <string_view>

namespace qv::formula {

// Beyond any index a formula can name.
inline constexpr int kSaturatedValue = 1000000000;

// Like atoi: optional leading blanks and sign, then the leading digits (0 when none).
int LeadingInt(std::string_view text);

// True when the whole text is an optional '+' or '-' followed by at least one digit.
bool ParseIntegerText(std::string_view text, int& value);

// Like sscanf with "%d,%d,...": reads up to `count` integers separated by ',' from the
// start of `text`, stopping at the first that is missing; the ones not read are 0.
void ScanCommaInts(std::string_view text, int* values, int count);

// The indices of an element between its brackets: "r" (column 1) or "r,c", each an integer
// text; false when either is not.
bool ReadIndexPair(std::string_view inner, int& row, int& column);

inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace qv::formula
