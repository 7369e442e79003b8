/*
 * Turns a header file into the pixel widths, decimals and captions of a grid. Read loads and fits
 * the items, adds a row-number item if the profile asks for one, and only then sizes the grid,
 * since the number of fixed columns depends on that item. FitFirstColumn comes after the other
 * widths are set, because column 0 takes what they leave.
 */
#include "core/headerlayout/ColumnLayout.h"

#include <algorithm>

#include "core/headerlayout/FitHeaderColumns.h"
#include "core/layout/DatabaseLayout.h"

namespace qv {

void FitFirstColumn(std::vector<int>& widths, int visible, int clientWidth) {
    if (widths.empty()) return;
    int sum = 0;
    for (int c = 0; c < visible && c < static_cast<int>(widths.size()); ++c) sum += widths[static_cast<std::size_t>(c)] + 1;
    // The sum includes column 0 itself, so adding its width back leaves the client width less the
    // others. Widths 50, 30, 30 in 200 pixels: the sum is 113 and column 0 becomes 50 + 200 - 113
    // - 1 = 136.
    widths[0] = std::max(widths[0] + clientWidth - sum - 1, 4);
}

ColumnLayout::Fault ColumnLayout::Read(std::string_view name, std::string_view folder, int dataColumns, int charWidth,
                                       int clientWidth, int defaultWidth, const ColumnLayoutProfile& profile) {
    const int cw = std::max(charWidth, 1);
    const int count = FitHeaderColumns(name, folder, columns, dataColumns, fitted, clientWidth / cw);
    if (count < 0) return Fault::Unread;
    if (count == 0) {
        columns.clear();
        return Fault::NoHeader;
    }
    columns.resize(static_cast<std::size_t>(count));
    if (profile.insertRowNumbers && (count < 2 || columns[1].Attrib != 'L')) {
        HeaderColumnItem number;
        number.Caption = std::string(profile.numberCaption);
        number.Layer = 1;
        number.Dec = 0;
        number.Attrib = 'L';
        number.Width = 4;
        // The first item gives up the 4 characters the new one takes, so 20 becomes 16 and the
        // total stays the same, unless the floor of 1 is reached.
        columns.front().Width = static_cast<std::int16_t>(std::max(columns.front().Width - 4, 1));
        columns.insert(columns.begin() + 1, number);
    }
    rowNumbers = columns.size() >= 2 && columns[1].Attrib == 'L';
    const int data = std::max(dataColumns, 0);
    const int gridColumns = FixedColumns() + data;
    widths.assign(static_cast<std::size_t>(gridColumns), defaultWidth);
    std::size_t column = 0;
    columnDecimals.clear();
    for (const HeaderColumnItem& item : columns) {
        // A 'Z' item has no grid column, so the column index must not move on for it.
        if (item.Attrib == 'Z') continue;
        if (column < widths.size()) widths[column] = item.Width * cw;
        ++column;
        if (item.IsValueColumn()) {
            const int decimals = profile.clampDecimals ? std::clamp(item.Decimals(), 0, kMaxValueDecimals) : item.Decimals();
            columnDecimals.push_back(static_cast<std::int8_t>(decimals));
        }
    }
    columnDecimals.resize(static_cast<std::size_t>(data), 0);
    FitFirstColumn(widths, VisibleColumns(), clientWidth);
    std::vector<HeaderColumnItem> captionItems = columns;
    lines = LayoutHeaderLevels(captionItems, captions, 0, profile.followers);
    return lines == 0 ? Fault::Levels : Fault::None;
}

}  // namespace qv
