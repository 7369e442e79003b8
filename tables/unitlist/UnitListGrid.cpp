/*
 * Sets up a three-column grid of units and fills it one page at a time. The grid is made first and
 * titled later, and FillUnitListPage then runs for each page wanted, reading from the grid's
 * current top row. It keeps no state of its own, so the caller holds on to the returned top row.
 */
#include "tables/unitlist/UnitListGrid.h"

#include <algorithm>
#include <vector>

#include "controls/lists/FileListGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"

namespace qv {

TMyStringGrid* MakeUnitListGrid(QWidget* parent, const QRect& where, const std::array<int, 3>& widths,
                                bool columnSizing) {
    return MakeFileListGrid(parent, where, {widths[0], widths[1], widths[2]}, false, columnSizing);
}

void TitleUnitListGrid(TMyStringGrid& grid) {
    TitleFileListGrid(grid, {"选择", "企业主代码", "企 业 名 称"});
    grid.SetAlignCol(2, myLeft);
}

int FillUnitListPage(TMyStringGrid& grid, r_open& database, const UnitListBytes& bytes,
                     const std::function<void(int row, bool filled)>& more, bool* unread) {
    const int top = grid.TopRow();
    const std::vector<UnitRow> rows =
        database.IsOpen() ? ReadUnitRows(database, bytes, top, kUnitListPageRows) : std::vector<UnitRow>{};
    for (int k = 0; k < kUnitListPageRows; ++k) {
        const int row = top + k;
        // With top row 81 and a RowCount of 101, rows 81 to 100 are written and the loop stops at
        // k = 20.
        if (row >= grid.RowCount()) break;
        // A unit whose record did not read still counts as filled, since it has an entry in rows.
        const bool filled = k < static_cast<int>(rows.size());
        grid.SetCells(1, row, filled ? rows[static_cast<std::size_t>(k)].Code : std::string());
        grid.SetCells(2, row, filled ? rows[static_cast<std::size_t>(k)].Name : std::string());
        if (more) more(row, filled);
    }
    grid.DisplayMark();
    grid.update();
    if (std::any_of(rows.begin(), rows.end(), [](const UnitRow& r) { return !r.Read; })) {
        ShowFileReadFault(database.Path());
        // One message covers the page, however many units failed; unread is only ever set to true,
        // so the caller clears it beforehand.
        if (unread != nullptr) *unread = true;
    }
    return top;
}

}  // namespace qv
