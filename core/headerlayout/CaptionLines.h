#pragma once
// Breaking a header caption into lines of a column's width: lines of nearly equal length, the
// longer ones at the end, never splitting a double-byte character and never wider than the
// column. What does not fit into the lines is cut off at its end.

#include <string>
#include <string_view>

namespace qv {

// Writes `lines` lines (at least 1) separated by carriage returns into `out`, the text in the
// first of them and the rest empty; returns lines - 1. An odd width loses a byte; a width below
// 2 gives empty lines; an empty text is taken as two blanks.
int SplitCaptionLines(std::string_view text, std::string& out, int lines, int width);

}  // namespace qv
