#pragma once
// A base table of the task (BT.FHB and its FHBHBT/FHBZBT header files in PARA) laid out on a
// table data grid as every editor of a base table shows it, whatever the values' source (a unit's
// record, a statistics result): the label column, the row-number column when the second column
// item is 'L', the widths in characters of the grid's font with the label column taking what is
// left, the captions of the multi-level header, one grid row per row item with its marks taken
// off, heading rows locked, and each data column's and valued row's decimals.

#include <optional>
#include <string>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/tablegrid/HeaderColumnLayout.h"

namespace qv {

class TKvlDataGrid;

struct BaseTableLayout {
    TableParamRecord Record;
    HeaderColumnLayout Header;
    std::vector<int> ColumnDecimals;   // per data column
    std::vector<HeaderRowItem> Rows;
    std::vector<int> RowDecimals;      // per valued row
    std::vector<std::string> Labels;   // per grid row, row 0 empty

    int FirstDataColumn() const { return Header.FixedColumns(); }
    int DataColumns() const { return Record.Columns > 0 ? Record.Columns : 0; }

    // Reads base table `table` (from 1) and lays it out for `grid`; false after "没有横表头",
    // "横表头错" or "没有纵表头" (or silently when the directory has no such record).
    bool Read(int table, const TKvlDataGrid& grid);
    // Clears `grid` and puts the layout on it: sizes, captions, labels, row numbers, locked rows.
    void Apply(TKvlDataGrid& grid) const;
    // The grid's data rows and columns with their decimals, for values, paste and row/column
    // commands.
    FixedTableGrid ValueGrid(TKvlDataGrid& grid) const;
};

// Whether base table `table` (from 1) can be edited: its parameters and header files complete;
// if not, says "(%c)表报表参数不全,不能编辑".
bool BaseTableEditable(int table);

// The entries of a base-table list: " %c.%s %s" (letter, report number, title: the subtitle
// unless it is empty, its macros expanded with the task's year and period), one per record of
// BT.FHB; nullopt after naming BT.FHB when it is there but did not open or read whole.
std::optional<std::vector<std::string>> BaseTableListItems();

// The title a base-table editor shows: the main title (the subtitle when it is empty) expanded,
// cut before its first '['; and "金额单位: %s " for a money unit with more than blanks, else empty.
std::string BaseTableShownTitle(const TableParamRecord& record);
std::string BaseTableMoneyText(const TableParamRecord& record);

}  // namespace qv
