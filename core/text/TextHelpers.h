#pragma once
// Cleaning and classifying typed GB2312 text in place. Double-byte characters are never split.

#include <span>
#include <string>
#include <string_view>

namespace qv {

// Modes of NormaliseBlanks.
inline constexpr int kBlanksTidy = 0;       // leading blanks and runs go, blanks around operators go
inline constexpr int kBlanksRemoveAll = 1;  // every blank goes; a result of 0 means "nothing typed"
inline constexpr int kBlanksTrimEnd = 2;    // trailing blanks (and 0xFF bytes) go

// Full-width blanks count as two blanks; 0xFF bytes are dropped. Returns the new length.
int NormaliseBlanks(std::string& text, int mode);

// 1 for a digit, -1 for '+', '-' or '.', 0 for anything else.
int NumericCharClass(char c);
bool IsLetterAZ(char c);
// Every character a digit, '+', '-' or '.' (true for an empty text).
bool IsNumericText(std::string_view text);

// Removes every blank and upper-cases. Returns the length when only A-Z, digits, '+' and '-'
// remain; -1 when anything else (a '.' included) is left; 0 when nothing is left.
int CheckNameCharacters(std::string& text);

// "-1234567.89" -> "-1,234,567.89". Leading blanks make room for the commas, so a number
// right-aligned in a field keeps its width where it can. Returns 1.
int InsertThousandsSeparators(std::string& text);

// Removes the '!' marks of a header cell text where table type `typeLetter` does not use them
// (type V keeps them in horizontal headers, type U in vertical ones): every leading '!', and a
// '!'s right after a leading '#' or '@', which stays (the item still breaks the page or block).
// True when something was removed.
bool StripBangMarks(char typeLetter, std::string& text, bool horizontal);

// Expands "{1,3~5}" to 1, 3, 4, 5 into `out`, stopping when `out` is full. "a~b" gives a..b
// (nothing when b < a); "a" and "a~0" give a. Returns the number of integers written.
int ParseIndexList(std::string_view list, std::span<int> out);

}  // namespace qv
