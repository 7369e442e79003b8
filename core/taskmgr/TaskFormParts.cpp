/*
 * Fills the controls the task forms share and reads the choices back out of them. FillSetList puts
 * the set entries into the combo box in the order it returns them, so the box's index is also an
 * index into that vector, which FillTaskListGrid relies on when it asks FillTaskList for the tasks
 * to show. A grid has to be laid out by SetUpListGrid before FillListGrid fills it; CurrentDataRow
 * then turns its selection back into an index from 0. Nothing is kept here between calls: the
 * state is in the widgets and the returned records.
 */
#include "core/taskmgr/TaskFormParts.h"

#include <algorithm>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/taskmgr/TaskOperations.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::orvenda {

using namespace ui;

namespace {

constexpr int kRowHeight = 22;

}  // namespace

// The number of widths decides the number of columns, so `titles` needs at least as many entries.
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
    grid.ModifyScaled(grid.logicalDpiY(), ssBoth);
}

void FillListGrid(TMyStringGrid& grid, const std::vector<std::vector<std::string>>& rows, int firstCol, int select) {
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) grid.GetRows(row).Clear();
    grid.SetAvRow(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            grid.SetCells(firstCol + static_cast<int>(c), grid.FixedRows() + static_cast<int>(r), rows[r][c]);
        }
    }
    // With one fixed row, select 3 of 5 rows gives grid row 1 + 3 - 1 = 3. An empty list also ends
    // up with 1 here.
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
    return row >= 0 && row < grid.AvRow() ? row : -1;
}

std::vector<TaskSetRecord> FillSetList(QComboBox& list) {
    std::vector<TaskSetRecord> entries = ReadTaskSetEntries();
    // Lasts until the return, so that clearing and refilling the list does not run a change
    // handler on a half-filled one.
    const QSignalBlocker quiet(&list);
    list.clear();
    for (const TaskSetRecord& entry : entries) list.addItem(ToQString(SetEntryText(entry)));
    list.setCurrentIndex(0);
    return entries;
}

TaskListFill FillTaskListGrid(TMyStringGrid& grid, QComboBox& setList, const std::vector<TaskSetRecord>& entries,
                              int skip, bool selectCurrent) {
    const int remembered = grid.Row() - grid.FixedRows() + 1;
    TaskListFill fill = FillTaskList(entries, setList.currentIndex(), remembered, skip, selectCurrent);
    if (selectCurrent) {
        const QSignalBlocker quiet(&setList);
        setList.setCurrentIndex(fill.SetEntry);
    }
    std::vector<std::vector<std::string>> rows;
    // `Rows` holds positions in `Tasks`, so a grid row is not itself a position in the task list.
    for (int position : fill.Rows) rows.push_back(TaskRowTexts(fill.Tasks[static_cast<std::size_t>(position)]));
    FillListGrid(grid, rows, 1, fill.SelectedRow);
    grid.setFocus();
    return fill;
}

QToolButton* MakeToolButton(QWidget* parent, const char* name, const char* utf8Caption, const QRect& where,
                            std::function<void()> click) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(ToQString(Gb(utf8Caption)));
    button->setGeometry(where);
    button->setFocusPolicy(Qt::NoFocus);
    // With `parent` as the context the connection ends when the parent is destroyed, so `click`
    // may use the form.
    QObject::connect(button, &QToolButton::clicked, parent, [click = std::move(click)] { Guarded(click); });
    return button;
}

void FillDriveList(QComboBox& list, char keep, char select) {
    std::string letters = TaskDriveLetters();
    if (keep != 0 && letters.find(keep) == std::string::npos) {
        // With C and E offered and `keep` D the list becomes C, D, E; a `keep` of 0 adds nothing.
        letters += keep;
        std::sort(letters.begin(), letters.end());
    }
    list.clear();
    for (char letter : letters) list.addItem(QStringLiteral("%1:").arg(QChar(letter)), QChar(letter));
    // findData gives -1 for a letter that is not listed. An empty list stays without a selection,
    // and ChosenDrive then returns 0.
    const int at = list.findData(QChar(select));
    list.setCurrentIndex(at >= 0 ? at : 0);
}

char ChosenDrive(const QComboBox& list) {
    const QVariant data = list.currentData();
    return data.isValid() ? static_cast<char>(data.toChar().toLatin1()) : 0;
}

}  // namespace qv::orvenda
