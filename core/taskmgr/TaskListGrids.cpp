/*
 * Lays out and refills the list grids of the task forms, for the task family given by `which`. A
 * refill runs from the combo box's index through FillTaskList to row texts and then into the grid,
 * so `entries` must be the vector FillSetList returned for the list now in the box. The caller
 * keeps the returned TaskListFill to get from a grid row back to its task.
 */
#include "core/taskmgr/TaskListGrids.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>

#include "controls/lists/TMyStringGrid.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"

namespace qv::orvenda {

using namespace ui;

namespace {

constexpr int kRowHeight = 22;

}  // namespace

void SetUpListGrid(TMyStringGrid& grid, const ListGridLayout& layout) {
    const int cols = static_cast<int>(layout.widths.size());
    grid.SetColCount(cols);
    grid.SetFixedRows(1);
    grid.SetFixedCols(layout.fixedCols);
    grid.SetDefaultRowHeight(kRowHeight);
    for (int col = 0; col < cols; ++col) {
        grid.SetColWidths(col, layout.widths[static_cast<std::size_t>(col)]);
        grid.SetCells(col, 0, Gb(layout.titles[static_cast<std::size_t>(col)]));
    }
    grid.SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect, goDrawFocusSelected});
    grid.SetAlignment(myCenter);
    for (int col : layout.leftAligned) grid.SetAlignCol(col, myLeft);
    grid.MultiSelect = layout.multiSelect;
    // Comes last because the widths and the row height set above are figures for 96 pixels per
    // inch.
    grid.ModifyScaled(grid.logicalDpiY(), ssBoth);
}

void FillListGrid(TMyStringGrid& grid, const std::vector<std::vector<std::string>>& rows, int firstCol, int select) {
    // Clears down to the old RowCount before AvRow changes, so a shorter list leaves no old texts
    // below it.
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) grid.GetRows(row).Clear();
    grid.SetAvRow(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            grid.SetCells(firstCol + static_cast<int>(c), grid.FixedRows() + static_cast<int>(r), rows[r][c]);
        }
    }
    if (select < 1 || select > static_cast<int>(rows.size())) select = 1;
    if (grid.MultiSelect) {
        grid.SetRow(grid.FixedRows() + select - 1);
        grid.ClearMark();
    } else {
        grid.GridINI(rows.empty() ? 0 : grid.FixedRows() + select - 1);
    }
}

int CurrentDataRow(const TMyStringGrid& grid) {
    const int row = grid.Row() - grid.FixedRows();
    // An empty grid may still stand on row 1: 1 - 1 = 0 is not below an AvRow of 0, so the result
    // is -1.
    return row >= 0 && row < grid.AvRow() ? row : -1;
}

std::vector<TaskSetRecord> FillSetList(QComboBox& list, int which) {
    std::vector<TaskSetRecord> entries = ReadTaskSetEntries(which);
    const QSignalBlocker quiet(&list);
    list.clear();
    for (const TaskSetRecord& entry : entries) list.addItem(ToQString(SetEntryText(entry)));
    list.setCurrentIndex(0);
    return entries;
}

TaskListFill FillTaskListGrid(TMyStringGrid& grid, QComboBox& setList, const std::vector<TaskSetRecord>& entries,
                              int skip, bool selectCurrent, int which, const ShownTaskList* shown) {
    // Taken before the refill moves the selection, and counted from 1: grid row 3 under one fixed
    // row gives 3.
    const int remembered = grid.Row() - grid.FixedRows() + 1;
    TaskListFill fill = FillTaskList(entries, setList.currentIndex(), remembered, skip, selectCurrent, which, shown);
    if (selectCurrent) {
        // Without this, selecting the entry could run the form's change handler and start another
        // fill inside this one.
        const QSignalBlocker quiet(&setList);
        setList.setCurrentIndex(fill.SetEntry);
    }
    std::vector<std::vector<std::string>> rows;
    for (int position : fill.Rows) rows.push_back(TaskRowTexts(fill.Tasks[static_cast<std::size_t>(position)]));
    FillListGrid(grid, rows, 1, fill.SelectedRow);
    grid.setFocus();
    return fill;
}

}  // namespace qv::orvenda
