/*
 * Moves the current cell through a string grid as the user types, and tells the owner through
 * callbacks when an edit begins, ends or is cancelled. Enter is posted as a grid message and comes
 * back through event and Perform to EnterStep, while Tab is walked at once in KeyDown; both take
 * their steps from NextCell, which may add a row or column through InsertRow and InsertCol. The
 * flag editing_ is cleared before OnAfterEdit or OnCancelEdit runs, so a handler sees the edit as
 * finished.
 */
#include "controls/lists/TKvlAutoStringGrid.h"

#include <algorithm>

#include <QtCore/QCoreApplication>

#include "controls/grid/TKvlInplaceEdit.h"
#include "platform/ui/TApplication.h"

namespace qv {

using namespace ui;

// Carries a message number and a cell through the Qt event queue; the cell is the one named at
// posting time, even if the current cell has moved by delivery.
class TKvlAutoStringGrid::GridMessage : public QEvent {
public:
    GridMessage(int message, int col, int row) : QEvent(Type()), message(message), col(col), row(row) {}
    static QEvent::Type Type() {
        // The static keeps one registered number for the whole run; registering anew at each call
        // would give a number that event could not recognise.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    const int message;
    const int col;
    const int row;
};

TKvlAutoStringGrid::TKvlAutoStringGrid(QWidget* parent) : TKvlStringGrid(parent) {}

// Works on copies c and r, so that col and row change only once the outcome is known. The columns
// walked run from FixedCols to l - 1, where MinColCount, if not 0, stands in for ColCount.
// Example: nc_rightdown with l = 4, one fixed column and the cell (3, 2) gives c = 4, which wraps
// to (1, 3); none is set if row 3 does not exist.
void TKvlAutoStringGrid::NextCell(T_NextCell direction, T_LastCell afterLast, int& col, int& row) {
    const int fc = FixedCols();
    const int fr = FixedRows();
    const int l = MinColCount() != 0 ? MinColCount() : ColCount();
    const int rc = RowCount();
    int c = col;
    int r = row;
    bool none = false;
    switch (direction) {
    case nc_rightdown:
        if (++c >= l) c = fc, ++r;
        none = r >= rc;
        break;
    case nc_downright:
        // Going down from the last row first tries to lengthen the grid, whatever afterLast says;
        // only if InsertRow refuses, for instance because the last row is empty, does the walk
        // wrap to the top of the next column.
        if (r >= rc - 1 && InsertRow(RowCount())) {
            ++r;
        } else if (++r >= rc) {
            r = fr, ++c;
        }
        none = c >= l;
        break;
    case nc_leftdown:
        if (--c < fc) c = l - 1, ++r;
        none = r >= rc;
        break;
    case nc_downleft:
        if (++r >= rc) r = fr, --c;
        none = c < fc;
        break;
    case nc_leftup:
        if (--c < fc) c = l - 1, --r;
        none = r < fr;
        break;
    case nc_upleft:
        if (--r < fr) r = rc - 1, --c;
        none = c < fc;
        break;
    case nc_rightup:
        if (++c >= l) c = fc, --r;
        none = r < fr;
        break;
    case nc_upright:
        if (--r < fr) r = rc - 1, ++c;
        none = c >= l;
        break;
    }
    if (!none) {
        col = c;
        row = r;
        return;
    }
    // With lc_stop, or when an insertion below is refused, both stay at -1, which the callers take
    // as no next cell.
    col = row = -1;
    if (afterLast == lc_first) {
        switch (direction) {
        case nc_rightdown:
        case nc_downright: col = fc, row = fr; break;
        case nc_leftdown:
        case nc_downleft: col = l - 1, row = fr; break;
        case nc_leftup:
        case nc_upleft: col = l - 1, row = rc - 1; break;
        case nc_rightup:
        case nc_upright: col = fc, row = rc - 1; break;
        }
    } else if (afterLast == lc_newcolrow) {
        // Where the walk would continue; counts taken after the addition, L as before it.
        switch (direction) {
        case nc_rightdown:
            if (InsertRow(RowCount())) col = fc, row = RowCount() - 1;
            break;
        case nc_downright:
            if (InsertCol(ColCount())) col = ColCount() - 1, row = fr;
            break;
        case nc_leftdown:
            if (InsertRow(RowCount())) col = l - 1, row = RowCount() - 1;
            break;
        case nc_downleft:
            if (InsertCol(fc)) col = fc, row = fr;
            break;
        case nc_leftup:
            if (InsertRow(fr)) col = l - 1, row = fr;
            break;
        case nc_upleft:
            if (InsertCol(fc)) col = fc, row = RowCount() - 1;
            break;
        case nc_rightup:
            if (InsertRow(fr)) col = fc, row = fr;
            break;
        case nc_upright:
            if (InsertCol(ColCount())) col = ColCount() - 1, row = RowCount() - 1;
            break;
        }
    }
}

void TKvlAutoStringGrid::NextEditableCell(int& col, int& row) { NextCell(NextCellEdit, AfterLastCellEdit, col, row); }

bool TKvlAutoStringGrid::InsertRow(int index) {
    const TGridOptions o = Options();
    if (FixedGrid() || !o.Contains(goEditing) || o.Contains(goRowSelect)) return false;
    // A MaxRow of 0 sets no limit on the data rows.
    if (MaxRow() != 0 && RowCount() - FixedRows() >= MaxRow()) return false;
    // A grid never gets a second empty row at its end this way.
    bool lastRowEmpty = true;
    for (int c = FixedCols(); c < ColCount() && lastRowEmpty; ++c) lastRowEmpty = GetCells(c, RowCount() - 1).empty();
    if (lastRowEmpty) return false;
    index = std::max(index, FixedRows());
    SetRowCount(RowCount() + 1);
    if (EditRowList().Count() >= index) EditRowList().Insert(index);
    GetRows(RowCount() - 1).Clear();
    // The blank row starts at the end and is carried up one place per step. With six rows now and
    // index 3, the steps are 5 to 4 and 4 to 3; for an append the loop does not run.
    for (int r = RowCount() - 1; r > index; --r) RowMoved(r, r - 1);
    if (OnAddRow) OnAddRow(RowCount() - 1);
    Invalidate();
    return true;
}

bool TKvlAutoStringGrid::InsertCol(int index) {
    const TGridOptions o = Options();
    if (FixedGrid() || !o.Contains(goEditing) || o.Contains(goRowSelect)) return false;
    // Unlike MaxRow, a MaxCol of 0 forbids new columns altogether.
    if (MaxCol() == 0 || ColCount() - FixedCols() >= MaxCol()) return false;
    index = std::max(index, FixedCols());
    SetColCount(ColCount() + 1);
    if (EditColList().Count() >= index) EditColList().Insert(index);
    if (AlignColList().Count() >= index) AlignColList().Insert(index);
    GetCols(ColCount() - 1).Clear();
    for (int c = ColCount() - 1; c > index; --c) ColumnMoved(c, c - 1);
    if (OnAddCol) OnAddCol(ColCount());
    Invalidate();
    return true;
}

void TKvlAutoStringGrid::ShowEdit() {
    ShowEditor();
    editing_ = true;
}

void TKvlAutoStringGrid::HideEdit(bool cancel) {
    editing_ = false;
    TKvlInplaceEdit* editor = InplaceEditor();
    // A cancelled edit leaves the editor alone: the Esc it would be sent is dropped by it.
    if (cancel || editor == nullptr || !editor->Visible()) return;
    // The editor is closed before the message is handled, so OnAfterEdit finds the finished text
    // in the cell.
    HideEditor();
    Perform(mcn_edit_exit, Col(), Row());
}

void TKvlAutoStringGrid::Perform(int message, int col, int row) {
    const bool cell = col >= 0 && row >= 0;
    switch (message) {
    case mcn_edit_cancel:
        editing_ = false;
        if (cell && OnCancelEdit) OnCancelEdit(col, row);
        break;
    case mcn_edit_return: EnterStep(col, row); break;
    case mcn_edit_exit:
        editing_ = false;
        if (cell && OnAfterEdit) OnAfterEdit(col, row);
        break;
    case mcn_edit_show:
        if (cell && OnBeforeEdit) OnBeforeEdit(col, row);
        editing_ = true;
        break;
    case mcn_edit_show_it: ShowEditor(); break;
    default: break;
    }
}

void TKvlAutoStringGrid::PostGridMessage(int message, int col, int row) {
    // Qt takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(this, new GridMessage(message, col, row));
}

bool TKvlAutoStringGrid::event(QEvent* event) {
    if (event->type() != GridMessage::Type()) return TKvlStringGrid::event(event);
    const auto* m = static_cast<GridMessage*>(event);
    Guarded([&] { Perform(m->message, m->col, m->row); });
    return true;
}

void TKvlAutoStringGrid::EnterStep(int col, int row) {
    editing_ = false;
    if (col < 0 || row < 0) return;
    if (OnAfterEdit) OnAfterEdit(col, row);
    // Read after OnAfterEdit, which may itself have moved the current cell; the walk goes on from
    // there.
    int c = Col();
    int r = Row();
    if (AutoEditNextCell) NextEditableCell(c, r);
    if (!AutoEditNextCell || c < 0 || r < 0) {
        // Enter ends the edit where it stays, too: the cell shows what it now holds.
        TKvlInplaceEdit* editor = InplaceEditor();
        if (editor != nullptr && editor->Visible() && EditorCell() == TGridCoord{Col(), Row()}) {
            HideEditor();
            if (Options().Contains(goAlwaysShowEditor)) ShowEditor();
        }
        return;
    }
    SetCol(c);
    SetRow(r);
    if (Options().Contains(goAlwaysShowEditor)) ShowEdit();
}

void TKvlAutoStringGrid::KeyDown(Word& key, TShiftState shift) {
    // The row is added before the inherited handler sees the key, so that Down has a row to move
    // to.
    if (key == VK_DOWN && Row() == RowCount() - 1) InsertRow(RowCount());
    if (key == VK_TAB && !shift.Contains(ssAlt) && !shift.Contains(ssCtrl)) {
        // Indexed by the forward direction: entry 0, for nc_rightdown, is nc_leftup, so Shift+Tab
        // retraces the path of Tab.
        static constexpr T_NextCell kReverse[] = {nc_leftup, nc_upleft, nc_rightup, nc_upright,
                                                  nc_rightdown, nc_downright, nc_leftdown, nc_downleft};
        const T_NextCell direction = shift.Contains(ssShift) ? kReverse[NextCellTab] : NextCellTab;
        const int startCol = Col();
        const int startRow = Row();
        int c = startCol;
        int r = startRow;
        // Steps over columns that are no tab stop. If the walk comes back to the start or NextCell
        // finds nothing, the current cell stays where it was.
        for (;;) {
            NextCell(direction, AfterLastCellTab, c, r);
            if (c == startCol && r == startRow) break;
            if (c < 0 || r < 0) {
                c = startCol;
                r = startRow;
                break;
            }
            if (GetTabStops(c)) break;
        }
        SetCol(c);
        SetRow(r);
        key = 0;
    }
    TKvlStringGrid::KeyDown(key, shift);
}

void TKvlAutoStringGrid::KeyPress(char& key) {
    if (key == '\r') PostGridMessage(mcn_edit_return, Col(), Row());
    TKvlStringGrid::KeyPress(key);
}

void TKvlAutoStringGrid::DoExit() {
    TKvlInplaceEdit* editor = InplaceEditor();
    if (editor != nullptr && editor->Visible()) {
        reshow_ = true;
        HideEdit(false);
    }
    // An edit announced while no editor was shown keeps the focus here.
    if (editing_) {
        SetFocus();
        return;
    }
    TKvlStringGrid::DoExit();
    SetEditorMode(false);
}

void TKvlAutoStringGrid::DoEnter() {
    TKvlStringGrid::DoEnter();
    if (reshow_ && Options().Contains(goAlwaysShowEditor)) PostGridMessage(mcn_edit_show_it, 0, 0);
}

}  // namespace qv
