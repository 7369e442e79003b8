#pragma once
// The heading row of the aggregation and single-table editors: the per-unit program's caption
// splitting and multi-level layout, with the two things the aggregation program does its own
// way: the split returns the text's length + 1, and the columns of a span after its first hold
// the span marker alone.

#include <string>
#include <string_view>
#include <vector>

#include "core/headerlayout/HeaderCellText.h"
#include "core/layout/HeaderItems.h"

namespace qv::sumbrant {

// `lines` lines of at most `width` bytes joined by carriage returns; returns the text's length
// + 1, or 0 when nothing was written.
int SplitCaptionLines(std::string_view caption, std::string& out, int lines, int width);

// Call it qualified: the per-unit layout takes the same arguments and is found beside it.
// One text per data column and the number of text lines of the heading row; the heads' widths
// become the sums of the widths one level below them. Callers pass first column 0.
int LayoutHeaderLevels(std::vector<HeaderColumnItem>& items, std::vector<HeaderCellText>& captions, int firstColumn);

}  // namespace qv::sumbrant
