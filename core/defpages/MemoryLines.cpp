/*
 * Holds text lines in a vector and keeps the caret and top line inside them, going back to the
 * start when the lines are replaced.
 */
#include "core/defpages/MemoryLines.h"

#include <algorithm>

namespace qv {

bool MemoryLines::GetLines(std::vector<std::string>& lines) const {
    lines = lines_;
    return true;
}

void MemoryLines::SetLines(const std::vector<std::string>& lines) {
    lines_ = lines;
    SetCaret(0, 0);
    topLine_ = 0;
}

void MemoryLines::SetCaret(int line, int column) {
    const int last = std::max(static_cast<int>(lines_.size()) - 1, 0);
    line_ = std::clamp(line, 0, last);
    const int length = lines_.empty() ? 0 : static_cast<int>(lines_[static_cast<std::size_t>(line_)].size());
    // The column counts bytes and may stand just behind the last one. With lines "ab" and "c", a
    // caret of (5, 9) becomes (1, 1).
    column_ = std::clamp(column, 0, length);
}

void MemoryLines::SetTopLine(int line) {
    topLine_ = std::clamp(line, 0, std::max(static_cast<int>(lines_.size()) - 1, 0));
}

}  // namespace qv
