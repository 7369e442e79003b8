/*
 * Adds whole-row editing to a text grid: marking, inserting, deleting and copying rows, also
 * through an exchange file. Keys, mouse and menu lead to the same commands, and the clip commands
 * ask MyClip first, which lets the owner refuse. Two states work side by side. The marks, counted
 * from the first row below the fixed ones, colour rows and decide what is copied; the range
 * between rangeAnchor_ and rangeEnd_ serves deletion and Shift selection. Methods taking a row
 * expect a grid row, those taking a mark expect the row less FixedRows.
 */
#include "controls/lists/ParaEditGrid.h"

#include <algorithm>

#include <QtWidgets/QMenu>

#include "core/clipfiles/ExchangeFile.h"
#include "controls/lists/GridPopupMenu.h"
#include "core/clipfiles/ParaClipFile.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {

using namespace ui;

ParaEditGrid::ParaEditGrid(QWidget* parent)
    : TKvlAutoStringGrid(parent),
      FileName(Context().TempFolder + kParaClipFileName),
      rangeAnchor_(FixedRows()),
      rangeEnd_(FixedRows()),
      dragRow_(FixedRows()) {
    TGridOptions o = Options();
    o << goDrawFocusSelected;
    o >> goRangeSelect;
    SetOptions(o);
}

// ---------------------------------------------------------------- marks

void ParaEditGrid::GridINI(int n) {
    // Leaves exactly one row marked and the range on it. A row outside the data falls back to the
    // first one: with one fixed row and five rows in all, both 0 and 9 become 1.
    XzMarkClear();
    if (n < FixedRows() || n >= RowCount()) n = FixedRows();
    SetXzMark(n - FixedRows(), true);
    rangeAnchor_ = rangeEnd_ = n;
}

void ParaEditGrid::XzMarkClear() {
    // Colours are reset while marks_ still tells which rows have one; emptied first, it would
    // leave them coloured.
    for (std::size_t i = 0; i < marks_.size(); ++i) {
        if (marks_[i]) ResetColorRow(static_cast<int>(i) + FixedRows());
    }
    marks_.clear();
    Invalidate();
}

bool ParaEditGrid::GetXzMark(int i) const {
    // The vector reaches only as far as marks have been set, so an index past its end means
    // unmarked.
    return i >= 0 && i < static_cast<int>(marks_.size()) && marks_[static_cast<std::size_t>(i)];
}

void ParaEditGrid::SetXzMark(int i, bool on) {
    if (i < 0) return;
    // Grows on demand: with two entries, index 5 makes six, and those between start unmarked.
    // Unmarking resizes in the same way.
    if (i >= static_cast<int>(marks_.size())) marks_.resize(static_cast<std::size_t>(i) + 1, false);
    marks_[static_cast<std::size_t>(i)] = on;
    if (on) {
        SetColorRow(i + FixedRows(), SelectColor());
    } else {
        ResetColorRow(i + FixedRows());
    }
    InvalidateRow(i + FixedRows());
}

bool ParaEditGrid::SelectRow(int first, int last) {
    TKvlAutoStringGrid::SelectRow(first, last);
    // Adds marks and removes none, so a caller that wants only these rows runs XzMarkClear first.
    // The range is left to the caller as well.
    for (int r = std::max(first, FixedRows()); r <= last && r < RowCount(); ++r) SetXzMark(r - FixedRows(), true);
    return true;
}

// ---------------------------------------------------------------- rows

bool ParaEditGrid::RowEmpty(int row) const {
    for (int c = FixedCols(); c < ColCount(); ++c) {
        if (!GetCells(c, row).empty()) return false;
    }
    return true;
}

void ParaEditGrid::CopyRowText(int from, int to) {
    // Texts alone move, from the first column after the fixed ones; marks stay with their row
    // number.
    for (int c = FixedCols(); c < ColCount(); ++c) SetCells(c, to, GetCells(c, from));
}

void ParaEditGrid::ClearRowText(int row) {
    for (int c = FixedCols(); c < ColCount(); ++c) SetCells(c, row, "");
}

bool ParaEditGrid::OpenRowAt(int r) {
    // Without a new row the empty last row is taken up; a last row with text is never pushed out.
    if (!InsertRow(RowCount()) && !RowEmpty(RowCount() - 1)) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("表格已满,不能再插入行").c_str());
        return false;
    }
    // Runs from the bottom up so that no row is overwritten before it has been copied. With rows 1
    // to 5 and r = 2, 4 goes to 5, 3 to 4 and 2 to 3, then row 2 is emptied.
    for (int row = RowCount() - 1; row > r; --row) CopyRowText(row - 1, row);
    ClearRowText(r);
    return true;
}

void ParaEditGrid::Modified() {
    SetMyModify(true);
    Modify();
}

void ParaEditGrid::InsOneRow(int r) {
    if (r < FixedRows() || r >= RowCount() || !OpenRowAt(r)) return;
    Modified();
}

void ParaEditGrid::DelOneRow(int r) {
    if (RowCount() <= 1 || r < FixedRows() || r >= RowCount()) return;
    // Runs from the top down, the other way round from OpenRowAt, since here each row takes the
    // text of the one below.
    for (int row = r; row < RowCount() - 1; ++row) CopyRowText(row + 1, row);
    ClearRowText(RowCount() - 1);
    SetRowCount(RowCount() - 1);
    Modified();
}

void ParaEditGrid::CopyRowAbove() {
    const int r = Row();
    if (!OpenRowAt(r)) return;
    // Opening row r moves only r and the rows below it, so the row above still has its text. Row r
    // must not be the first data row, or the header would be copied.
    CopyRowText(r - 1, r);
    Modified();
}

// ---------------------------------------------------------------- commands

bool ParaEditGrid::MyClip(TClipValue value) {
    bool canClip = true;
    // Copying changes nothing in the grid and so works in a read-only one; the other commands need
    // goEditing. With no handler set, whatever passes this line is allowed.
    if (value != clipCopy && !Options().Contains(goEditing)) return false;
    if (OnEditClip) {
        OnEditClip(value, RangeStart(), RangeEnd(), canClip);
        if (!canClip && (value == clipPaste || value == clipDelete)) rangeAnchor_ = rangeEnd_ = Row();
    }
    return canClip;
}

// Takes the marked rows, whatever the range says. The file is written only after all rows have
// passed the checks, so a refused row leaves the earlier clip in place.
void ParaEditGrid::CopySelect() {
    std::vector<std::string> rows;
    for (int r = FixedRows(); r < RowCount(); ++r) {
        if (!GetXzMark(r - FixedRows())) continue;
        std::string joined;
        for (int c = FixedCols(); c < ColCount(); ++c) {
            const std::string cell = GetCells(c, r);
            // A separator inside a text would split it into two fields when pasted.
            if (HoldsParaClipSeparator(cell)) {
                ShowCodedMessage(kMsgNone, kMessageError, "%s",
                                 (Gb("第") + std::to_string(r) + Gb("行含有分隔符\"|\",不能复制")).c_str());
                return;
            }
            if (c > FixedCols()) joined += kParaClipSeparator;
            joined += cell;
        }
        // The limit counts bytes of the joined row, separators included, not single cells.
        if (joined.size() > static_cast<std::size_t>(kParaClipMaxText)) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s",
                             (Gb("第") + std::to_string(r) + Gb("行超过") + std::to_string(kParaClipMaxText) +
                              Gb("个字符,不能复制"))
                                 .c_str());
            return;
        }
        rows.push_back(std::move(joined));
    }
    WriteExchangeFile(FileName, EncodeParaClip(ClipKind, ClipCol, rows));
}

void ParaEditGrid::PasteSelect() {
    ParaClipReader file;
    // Read whole before any row changes: a clip that did not read pastes nothing.
    const bool opened = file.Open(FileName);
    std::vector<std::string> texts;
    for (std::string text; opened && file.Next(text);) texts.push_back(std::move(text));
    // One there that did not open or read is no clip; one cut short is damaged: neither pastes.
    if (file.Unread() || (!opened && !files::LookUpPath(FileName).Missing())) {
        ShowFileReadFault(FileName);
        return;
    }
    // Reached without an opened file only when there is none, which is no fault: nothing is pasted
    // and nothing is shown.
    if (!opened) return;
    if (file.Damaged()) {
        ShowFileStructureFault(FileName);
        return;
    }
    const bool sameKind = file.Kind() == ClipKind;
    const int fromField = file.Column();  // other kinds: the copying grid's main column
    int r = Row();
    for (const std::string& text : texts) {
        // Each text opens its own row, so pasted rows keep their order and push the old ones down.
        // When the grid is full the loop stops, and the rows pasted so far stay.
        if (!OpenRowAt(r)) break;
        const std::vector<std::string> fields = SplitParaClipFields(text);
        for (int k = 0; k < static_cast<int>(fields.size()); ++k) {
            const int field = FixedCols() + k;  // fields are numbered from FixedCols on
            const std::string& value = fields[static_cast<std::size_t>(k)];
            // Between grids of one kind the fields go to the same columns and those past the last
            // column are dropped. Otherwise one field is taken: with one fixed column, fromField 2
            // and ClipCol 3, field k = 1 goes to column 3.
            if (sameKind) {
                if (field < ColCount()) SetCells(field, r, value);
            } else if (field == fromField && ClipCol >= 0 && ClipCol < ColCount()) {
                SetCells(ClipCol, r, value);
            }
        }
        ++r;
    }
    Modified();
}

void ParaEditGrid::DelSelect() {
    const int first = std::max(RangeStart(), FixedRows());
    const int last = std::min(RangeEnd(), RowCount() - 1);
    if (first > last) return;
    // Rows below the range close the gap. With 8 rows and range 2 to 4, moved is 3: rows 5 to 7 go
    // to 2 to 4, rows 5 to 7 are emptied, and the count drops to 5.
    const int moved = RowCount() - 1 - last;
    for (int k = 0; k < moved; ++k) CopyRowText(last + 1 + k, first + k);
    for (int row = first + moved; row < RowCount(); ++row) ClearRowText(row);
    // Marks from the first deleted row on no longer fit the texts that moved up. They go before
    // the row count shrinks, while their rows still exist.
    for (int i = first - FixedRows(); i < static_cast<int>(marks_.size()); ++i) {
        if (marks_[static_cast<std::size_t>(i)]) SetXzMark(i, false);
    }
    // A fixed grid keeps its number of rows, so the emptied ones remain at its end.
    if (!FixedGrid()) SetRowCount(RowCount() - (last - first + 1));
    // If the range reached the last row, first now lies past the end: deleting 3 to 7 of 8 rows
    // leaves 3, and the current row becomes 2.
    SetRow(std::min(first, RowCount() - 1));
    rangeAnchor_ = rangeEnd_ = Row();
    SetXzMark(Row() - FixedRows(), true);
    Modified();
}

void ParaEditGrid::CutClick() {
    CopyClick();
    DelClick();
}

void ParaEditGrid::CopyClick() {
    if (MyClip(clipCopy)) CopySelect();
}

void ParaEditGrid::PasteClick() {
    if (MyClip(clipPaste)) PasteSelect();
}

void ParaEditGrid::DelClick() {
    if (MyClip(clipDelete)) DelSelect();
}

void ParaEditGrid::AllClick() {
    SelectRow(FixedRows(), RowCount() - 1);
    // Set by hand because SelectRow only marks; a delete that follows reads the range.
    rangeAnchor_ = FixedRows();
    rangeEnd_ = RowCount() - 1;
}

// ---------------------------------------------------------------- mouse and keys

bool ParaEditGrid::SelectCell(int col, int row) {
    TKvlAutoStringGrid::SelectCell(col, row);
    // Dragging moves the mark; the range stays where the button went down.
    if (mouseDown_ && !shiftFlag_ && row != dragRow_) {
        // Remembered so that further calls for the same row do not mark it anew.
        dragRow_ = row;
        XzMarkClear();
        SetXzMark(row - FixedRows(), true);
    }
    return true;
}

void ParaEditGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The flag follows this press, so a Shift released elsewhere is not taken as held.
    if (button == mbLeft) shiftFlag_ = shift.Contains(ssShift);
    // shiftFlag_ is already set here, since SelectCell and Click read it and may run from within
    // the base handler.
    TKvlAutoStringGrid::MouseDown(button, shift, x, y);
    if (button != mbLeft || shift.Contains(ssDouble)) return;
    const TGridCoord cell = MouseCoord(x, y);
    const int row = cell.Y;
    if (row < FixedRows() || row >= RowCount()) return;
    // Set only after the base handler, so a cell selected by the press itself does not count as
    // dragging.
    mouseDown_ = true;
    dragRow_ = row;
    if (cell.X < FixedCols()) SetRow(row);
    XzMarkClear();
    if (shiftFlag_) {
        rangeEnd_ = Row();
        // The anchor stays put, so Shift clicks can extend either way: from anchor 3, a click on 7
        // marks 3 to 7 and one on 1 marks 1 to 3.
        SelectRow(std::min(row, rangeAnchor_), std::max(row, rangeAnchor_));
    } else {
        rangeAnchor_ = rangeEnd_ = row;
        SelectRow(row, row);
    }
}

void ParaEditGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TKvlAutoStringGrid::MouseUp(button, shift, x, y);
    if (button == mbLeft) {
        mouseDown_ = false;
    } else if (button == mbRight) {
        // Has to come before the popup, as it builds the menu the first time and sets what is
        // enabled.
        UpdateMenu();
        PopupGridMenu(*menu_, *viewport(), x, y);
    }
}

void ParaEditGrid::UpdateMenu() {
    if (menu_ == nullptr) {
        menu_ = BuildGridMenu(*this, {
                                         {"撤消", "UnDo", nullptr},
                                         {"-", "Sp1", nullptr},
                                         {"剪切", "Cut", [this] { CutClick(); }},
                                         {"复制", "Copy", [this] { CopyClick(); }, QKeySequence("Ctrl+C")},
                                         {"粘贴", "Paste", [this] { PasteClick(); }, QKeySequence("Ctrl+V")},
                                         {"删除", "Del", [this] { DelClick(); }, QKeySequence("Ctrl+Del")},
                                         {"-", "Sp2", nullptr},
                                         {"全选", "All", [this] { AllClick(); }},
                                     });
        // No action stands behind this item, so it is switched off once, when the menu is built.
        GridMenuAction(*menu_, *this, "UnDo")->setEnabled(false);
    }
    // Looked up at every release: another grid may have written the exchange file since.
    const bool editing = Options().Contains(goEditing);
    GridMenuAction(*menu_, *this, "Cut")->setEnabled(editing);
    GridMenuAction(*menu_, *this, "Del")->setEnabled(editing);
    GridMenuAction(*menu_, *this, "Paste")->setEnabled(editing && ExchangeFileExists(FileName));
}

void ParaEditGrid::Click() {
    TKvlAutoStringGrid::Click();
    // While Shift is held, KeyDown and MouseDown extend the range; collapsing it here would lose
    // the anchor.
    if (shiftFlag_) return;
    if (rangeAnchor_ == Row()) {
        XzMarkClear();
        SelectRow(Row(), Row());
    } else if (!mouseDown_) {
        XzMarkClear();
        rangeAnchor_ = rangeEnd_ = Row();
        SelectRow(Row(), Row());
    }
}

void ParaEditGrid::KeyDown(Word& key, TShiftState shift) {
    // Handled before shiftFlag_ is set, so the paste does not start a Shift selection. A key of 0
    // tells the callers that it has been used up.
    if (key == VK_INSERT && shift == TShiftState(ssShift)) {
        PasteClick();
        key = 0;
        return;
    }
    // Set before the base handler moves the current row, so that Click leaves the anchor alone.
    if (shift.Contains(ssShift)) shiftFlag_ = true;
    TKvlAutoStringGrid::KeyDown(key, shift);
    if (shiftFlag_) {
        switch (key) {
        case VK_HOME: SetRow(FixedRows()); break;
        case VK_END: SetRow(RowCount() - 1); break;
        // The base handler has already dealt with these four; they only need the marks redrawn
        // below.
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN: break;
        default: return;
        }
        // Marks are rebuilt from the anchor each time, so a shrinking selection loses rows too:
        // anchor 2, down to 5 and back to 4 leaves 2 to 4 marked.
        XzMarkClear();
        rangeEnd_ = Row();
        SelectRow(std::min(Row(), rangeAnchor_), std::max(Row(), rangeAnchor_));
        return;
    }
    if (!shift.Contains(ssCtrl)) return;
    switch (key) {
    case VK_INSERT:
    case 'C':
        if (MyClip(clipCopy)) CopySelect();
        break;
    case VK_DELETE:
    case 'Y':
        if (MyClip(clipDelete)) DelSelect();
        break;
    case 'V':
        if (MyClip(clipPaste)) PasteSelect();
        break;
    case 'N':
        if (MyClip(clipInsertRow)) InsOneRow(Row());
        break;
    case 'F':
        // Above the first data row there is only the header, so the command is not offered there
        // and the owner is not asked.
        if (Row() != FixedRows() && MyClip(clipCopyAbove)) CopyRowAbove();
        break;
    default: break;
    }
}

void ParaEditGrid::KeyUp(Word& key, TShiftState shift) {
    // The first release that reports Shift as up ends extending, and Click then moves the range
    // again.
    if (!shift.Contains(ssShift)) shiftFlag_ = false;
    TKvlAutoStringGrid::KeyUp(key, shift);
}

}  // namespace qv
