/*
 * Keeps a grid's cells in a map by column and row, where a missing entry reads as empty text. Row
 * 0 holds the headings and column 0 the row numbers, both written by the class itself. LayOut
 * starts afresh, and SetRowCount then brings rows, numbers and positions into line.
 */
#include "core/defpages/MemoryCells.h"

#include <algorithm>

namespace qv {

void MemoryCells::LayOut(const std::vector<PageColumn>& columns, int fixedCols, int maxRow, int pixelsPerInch) {
    columns_ = columns;
    colCount_ = static_cast<int>(columns.size());
    fixedCols_ = fixedCols;
    maxRow_ = maxRow;
    pixelsPerInch_ = pixelsPerInch;
    cells_.clear();
    marks_.clear();
    for (int col = 0; col < colCount_; ++col) cells_[{col, 0}] = columns[static_cast<std::size_t>(col)].Heading;
    // Comes last, since it relies on the new `maxRow_` for its cap.
    SetRowCount(2);
}

void MemoryCells::SetRowCount(int rows) {
    rowCount_ = std::max(rows, 2);
    // The heading row comes on top of the maximum: with a maximum of 5, asking for 10 rows gives
    // 6. A maximum of 0 sets no cap.
    if (maxRow_ > 0) rowCount_ = std::min(rowCount_, maxRow_ + 1);
    for (auto it = cells_.begin(); it != cells_.end();) {
        it = it->first.second >= rowCount_ ? cells_.erase(it) : std::next(it);
    }
    for (int row = 1; row < rowCount_; ++row) cells_[{0, row}] = std::to_string(row);
    SetRow(row_);
    SetTopRow(topRow_);
}

std::string MemoryCells::Cell(int col, int row) const {
    auto it = cells_.find({col, row});
    return it == cells_.end() ? std::string() : it->second;
}

void MemoryCells::SetCell(int col, int row, std::string_view text) {
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return;
    cells_[{col, row}] = std::string(text);
}

void MemoryCells::ClearCells() {
    for (auto it = cells_.begin(); it != cells_.end();) {
        const bool data = it->first.first >= 1 && it->first.second >= 1;
        it = data ? cells_.erase(it) : std::next(it);
    }
}

// The inner min and max keep the lower bound from exceeding the upper, which std::clamp requires,
// even with no columns or only fixed ones.
void MemoryCells::SetCol(int col) { col_ = std::clamp(col, std::min(fixedCols_, colCount_ - 1), std::max(colCount_ - 1, 0)); }
void MemoryCells::SetRow(int row) { row_ = std::clamp(row, 1, std::max(rowCount_ - 1, 1)); }
void MemoryCells::SetTopRow(int row) { topRow_ = std::clamp(row, 1, std::max(rowCount_ - 1, 1)); }

void MemoryCells::SetClip(int kind, int col) {
    clipKind_ = kind;
    clipCol_ = col;
}

}  // namespace qv
