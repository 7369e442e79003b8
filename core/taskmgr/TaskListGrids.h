#pragma once
// The list grids of the task forms (one fixed row, whole-row selection, laid out for 96 pixels
// per inch and rescaled), and the set list with the task grid it selects.

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "core/taskfill/TaskListFill.h"

class QComboBox;

namespace qv {
class TMyStringGrid;
}

namespace qv::orvenda {

struct ListGridLayout {
    std::span<const int> widths;
    std::span<const char* const> titles;  // UTF-8
    std::initializer_list<int> leftAligned;
    int fixedCols = 1;
    bool multiSelect = false;
};

// Lays out a list grid: columns, titles in the fixed row, alignment (centred unless left), row
// height 22, whole-row selection, scaled to the screen.
void SetUpListGrid(TMyStringGrid& grid, const ListGridLayout& layout);
// Fills the grid with one row of texts per item (texts from column `firstCol`), sets AvRow and
// marks the data row `select` (from 1; the first when out of range).
void FillListGrid(TMyStringGrid& grid, const std::vector<std::vector<std::string>>& rows, int firstCol, int select);
// The current data row, from 0; -1 when the grid lists nothing.
int CurrentDataRow(const TMyStringGrid& grid);

// Reads the entries of the set list and lists them in `list`, the first selected, without
// announcing the change. Returns the entries.
std::vector<TaskSetRecord> FillSetList(QComboBox& list, int which = kUnitTaskList);
// The task grid fill of the picker and the task manager: FillTaskList for the entry selected in
// `setList` (with the grid's selected row remembered); with selectCurrent the entry shown is
// selected in `setList` without announcing it. The grid gets the rows from column 1 and the focus.
// `shown`: the records as the fill before showed them (FillTaskList).
TaskListFill FillTaskListGrid(TMyStringGrid& grid, QComboBox& setList, const std::vector<TaskSetRecord>& entries,
                              int skip, bool selectCurrent, int which = kUnitTaskList,
                              const ShownTaskList* shown = nullptr);

}  // namespace qv::orvenda
