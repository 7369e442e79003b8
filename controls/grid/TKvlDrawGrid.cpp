/*
 * Each override here hands its call on to the matching handler if the form has set one. The
 * queries start from a default, an empty string or true, and pass it by reference, so a handler
 * that is not set or leaves the value alone gives an empty mask or text, or a cell or row that may
 * be selected.
 */
#include "controls/grid/TKvlDrawGrid.h"

namespace qv {

TKvlDrawGrid::TKvlDrawGrid(QWidget* parent) : TKvlCustomGrid(parent) {}

void TKvlDrawGrid::MouseToCell(int x, int y, int& col, int& row) const {
    const TGridCoord cell = MouseCoord(x, y);
    col = cell.X;
    row = cell.Y;
}

void TKvlDrawGrid::ColumnMoved(int from, int to) {
    if (OnColumnMoved) OnColumnMoved(from, to);
}

void TKvlDrawGrid::RowMoved(int from, int to) {
    if (OnRowMoved) OnRowMoved(from, to);
}

std::string TKvlDrawGrid::GetEditMask(int col, int row) {
    std::string value;
    if (OnGetEditMask) OnGetEditMask(col, row, value);
    return value;
}

std::string TKvlDrawGrid::GetEditText(int col, int row) {
    std::string value;
    if (OnGetEditText) OnGetEditText(col, row, value);
    return value;
}

void TKvlDrawGrid::SetEditText(int col, int row, const std::string& value) {
    if (OnSetEditText) OnSetEditText(col, row, value);
}

bool TKvlDrawGrid::SelectCell(int col, int row) {
    bool canSelect = true;
    if (OnSelectCell) OnSelectCell(col, row, canSelect);
    return canSelect;
}

bool TKvlDrawGrid::SelectRow(int startRow, int endRow) {
    bool canSelect = true;
    if (OnSelectRow) OnSelectRow(startRow, endRow, canSelect);
    return canSelect;
}

void TKvlDrawGrid::DrawCell(int col, int row, const ui::TRect& rect, TGridDrawState state) {
    if (OnDrawCell) OnDrawCell(col, row, rect, state);
}

void TKvlDrawGrid::TopLeftChanged() {
    // The base class does its own part first, so the handler sees the grid after that reaction to
    // the new position.
    TKvlCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged) OnTopLeftChanged();
}

void TKvlDrawGrid::TopLeftChangeding() {
    if (OnTopLeftChangeding) OnTopLeftChangeding();
}

}  // namespace qv
