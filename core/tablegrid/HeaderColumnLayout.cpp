/*
 * Sets a grid's column count, fixed columns and alignment from a column layout, then shows its
 * heading.
 */
#include "core/tablegrid/HeaderColumnLayout.h"

#include "controls/lists/TKvlDataGrid.h"

namespace qv {

void HeaderColumnLayout::Apply(TKvlDataGrid& grid) const {
    grid.SetColCount(GridColumns());
    grid.SetFixedCols(FixedColumns());
    grid.SetAlignCol(0, myLeft);
    if (rowNumbers) grid.SetAlignCol(1, myCenter);
    ShowHeading(grid);
}

}  // namespace qv
