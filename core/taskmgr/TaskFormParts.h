#pragma once
// What the task forms share: their list grids of tasks (one fixed row, whole-row selection,
// laid out for 96 pixels per inch and rescaled), their tool buttons, and the drive list of the
// task dialogs.

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include <QtCore/QRect>

#include "core/taskfill/TaskListFill.h"

class QComboBox;
class QToolButton;
class QWidget;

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
std::vector<TaskSetRecord> FillSetList(QComboBox& list);
// The task grid fill of the picker and the task manager: FillTaskList for the entry selected in
// `setList` (with the grid's selected row remembered); with selectCurrent the entry shown is
// selected in `setList` without announcing it. The grid gets the rows from column 1 and the focus.
TaskListFill FillTaskListGrid(TMyStringGrid& grid, QComboBox& setList, const std::vector<TaskSetRecord>& entries,
                              int skip, bool selectCurrent);

// A tool button with a caption that runs `click` (its exceptions shown in the exception box).
QToolButton* MakeToolButton(QWidget* parent, const char* name, const char* utf8Caption, const QRect& where,
                            std::function<void()> click);

// Fills a drive list with the drives the task dialogs offer ("C:"), and `keep` too when it is
// missing (so that a task on another drive is not moved by just opening the dialog); selects
// `select` (the first drive when it is not listed).
void FillDriveList(QComboBox& list, char keep, char select);
// The drive letter chosen in a drive list; 0 when none.
char ChosenDrive(const QComboBox& list);

}  // namespace qv::orvenda
