#pragma once
// Text rules of the formula evaluator: comparison ignoring the case of ASCII letters (the bytes
// of a double-byte character are compared as they are) and the number at the start of a text.

#include <cstdint>
#include <span>
#include <string_view>

namespace qv {

// <0, 0 or >0 as a is below, equal to or above b, ASCII letters compared as upper case.
int CompareNoCase(std::string_view a, std::string_view b);

// True when `part` occurs in `text` (starting on a character boundary), ignoring case.
bool ContainsNoCase(std::string_view text, std::string_view part);

// At most `maximum` bytes of the text, ending on a character boundary.
std::string_view CutText(std::string_view text, std::size_t maximum);

// The number that the text begins with: leading blanks, a sign, digits and a point ("12.5AB"
// gives 12.5); 0 when it begins with none.
double LeadingNumber(std::string_view text);

// The text in bytes first .. last (from 1) of a record: up to its first zero byte, cut where the
// record ends. False when the field does not start inside the record.
bool RecordText(std::span<const std::uint8_t> record, std::uint16_t first, std::uint16_t last, std::string_view& text);

}  // namespace qv
