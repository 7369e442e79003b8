/*
 * Keeps one marker in column 0: GridINI and Click hand rows to Mark, which clears the old marker
 * before setting the new.
 */
#include "core/shell/PickListGrid.h"

#include <algorithm>

#include "platform/text/Gb2312.h"

namespace qv::orvenda {

PickListGrid::PickListGrid(QWidget* parent) : TKvlStringGrid(parent) {}

void PickListGrid::SetAvRow(int n) {
    avRow_ = std::max(n, 0);
    SetRowCount(std::max(avRow_, 1) + FixedRows());
}

void PickListGrid::GridINI(int n) {
    // With one fixed row and three data rows, 1 to 3 pass and 4 does not.
    const bool dataRow = n >= FixedRows() && n - FixedRows() < avRow_;
    SetRow(dataRow ? n : FixedRows());
    Mark(dataRow ? n : -1);
}

void PickListGrid::Click() {
    TKvlStringGrid::Click();
    if (Row() - FixedRows() < avRow_) Mark(Row());
}

void PickListGrid::Mark(int row) {
    // SetAvRow may have shrunk the grid past the marked row.
    if (marked_ >= FixedRows() && marked_ < RowCount()) SetCells(0, marked_, "");
    marked_ = row;
    if (marked_ >= 0) SetCells(0, marked_, Gb("●"));
}

}  // namespace qv::orvenda
