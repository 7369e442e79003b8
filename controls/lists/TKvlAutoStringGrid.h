#pragma once
// The string grid for typing tables cell after cell: after Enter it can move on by itself in a
// chosen direction, Tab walks the cells in a second direction, and walking past the last cell
// stops, wraps to the first, or appends a row or column; where Enter does not move on, it ends
// the edit in place. The owner hears of each finished edit
// through the cell events. The Enter notification is posted to the grid itself, so the owner's
// handler runs after the whole key (editor and grid) has been processed.

#include <functional>

#include <QtCore/QEvent>

#include "controls/grid/TKvlStringGrid.h"

namespace qv {

// The walk: first movement, then the wrap.
enum T_NextCell {
    nc_rightdown = 0,  // right, then down
    nc_downright = 1,  // down, then right
    nc_leftdown = 2,
    nc_downleft = 3,
    nc_leftup = 4,
    nc_upleft = 5,
    nc_rightup = 6,
    nc_upright = 7,
};

// What a step past the last cell does.
enum T_LastCell {
    lc_newcolrow = 0,  // append a row or column
    lc_stop = 1,
    lc_first = 2,  // wrap to the first cell of the walk
};

// The grid's private messages (WM_USER + 2000 ..); WParam is the column, LParam the row.
enum : int {
    mcn_edit_cancel = 0xBD0,
    mcn_edit_return = 0xBD1,
    mcn_edit_exit = 0xBD2,
    mcn_edit_show = 0xBD3,
    mcn_edit_show_it = 0xBD4,
};

class TKvlAutoStringGrid : public TKvlStringGrid {
public:
    explicit TKvlAutoStringGrid(QWidget* parent = nullptr);

    bool AutoEditNextCell = false;
    T_NextCell NextCellEdit = nc_rightdown;
    T_NextCell NextCellTab = nc_rightdown;
    T_LastCell AfterLastCellEdit = lc_newcolrow;
    T_LastCell AfterLastCellTab = lc_first;

    std::function<void(int col, int row)> OnAfterEdit;
    std::function<void(int col, int row)> OnCancelEdit;
    std::function<void(int col, int row)> OnBeforeEdit;
    std::function<void(int colCount)> OnAddCol;
    std::function<void(int lastRow)> OnAddRow;

    // One step of the walk from (col, row); (-1, -1) when there is no next cell. May append or
    // insert a row or column.
    void NextCell(T_NextCell direction, T_LastCell afterLast, int& col, int& row);
    // The Enter walk; it does not ask whether the cell may be edited.
    void NextEditableCell(int& col, int& row);
    // An empty row (column) at `index`; false when refused (nothing changed).
    bool InsertRow(int index);
    bool InsertCol(int index);

    void ShowEdit();
    // Ends the edit: with `cancel` the editor is left as it is; without, its text goes into the
    // cell and OnAfterEdit fires.
    void HideEdit(bool cancel);

    // Handles one of the grid's messages now, or when the event loop next runs.
    void Perform(int message, int col, int row);
    void PostGridMessage(int message, int col, int row);

    // An edit announced by the grid's advance or by mcn_edit_show is in progress.
    bool Editing() const { return editing_; }

protected:
    using TKvlStringGrid::HideEdit;

    void KeyDown(ui::Word& key, ui::TShiftState shift) override;
    void KeyPress(char& key) override;
    void DoExit() override;
    void DoEnter() override;
    bool event(QEvent* event) override;

private:
    class GridMessage;

    // The step after Enter in (col, row).
    void EnterStep(int col, int row);

    bool editing_ = false;
    bool reshow_ = false;  // the grid lost the focus with the editor open
};

}  // namespace qv
