/*
 * Makes room for copied items in a grid and then writes their texts. Both ways first settle how
 * many item rows fit and resize the grid to that number plus the heading row 0. Each then clears
 * or shifts rows and names a first row, from which one shared loop fills the cells.
 */
#include "core/sources/GridItemRows.h"

#include <algorithm>

#include "controls/grid/TKvlStringGrid.h"

namespace qv {

int PlaceItemsInGrid(TKvlStringGrid& grid, bool overwrite, int itemCount, int count,
                     const std::function<std::vector<std::string>(int)>& cellsOf) {
    const int n = count;
    const int maxRow = grid.MaxRow();
    // A limit of 0 or less means no limit. With a limit of 10, 12 rows become 10 and 7 stay 7.
    const auto cut = [maxRow](int rows) { return maxRow > 0 && maxRow < rows ? maxRow : rows; };
    const auto number = [&grid](int row) {
        grid.SetCells(0, row, std::to_string(row));
        grid.SetEditRow(row, true);
    };
    int result;
    int first;  // the row of the first item
    if (overwrite) {
        result = cut(n);
        grid.SetRowCount(result + 1);
        grid.SetRow(1);
        for (int row = 1; row < grid.RowCount(); ++row) {
            grid.GetRows(row).Clear();
            number(row);
        }
        first = 1;
    } else {
        const int b = std::max(itemCount, 0);
        // A current row past the row after the list counts as that row, so no gap opens.
        const int s = std::clamp(grid.Row(), 1, b + 1);
        result = cut(b + n);
        grid.SetRowCount(result + 1);
        // Goes from the bottom up so that no row is overwritten before it has been copied. With 5
        // items, 2 new ones and current row 3, rows 5, 4, 3 move to 7, 6, 5, and rows 3 and 4 are
        // free.
        for (int i = b + n; i >= s + n; --i) {
            // This row's new place lies past the limit, so its contents are dropped.
            if (i > result) continue;
            grid.SetRows(i, grid.GetRows(i - n).Strings());
            grid.GetRows(i - n).Clear();
            number(i - n);
            number(i);
        }
        for (int row = std::min(s + n - 1, result); row >= s; --row) {
            grid.GetRows(row).Clear();
            number(row);
        }
        first = s;
    }
    for (int k = 0; k < n && first + k <= result; ++k) {
        const std::vector<std::string> cells = cellsOf(k);
        // Column 0 holds the row number, so texts start at column 1; texts beyond the last column
        // are left out.
        for (std::size_t c = 0; c < cells.size() && static_cast<int>(c) + 1 < grid.ColCount(); ++c) {
            grid.SetCells(static_cast<int>(c) + 1, first + k, cells[c]);
        }
    }
    return result;
}

}  // namespace qv
