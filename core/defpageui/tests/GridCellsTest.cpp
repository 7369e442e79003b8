// The cell interface on a real definition grid: layout, cells, marks, clip settings.

#include <gtest/gtest.h>

#include "controls/lists/ParaEditGrid.h"
#include "core/defpageui/GridCells.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

// The tests drive a fresh ParaEditGrid through GridCells, and the first reads most results back
// from the grid itself, so a wrapper that only remembered values would fail. LayOut runs first
// because it sets the columns, captions and row limit that the later checks rely on.
class GridCellsTest : public test::MachineRootTest {};

// The last LayOut argument scales widths against 96, so 192 turns 336 into 672. Row 0 holds the
// captions: row 3 is therefore the grid's mark 2, and ClearCells empties (1, 2) but keeps "Text"
// at (1, 0).
TEST_F(GridCellsTest, LaysOutScaledColumnsAndFillsTheGrid) {
    ParaEditGrid grid;
    GridCells cells(grid);
    cells.LayOut({{"No", 40}, {"Text", 336, CellAlign::Left, 40}, {"Attr", 40, CellAlign::Center, 1, CellCase::Upper, CellChars::Alpha}},
                 1, 500, 192);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.GetColWidths(1), 672);
    EXPECT_EQ(grid.GetColMaxLen(1), 40);
    EXPECT_EQ(grid.GetColCharCase(2), ecUpperCase);
    EXPECT_EQ(grid.GetColEditMask(2), myCharAlpha);
    EXPECT_EQ(grid.GetAlignCol(2), myCenter);
    EXPECT_EQ(cells.Cell(1, 0), "Text");
    EXPECT_EQ(cells.MaxRow(), 500);

    cells.SetRowCount(4);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.GetCells(0, 3), "3");
    cells.SetCell(1, 2, "\xB1\xED");  // GB2312 bytes pass unchanged
    EXPECT_EQ(grid.GetCells(1, 2), "\xB1\xED");

    cells.SetRow(3);
    cells.SetMark(3);
    EXPECT_TRUE(grid.GetXzMark(2));
    EXPECT_TRUE(cells.Marked(3));
    cells.ClearMarks();
    EXPECT_FALSE(cells.Marked(3));

    cells.SetClip(0, 1);
    EXPECT_EQ(grid.ClipKind, 0);
    EXPECT_EQ(grid.ClipCol, 1);

    cells.ClearCells();
    EXPECT_EQ(grid.GetCells(1, 2), "");
    EXPECT_EQ(grid.GetCells(1, 0), "Text");
}

// The limit leaves out the caption row: with a maximum of 3, asking for 20 rows gives 3 + 1 = 4.
TEST_F(GridCellsTest, RowCountNeverPassesMaxRow) {
    ParaEditGrid grid;
    GridCells cells(grid);
    cells.LayOut({{"No", 40}, {"Text", 100}}, 1, 3, 96);
    cells.SetRowCount(20);
    EXPECT_EQ(cells.RowCount(), 4);
}

}  // namespace
}  // namespace qv
