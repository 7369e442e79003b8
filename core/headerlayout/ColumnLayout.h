#pragma once
// The columns of a table data grid laid out from a horizontal header file, as every fixed-table
// editor of both programs lays them out: the label column, the row-number column when the second
// item is an 'L' item, then the data columns; each item WIDTH characters wide, the first column
// taking what is left of the grid's client width beside the columns that fit, so that they end
// one pixel inside it; the captions of every level in row 0. What the programs do their own way
// is the profile's.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/headerlayout/HeaderCaptions.h"
#include "core/headerlayout/HeaderCellText.h"
#include "core/layout/HeaderItems.h"

namespace qv {

// Column 0 takes what is left, so that the first `visible` columns, each with its grid line, end
// one pixel inside a client `clientWidth` pixels wide; it keeps at least 4 pixels.
void FitFirstColumn(std::vector<int>& widths, int visible, int clientWidth);

// Puts column widths and a heading row of `lines` caption lines (as many grid lines high) on a
// grid whose columns and rows are already counted. With `visible` columns fitted to the grid,
// column 0 is fitted again to the width the grid's scroll bars leave once its rows show: a long
// table's vertical bar takes its width from the label column, not from the last column shown.
template <class Grid>
void ShowColumnHeading(Grid& grid, std::vector<int> widths, int visible, const std::vector<HeaderCellText>& captions,
                       int lines) {
    grid.SetRowHeights(0, (grid.DefaultRowHeight() + grid.GridLineWidth()) * lines - 1);
    const bool allShown = visible >= static_cast<int>(widths.size());
    if (visible > 0) FitFirstColumn(widths, visible, grid.ClientWidthBesideBars(!allShown));
    for (std::size_t c = 0; c < widths.size(); ++c) grid.SetColWidths(static_cast<int>(c), widths[c]);
    for (std::size_t c = 0; c < captions.size() && c < widths.size(); ++c) {
        grid.SetCells(static_cast<int>(c), 0, captions[c]);
    }
}

struct ColumnLayoutProfile {
    SpanFollowers followers = SpanFollowers::MarkerAndLineBreaks;
    // Decimals outside 0..kMaxValueDecimals are taken as the nearest end; unclamped, they stay
    // as the header byte gives them.
    bool clampDecimals = true;
    // A header without a row-number item second gets one, captioned `numberCaption`, 4
    // characters wide, taken from the first item's width.
    bool insertRowNumbers = false;
    std::string_view numberCaption;
};

struct ColumnLayout {
    enum class Fault {
        None,
        NoHeader,  // "没有横表头"
        Levels,    // "横表头错"
        Unread,    // the header is there but did not read ("<file>读文件错!")
    };

    std::vector<HeaderColumnItem> columns;    // the items kept, marks taken off their captions
    std::vector<HeaderCellText> captions;     // one per grid column from 0
    int lines = 0;                            // caption lines of row 0
    bool rowNumbers = false;
    int fitted = 0;                           // data columns that fit the client width
    std::vector<int> widths;                  // per grid column, pixels
    std::vector<std::int8_t> columnDecimals;  // per data column, `dataColumns` of them

    int FixedColumns() const { return rowNumbers ? 2 : 1; }
    int GridColumns() const { return static_cast<int>(widths.size()); }
    // The fixed columns and the data columns that fit, the columns column 0 fills the width for.
    int VisibleColumns() const { return std::min(GridColumns(), FixedColumns() + fitted); }

    // Reads header `name` of `folder` for `dataColumns` data columns, `charWidth` pixels a
    // character on a grid `clientWidth` pixels wide whose columns default to `defaultWidth`.
    Fault Read(std::string_view name, std::string_view folder, int dataColumns, int charWidth, int clientWidth,
               int defaultWidth, const ColumnLayoutProfile& profile = {});

    // The widths and the heading row, on a grid whose columns are already counted.
    template <class Grid>
    void ShowHeading(Grid& grid) const {
        ShowColumnHeading(grid, widths, VisibleColumns(), captions, lines);
    }
};

}  // namespace qv
