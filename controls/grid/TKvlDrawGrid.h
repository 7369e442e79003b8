#pragma once
// The grid core with its overridable operations turned into events, so that a form can draw
// cells, supply and receive editor texts, veto cell selection and follow scrolling. A draw grid
// keeps no texts: its cells read as empty.

#include <functional>
#include <string>

#include "controls/grid/TKvlCustomGrid.h"

namespace qv {

class TKvlDrawGrid : public TKvlCustomGrid {
public:
    explicit TKvlDrawGrid(QWidget* parent = nullptr);

    std::string GetCells(int col, int row) const override { return {}; }
    // The cell under a client point; -1, -1 outside the cells.
    void MouseToCell(int x, int y, int& col, int& row) const;

    std::function<void(int from, int to)> OnColumnMoved;
    std::function<void(int from, int to)> OnRowMoved;
    std::function<void(int col, int row, const ui::TRect& rect, TGridDrawState state)> OnDrawCell;
    std::function<void(int col, int row, std::string& value)> OnGetEditMask;
    std::function<void(int col, int row, std::string& value)> OnGetEditText;
    std::function<void(int col, int row, const std::string& value)> OnSetEditText;
    std::function<void(int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void()> OnTopLeftChanged;
    // Before the top row or left column changes, with the old ones still in effect.
    std::function<void()> OnTopLeftChangeding;
    std::function<void(int startRow, int endRow, bool& canSelect)> OnSelectRow;

protected:
    void ColumnMoved(int from, int to) override;
    void RowMoved(int from, int to) override;
    std::string GetEditMask(int col, int row) override;
    std::string GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const std::string& value) override;
    bool SelectCell(int col, int row) override;
    bool SelectRow(int startRow, int endRow) override;
    void DrawCell(int col, int row, const ui::TRect& rect, TGridDrawState state) override;
    void TopLeftChanged() override;
    void TopLeftChangeding() override;
};

}  // namespace qv
