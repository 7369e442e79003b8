#pragma once
// Multi-level table headers. When the first row is taller than one default row, each cell of a
// fixed row holds a HeaderCellText: segments separated by form feeds (code 12), one per header
// level from the top; a segment's lines are separated by carriage returns (code 13), and a
// segment of n lines is one cell n levels high. A segment that starts with code 1 belongs to a
// cell merged across columns: characters 3-6 and 7-10 hold the first and last column of the
// merge as four decimal digits ("\x01Z%04d%04d"), the first column's segment carries the text.
// The layout turns these texts into the rectangles the header painter fills.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/grid/GridTypes.h"
#include "core/headerlayout/HeaderCellText.h"
#include "platform/ui/Geometry.h"

namespace qv {

// Segment `level` of one column's header text.
struct HeaderSegment {
    int First = 0;  // first and last column of the cell (the column itself when not merged)
    int Last = 0;
    std::vector<std::string> Lines;  // at least one
};

// Segment `level` of column `col` in fixed row `row`, read through `cells`; nullopt when the
// column has no such level. A merged segment takes its text from the merge's first column.
std::optional<HeaderSegment> ReadHeaderSegment(const std::function<std::string(int col, int row)>& cells, int col,
                                               int row, int level);

// One painted header cell. Rect's right and bottom edges are outside it.
struct HeaderCell {
    int Col = 0;  // the column where the cell starts on screen
    int Row = 0;  // the fixed row
    ui::TRect Rect;
    std::vector<std::string> Lines;
    TMyAlign Align = myCenter;
};

// What the layout needs of the grid.
struct HeaderGeometry {
    int ColCount = 0;
    int FixedRows = 0;
    int DefaultRowHeight = 0;
    int HorzLineWidth = 0;  // effective width of the lines between columns
    int VertLineWidth = 0;  // and between rows
    std::function<int(int col)> ColWidth;
    std::function<int(int row)> RowHeight;
    std::function<std::string(int col, int row)> Cells;
    std::function<int(std::string_view line)> TextWidth;
};

// The header cells of a region: columns from firstCol at x = left while x < right, fixed rows
// from firstRow at y = top.
std::vector<HeaderCell> LayoutHeader(const HeaderGeometry& geometry, int firstCol, int firstRow, int left, int right,
                                     int top);

// Where the non-empty lines of a header cell go: their top edges, centred in the cell with
// equal gaps around them, for lines `lineHeight` high.
std::vector<int> HeaderLineTops(const ui::TRect& cell, int lineCount, int lineHeight);

}  // namespace qv
