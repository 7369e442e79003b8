#pragma once
// PageCells without a window: a page reads and fills these when no grid is bound (checks and
// saves driven by a program or a test), and keeps the layout it was given.

#include <map>
#include <set>
#include <utility>

#include "core/defpages/PageCells.h"

namespace qv {

class MemoryCells : public PageCells {
public:
    void LayOut(const std::vector<PageColumn>& columns, int fixedCols, int maxRow, int pixelsPerInch) override;
    int ColCount() const override { return colCount_; }
    int RowCount() const override { return rowCount_; }
    void SetRowCount(int rows) override;
    int MaxRow() const override { return maxRow_; }
    std::string Cell(int col, int row) const override;
    void SetCell(int col, int row, std::string_view text) override;
    void ClearCells() override;
    int Col() const override { return col_; }
    int Row() const override { return row_; }
    int TopRow() const override { return topRow_; }
    void SetCol(int col) override;
    void SetRow(int row) override;
    void SetTopRow(int row) override;
    void ClearMarks() override { marks_.clear(); }
    void SetMark(int row) override { marks_.insert(row); }
    bool Marked(int row) const override { return marks_.count(row) != 0; }
    void SetClip(int kind, int col) override;
    void Focus() override { ++focusCount_; }

    // What the page laid out and set, for its callers and tests.
    const std::vector<PageColumn>& Columns() const { return columns_; }
    int FixedCols() const { return fixedCols_; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    int ClipKind() const { return clipKind_; }
    int ClipCol() const { return clipCol_; }
    int FocusCount() const { return focusCount_; }

private:
    std::vector<PageColumn> columns_;
    std::map<std::pair<int, int>, std::string> cells_;  // (col, row)
    std::set<int> marks_;
    int colCount_ = 0;
    int rowCount_ = 0;
    int maxRow_ = 0;
    int fixedCols_ = 1;
    int pixelsPerInch_ = 96;
    int col_ = 1;
    int row_ = 1;
    int topRow_ = 1;
    int clipKind_ = 0;
    int clipCol_ = 0;
    int focusCount_ = 0;
};

}  // namespace qv
