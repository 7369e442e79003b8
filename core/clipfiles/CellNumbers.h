#pragma once
// Numbers in the texts of table cells: blanks, an optional sign, digits with an optional decimal
// point and an optional exponent (no hexadecimal, no "inf" or "nan").

#include <cstddef>
#include <optional>
#include <string_view>

namespace qv {

// The number a cell text begins with (after blanks) and in `end` where it ends; nullopt when the
// text does not begin with one or it lies beyond a double.
std::optional<double> LeadingCellNumber(std::string_view text, std::size_t& end);

// A cell text that is wholly such a number, blanks around it allowed ("12abc", "0x10", "inf"
// and "1e999" are not): what a workbook takes as a number. Nullopt otherwise.
std::optional<double> CellWholeNumber(std::string_view text);

}  // namespace qv
