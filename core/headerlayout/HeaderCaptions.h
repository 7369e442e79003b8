#pragma once
// The captions of a multi-level horizontal header as the grid paints them: one HeaderCellText
// per leaf column.

#include <string>
#include <vector>

#include "core/headerlayout/HeaderCellText.h"
#include "core/layout/HeaderItems.h"

namespace qv {

// "\x01Z00030005" for a cell spanning columns 3 to 5.
std::string HeaderSpanMarker(int firstColumn, int lastColumn);

// Lays the items out: every head ('Z') gets the sum of the widths one level below it, every
// caption 1 to 3 lines of its width, every column stack the same height. `captions` receives
// one text per leaf (non-'Z') item, in item order; `firstColumn` is the grid column of the
// first leaf. Returns the header's height in text lines, 0 for an empty header. Levels are
// taken without their sign.
// What the columns of a span after its first hold at the span's level: the marker and the
// caption's line breaks (the per-unit program), or the marker alone (the aggregation program).
// The grid paints both alike: it takes a span's lines from its first column.
enum class SpanFollowers { MarkerAndLineBreaks, MarkerAlone };

int LayoutHeaderLevels(std::vector<HeaderColumnItem>& items, std::vector<HeaderCellText>& captions, int firstColumn,
                       SpanFollowers followers = SpanFollowers::MarkerAndLineBreaks);

}  // namespace qv
