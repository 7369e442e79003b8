#pragma once
// The editable list grid of the definition editors (headers, row items, code structures, code
// meanings ...), one item per data row. Whole rows are marked (painted in SelectColor) and a
// range of rows is kept for deleting; a pop-up menu and keys copy, paste, delete and insert
// rows, and rows travel between grids (of one form, of other forms, of other tasks and runs)
// through the exchange file HXC.@@@ (ParaClipFile.h). Before each command the owner is asked
// through OnEditClip and may forbid it or carry it out itself.
//
// Marks and range are separate: a copy takes the marked rows, a delete the range, and
// OnEditClip receives the range.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/lists/TKvlAutoStringGrid.h"

class QMenu;

namespace qv {

// The command OnEditClip is asked about. All but the copy need goEditing.
enum TClipValue : int {
    clipInsertRow = 1,   // an empty row at the current row (Ctrl+N)
    clipCopy = 3,        // the marked rows to the exchange file
    clipCopyAbove = 4,   // a copy of the row above at the current row (Ctrl+F)
    clipPaste = 5,       // the exchange file at the current row
    clipDelete = 6,      // the selected range
};

class ParaEditGrid : public TKvlAutoStringGrid {
public:
    explicit ParaEditGrid(QWidget* parent = nullptr);

    // Asked before each command with the selected range of grid rows; clearing canClip stops the
    // grid's own work.
    std::function<void(TClipValue value, int startRow, int endRow, bool& canClip)> OnEditClip;
    // The exchange file; TEMP of the install root + "HXC.@@@" unless the form sets another.
    std::string FileName;
    // The kind of list and the column of its main text, written by a copy and compared by a paste.
    std::int32_t ClipKind = 0;
    std::int32_t ClipCol = 0;

    // Clears the marks, then marks grid row n (a row outside the data rows: the first data row);
    // the range becomes that row. The current row does not move.
    void GridINI(int n);
    void XzMarkClear();
    // The mark of data row i; false outside the list.
    bool GetXzMark(int i) const;
    void SetXzMark(int i, bool on);
    // The range of rows a delete takes and OnEditClip is told.
    int RangeStart() const { return std::min(rangeAnchor_, rangeEnd_); }
    int RangeEnd() const { return std::max(rangeAnchor_, rangeEnd_); }

    // Marks rows first .. last; true.
    bool SelectRow(int first, int last) override;
    // An empty row at grid row r, the grid marked modified.
    void InsOneRow(int r);
    // Removes grid row r, the rows below moving up.
    void DelOneRow(int r);

    // The menu's entries.
    void UndoClick() {}
    void CutClick();
    void CopyClick();
    void PasteClick();
    void DelClick();
    void AllClick();
    // Asks OnEditClip about a command; false when goEditing is off (but for the copy) or the
    // owner said no.
    bool MyClip(TClipValue value);
    void CopySelect();
    void PasteSelect();
    void DelSelect();

    // The pop-up menu; nullptr until the first right-button release.
    QMenu* PopupMenu() const { return menu_; }

protected:
    bool SelectCell(int col, int row) override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void KeyDown(ui::Word& key, ui::TShiftState shift) override;
    void KeyUp(ui::Word& key, ui::TShiftState shift) override;
    void Click() override;

private:
    // Opens an empty row at r, taking a new last row or an empty last row; refused with a
    // message when the grid cannot grow and its last row holds text.
    bool OpenRowAt(int r);
    // Ctrl+F: a copy of the row above at the current row.
    void CopyRowAbove();
    bool RowEmpty(int row) const;
    void CopyRowText(int from, int to);
    void ClearRowText(int row);
    void UpdateMenu();
    void Modified();

    bool mouseDown_ = false;
    bool shiftFlag_ = false;
    int rangeAnchor_ = 0;
    int rangeEnd_ = 0;
    int dragRow_ = 0;
    std::vector<bool> marks_;  // by data row; rows past the end are unmarked
    QMenu* menu_ = nullptr;    // a child of the grid
};

}  // namespace qv
