/*
 * Carries out a page's cell operations on the definition grid, translating the page's alignments
 * and character kinds into the grid's own. LayOut sets up the columns and must come first, since
 * the later calls rely on its one heading row and on column 0 holding the row numbers. Row counts,
 * positions and cell writes are brought into range or dropped here before they reach the grid.
 */
#include "core/defpageui/GridCells.h"

#include <algorithm>

#include "controls/lists/ParaEditGrid.h"

namespace qv {

namespace {

constexpr int kPageRowHeight = 22;

TMyAlign ToAlign(CellAlign align) {
    switch (align) {
        case CellAlign::Right: return myRight;
        case CellAlign::Center: return myCenter;
        case CellAlign::Left: break;
    }
    // Left, and a value outside the enumeration, end here.
    return myLeft;
}

TMyEditMask ToMask(CellChars chars) {
    switch (chars) {
        case CellChars::Float: return myFloat;
        case CellChars::Number: return myNumber;
        case CellChars::Alpha: return myCharAlpha;
        case CellChars::Any: break;
    }
    return myNoCare;
}

}  // namespace

void GridCells::LayOut(const std::vector<PageColumn>& columns, int fixedCols, int maxRow, int pixelsPerInch) {
    const int cols = static_cast<int>(columns.size());
    grid_.XzMarkClear();
    // Marks and the row limit of the previous layout are dropped before the grid is resized; the
    // new limit is set last.
    grid_.SetMaxRow(0);
    grid_.SetRowCount(2);
    grid_.SetColCount(cols);
    grid_.SetFixedRows(1);
    // At least one column stays unfixed: 3 fixed columns asked of 2 give 1, and an empty column
    // list gives 0.
    grid_.SetFixedCols(std::clamp(fixedCols, 0, std::max(cols - 1, 0)));
    grid_.SetDefaultRowHeight(kPageRowHeight);
    grid_.ClearMyPara();
    for (int col = 0; col < cols; ++col) {
        const PageColumn& c = columns[static_cast<std::size_t>(col)];
        grid_.SetColWidths(col, c.Width);
        grid_.SetAlignCol(col, ToAlign(c.Align));
        grid_.SetColMaxLen(col, c.MaxLength);
        grid_.SetColCharCase(col, c.Case == CellCase::Upper ? ecUpperCase : ecNormal);
        grid_.SetColEditMask(col, ToMask(c.Chars));
    }
    grid_.ModifyScaled(pixelsPerInch, ui::ssVertical);
    // Clearing skips row 0 and column 0, so the headings and the first row number are written
    // separately below.
    ClearCells();
    for (int col = 0; col < cols; ++col) grid_.SetCells(col, 0, columns[static_cast<std::size_t>(col)].Heading);
    grid_.SetCells(0, 1, "1");
    grid_.SetMaxRow(maxRow);
}

int GridCells::ColCount() const { return grid_.ColCount(); }
int GridCells::RowCount() const { return grid_.RowCount(); }

// Keeps the heading and at least one data row, and renumbers column 0. A MaxRow above 0 counts
// data rows only: with 10 and one fixed row, a request for 15 gives 11; 0 sets no limit.
void GridCells::SetRowCount(int rows) {
    rows = std::max(rows, 2);
    if (grid_.MaxRow() > 0) rows = std::min(rows, grid_.MaxRow() + grid_.FixedRows());
    grid_.SetRowCount(rows);
    for (int row = 1; row < rows; ++row) grid_.SetCells(0, row, std::to_string(row));
}

int GridCells::MaxRow() const { return grid_.MaxRow(); }

std::string GridCells::Cell(int col, int row) const { return grid_.GetCells(col, row); }

void GridCells::SetCell(int col, int row, std::string_view text) {
    // A cell outside the grid is ignored, so a caller may write past the current rows without
    // growing them.
    if (col < 0 || row < 0 || col >= grid_.ColCount() || row >= grid_.RowCount()) return;
    grid_.SetCells(col, row, text);
}

void GridCells::ClearCells() {
    for (int row = 1; row < grid_.RowCount(); ++row) {
        for (int col = 1; col < grid_.ColCount(); ++col) grid_.SetCells(col, row, "");
    }
}

int GridCells::Col() const { return grid_.Col(); }
int GridCells::Row() const { return grid_.Row(); }
int GridCells::TopRow() const { return grid_.TopRow(); }
// std::clamp needs its lower bound no higher than its upper one, which holds while fewer columns
// are fixed than exist, as LayOut arranges.
void GridCells::SetCol(int col) { grid_.SetCol(std::clamp(col, grid_.FixedCols(), std::max(grid_.ColCount() - 1, 0))); }
// Row 0 is the heading and cannot be chosen; the inner max keeps the upper bound at 1 or more.
void GridCells::SetRow(int row) { grid_.SetRow(std::clamp(row, 1, std::max(grid_.RowCount() - 1, 1))); }
void GridCells::SetTopRow(int row) { grid_.SetTopRow(std::clamp(row, 1, std::max(grid_.RowCount() - 1, 1))); }
void GridCells::ClearMarks() { grid_.XzMarkClear(); }
// Marks are counted from the first data row: with one fixed row, grid row 1 is mark 0.
void GridCells::SetMark(int row) { grid_.SetXzMark(row - grid_.FixedRows(), true); }
bool GridCells::Marked(int row) const { return grid_.GetXzMark(row - grid_.FixedRows()); }

void GridCells::SetClip(int kind, int col) {
    grid_.ClipKind = kind;
    grid_.ClipCol = col;
}

void GridCells::Focus() { grid_.setFocus(); }

}  // namespace qv
