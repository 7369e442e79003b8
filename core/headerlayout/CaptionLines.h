#pragma once
// Breaking a header caption into lines of a column's width without splitting a double-byte
// character. The lines are filled from the end of the caption, each taking a target length
// (the caption's length over the lines, made even, two more when that falls short), the target
// shrinking by 2 when what is left in front would otherwise crowd the first lines; a caption
// that does not fit takes one more line, or at the last line loses bytes at its end.

#include <string>
#include <string_view>

namespace qv {

// What SplitCaptionLines returns: the number of line breaks written (the per-unit program's
// callers), or the text's length + 1, 0 for an empty text (the aggregation program's).
enum class CaptionCount { LineBreaks, LengthPlusOne };

// Writes `lines` lines (at least 1) separated by carriage returns into `out`, the text in the
// first of them and the rest empty. An odd width loses a byte; a width below 2 gives empty
// lines; an empty text is taken as two blanks.
int SplitCaptionLines(std::string_view text, std::string& out, int lines, int width,
                      CaptionCount count = CaptionCount::LineBreaks);

}  // namespace qv
