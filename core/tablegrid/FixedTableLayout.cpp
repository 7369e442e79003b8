/*
 * Reads a fixed table's column and row headers into a layout and writes that layout onto a data
 * grid. Read has to return None before Apply is of use, because Apply sizes the grid from the
 * columns and row items that Read left behind. Apply clears the grid, sets its size, lets the base
 * struct place the heading, fills in the titles and last narrows the label column. FitLabelColumn
 * comes at the end because it measures the widths and texts that the earlier steps put there.
 */
#include "core/tablegrid/FixedTableLayout.h"

#include <algorithm>

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtGui/QFontMetrics>

#include "controls/lists/TKvlDataGrid.h"
#include "core/layout/DatabaseLayout.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "platform/ui/QtText.h"

namespace qv {

FixedTableLayout::Fault FixedTableLayout::Read(const TKvlDataGrid& grid, std::string_view columnHeader,
                                               std::string_view rowHeader, std::string_view folder, int dataColumns) {
    const int cw = QFontMetrics(grid.font()).horizontalAdvance("A") + 1;
    switch (ColumnLayout::Read(columnHeader, folder, dataColumns, cw, grid.viewport()->width(), grid.DefaultColWidth())) {
    case ColumnLayout::Fault::None: break;
    case ColumnLayout::Fault::NoHeader: return Fault::NoColumns;
    case ColumnLayout::Fault::Levels: return Fault::BadLevels;
    case ColumnLayout::Fault::Unread: unread = std::string(columnHeader); return Fault::Unread;
    }
    bool whole = true;
    rows = ReadHeaderRowItems(rowHeader, folder, &whole);
    // Items read before the failure are dropped, so a partly read header cannot pass for a shorter
    // table.
    if (!whole) {
        rows.clear();
        unread = std::string(rowHeader);
        return Fault::Unread;
    }
    if (rows.empty()) return Fault::NoRows;
    // The list is indexed by data row, not by row item: a caption row between two value rows adds
    // no entry, so three items give two decimals. The clamp also keeps each value within an int8.
    rowDecimals.clear();
    for (const HeaderRowItem& row : rows) {
        if (!row.IsCaptionRow()) rowDecimals.push_back(static_cast<std::int8_t>(std::clamp<int>(row.Dec, 0, kMaxValueDecimals)));
    }
    return Fault::None;
}

std::vector<std::string> FixedTableLayout::Apply(TKvlDataGrid& grid, int dataColumns, bool columnNumbers) const {
    // Clearing reaches only the cells inside the present counts, so it runs before the new counts
    // are set.
    ClearFixedTableGrid(grid);
    const int rn = rowNumbers ? 1 : 0;
    const int fixedRows = columnNumbers ? 2 : 1;
    grid.SetColCount(GridColumns());
    grid.SetRowCount(fixedRows + static_cast<int>(rows.size()));
    grid.SetFixedRows(fixedRows);
    HeaderColumnLayout::Apply(grid);
    if (columnNumbers) {
        // Column 0 is the label. With row numbers shown, value column 0 lands in grid column 2 and
        // reads 1.
        for (int c = 0; c < dataColumns; ++c) grid.SetCells(1 + rn + c, 1, std::to_string(c + 1));
    }
    // The leading empty entries stand for the fixed rows, so an index into titles is also a grid
    // row.
    std::vector<std::string> titles(static_cast<std::size_t>(fixedRows));
    for (const HeaderRowItem& row : rows) titles.push_back(FixedTableRowTitle(row.Caption));
    ShowFixedTableRows(grid, rows, titles, fixedRows, rowNumbers);
    FitLabelColumn(grid, VisibleColumns());
    return titles;
}

void ClearFixedTableGrid(TKvlDataGrid& grid) {
    grid.SetFixedRows(0);
    grid.SetFixedCols(0);
    for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < grid.ColCount(); ++c) grid.SetCells(c, r, "");
    }
    grid.ClearEditRow();
}

void ShowFixedTableRows(TKvlDataGrid& grid, const std::vector<HeaderRowItem>& rows,
                        const std::vector<std::string>& titles, int firstRow, bool rowNumbers) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HeaderRowItem& row = rows[i];
        const int r = firstRow + static_cast<int>(i);
        // Indexed by grid row, so titles must hold at least firstRow + rows.size() entries.
        grid.SetCells(0, r, titles[static_cast<std::size_t>(r)]);
        if (rowNumbers) grid.SetCells(1, r, row.IsCaptionRow() ? std::string() : row.Number);
        grid.SetEditRow(r, !row.IsCaptionRow());
    }
}

void FitLabelColumn(TKvlDataGrid& grid, int visible) {
    const int first = grid.FixedCols();  // the first value column
    visible = std::min(visible, grid.ColCount());
    // With no value column in view nothing could take the surplus, and share below would be zero
    // or negative as a divisor.
    if (visible <= first) return;
    int filled = 1;  // the columns with their grid lines end one pixel inside the grid
    // Widths 200, 60 and 60 give 1 + 201 + 61 + 61 = 324 pixels.
    for (int c = 0; c < visible; ++c) filled += grid.GetColWidths(c) + 1;
    // The widest of the titles and of the heading's lines over the column.
    const QFontMetrics metrics(grid.font());
    int texts = 0;
    for (int r = 0; r < grid.RowCount(); ++r) {
        // A CR LF pair yields an extra empty line, which measures nothing and leaves the maximum
        // alone.
        const QStringList lines = ui::ToQString(grid.GetCells(0, r)).split(QRegularExpression(QStringLiteral("[\r\n]")));
        for (const QString& line : lines) texts = std::max(texts, metrics.horizontalAdvance(line));
    }
    constexpr int kTextMargins = 3 + 3 + 1;  // as the grid draws a left-aligned text
    // Continuing with 324 filled and a widest text of 90: wanted is min(97, 162) = 97 and the
    // surplus 103. The two value columns gain 51 and 52, and the total is 324 again.
    const int wanted = std::min(texts + kTextMargins, filled / 2);
    const int surplus = grid.GetColWidths(0) - wanted;
    if (surplus <= 0) return;
    grid.SetColWidths(0, wanted);
    const int share = visible - first;
    for (int c = first; c < visible; ++c) {
        // The last value column shown takes what an even share leaves over.
        const int more = surplus / share + (c == visible - 1 ? surplus % share : 0);
        grid.SetColWidths(c, grid.GetColWidths(c) + more);
    }
}

void SetUpFixedTableEditorGrid(TKvlDataGrid& grid) {
    grid.SetFixedGrid(true);
    grid.SetDefaultEditMask(myFloat);
    // The label and row-number columns set their own alignment.
    grid.SetAlignment(myRight);
    grid.SetRowsPastEnd(false);
    grid.AutoEditNextCell = true;
    grid.AfterLastCellEdit = lc_stop;
    grid.SetOptions(grid.Options() << goRangeSelect << goColSizing << goEditing);
}

}  // namespace qv
