#pragma once
// Numbers of the simple-table editor's grid and workbook as text and back: a value shown with
// its item's decimals exactly as printf's "%.*f" shows it, the number that text reads back as,
// and typed text read as strtod and strtoll read it. Each takes a short road where it can prove
// the answer is the same, the general one otherwise.

#include <array>
#include <cstdint>
#include <string_view>

namespace qv {

// Room for the longest finite double with 15 decimals and its sign.
using ResultNumberChars = std::array<char, 352>;

// printf's "%.*f" of a finite value, decimals 0..15, in `chars`.
std::string_view ResultFixedText(double value, int decimals, ResultNumberChars& chars);
// strtod of ResultFixedText(value, decimals): the value rounded to its shown decimals.
double ResultShownNumber(double value, int decimals);
// A typed number as strtod reads it (leading blanks, '+', exponents, hexadecimal, text after
// the number); 0 when no number starts it or it is not finite.
double ResultNumberOf(std::string_view text);
// A typed integer as strtoll reads it in base 10, held to 32 bits.
std::int32_t ResultIntegerOf(std::string_view text);

}  // namespace qv
