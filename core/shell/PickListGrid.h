#pragma once
// The task picker's list: a string grid with one marked row ("●" in column 0) that follows the
// current row. It offers the part of the list grid with row marks that the picker uses (AvRow,
// GridINI, the mark moved by clicks and arrow keys), so that the picker moves to that grid by
// changing this one type.

#include "controls/grid/TKvlStringGrid.h"

namespace qv::orvenda {

class PickListGrid : public TKvlStringGrid {
public:
    explicit PickListGrid(QWidget* parent = nullptr);

    // The number of data rows; RowCount follows (an empty row stays under the fixed row at 0).
    int AvRow() const { return avRow_; }
    void SetAvRow(int n);
    // Makes row n current and marks it when it is a data row; else row FixedRows, unmarked.
    void GridINI(int n);

protected:
    void Click() override;

private:
    void Mark(int row);

    int avRow_ = 5;
    int marked_ = -1;
};

}  // namespace qv::orvenda
