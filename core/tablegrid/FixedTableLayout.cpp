#include "core/tablegrid/FixedTableLayout.h"

#include <algorithm>

#include <QtGui/QFontMetrics>

#include "controls/lists/TKvlDataGrid.h"
#include "core/headerlayout/FitHeaderColumns.h"
#include "core/headerlayout/HeaderCaptions.h"
#include "core/layout/DatabaseLayout.h"
#include "core/tablegrid/FixedTableGrid.h"

namespace qv {

FixedTableLayout::Fault FixedTableLayout::Read(const TKvlDataGrid& grid, std::string_view columnHeader,
                                               std::string_view rowHeader, std::string_view folder, int dataColumns) {
    const int cw = QFontMetrics(grid.font()).horizontalAdvance("A") + 1;
    const int client = grid.viewport()->width();
    const int count = FitHeaderColumns(columnHeader, folder, columns, dataColumns, fitted, client / std::max(cw, 1));
    if (count == 0) return Fault::NoColumns;
    columns.resize(static_cast<std::size_t>(count));
    rowNumbers = count >= 2 && columns[1].Attrib == 'L';
    const int data = std::max(dataColumns, 0);
    const int lead = 1 + (rowNumbers ? 1 : 0);
    widths.assign(static_cast<std::size_t>(lead + data), grid.DefaultColWidth());
    const int visible = std::min(lead + data, lead + fitted);
    std::size_t column = 0;
    for (const HeaderColumnItem& item : columns) {
        if (item.Attrib == 'Z') continue;
        if (column < widths.size()) widths[column] = item.Width * cw - (column == 0 ? visible : 0);
        ++column;
        if (item.IsValueColumn()) {
            columnDecimals.push_back(static_cast<std::int8_t>(std::clamp(item.Decimals(), 0, kMaxValueDecimals)));
        }
    }
    columnDecimals.resize(static_cast<std::size_t>(data), 0);
    int sum = 0;
    for (int c = 0; c < visible; ++c) sum += widths[static_cast<std::size_t>(c)] + 1;
    widths[0] = std::max(widths[0] + client - sum - 1, 4);

    std::vector<HeaderColumnItem> captionItems = columns;
    lines = LayoutHeaderLevels(captionItems, captions, 0);
    if (lines == 0) return Fault::BadLevels;

    rows = ReadHeaderRowItems(rowHeader, folder);
    if (rows.empty()) return Fault::NoRows;
    for (const HeaderRowItem& row : rows) {
        if (!row.IsCaptionRow()) rowDecimals.push_back(static_cast<std::int8_t>(std::clamp<int>(row.Dec, 0, kMaxValueDecimals)));
    }
    return Fault::None;
}

std::vector<std::string> FixedTableLayout::Apply(TKvlDataGrid& grid, int dataColumns, bool columnNumbers) const {
    grid.SetFixedRows(0);
    grid.SetFixedCols(0);
    for (int r = 0; r < grid.RowCount(); ++r) {
        for (int c = 0; c < grid.ColCount(); ++c) grid.SetCells(c, r, "");
    }
    grid.ClearEditRow();
    const int rn = rowNumbers ? 1 : 0;
    const int fixedRows = columnNumbers ? 2 : 1;
    grid.SetColCount(static_cast<int>(widths.size()));
    grid.SetRowCount(fixedRows + static_cast<int>(rows.size()));
    grid.SetFixedCols(1 + rn);
    grid.SetFixedRows(fixedRows);
    grid.SetAlignCol(0, myLeft);
    if (rn != 0) grid.SetAlignCol(1, myCenter);
    for (std::size_t c = 0; c < widths.size(); ++c) grid.SetColWidths(static_cast<int>(c), widths[c]);
    grid.SetRowHeights(0, (grid.DefaultRowHeight() + grid.GridLineWidth()) * lines - 1);
    for (std::size_t c = 0; c < captions.size() && c < widths.size(); ++c) grid.SetCells(static_cast<int>(c), 0, captions[c]);
    if (columnNumbers) {
        for (int c = 0; c < dataColumns; ++c) grid.SetCells(1 + rn + c, 1, std::to_string(c + 1));
    }
    std::vector<std::string> titles(static_cast<std::size_t>(fixedRows));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HeaderRowItem& row = rows[i];
        const int r = fixedRows + static_cast<int>(i);
        titles.push_back(FixedTableRowTitle(row.Caption));
        grid.SetCells(0, r, titles.back());
        if (rn != 0) grid.SetCells(1, r, row.IsCaptionRow() ? std::string() : row.Number);
        grid.SetEditRow(r, !row.IsCaptionRow());
    }
    return titles;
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
