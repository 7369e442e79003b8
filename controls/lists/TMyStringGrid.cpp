/*
 * Keeps a set of marked rows beside the grid's current row and shows it in column 0, as a dot or,
 * with MultiSelect, as running numbers. Marks live in one of two arrays, chosen by FileGrid():
 * bytes_ holds only marked or not, order_ holds each row's place in the order of marking. Mouse
 * and keys change the marks and the count xzNum_, and DisplayMark then brings column 0 into line.
 * GridINI makes the array the marks need, so it has to run, after SetAvRow, before rows can be
 * marked.
 */
#include "controls/lists/TMyStringGrid.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/text/Gb2312.h"

namespace qv {

using namespace ui;

namespace {

// Below these counts an array, once made, is kept whatever its size; from them on every GridINI
// makes one of AvRow + 10 entries.
constexpr int kOrderArrayEntries = 1000;
constexpr int kByteArrayEntries = 10000;
constexpr int kArraySpare = 10;

// A list of 1200 rows gets a fresh zeroed order array of 1210 entries, while one of 999 rows goes
// on using the 1000 it has. A kept array still holds its old marks; GridINI clears them
// afterwards.
template <class T>
void Prepare(std::optional<std::vector<T>>& array, int avRow, int threshold) {
    if (avRow >= threshold) {
        array.emplace(static_cast<std::size_t>(avRow + kArraySpare), T{0});
    } else if (!array) {
        array.emplace(static_cast<std::size_t>(threshold), T{0});
    }
}

// An array that was never made is left alone. There must be avRow + 1 entries, because XzNumClear
// fills that many: 1000 entries serve 999 rows, and 1000 rows make it 1010. Marks already set
// stay.
template <class T>
void Grow(std::optional<std::vector<T>>& array, int avRow) {
    if (array && static_cast<int>(array->size()) < avRow + 1) array->resize(static_cast<std::size_t>(avRow + kArraySpare), T{0});
}

// The leading decimal number of a text; 0 when there is none.
long LeadingNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

TMyStringGrid::TMyStringGrid(QWidget* parent) : TKvlAutoStringGrid(parent), dragRow_(FixedRows()) {
    TGridOptions o = Options();
    o << goDrawFocusSelected;
    o >> goRangeSelect;
    SetOptions(o);
}

void TMyStringGrid::SetAvRow(int n) {
    n = std::max(n, 0);
    // A fresh grid counts five rows whatever its fixed rows: the row count is set even when the
    // list keeps its length, or its last row would lie below the grid.
    if (n == avRow_ && RowCount() == avRow_ + FixedRows()) return;
    // Rows that leave the list take their marks with them, so XzNum keeps counting what is there.
    for (int i = n; i < avRow_; ++i) {
        if (GetXzMark(i) != 0) {
            MarkRow(i + FixedRows(), 0);
            xzNum_ = std::max(0, xzNum_ - 1);
        }
    }
    // Set only after the loop, since GetXzMark answers 0 for rows at or past avRow_.
    avRow_ = n;
    SetRowCount(avRow_ + FixedRows());
    GrowArrays();
}

void TMyStringGrid::GrowArrays() {
    Grow(order_, avRow_);
    Grow(bytes_, avRow_);
}

void TMyStringGrid::GridINI(int n) {
    if (FileGrid()) {
        Prepare(bytes_, avRow_, kByteArrayEntries);
    } else {
        Prepare(order_, avRow_, kOrderArrayEntries);
    }
    SetRow(n >= FixedRows() && n < RowCount() ? n : FixedRows());
    XzNumClear();
    anchor_ = -1;
    dragRow_ = FixedRows();
    if (ShowMark && IsDataRow(n) && n < RowCount()) {
        xzNum_ = 1;
        MarkRow(Row(), 1);
        anchor_ = n;
    }
    // Forces one pass with ShowMark on, so that dots or numbers left in column 0 are wiped even
    // while marks are hidden; DisplayMark would otherwise return at once.
    const bool shown = ShowMark;
    ShowMark = true;
    DisplayMark();
    ShowMark = shown;
}

// With one fixed row, 0 is no data row and leaves nothing marked, while 1 is the first data row,
// which a single-mark grid marks again if ShowMark is on.
void TMyStringGrid::ClearMark() { GridINI(MultiSelect ? 0 : 1); }

void TMyStringGrid::XzNumClear() {
    if (!HasMarks()) return;
    if (FileGrid()) {
        std::fill_n(bytes_->begin(), avRow_ + 1, std::int8_t{0});
    } else {
        std::fill_n(order_->begin(), avRow_ + 1, 0);
    }
    xzNum_ = 0;
    marksAbove_ = 0;
}

void TMyStringGrid::SetMark() {
    if (!HasMarks()) return;
    for (int i = 0; i < avRow_; ++i) MarkRow(i + FixedRows(), i + 1);
    xzNum_ = avRow_;
    marksAbove_ = TopRow() - FixedRows();
    DisplayMark();
}

std::int32_t TMyStringGrid::GetXzMark(int i) const {
    if (i < 0 || i >= avRow_ || !HasMarks()) return 0;
    const auto index = static_cast<std::size_t>(i);
    if (FileGrid()) return index < bytes_->size() ? (*bytes_)[index] : 0;
    return index < order_->size() ? (*order_)[index] : 0;
}

// Stores the mark and nothing else: adjusting xzNum_ and marksAbove_ and calling DisplayMark is
// left to the caller. The byte array keeps any value but 0 as 1.
void TMyStringGrid::MarkRow(int row, std::int32_t value) {
    if (!IsDataRow(row) || !HasMarks()) return;
    const auto index = static_cast<std::size_t>(row - FixedRows());
    if (FileGrid()) {
        (*bytes_)[index] = value != 0 ? 1 : 0;
    } else {
        (*order_)[index] = value;
    }
}

void TMyStringGrid::SetXzMark(int i, std::int32_t value) {
    if (i < 0 || i >= avRow_ || !HasMarks()) return;
    const bool was = GetXzMark(i) != 0;
    if (value != 0 && !was) ++xzNum_;
    if (value == 0 && was) --xzNum_;
    MarkRow(i + FixedRows(), value);
    if (FileGrid()) RecountAbove();
    DisplayMark();
}

// Toggles row i in the order array. With marks 1, 2, 3, taking out 2 leaves xzNum_ at 2, and the
// loop lowers the one mark above it, 3, to 2; taking out 3 leaves no gap, as 3 <= 2 fails. With
// NumSort the marks are numbered from the top row down instead.
void TMyStringGrid::SetXzNum(int i) {
    if (FileGrid() || !order_ || i < 0 || i >= avRow_) return;
    std::vector<std::int32_t>& order = *order_;
    const auto index = static_cast<std::size_t>(i);
    if (xzNum_ == 0) {
        xzNum_ = 1;
        order[index] = 1;
        return;
    }
    if (const std::int32_t b = order[index]; b != 0) {
        --xzNum_;
        order[index] = 0;
        if (NumSort) {
            Renumber();
        } else if (b <= xzNum_) {
            // Close the gap so the remaining marks keep their order of selection.
            int lowered = 0;
            for (int k = 0; k < avRow_ && lowered < xzNum_ - b + 1; ++k) {
                if (order[static_cast<std::size_t>(k)] > b) {
                    --order[static_cast<std::size_t>(k)];
                    ++lowered;
                }
            }
        }
        return;
    }
    order[index] = ++xzNum_;
    if (NumSort) Renumber();
}

void TMyStringGrid::Renumber() {
    std::int32_t n = 0;
    for (int k = 0; k < avRow_ && n < xzNum_; ++k) {
        std::int32_t& mark = (*order_)[static_cast<std::size_t>(k)];
        if (mark != 0) mark = ++n;
    }
}

// Byte marks hold no number, so the number shown is counted from the top of the list: with four
// marks above the window, the first marked row in it shows 5.
void TMyStringGrid::RecountAbove() {
    marksAbove_ = 0;
    const int above = std::min(TopRow() - FixedRows(), avRow_);
    for (int i = 0; i < above; ++i) marksAbove_ += GetXzMark(i) != 0 ? 1 : 0;
}

// Writes only the rows of one window from TopRow down, and only cells whose text differs. Rows
// further down get theirs when TopLeftChanged calls this again.
void TMyStringGrid::DisplayMark() {
    if (FixedCols() == 0 || !ShowMark) return;
    const std::string dot = Gb("●");
    int seen = 0;
    for (int r = TopRow(); r < TopRow() + kFileGridWindowRows && r < RowCount(); ++r) {
        const std::int32_t mark = MarkOfRow(r);
        const std::string shown = GetCells(0, r);
        if (!MultiSelect) {
            const std::string want = mark != 0 ? dot : std::string();
            if (shown != want) SetCells(0, r, want);
            continue;
        }
        std::int32_t v = mark;
        if (FileGrid() && mark != 0) v = marksAbove_ + ++seen;
        if (v != 0 && LeadingNumber(shown) != v) {
            SetCells(0, r, std::to_string(v));
        } else if (v == 0 && !shown.empty()) {
            SetCells(0, r, "");
        }
    }
    if (MultiSelect) MyChangeXzNum();
}

void TMyStringGrid::MyChangeXzNum() {
    if (ShowMark && OnChangeXzNum) OnChangeXzNum(xzNum_);
}

void TMyStringGrid::MoveSingleMark(int row) {
    if (MultiSelect) {
        XzNumClear();
        xzNum_ = 1;
    } else if (IsDataRow(anchor_)) {
        MarkRow(anchor_, 0);
    }
    MarkRow(row, 1);
    anchor_ = row;
    DisplayMark();
}

// Numbers go on from xzNum_, and each row is counted without a look at its old mark, so the
// callers here clear first; rows 4 to 6 then get 1, 2, 3. startRow must not exceed endRow, hence
// the min and max at the calls.
bool TMyStringGrid::SelectRow(int startRow, int endRow) {
    TKvlAutoStringGrid::SelectRow(startRow, endRow);
    for (int r = startRow; r <= endRow; ++r) {
        if (!IsDataRow(r)) continue;
        MarkRow(r, ++xzNum_);
    }
    if (FileGrid()) RecountAbove();
    DisplayMark();
    return true;
}

bool TMyStringGrid::SelectCell(int col, int row) {
    TKvlAutoStringGrid::SelectCell(col, row);
    if (mouseDown_ && !shiftFlag_ && !ctrlFlag_ && !CtrlPress && row != dragRow_) {
        dragRow_ = row;
        XzNumClear();
        MoveSingleMark(row);
    }
    return true;
}

void TMyStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The flags follow this press, so a Ctrl released while another window had the focus does
    // not turn later plain clicks into toggles.
    if (button == mbLeft) {
        shiftFlag_ = shift.Contains(ssShift);
        ctrlFlag_ = shift.Contains(ssCtrl);
    }
    TKvlAutoStringGrid::MouseDown(button, shift, x, y);
    if (button != mbLeft || shift.Contains(ssDouble)) return;
    const TGridCoord cell = MouseCoord(x, y);
    const int row = cell.Y;
    if (!IsDataRow(row)) return;
    mouseDown_ = true;
    if (cell.X < FixedCols()) SetRow(row);
    if (!MultiSelect) {
        MoveSingleMark(row);
        return;
    }
    // The anchor does not move with Shift, so a further Shift click spans from the same row: with
    // anchor 5, a click on row 2 marks 2 to 5.
    if (shiftFlag_) {
        if (anchor_ == -1) return;
        XzNumClear();
        SelectRow(std::min(anchor_, row), std::max(anchor_, row));
    } else if (ctrlFlag_ || CtrlPress) {
        // SetXzNum returns at once for a byte array, so the toggle and the count are done here.
        if (FileGrid()) {
            const bool was = MarkOfRow(row) != 0;
            MarkRow(row, was ? 0 : 1);
            xzNum_ += was ? -1 : 1;
            RecountAbove();
        } else {
            SetXzNum(row - FixedRows());
        }
        anchor_ = row;
        DisplayMark();
    } else {
        MoveSingleMark(row);
    }
}

void TMyStringGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TKvlAutoStringGrid::MouseUp(button, shift, x, y);
    if (button == mbLeft) mouseDown_ = false;
}

void TMyStringGrid::Click() {
    TKvlAutoStringGrid::Click();
    // With Shift or Ctrl this stands aside, or it would undo the range or toggle made in MouseDown
    // or KeyDown.
    if (!IsDataRow(Row()) || shiftFlag_ || ctrlFlag_ || CtrlPress) return;
    MoveSingleMark(Row());
}

void TMyStringGrid::KeyDown(Word& key, TShiftState shift) {
    if (key == VK_F7 && MultiSelect) {
        if (xzNum_ != 0) {
            ClearMark();
        } else {
            SetMark();
        }
        key = 0;
        return;
    }
    if (shift.Contains(ssShift)) shiftFlag_ = true;
    TKvlAutoStringGrid::KeyDown(key, shift);
    if (!shiftFlag_) return;
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
        XzNumClear();
        if (anchor_ == -1) anchor_ = FixedRows();
        // Row() is already the new row, as the inherited handler has dealt with the key. Since the
        // anchor stays, Shift+Up after Shift+Down shrinks the range again.
        SelectRow(std::min(anchor_, Row()), std::max(anchor_, Row()));
        break;
    default: break;
    }
}

void TMyStringGrid::KeyUp(Word& key, TShiftState shift) {
    if (!shift.Contains(ssShift)) shiftFlag_ = false;
    if (!shift.Contains(ssCtrl)) ctrlFlag_ = false;
    TKvlAutoStringGrid::KeyUp(key, shift);
}

void TMyStringGrid::TopLeftChanged() {
    TKvlAutoStringGrid::TopLeftChanged();
    // marksAbove_ depends on TopRow, so it has to be right before DisplayMark adds to it.
    if (FileGrid()) RecountAbove();
    DisplayMark();
}

TMyStringGrid* MakeRowListGrid(QWidget* parent, const char* name, const QRect& where, const std::vector<int>& widths) {
    auto* grid = new TMyStringGrid(parent);
    grid->setObjectName(name);
    grid->setGeometry(where);
    grid->SetColCount(static_cast<int>(widths.size()));
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->SetRowCount(2);
    for (std::size_t c = 0; c < widths.size(); ++c) grid->SetColWidths(static_cast<int>(c), widths[c]);
    // Replaces the whole set, the constructor's choice included, so goDrawFocusSelected is named
    // again. Without goEditing, and with goRowSelect, InsertRow refuses on such a grid.
    grid->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect, goDrawFocusSelected});
    return grid;
}

}  // namespace qv
