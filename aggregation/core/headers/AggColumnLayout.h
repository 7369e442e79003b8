#pragma once
// The columns of a fixed-table data grid laid out from a table's horizontal header, as the
// aggregation program's fixed-table editor, its outside-data block editor and its floating-row
// editor all lay them out: column 0 the row captions, column 1 the row numbers when the
// header's second item is a row-number item, then one column per data column; a heading row of
// one or more caption lines over them, and a second fixed row numbering the data columns for
// structure 'Y'. Widths are in pixels; column 0 takes what is left so that the columns that fit
// end one pixel inside the grid.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/headerlayout/ColumnLayout.h"
#include "core/headerlayout/HeaderCellText.h"
#include "core/layout/HeaderItems.h"

namespace qv::sumbrant {

struct AggColumnLayout {
    // "没有横表头" (no file, or a sound one of no items), "横表头错", "<file>读文件错!" (there, but
    // not read whole or damaged: of another record length).
    enum class Outcome { Laid, NoHeader, BadHeader, Unread };
    Outcome Result = Outcome::NoHeader;
    std::vector<HeaderColumnItem> Columns;      // the items shown, a row-number item inserted when asked
    std::vector<HeaderCellText> Captions;       // per grid column, for the heading row
    int Lines = 0;                              // caption lines of the heading row
    bool RowNumbers = false;                    // column 1 holds the row numbers
    bool NumberRow = false;                     // a second fixed row numbers the data columns
    int FixedColumns = 1;
    int GridColumns = 1;
    std::vector<int> Widths;                    // per grid column, pixels
    int VisibleColumns = 0;                     // the columns fitted to the grid; 0: widths as they stand
    std::vector<std::int8_t> ColumnDecimals;    // per data column
};

// Lays out the columns of header file `headerName` in `folder` for a table of `dataColumns`
// data columns and structure letter `structure`, in a grid whose client is `clientWidth` pixels
// wide and whose characters are `charUnit` pixels. With `numbered`, the layout always has the row
// numbers and the number row: a header without a row-number item second gets one captioned
// `numberCaption`, 4 characters wide, taken from the first item's width.
AggColumnLayout LayOutAggColumns(std::string_view headerName, std::string_view folder, int dataColumns, char structure,
                                 int charUnit, int clientWidth, bool numbered = false,
                                 std::string_view numberCaption = {});

// Puts the layout on a data grid whose columns and rows are already set: the column widths,
// the heading row (as many grid lines high as it has caption lines) and the number row.
template <class Grid>
void ShowAggColumnLayout(Grid& grid, const AggColumnLayout& layout) {
    ShowColumnHeading(grid, layout.Widths, layout.VisibleColumns, layout.Captions, layout.Lines);
    if (layout.NumberRow) {
        for (int c = layout.FixedColumns; c < layout.GridColumns; ++c) {
            grid.SetCells(c, 1, std::to_string(c - layout.FixedColumns + 1));
        }
    }
}

}  // namespace qv::sumbrant
