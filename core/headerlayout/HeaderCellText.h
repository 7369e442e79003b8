#pragma once
// The caption text of one leaf column of a multi-level header, as the layout writes it and the
// grid paints it: the sections of the levels from the top separated by form feeds, the lines of
// a section by carriage returns (a section of n lines is a cell n text lines high). A section
// of a cell that spans several columns starts with the span marker "\x01Z%04d%04d" (first and
// last column); the first column's section carries the text, the others the marker and the
// line breaks only.

#include <cstddef>
#include <string>

namespace qv {

using HeaderCellText = std::string;

inline constexpr char kHeaderLevelBreak = '\f';
inline constexpr char kHeaderLineBreak = '\r';
inline constexpr char kHeaderMergeMark = '\x01';
inline constexpr std::size_t kHeaderMergeMarkLength = 10;

}  // namespace qv
