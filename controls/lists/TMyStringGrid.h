#pragma once
// The list and selection grid of the forms: one item per data row, with one mark per data row
// that commands act on. With multiple selection a mark is an order number (1, 2, 3 ...) shown in
// column 0; with single selection one row is marked and column 0 shows "●" on it. Marks come
// from clicks, Shift ranges (mouse or keys), Ctrl toggles (or CtrlPress, which makes plain
// clicks toggle), F7 (all or none) and the owner (GridINI, ClearMark, SetMark, SetXzMark).
//
// In the paged mode (FileGrid) the grid holds a window of 40 rows of a long list; a mark is then
// one byte per data row of the whole list (0 or 1), and the numbers shown are ranks in row order.
//
// Data row i (from 0) is grid row i + FixedRows. Owners call GridINI or ClearMark after filling
// the list and setting AvRow.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QtCore/QRect>

#include "controls/lists/TKvlAutoStringGrid.h"

namespace qv {

class TMyStringGrid : public TKvlAutoStringGrid {
public:
    explicit TMyStringGrid(QWidget* parent = nullptr);

    // A plain left click toggles the row's mark as a Ctrl click does.
    bool CtrlPress = false;
    // Order numbers follow the row order (true) or the order of marking (false).
    bool NumSort = true;
    // Several rows may be marked (true) or one.
    bool MultiSelect = true;
    // While false, DisplayMark does nothing and GridINI marks no row; forms switch it off around
    // long runs that move the current row through the list.
    bool ShowMark = true;
    // Receives XzNum after each display of the marks in multiple selection.
    std::function<void(int xzNum)> OnChangeXzNum;

    // Marked data rows (with single selection: 1 after GridINI marked a row, counted by Shift
    // ranges, not moved by clicks).
    int XzNum() const { return xzNum_; }
    int AvRow() const { return avRow_; }
    // Keeps RowCount = AvRow + FixedRows. The mark arrays grow with it and keep their marks;
    // rows that leave the list lose theirs.
    void SetAvRow(int n);

    // Clears the marks and makes row n current, marking it when it is a data row.
    virtual void GridINI(int n);
    // GridINI(1) with single selection, GridINI(0) with multiple selection.
    void ClearMark();
    // Marks every data row, numbered in row order.
    void SetMark();
    // The mark of data row i (its order number, or its byte in the paged mode); 0 when unmarked,
    // outside the list, or before the first GridINI.
    std::int32_t GetXzMark(int i) const;
    // Marks data row i with `value` (0 unmarks), keeping XzNum; in the paged mode any value but
    // 0 is stored as 1. Rows outside the list are ignored.
    void SetXzMark(int i, std::int32_t value);

    // Toggles data row i with order numbering (not in the paged mode).
    void SetXzNum(int i);
    // Clears every mark without showing it.
    void XzNumClear();
    // Shows the marks of the 40 rows from TopRow in column 0.
    void DisplayMark();
    void MyChangeXzNum();

protected:
    bool SelectCell(int col, int row) override;
    bool SelectRow(int startRow, int endRow) override;
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void KeyDown(ui::Word& key, ui::TShiftState shift) override;
    void KeyUp(ui::Word& key, ui::TShiftState shift) override;
    void Click() override;
    void TopLeftChanged() override;

private:
    bool HasMarks() const { return FileGrid() ? bytes_.has_value() : order_.has_value(); }
    bool IsDataRow(int row) const { return row >= FixedRows() && row - FixedRows() < avRow_; }
    // The mark of a grid row; 0 for rows that are not data rows.
    std::int32_t MarkOfRow(int row) const { return GetXzMark(row - FixedRows()); }
    // Stores a mark for a grid row that is a data row (0 unmarks).
    void MarkRow(int row, std::int32_t value);
    // The mark moves to `row` alone: the plain click, the drag and the arrow keys.
    void MoveSingleMark(int row);
    void Renumber();
    // The paged mode's count of marked data rows above TopRow.
    void RecountAbove();
    // Room for entries 0 .. AvRow in the arrays that exist.
    void GrowArrays();

    std::int32_t xzNum_ = 0;
    int avRow_ = 5;
    int anchor_ = -1;        // grid row where a Shift range starts; -1 none
    int dragRow_ = 0;        // row last marked while the left button was held
    int marksAbove_ = 0;     // paged mode: marked data rows above TopRow
    bool mouseDown_ = false;
    bool shiftFlag_ = false;
    bool ctrlFlag_ = false;
    std::optional<std::vector<std::int32_t>> order_;  // order numbers by data row
    std::optional<std::vector<std::int8_t>> bytes_;   // paged mode: 0 or 1 by data row
};

// A list of the forms' usual kind: one fixed row and column, the given column widths, lines
// everywhere, whole rows selected. Two rows until it is filled.
TMyStringGrid* MakeRowListGrid(QWidget* parent, const char* name, const QRect& where, const std::vector<int>& widths);

}  // namespace qv
