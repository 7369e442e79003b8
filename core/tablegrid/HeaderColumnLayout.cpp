#include "core/tablegrid/HeaderColumnLayout.h"

#include <algorithm>

#include "controls/lists/TKvlDataGrid.h"
#include "core/headerlayout/FitHeaderColumns.h"
#include "core/headerlayout/HeaderCaptions.h"
#include "core/layout/DatabaseLayout.h"

namespace qv {

HeaderColumnLayout::Fault HeaderColumnLayout::Read(std::string_view name, std::string_view folder, int dataColumns,
                                                   int charWidth, int clientWidth, int defaultWidth) {
    const int cw = std::max(charWidth, 1);
    const int count = FitHeaderColumns(name, folder, columns, dataColumns, fitted, clientWidth / cw);
    if (count == 0) return Fault::NoHeader;
    columns.resize(static_cast<std::size_t>(count));
    rowNumbers = count >= 2 && columns[1].Attrib == 'L';
    const int data = std::max(dataColumns, 0);
    const int gridColumns = FixedColumns() + data;
    widths.assign(static_cast<std::size_t>(gridColumns), defaultWidth);
    const int visible = std::min(gridColumns, FixedColumns() + fitted);
    std::size_t column = 0;
    columnDecimals.clear();
    for (const HeaderColumnItem& item : columns) {
        if (item.Attrib == 'Z') continue;
        if (column < widths.size()) widths[column] = item.Width * cw - (column == 0 ? visible : 0);
        ++column;
        if (item.IsValueColumn()) columnDecimals.push_back(std::clamp(item.Decimals(), 0, kMaxValueDecimals));
    }
    columnDecimals.resize(static_cast<std::size_t>(data), 0);
    int sum = 0;
    for (int c = 0; c < visible; ++c) sum += widths[static_cast<std::size_t>(c)] + 1;
    widths[0] = std::max(widths[0] + clientWidth - sum - 1, 4);
    std::vector<HeaderColumnItem> captionItems = columns;
    lines = LayoutHeaderLevels(captionItems, captions, 0);
    return lines == 0 ? Fault::Levels : Fault::None;
}

void HeaderColumnLayout::Apply(TKvlDataGrid& grid) const {
    grid.SetColCount(static_cast<int>(widths.size()));
    grid.SetFixedCols(FixedColumns());
    grid.SetAlignCol(0, myLeft);
    if (rowNumbers) grid.SetAlignCol(1, myCenter);
    for (std::size_t c = 0; c < widths.size(); ++c) grid.SetColWidths(static_cast<int>(c), widths[c]);
    grid.SetRowHeights(0, (grid.DefaultRowHeight() + grid.GridLineWidth()) * lines - 1);
    for (std::size_t c = 0; c < captions.size() && c < widths.size(); ++c) {
        grid.SetCells(static_cast<int>(c), 0, captions[c]);
    }
}

}  // namespace qv
