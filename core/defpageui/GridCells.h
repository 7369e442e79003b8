/*
 * Lets page code work on a ParaEditGrid through the PageCells interface, so that it needs no
 * knowledge of the control. The object keeps only a reference, and cell texts, position and marks
 * all live in the grid.
 */
#pragma once
// The cells of a grid page on the real definition grid.

#include "core/defpages/PageCells.h"

namespace qv {

class ParaEditGrid;

class GridCells : public PageCells {
public:
    explicit GridCells(ParaEditGrid& grid) : grid_(grid) {}

    // Lets callers holding the page's cells reach the control itself, to compare grids or pass it
    // to a dialog.
    ParaEditGrid& Grid() const { return grid_; }

    void LayOut(const std::vector<PageColumn>& columns, int fixedCols, int maxRow, int pixelsPerInch) override;
    int ColCount() const override;
    int RowCount() const override;
    void SetRowCount(int rows) override;
    int MaxRow() const override;
    std::string Cell(int col, int row) const override;
    void SetCell(int col, int row, std::string_view text) override;
    void ClearCells() override;
    int Col() const override;
    int Row() const override;
    int TopRow() const override;
    void SetCol(int col) override;
    void SetRow(int row) override;
    void SetTopRow(int row) override;
    void ClearMarks() override;
    void SetMark(int row) override;
    bool Marked(int row) const override;
    void SetClip(int kind, int col) override;
    void Focus() override;

private:
    // Not owned; the grid must outlive this object.
    ParaEditGrid& grid_;
};

}  // namespace qv
