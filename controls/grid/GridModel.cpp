/*
 * Holds a grid's counts, sizes, scroll position, selection and per-cell rules, and derives its
 * pixel geometry from them. Keys and property setters end in MoveCurrent or MoveTopLeft, which
 * update current_, anchor_ and topLeft_ and then call the repaint and notification hooks. Geometry
 * is not cached: CalcDrawInfo rebuilds it from the extents, options and topLeft_, so a result
 * taken before one of these changes is stale. The width, height and tab-stop tables stay empty
 * until a single entry is set, and an empty table reads as the default for every index.
 */
#include "controls/grid/GridModel.h"

#include <algorithm>

namespace qv {
namespace {

using namespace grid_messages;
using ui::TColor;
using ui::TRect;

// The parts of block `a` that lie outside block `b`.
std::vector<TGridRect> Subtract(const TGridRect& a, const TGridRect& b) {
    // Block bounds are inclusive, hence the `<=` tests and the one-cell steps below. The rows
    // above and below `b` are cut off at full width first, and the side pieces cover only the
    // shared rows, so the parts never overlap. Taking columns 2..3, rows 2..3 out of a block 1..4
    // by 1..4 leaves row 1, row 4, and columns 1 and 4 of rows 2..3.
    const bool overlap = a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
    if (!overlap) return {a};
    std::vector<TGridRect> parts;
    if (a.Top < b.Top) parts.push_back({a.Left, a.Top, a.Right, b.Top - 1});
    if (a.Bottom > b.Bottom) parts.push_back({a.Left, b.Bottom + 1, a.Right, a.Bottom});
    const int top = std::max(a.Top, b.Top);
    const int bottom = std::min(a.Bottom, b.Bottom);
    if (a.Left < b.Left) parts.push_back({a.Left, top, b.Left - 1, bottom});
    if (a.Right > b.Right) parts.push_back({b.Right + 1, top, a.Right, bottom});
    return parts;
}

// Where a cell index lands after the entry at `from` moved to `to`.
int MoveAdjust(int index, int from, int to) {
    // Moving 2 to 5 sends index 2 to 5 and shifts 3, 4 and 5 down to 2, 3 and 4; moving 5 to 2
    // shifts 2, 3 and 4 up instead. Indexes outside the span keep their place.
    if (index == from) return to;
    if (from < to && index > from && index <= to) return index - 1;
    if (from > to && index >= to && index < from) return index + 1;
    return index;
}

template <class T>
void MoveEntry(std::vector<T>& table, int from, int to) {
    // An empty table stands for defaults throughout, so there is nothing to reorder.
    if (table.empty()) return;
    // Copied out before the erase, which would otherwise destroy or overwrite the entry. `to` is
    // the entry's final index, which matches MoveAdjust.
    const T value = table[static_cast<std::size_t>(from)];
    table.erase(table.begin() + from);
    table.insert(table.begin() + to, value);
}

// Column entry, else row entry, else the default.
template <class T>
T CellRule(const AttributeList<T>& byCol, const AttributeList<T>& byRow, int col, int row, T fallback) {
    if (const T* entry = byCol.Find(col)) return *entry;
    return byRow.Get(row, fallback);
}

}  // namespace

GridModel::GridModel() = default;
GridModel::~GridModel() = default;

// ---------------------------------------------------------------- counts and limits

void GridModel::SetColCount(int value) {
    if (value == colCount_) return;
    value = std::max(value, 1);
    // At least one data column has to remain, so the fixed columns give way: with 3 fixed columns,
    // a count of 2 leaves 1 fixed. SetRowCount does the opposite and raises the requested count to
    // keep its fixed rows.
    const int fixed = value <= fixedCols_ ? value - 1 : fixedCols_;
    // Going over the limit is ignored without an exception, and this test runs before any state is
    // touched. A limit of 0 means none.
    if (maxCol_ != 0 && value - fixed > maxCol_) return;
    // Reducing the fixed columns also sends the current cell, anchor and scroll position back to
    // the first data cell, so this runs only when their number really changes.
    if (fixed != fixedCols_) SetFixedCols(fixed);
    ChangeSize(value, rowCount_);
    if (options_.Contains(goRowSelect)) {
        // In row-select mode the selection spans the whole row, so the anchor has to follow the
        // last column when the count changes.
        anchor_.X = colCount_ - 1;
        InvalidateGrid();
    }
}

void GridModel::SetRowCount(int value) {
    if (value == rowCount_) return;
    // One data row below the fixed rows is the minimum, so a count of 1 with 2 fixed rows becomes
    // 3.
    value = std::max({value, 1, fixedRows_ + 1});
    if (maxRow_ != 0 && value - fixedRows_ > maxRow_) return;
    ChangeSize(colCount_, value);
}

void GridModel::SetFixedCols(int value) {
    if (value < 0) throw EKvlInvalidGridOperation(kIndexOutOfRange);
    if (value >= colCount_) throw EKvlInvalidGridOperation(kFixedColsTooMany);
    fixedCols_ = value;
    // minFixedCols_ must never exceed fixedCols_, so it shrinks along with it.
    minFixedCols_ = std::min(minFixedCols_, fixedCols_);
    ResetCurrent();
}

void GridModel::SetFixedRows(int value) {
    if (value < 0) throw EKvlInvalidGridOperation(kIndexOutOfRange);
    if (value >= rowCount_) throw EKvlInvalidGridOperation(kFixedRowsTooMany);
    fixedRows_ = value;
    ResetCurrent();
}

// Current cell, anchor and top-left back to the first data cell.
void GridModel::ResetCurrent() {
    // All three are assigned directly, without SelectCell or the scroll hooks, which is why the
    // whole grid is repainted.
    current_ = anchor_ = topLeft_ = {fixedCols_, fixedRows_};
    if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
    InvalidateGrid();
}

void GridModel::SetMaxCol(int value) {
    if (value == maxCol_) return;
    const int data = colCount_ - fixedCols_;
    // The limit counts data columns only, and a non-zero limit is raised to what the grid already
    // holds: with 10 columns, 2 of them fixed, a limit of 5 is stored as 8.
    maxCol_ = value != 0 && value < data ? data : value;
}

void GridModel::SetMaxRow(int value) {
    if (value == maxRow_) return;
    const int data = rowCount_ - fixedRows_;
    maxRow_ = value != 0 && value < data ? data : value;
}

void GridModel::SetMinColCount(int value) {
    value = std::min(value, colCount_);
    // A value that would leave no data column to move in switches the restriction off, which is
    // stored as 0.
    minColCount_ = value > fixedCols_ ? value : 0;
}

void GridModel::SetMinFixedCols(int value) {
    if (value == minFixedCols_) return;
    minFixedCols_ = std::max(0, std::min(value, fixedCols_));
    ResetCurrent();
}

int GridModel::NavigableColCount() const {
    // The count may have shrunk since minColCount_ was set, so it is capped again on each read.
    return minColCount_ != 0 ? std::min(minColCount_, colCount_) : colCount_;
}

void GridModel::ChangeSize(int newColCount, int newRowCount) {
    // Checked before anything is assigned, so a refused size leaves the grid as it was.
    if (newColCount > kMaxExtentEntries || newRowCount > kMaxExtentEntries) {
        throw EKvlInvalidGridOperation(kTooLarge);
    }
    const int oldCols = colCount_;
    const int oldRows = rowCount_;
    colCount_ = newColCount;
    rowCount_ = newRowCount;
    fixedCols_ = std::min(fixedCols_, colCount_ - 1);
    fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
    // Only tables already in use are resized; filling an empty one would turn defaults into
    // individual values that no longer follow the default width.
    if (!colWidths_.empty()) colWidths_.resize(static_cast<std::size_t>(colCount_), defaultColWidth_);
    if (!tabStops_.empty()) tabStops_.resize(static_cast<std::size_t>(colCount_), 1);
    if (!rowHeights_.empty()) rowHeights_.resize(static_cast<std::size_t>(rowCount_), defaultRowHeight_);
    for (TGridCoord* cell : {&current_, &anchor_}) {
        cell->X = std::min(cell->X, colCount_ - 1);
        cell->Y = std::min(cell->Y, rowCount_ - 1);
    }
    InvalidateGrid();
    // The scroll position goes through MoveTopLeft, so the hooks see the change; the counts above
    // are already the new ones by then. The lower bound keeps it off the fixed cells.
    if (topLeft_.X >= colCount_ || topLeft_.Y >= rowCount_) {
        MoveTopLeft(std::max(fixedCols_, std::min(topLeft_.X, colCount_ - 1)),
                    std::max(fixedRows_, std::min(topLeft_.Y, rowCount_ - 1)));
    }
    UpdateScrollRange();
    // The last step, so the receiver sees the final counts and scroll position and gets the old
    // counts as arguments.
    SizeChanged(oldCols, oldRows);
}

// Inserts (amount > 0) or deletes (amount < 0) entries at `index`, keeping the sizes of the others
// attached to their rows or columns. ChangeSize, by contrast, only adds or drops entries at the
// end.
void GridModel::AdjustSize(int index, int amount, bool rows) {
    const int count = rows ? rowCount_ : colCount_;
    // `index` may equal the count, which appends. Deleting must stay inside the grid: from index 7
    // of 10, at most 3 entries can go.
    if (index < 0 || index > count) throw EKvlInvalidGridOperation(kIndexOutOfRange);
    if (amount < 0 && -amount > count - index) throw EKvlInvalidGridOperation(kTooManyDeleted);
    if (count + amount > kMaxExtentEntries) throw EKvlInvalidGridOperation(kTooLarge);
    auto adjust = [&](auto& table, auto fill) {
        if (table.empty()) return;
        if (amount > 0) {
            table.insert(table.begin() + index, static_cast<std::size_t>(amount), fill);
        } else {
            // `amount` is negative here, so `index - amount` is the end of the deleted range.
            table.erase(table.begin() + index, table.begin() + index - amount);
        }
    };
    const int oldCols = colCount_;
    const int oldRows = rowCount_;
    if (rows) {
        adjust(rowHeights_, defaultRowHeight_);
        rowCount_ += amount;
        fixedRows_ = std::min(fixedRows_, std::max(0, rowCount_ - 1));
    } else {
        adjust(colWidths_, defaultColWidth_);
        adjust(tabStops_, char(1));
        colCount_ += amount;
        fixedCols_ = std::min(fixedCols_, std::max(0, colCount_ - 1));
    }
    for (TGridCoord* cell : {&current_, &anchor_, &topLeft_}) {
        int& v = rows ? cell->Y : cell->X;
        // Deleting 2 entries at index 3 moves a cell at 7 to 5, while one at 4 was deleted itself
        // and lands on 3. The next line then pulls the result back between the first data cell and
        // the last one.
        if (v >= index) v = std::max(index, v + amount);
        v = std::max(rows ? fixedRows_ : fixedCols_, std::min(v, (rows ? rowCount_ : colCount_) - 1));
    }
    InvalidateGrid();
    UpdateScrollRange();
    SizeChanged(oldCols, oldRows);
}

// ---------------------------------------------------------------- extents

int GridModel::GetColWidths(int col) const {
    if (col < 0 || col >= static_cast<int>(colWidths_.size())) return defaultColWidth_;
    return colWidths_[static_cast<std::size_t>(col)];
}

void GridModel::SetColWidths(int col, int width) {
    if (col < 0 || col >= colCount_) throw EKvlInvalidGridOperation(kIndexOutOfRange);
    // The first individual width fills the table with the current default, so the other columns
    // keep their look. From then on the table has to match colCount_ in length, which ChangeSize
    // and AdjustSize see to.
    if (colWidths_.empty()) colWidths_.assign(static_cast<std::size_t>(colCount_), defaultColWidth_);
    int& entry = colWidths_[static_cast<std::size_t>(col)];
    // An unchanged width causes neither a repaint nor a ColWidthsChanged call.
    if (entry == width) return;
    entry = width;
    InvalidateGrid();
    ColWidthsChanged();
}

int GridModel::GetRowHeights(int row) const {
    if (row < 0 || row >= static_cast<int>(rowHeights_.size())) return defaultRowHeight_;
    return rowHeights_[static_cast<std::size_t>(row)];
}

void GridModel::SetRowHeights(int row, int height) {
    if (row < 0 || row >= rowCount_) throw EKvlInvalidGridOperation(kIndexOutOfRange);
    if (rowHeights_.empty()) rowHeights_.assign(static_cast<std::size_t>(rowCount_), defaultRowHeight_);
    int& entry = rowHeights_[static_cast<std::size_t>(row)];
    if (entry == height) return;
    entry = height;
    InvalidateGrid();
    RowHeightsChanged();
}

void GridModel::SetDefaultColWidth(int value) {
    // A new default discards every individual width; emptying the table is what makes all columns
    // read the default again. SetDefaultRowHeight does the same for rows.
    colWidths_.clear();
    defaultColWidth_ = value;
    ColWidthsChanged();
    InvalidateGrid();
}

void GridModel::SetDefaultRowHeight(int value) {
    rowHeights_.clear();
    defaultRowHeight_ = value;
    RowHeightsChanged();
    InvalidateGrid();
}

bool GridModel::GetTabStops(int col) const {
    // Columns without an entry are tab stops, so Tab visits every data column until one is
    // switched off.
    if (col < 0 || col >= static_cast<int>(tabStops_.size())) return true;
    return tabStops_[static_cast<std::size_t>(col)] != 0;
}

void GridModel::SetTabStops(int col, bool on) {
    if (col < 0 || col >= colCount_) throw EKvlInvalidGridOperation(kIndexOutOfRange);
    if (tabStops_.empty()) tabStops_.assign(static_cast<std::size_t>(colCount_), 1);
    tabStops_[static_cast<std::size_t>(col)] = on ? 1 : 0;
}

int GridModel::Extent(bool horizontal, int index) const {
    return horizontal ? GetColWidths(index) : GetRowHeights(index);
}

void GridModel::SetGridLineWidth(int value) {
    if (value == gridLineWidth_) return;
    gridLineWidth_ = value;
    InvalidateGrid();
}

void GridModel::SetFixedColor(TColor color) {
    if (color == fixedColor_) return;
    fixedColor_ = color;
    InvalidateGrid();
}

void GridModel::SetOptions(TGridOptions options) {
    if (options == options_) return;
    // Row selection and a permanently shown editor exclude each other, and row selection wins. The
    // option is dropped from the copy before it is stored.
    if (options.Contains(goRowSelect)) options >> goAlwaysShowEditor;
    options_ = options;
    if (!editorMode_) {
        if (options_.Contains(goAlwaysShowEditor)) {
            ShowEditor();
        } else {
            HideEditor();
        }
    }
    // Runs the current cell through MoveCurrent so that the selection is widened to the full row,
    // without scrolling. SelectCell can still refuse it.
    if (options_.Contains(goRowSelect)) MoveCurrent(current_.X, current_.Y, true, false);
    InvalidateGrid();
}

bool GridModel::InFileWindow(int row) const {
    // The window is half open: it starts at the top visible row and ends before topLeft_.Y +
    // kFileGridWindowRows.
    return row >= topLeft_.Y && row < topLeft_.Y + kFileGridWindowRows;
}

// ---------------------------------------------------------------- current cell and selection

void GridModel::SetCol(int col) {
    if (col != current_.X) FocusCell(col, current_.Y, true);
}

void GridModel::SetRow(int row) {
    if (row != current_.Y) FocusCell(current_.X, row, true);
}

void GridModel::SetLeftCol(int col) {
    // Out-of-range values are clamped to the data columns and raise nothing, unlike a bad index
    // passed to SetCol.
    col = std::max(fixedCols_, std::min(col, colCount_ - 1));
    if (col != topLeft_.X) MoveTopLeft(col, topLeft_.Y);
}

void GridModel::SetTopRow(int row) {
    row = std::max(fixedRows_, std::min(row, rowCount_ - 1));
    if (row != topLeft_.Y) MoveTopLeft(topLeft_.X, row);
}

TGridRect GridModel::GetSelection() const {
    // current_ and anchor_ are opposite corners in either order; taking minimum and maximum gives
    // a block with Left <= Right and Top <= Bottom.
    return {std::min(current_.X, anchor_.X), std::min(current_.Y, anchor_.Y), std::max(current_.X, anchor_.X),
            std::max(current_.Y, anchor_.Y)};
}

void GridModel::SetSelection(const TGridRect& selection) {
    const TGridRect old = GetSelection();
    // The corners are taken as given: no range check, no SelectCell and no scrolling, so the
    // caller must pass cells that exist.
    anchor_ = {selection.Left, selection.Top};
    current_ = {selection.Right, selection.Bottom};
    SelectionMoved(old);
}

void GridModel::MoveCurrent(int col, int row, bool moveAnchor, bool show) {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) {
        throw EKvlInvalidGridOperation(kIndexOutOfRange);
    }
    // SelectCell may veto the move, and it is asked before any state changes, so a refusal leaves
    // selection, editor and scroll position alone.
    if (!SelectCell(col, row)) return;
    const TGridRect oldSelection = GetSelection();
    const TGridCoord oldCurrent = current_;
    current_ = {col, row};
    if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
    // Without goRangeSelect the anchor follows in any case, which keeps the selection to one cell,
    // or to one row in row-select mode.
    if (moveAnchor || !options_.Contains(goRangeSelect)) {
        anchor_ = current_;
        if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
    }
    // With row selection the corners are pinned to the first data column and the last column,
    // whatever column was asked for.
    if (options_.Contains(goRowSelect)) current_.X = fixedCols_;
    if (show) ClampInView(current_);
    SelectionMoved(oldSelection);
    // SelectionMoved repaints only cells that entered or left the selection. The old and new
    // current cells may lie in both blocks, so they are repainted separately.
    InvalidateCell(oldCurrent.X, oldCurrent.Y);
    InvalidateCell(current_.X, current_.Y);
}

void GridModel::MoveAnchor(TGridCoord cell) {
    // Stretching a selection is possible only in a range-selecting grid that does not edit;
    // otherwise this becomes an ordinary move of the current cell.
    if (!options_.Contains(goRangeSelect) || options_.Contains(goEditing)) {
        MoveCurrent(cell.X, cell.Y, true, true);
        return;
    }
    const TGridRect oldSelection = GetSelection();
    anchor_ = cell;
    if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
    // Scrolls to the cell that was passed in, not to anchor_, which in row-select mode would drag
    // the view to the last column.
    ClampInView(cell);
    SelectionMoved(oldSelection);
}

void GridModel::FocusCell(int col, int row, bool moveAnchor) {
    // MoveCurrent comes first, since the editor update and the click must find the new cell in
    // place. If it throws, neither of them runs.
    MoveCurrent(col, row, moveAnchor, true);
    UpdateEdit();
    Click();
}

void GridModel::ClampInView(TGridCoord cell) {
    const GridDrawInfo info = CalcDrawInfo();
    // For a cell beyond the far edge this is the smallest first cell that still shows it whole, so
    // the view scrolls no further than needed. A cell before the view becomes the first one, and
    // fixed cells cause no scrolling on their axis.
    const TGridCoord maxTopLeft = CalcMaxTopLeft(cell, info);
    TGridCoord topLeft = topLeft_;
    if (cell.X >= fixedCols_) {
        if (cell.X < topLeft.X) {
            topLeft.X = cell.X;
        } else if (cell.X > info.Horz.LastFullVisibleCell) {
            topLeft.X = maxTopLeft.X;
        }
    }
    if (cell.Y >= fixedRows_) {
        if (cell.Y < topLeft.Y) {
            topLeft.Y = cell.Y;
        } else if (cell.Y > info.Vert.LastFullVisibleCell) {
            topLeft.Y = maxTopLeft.Y;
        }
    }
    MoveTopLeft(topLeft.X, topLeft.Y);
}

void GridModel::MoveTopLeft(int left, int top) {
    if (left == topLeft_.X && top == topLeft_.Y) return;
    const TGridCoord old = topLeft_;
    topLeft_ = {left, top};
    TopLeftMoved(old);
}

void GridModel::TopLeftMoved(TGridCoord oldTopLeft) {
    const TGridCoord now = topLeft_;
    // The old position is put back for the two announcing hooks, so geometry they compute still
    // describes the picture before the scroll. The new one is set again before WindowMoved and
    // TopLeftChanged.
    topLeft_ = oldTopLeft;
    WindowMoving(now);
    TopLeftChangeding();
    topLeft_ = now;
    WindowMoved(oldTopLeft);
    TopLeftChanged();
}

void GridModel::SelectionMoved(const TGridRect& oldSelection) {
    const TGridRect now = GetSelection();
    // Both blocks are compared as a whole, so swapping the corners of the same selection repaints
    // nothing.
    if (now == oldSelection) return;
    for (const TGridRect& r : Subtract(oldSelection, now)) InvalidateGridRect(r);
    for (const TGridRect& r : Subtract(now, oldSelection)) InvalidateGridRect(r);
}

void GridModel::MoveColumn(int from, int to) {
    if (from == to) return;
    if (from < 0 || to < 0 || from >= colCount_ || to >= colCount_) {
        throw EKvlInvalidGridOperation(kIndexOutOfRange);
    }
    MoveEntry(colWidths_, from, to);
    MoveEntry(tabStops_, from, to);
    // The current cell, the anchor and the editor follow their column: after moving 2 to 5, an
    // editor in column 3 belongs to column 2. topLeft_ keeps its index, so the view does not
    // scroll here.
    for (TGridCoord* cell : {&current_, &anchor_, &editorCell_}) cell->X = MoveAdjust(cell->X, from, to);
    InvalidateGrid();
    // Called once the tables and cells agree on the new order; the index arguments refer to the
    // order before the move.
    ColumnMoved(from, to);
    if (!colWidths_.empty()) ColWidthsChanged();
    UpdateEdit();
}

void GridModel::MoveRow(int from, int to) {
    if (from == to) return;
    if (from < 0 || to < 0 || from >= rowCount_ || to >= rowCount_) {
        throw EKvlInvalidGridOperation(kIndexOutOfRange);
    }
    MoveEntry(rowHeights_, from, to);
    for (TGridCoord* cell : {&current_, &anchor_, &editorCell_}) cell->Y = MoveAdjust(cell->Y, from, to);
    InvalidateGrid();
    RowMoved(from, to);
    if (!rowHeights_.empty()) RowHeightsChanged();
    UpdateEdit();
}

void GridModel::DeleteColumn(int col) {
    // Moving the column to the end first lets SetColCount drop it as the last one, so the widths
    // and tab stops of the others stay with them. MoveColumn also checks the index.
    MoveColumn(col, colCount_ - 1);
    SetColCount(colCount_ - 1);
}

void GridModel::DeleteRow(int row) {
    MoveRow(row, rowCount_ - 1);
    SetRowCount(rowCount_ - 1);
}

void GridModel::MoveByKey(ui::Word key, ui::TShiftState shift) {
    using namespace ui;
    const GridDrawInfo info = CalcDrawInfo();
    const int nc = NavigableColCount();
    // From the first visible cell to the last full one, so a page overlaps the previous one by a
    // cell: with rows 1 to 10 in view the step is 9 and row 10 becomes the top row. It is at least
    // 1, so paging always tries to move.
    const int pageWidth = std::max(1, info.Horz.LastFullVisibleCell - topLeft_.X);
    const int pageHeight = std::max(1, info.Vert.LastFullVisibleCell - topLeft_.Y);
    const bool rowSelect = options_.Contains(goRowSelect);
    TGridCoord cur = current_;
    TGridCoord topLeft = topLeft_;
    bool moveAnchor = !shift.Contains(ssShift);
    if (shift.Contains(ssCtrl)) {
        switch (key) {
        // Ctrl with up or down changes only the scroll position; the current cell stays, even when
        // it leaves the view.
        case VK_UP: --topLeft.Y; break;
        case VK_DOWN: ++topLeft.Y; break;
        case VK_LEFT:
        case VK_RIGHT:
            // Row selection has no column to move, so the key does nothing there.
            if (!rowSelect) {
                const int step = key == VK_LEFT ? -pageWidth : pageWidth;
                cur.X += step;
                topLeft.X += step;
            }
            break;
        case VK_PRIOR: cur.Y = topLeft_.Y; break;
        case VK_NEXT: cur.Y = info.Vert.LastFullVisibleCell; break;
        case VK_HOME: cur = {fixedCols_, fixedRows_}; break;
        case VK_END: cur = {nc - 1, rowCount_ - 1}; break;
        default: break;
        }
    } else {
        switch (key) {
        case VK_UP: --cur.Y; break;
        case VK_DOWN: ++cur.Y; break;
        case VK_LEFT:
            if (rowSelect) {
                --cur.Y;
            } else {
                --cur.X;
            }
            break;
        case VK_RIGHT:
            if (rowSelect) {
                ++cur.Y;
            } else {
                ++cur.X;
            }
            break;
        case VK_NEXT:
            cur.Y += pageHeight;
            topLeft.Y += pageHeight;
            break;
        case VK_PRIOR:
            cur.Y -= pageHeight;
            topLeft.Y -= pageHeight;
            break;
        case VK_HOME:
            if (rowSelect) {
                cur.Y = fixedRows_;
            } else {
                cur.X = fixedCols_;
            }
            break;
        case VK_END:
            if (rowSelect) {
                cur.Y = rowCount_ - 1;
            } else {
                cur.X = nc - 1;
            }
            break;
        case VK_TAB:
            if (shift.Contains(ssAlt)) break;
            // Back or on to the next tab stop, wrapping at the row ends; the anchor follows.
            do {
                if (shift.Contains(ssShift)) {
                    if (--cur.X < fixedCols_) {
                        cur.X = nc - 1;
                        if (--cur.Y < fixedRows_) cur.Y = rowCount_ - 1;
                    }
                } else if (++cur.X >= nc) {
                    cur.X = fixedCols_;
                    if (++cur.Y >= rowCount_) cur.Y = fixedRows_;
                }
            } while (!GetTabStops(cur.X) && cur.X != current_.X);
            moveAnchor = true;
            break;
        default: break;
        }
    }
    // The switch above may leave both positions out of range; they are clamped only here. The
    // furthest scroll position is the one that just shows the last navigable cell.
    const TGridCoord maxTopLeft = CalcMaxTopLeft({nc - 1, rowCount_ - 1}, info);
    topLeft.X = std::max(fixedCols_, std::min(topLeft.X, maxTopLeft.X));
    topLeft.Y = std::max(fixedRows_, std::min(topLeft.Y, maxTopLeft.Y));
    // Scrolling comes before the focus move, so ClampInView inside FocusCell starts from the paged
    // view and adds only what is still needed.
    if (!(topLeft == topLeft_)) MoveTopLeft(topLeft.X, topLeft.Y);
    cur.X = std::max(fixedCols_, std::min(cur.X, nc - 1));
    cur.Y = std::max(fixedRows_, std::min(cur.Y, rowCount_ - 1));
    if (!(cur == current_)) FocusCell(cur.X, cur.Y, moveAnchor);
}

// ---------------------------------------------------------------- editing rules

bool GridModel::GetEditCol(int col) const { return !fixedGrid_ || editCol_.Get(col, true); }
void GridModel::SetEditCol(int col, bool on) {
    // Set grows the list as far as needed and does not compare `col` with the column count; a
    // negative index raises EListError. The other rule setters below work the same way.
    editCol_.Set(col, on);
    InvalidateGrid();
}
void GridModel::ClearEditCol() {
    editCol_.Clear();
    InvalidateGrid();
}
bool GridModel::GetEditRow(int row) const { return !fixedGrid_ || editRow_.Get(row, true); }
void GridModel::SetEditRow(int row, bool on) {
    editRow_.Set(row, on);
    InvalidateGrid();
}
void GridModel::ClearEditRow() {
    editRow_.Clear();
    InvalidateGrid();
}

int GridModel::GetColMaxLen(int col) const { return colMaxLen_.Get(col, defaultMaxLen_); }
void GridModel::SetColMaxLen(int col, int length) {
    colMaxLen_.Set(col, length);
    InvalidateGrid();
}
void GridModel::ClearColMaxLen() {
    colMaxLen_.Clear();
    InvalidateGrid();
}
int GridModel::GetRowMaxLen(int row) const { return rowMaxLen_.Get(row, defaultMaxLen_); }
void GridModel::SetRowMaxLen(int row, int length) {
    rowMaxLen_.Set(row, length);
    InvalidateGrid();
}
void GridModel::ClearRowMaxLen() {
    rowMaxLen_.Clear();
    InvalidateGrid();
}

TMyEditMask GridModel::GetColEditMask(int col) const { return colEditMask_.Get(col, defaultEditMask_); }
void GridModel::SetColEditMask(int col, TMyEditMask mask) {
    colEditMask_.Set(col, mask);
    InvalidateGrid();
}
void GridModel::ClearColEditMask() {
    colEditMask_.Clear();
    InvalidateGrid();
}
TMyEditMask GridModel::GetRowEditMask(int row) const { return rowEditMask_.Get(row, defaultEditMask_); }
void GridModel::SetRowEditMask(int row, TMyEditMask mask) {
    rowEditMask_.Set(row, mask);
    InvalidateGrid();
}
void GridModel::ClearRowEditMask() {
    rowEditMask_.Clear();
    InvalidateGrid();
}

TEditCharCase GridModel::GetColCharCase(int col) const { return colCharCase_.Get(col, defaultCharCase_); }
void GridModel::SetColCharCase(int col, TEditCharCase charCase) {
    colCharCase_.Set(col, charCase);
    InvalidateGrid();
}
void GridModel::ClearColCharCase() {
    colCharCase_.Clear();
    InvalidateGrid();
}
TEditCharCase GridModel::GetRowCharCase(int row) const { return rowCharCase_.Get(row, defaultCharCase_); }
void GridModel::SetRowCharCase(int row, TEditCharCase charCase) {
    rowCharCase_.Set(row, charCase);
    InvalidateGrid();
}
void GridModel::ClearRowCharCase() {
    rowCharCase_.Clear();
    InvalidateGrid();
}

TMyAlign GridModel::GetAlignCol(int col) const { return alignCol_.Get(col, alignment_); }
void GridModel::SetAlignCol(int col, TMyAlign align) {
    alignCol_.Set(col, align);
    InvalidateGrid();
}

void GridModel::SetAlignment(TMyAlign value) {
    alignment_ = value;
    InvalidateGrid();
}

// Drops the editing rules of all columns and rows in one repaint; alignments and colours are kept.
void GridModel::ClearMyPara() {
    editCol_.Clear();
    editRow_.Clear();
    colMaxLen_.Clear();
    rowMaxLen_.Clear();
    colCharCase_.Clear();
    rowCharCase_.Clear();
    colEditMask_.Clear();
    rowEditMask_.Clear();
    InvalidateGrid();
}

bool GridModel::GetEditCell(int col, int row) const {
    if (!fixedGrid_) return true;
    // Find tells an entry of false from no entry at all, so a column rule decides in either
    // direction and the row is asked only when the column has none. Without fixedGrid_ both lists
    // are ignored.
    if (const bool* entry = editCol_.Find(col)) return *entry;
    return editRow_.Get(row, true);
}

int GridModel::GetCellMaxLen(int col, int row) const {
    // fixedGrid_ plays no part here: length, mask and case entries apply whether or not it is set.
    return CellRule(colMaxLen_, rowMaxLen_, col, row, defaultMaxLen_);
}
TMyEditMask GridModel::GetCellEditMask(int col, int row) const {
    return CellRule(colEditMask_, rowEditMask_, col, row, defaultEditMask_);
}
TEditCharCase GridModel::GetCellCharCase(int col, int row) const {
    return CellRule(colCharCase_, rowCharCase_, col, row, defaultCharCase_);
}

bool GridModel::is_fixed(int col, int row) const { return col < PaintedFixedCols() || row < fixedRows_; }

// ---------------------------------------------------------------- colours

void GridModel::SetColorRow(int row, TColor color) {
    rowColor_.Set(row, color);
    InvalidateGrid();
}
void GridModel::ResetColorRow(int row) {
    rowColor_.Reset(row);
    InvalidateGrid();
}
TColor GridModel::GetColorRow(int row) const { return rowColor_.Get(row, ControlColor()); }

void GridModel::SetColorCol(int col, TColor color) {
    colColor_.Set(col, color);
    InvalidateGrid();
}
void GridModel::ResetColorCol(int col) {
    colColor_.Reset(col);
    InvalidateGrid();
}
TColor GridModel::GetColorCol(int col) const { return colColor_.Get(col, ControlColor()); }

void GridModel::SetColorCell(int col, int row, TColor color) {
    // Checked before Slot, which would already have grown the list for a row that is then refused.
    if (row < 0) throw EListError(row);
    auto& column = cellColor_.Slot(col);
    // Each column gets its own list of row colours only when one of its cells is coloured.
    if (!column) column.emplace();
    column->Set(row, color);
    InvalidateGrid();
}

void GridModel::ResetColorCell(int col, int row) {
    if (col < 0) throw EListError(col);
    if (row < 0) throw EListError(row);
    // Slot would extend the list, so it is called only for columns already in it; resetting an
    // unknown cell allocates nothing.
    if (col < cellColor_.Count()) {
        if (auto& column = cellColor_.Slot(col)) column->Reset(row);
    }
    InvalidateGrid();
}

TColor GridModel::GetColorCell(int col, int row) const {
    // Looks at the cell's own colour only; GetColorCellComplete adds the fixed, column and row
    // colours.
    const AttributeList<TColor>* column = cellColor_.Find(col);
    return column != nullptr ? column->Get(row, ControlColor()) : ControlColor();
}

TColor GridModel::GetColorCellComplete(int col, int row) const {
    // The first match wins: own colour, fixed area, column, row, control. A column or row colour
    // therefore never shows in the fixed area, while a cell's own colour does.
    const AttributeList<TColor>* column = cellColor_.Find(col);
    if (const TColor* cell = column != nullptr ? column->Find(row) : nullptr) return *cell;
    if (is_fixed(col, row)) return fixedColor_;
    if (const TColor* c = colColor_.Find(col)) return *c;
    if (const TColor* r = rowColor_.Find(row)) return *r;
    return ControlColor();
}

TColor GridModel::GetFontColorCellComplete(int col, int row) const {
    // The tests keep the order of GetColorCellComplete, so the font matches the background chosen
    // there. A change of precedence has to be made in both.
    const AttributeList<TColor>* column = cellColor_.Find(col);
    if (column != nullptr && column->Find(row) != nullptr) return selectFontColor_;
    if (is_fixed(col, row)) return ControlFontColor();
    if (colColor_.Find(col) != nullptr || rowColor_.Find(row) != nullptr) return selectFontColor_;
    return ControlFontColor();
}

// ---------------------------------------------------------------- the modified flag

void GridModel::SetMyModify(bool value) { myModify_ = value; }

void GridModel::Modify() {
    if (OnModify) OnModify();
}

void GridModel::ColSizeModified() {
    if (OnColSizeModified) OnColSizeModified();
}

// ---------------------------------------------------------------- geometry

void GridModel::SetGridClientSize(int width, int height) {
    // Only records the size; repainting and the scroll range are left to the caller.
    clientWidth_ = width;
    clientHeight_ = height;
}

void GridModel::CalcAxis(GridAxisDrawInfo& axis, bool horizontal, int extent) const {
    // One width serves the whole axis: if either the fixed or the data lines are on, room for a
    // line is reserved after every cell.
    const bool lines = horizontal ? options_.Contains(goFixedVertLine) || options_.Contains(goVertLine)
                                  : options_.Contains(goFixedHorzLine) || options_.Contains(goHorzLine);
    const int lw = lines ? gridLineWidth_ : 0;
    axis.EffectiveLineWidth = lw;
    axis.FixedCellCount = horizontal ? fixedCols_ : fixedRows_;
    axis.FirstGridCell = horizontal ? topLeft_.X : topLeft_.Y;
    axis.GridCellCount = horizontal ? colCount_ : rowCount_;
    axis.GridExtent = extent;
    axis.FixedBoundary = 0;
    for (int i = 0; i < axis.FixedCellCount; ++i) axis.FixedBoundary += Extent(horizontal, i) + lw;
    axis.GridBoundary = axis.FixedBoundary;
    axis.FullVisBoundary = axis.FixedBoundary;
    // The first data cell counts as fully visible even when it does not fit, so this never falls
    // below FirstGridCell and page sizes stay usable.
    axis.LastFullVisibleCell = axis.FirstGridCell;
    for (int i = axis.FirstGridCell; i < axis.GridCellCount; ++i) {
        axis.GridBoundary += Extent(horizontal, i) + lw;
        // The line after the last cell may fall outside the client area. With extent 122, line
        // width 1, a fixed boundary of 21 and cells of 50, the boundary goes to 72 and then 123,
        // which still passes; the third cell would reach 174, so the boundary is set to 122.
        if (axis.GridBoundary > extent + lw) {
            axis.GridBoundary = extent;
            break;
        }
        axis.LastFullVisibleCell = i;
        axis.FullVisBoundary = axis.GridBoundary;
    }
}

GridDrawInfo GridModel::CalcDrawInfo() const {
    GridDrawInfo info;
    CalcAxis(info.Horz, true, GridClientWidth());
    CalcAxis(info.Vert, false, GridClientHeight());
    return info;
}

// The smallest first cell from which every cell up to `start` fits in the data area; cells of
// zero extent do not count.
int GridModel::MaxFirstCell(bool horizontal, const GridAxisDrawInfo& axis, int start) const {
    const int lw = axis.EffectiveLineWidth;
    // The same allowance for a trailing line as in CalcAxis; without it the two would disagree
    // about the last cell. Extent 122, line width 1 and a fixed boundary of 21 give room 102,
    // exactly two cells of 50 with their lines.
    int room = axis.GridExtent + lw - axis.FixedBoundary;
    // If `start` alone is too large for the area it is still returned, so scrolling to an
    // oversized cell puts it first.
    int result = start;
    for (int i = start; i >= axis.FixedCellCount; --i) {
        const int extent = Extent(horizontal, i);
        if (extent <= 0) continue;
        room -= extent + lw;
        if (room < 0) break;
        result = i;
    }
    return std::max(result, axis.FixedCellCount);
}

TGridCoord GridModel::CalcMaxTopLeft(TGridCoord cell, const GridDrawInfo& info) const {
    return {MaxFirstCell(true, info.Horz, cell.X), MaxFirstCell(false, info.Vert, cell.Y)};
}

// Never below 1, because LastFullVisibleCell starts at the first data cell.
int GridModel::VisibleColCount() const { return CalcDrawInfo().Horz.LastFullVisibleCell - topLeft_.X + 1; }
int GridModel::VisibleRowCount() const { return CalcDrawInfo().Vert.LastFullVisibleCell - topLeft_.Y + 1; }
int GridModel::GridWidth() const { return CalcDrawInfo().Horz.GridBoundary; }
int GridModel::GridHeight() const { return CalcDrawInfo().Vert.GridBoundary; }

int GridModel::CellStart(bool horizontal, int index, const GridDrawInfo& info) const {
    return AxisStart(horizontal, horizontal ? info.Horz : info.Vert, index);
}

int GridModel::AxisStart(bool horizontal, const GridAxisDrawInfo& axis, int index) const {
    // Returns -1 for a cell with no place on screen: scrolled away behind the fixed cells, or
    // starting at or past the client edge.
    const int lw = axis.EffectiveLineWidth;
    int pos = 0;
    if (index < axis.FixedCellCount) {
        for (int i = 0; i < index; ++i) pos += Extent(horizontal, i) + lw;
        return pos < axis.GridExtent ? pos : -1;
    }
    if (index < axis.FirstGridCell) return -1;
    pos = axis.FixedBoundary;
    for (int i = axis.FirstGridCell; i < index && pos < axis.GridExtent; ++i) pos += Extent(horizontal, i) + lw;
    return pos < axis.GridExtent ? pos : -1;
}

// Screen span [from, to) of cells first..last along one axis, clipped to the client extent.
bool GridModel::AxisSpan(bool horizontal, const GridAxisDrawInfo& axis, int first, int last, int& from,
                         int& to) const {
    last = std::min(last, axis.GridCellCount - 1);
    // A span that begins among the scrolled-away cells starts at the first visible one, or is
    // empty if it also ends there.
    if (first >= axis.FixedCellCount && first < axis.FirstGridCell) {
        if (last < axis.FirstGridCell) return false;
        first = axis.FirstGridCell;
    }
    if (first > last) return false;
    const int start = AxisStart(horizontal, axis, first);
    if (start < 0) return false;
    const int lw = axis.EffectiveLineWidth;
    int pos = start;
    int end = start;
    for (int i = first; i <= last && pos < axis.GridExtent; ++i) {
        // Steps over the scrolled-away cells between the fixed ones and the view. With 1 fixed
        // cell and the view at 5, a span 0..6 measures cells 0, 5 and 6.
        if (i >= axis.FixedCellCount && i < axis.FirstGridCell) i = axis.FirstGridCell;
        if (i > last) break;
        // `end` leaves out the line after the cell, so the span stops at the last cell's own edge
        // while `pos` moves on past the line.
        end = pos + Extent(horizontal, i);
        pos = end + lw;
    }
    from = start;
    to = std::min(end, axis.GridExtent);
    return to > from;
}

TRect GridModel::BoxRect(int left, int top, int right, int bottom) const {
    const GridDrawInfo info = CalcDrawInfo();
    TRect r;
    // A box invisible on one axis has no area, so the half-filled `r` is dropped for an empty
    // rectangle.
    if (!AxisSpan(true, info.Horz, left, right, r.Left, r.Right) ||
        !AxisSpan(false, info.Vert, top, bottom, r.Top, r.Bottom)) {
        return {};
    }
    return r;
}

TRect GridModel::CellRect(int col, int row) const { return BoxRect(col, row, col, row); }

int GridModel::AxisCellAt(bool horizontal, const GridAxisDrawInfo& axis, int pos) const {
    if (pos < 0) return -1;
    const bool inFixed = pos < axis.FixedBoundary;
    const int start = inFixed ? 0 : axis.FirstGridCell;
    const int stop = inFixed ? axis.FixedCellCount : axis.GridCellCount;
    int line = inFixed ? 0 : axis.FixedBoundary;
    for (int i = start; i < stop; ++i) {
        // A line belongs to the cell before it: with the data area starting at 21, a width of 50
        // and a line of 1, position 71 is still the first data cell and 72 the next.
        line += Extent(horizontal, i) + axis.EffectiveLineWidth;
        if (pos < line) return i;
    }
    return -1;
}

TGridCoord GridModel::MouseCoord(int x, int y) const {
    const GridDrawInfo info = CalcDrawInfo();
    const TGridCoord cell{AxisCellAt(true, info.Horz, x), AxisCellAt(false, info.Vert, y)};
    // A point off the cells on one axis counts as off the grid, so callers never get one valid and
    // one invalid index.
    if (cell.X < 0 || cell.Y < 0) return {-1, -1};
    return cell;
}

// A grip near the far edge of a cell: a band of the line width, at least 7 pixels wide.
SizingHit GridModel::FindGrip(bool horizontal, const GridAxisDrawInfo& axis, int pos) const {
    const int lw = axis.EffectiveLineWidth;
    int range = lw;
    int back = 0;
    if (lw < 7) {
        range = 7;
        // Centres the band on a thin line: with a line width of 1 it begins 3 pixels before the
        // edge, so an edge at 100 is caught from 97 to 104.
        back = (7 - lw) / 2;
    }
    const TGridState state = horizontal ? gsColSizing : gsRowSizing;
    int edge = 0;
    for (int i = 0; i < axis.GridCellCount; ++i) {
        // Jumps from the last fixed cell to the first one in view, since cells scrolled away have
        // no edge on screen.
        if (i == axis.FixedCellCount && axis.FirstGridCell > i) i = axis.FirstGridCell;
        if (i >= axis.GridCellCount) break;
        edge += Extent(horizontal, i);
        if (edge > axis.GridBoundary) break;
        // The last value is the signed distance from the pointer to the edge: 3 at position 97 for
        // an edge at 100, and -4 at 104.
        if (edge - back <= pos && pos <= edge - back + range) return {state, i, edge, edge - pos};
        edge += lw;
    }
    // When the client edge cuts a cell, CalcAxis sets the boundary to the extent and the cell's
    // real edge is out of reach. The last pixels of the client area then act as its grip, so it
    // can still be resized.
    if (axis.GridBoundary == axis.GridExtent && axis.GridExtent - back <= pos && pos <= axis.GridExtent) {
        return {state, axis.LastFullVisibleCell + 1, axis.GridExtent, axis.GridExtent - pos};
    }
    return {};
}

SizingHit GridModel::CalcSizingState(int x, int y) const {
    const bool colSizing = options_.Contains(goColSizing);
    const bool rowSizing = options_.Contains(goRowSizing);
    if (!colSizing && !rowSizing) return {};
    const GridDrawInfo info = CalcDrawInfo();
    // At x 0 and 1 column edges are not tried, which leaves the leftmost pixel free for row sizing
    // below.
    if (x > 1 && colSizing) {
        // Column edges are taken anywhere in the header rows, fixed columns included.
        if (y >= info.Vert.FixedBoundary) return {};
        return FindGrip(true, info.Horz, x);
    }
    if (y >= info.Vert.FixedBoundary && rowSizing) {
        // Row edges only at the control's leftmost pixel column.
        if (x >= 1) return {};
        return FindGrip(false, info.Vert, y);
    }
    return {};
}

}  // namespace qv
