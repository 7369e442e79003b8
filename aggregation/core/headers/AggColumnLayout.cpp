#include "aggregation/core/headers/AggColumnLayout.h"

#include <algorithm>
#include <string>

#include "aggregation/core/headers/SumbrantHeaderLayout.h"
#include "core/headerlayout/FitHeaderColumns.h"

namespace qv::sumbrant {

AggColumnLayout LayOutAggColumns(std::string_view headerName, std::string_view folder, int dataColumns, char structure,
                                 int charUnit, int clientWidth, bool numbered, std::string_view numberCaption) {
    AggColumnLayout layout;
    const int cw = std::max(charUnit, 1);
    const int data = std::max(dataColumns, 0);
    int fitted = 0;
    const int count = FitHeaderColumns(headerName, folder, layout.Columns, data, fitted, clientWidth / cw);
    if (count == 0) {
        layout.Columns.clear();
        return layout;
    }
    layout.Columns.resize(static_cast<std::size_t>(count));
    if (numbered && (count < 2 || layout.Columns[1].Attrib != 'L')) {
        HeaderColumnItem number;
        number.Caption = std::string(numberCaption);
        number.Layer = 1;
        number.Dec = 0;
        number.Attrib = 'L';
        number.Width = 4;
        layout.Columns.front().Width = static_cast<std::int16_t>(std::max(layout.Columns.front().Width - 4, 1));
        layout.Columns.insert(layout.Columns.begin() + 1, number);
    }
    layout.RowNumbers = layout.Columns.size() >= 2 && layout.Columns[1].Attrib == 'L';
    layout.NumberRow = numbered || structure == 'Y';
    layout.FixedColumns = 1 + (layout.RowNumbers ? 1 : 0);
    layout.GridColumns = layout.FixedColumns + data;
    layout.Widths.assign(static_cast<std::size_t>(layout.GridColumns), 64);
    const int visible = std::min(layout.GridColumns, layout.FixedColumns + fitted);
    std::size_t column = 0;
    for (const HeaderColumnItem& item : layout.Columns) {
        if (item.Attrib == 'Z') continue;
        if (column < layout.Widths.size()) layout.Widths[column] = item.Width * cw;
        ++column;
        if (item.IsValueColumn()) layout.ColumnDecimals.push_back(static_cast<std::int8_t>(item.Decimals()));
    }
    layout.ColumnDecimals.resize(static_cast<std::size_t>(data), 0);
    // Column 0 takes what is left, so that the columns that fit end one pixel inside the grid.
    int sum = 0;
    for (int c = 0; c < visible; ++c) sum += layout.Widths[static_cast<std::size_t>(c)] + 1;
    layout.Widths[0] = std::max(layout.Widths[0] + clientWidth - sum - 1, 4);

    std::vector<HeaderColumnItem> captionItems = layout.Columns;
    layout.Lines = sumbrant::LayoutHeaderLevels(captionItems, layout.Captions, 0);
    layout.Result = layout.Lines == 0 ? AggColumnLayout::Outcome::BadHeader : AggColumnLayout::Outcome::Laid;
    return layout;
}

}  // namespace qv::sumbrant
