#pragma once
// How the fixed-table editors lay a table out on their data grid from its header files: the
// label column, a row-number column when the second column item is 'L', the value columns (the
// label column widened so that the columns that fit fill the grid), the caption lines of the
// header levels, one grid row per row item (a text row, NUM "0", takes no values), and under the
// captions, where the table asks for them, the numbers of the value columns.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/tablegrid/HeaderColumnLayout.h"

namespace qv {

class TKvlDataGrid;

struct FixedTableLayout : HeaderColumnLayout {
    // Hides the column layout's faults: a fixed table also needs its row items.
    enum class Fault { None, NoColumns, BadLevels, NoRows, Unread };

    std::vector<HeaderRowItem> rows;
    std::vector<std::int8_t> rowDecimals;     // per row with values
    std::string unread;                       // with Unread: the header file that did not read

    // Reads the headers `columnHeader` and `rowHeader` of `folder` for `dataColumns` value
    // columns and sizes the columns for `grid`'s font and width. The first fault: no column
    // items, levels that give no caption, no row items, or a header there that did not read.
    Fault Read(const TKvlDataGrid& grid, std::string_view columnHeader, std::string_view rowHeader,
               std::string_view folder, int dataColumns);
    // Shows the layout on `grid`, clearing everything it held: `dataColumns` value columns after
    // the label and row-number columns, with `columnNumbers` a second fixed row numbering them.
    // Returns each grid row's title (the fixed rows' empty).
    std::vector<std::string> Apply(TKvlDataGrid& grid, int dataColumns, bool columnNumbers) const;
};

// Takes off `grid` everything a table left on it: fixed rows and columns, cells, locked rows.
void ClearFixedTableGrid(TKvlDataGrid& grid);
// One grid row per row item from `firstRow`: column 0 the title `titles` holds for that grid row, with `rowNumbers` the item's
// number in column 1, a heading row (NUM "0") locked.
void ShowFixedTableRows(TKvlDataGrid& grid, const std::vector<HeaderRowItem>& rows,
                        const std::vector<std::string>& titles, int firstRow, bool rowNumbers);

// The label column of a laid-out table no wider than its titles and its heading need, and not
// wider than half the grid: what a wide screen leaves beside a few value columns goes to those
// columns in even shares, the `visible` columns still filling the grid. A label column narrower
// than that stays as it is.
void FitLabelColumn(TKvlDataGrid& grid, int visible);

// The data grid of a fixed-table editor: fixed cells drawn as such, numbers typed and shown
// right-aligned, no empty rows below the table, Enter moving on to the next cell and stopping at
// the last, range selection, column sizing and editing.
void SetUpFixedTableEditorGrid(TKvlDataGrid& grid);

}  // namespace qv
