// The windowless cells and lines keep what a page lays out and fills.

#include <gtest/gtest.h>

#include "core/defpages/MemoryCells.h"
#include "core/defpages/MemoryLines.h"

namespace qv {
namespace {

// Column 0 holds the row numbers, so "Text" is column 1 and "Kind" column 2 in the calls below.
std::vector<PageColumn> ThreeColumns() {
    return {{"No", 40}, {"Text", 300, CellAlign::Left, 40}, {"Kind", 40, CellAlign::Center, 1, CellCase::Upper}};
}

// The row count includes heading row 0, so one data row makes 2.
TEST(MemoryCellsTest, LayOutKeepsHeadingsAndOneNumberedDataRow) {
    MemoryCells cells;
    cells.LayOut(ThreeColumns(), 1, 500, 120);
    EXPECT_EQ(cells.ColCount(), 3);
    EXPECT_EQ(cells.RowCount(), 2);
    EXPECT_EQ(cells.Cell(1, 0), "Text");
    EXPECT_EQ(cells.Cell(0, 1), "1");
    EXPECT_EQ(cells.PixelsPerInch(), 120);
}

// The limit of 3 counts data rows: asking for 10 rows gives 4 with the heading. A write to row 4
// is dropped and reads back empty.
TEST(MemoryCellsTest, RowCountStaysWithinMaxRowAndDropsCellsBelow) {
    MemoryCells cells;
    cells.LayOut(ThreeColumns(), 1, 3, 96);
    cells.SetRowCount(10);
    EXPECT_EQ(cells.RowCount(), 4);
    cells.SetCell(1, 3, "x");
    cells.SetCell(1, 4, "outside");
    EXPECT_EQ(cells.Cell(1, 4), "");
    // Shrinking to 3 rows discards row 3. Growing again brings back an empty row with its number,
    // not the old "x".
    cells.SetRowCount(3);
    cells.SetRowCount(4);
    EXPECT_EQ(cells.Cell(1, 3), "");
    EXPECT_EQ(cells.Cell(0, 3), "3");
}

// Marks are kept apart from the texts, so clearing the cells leaves them and `ClearMarks` has to
// be called as well.
TEST(MemoryCellsTest, ClearCellsKeepsHeadingsAndRowNumbers) {
    MemoryCells cells;
    cells.LayOut(ThreeColumns(), 1, 500, 96);
    cells.SetCell(2, 1, "W");
    cells.SetMark(1);
    cells.ClearCells();
    EXPECT_EQ(cells.Cell(2, 1), "");
    EXPECT_EQ(cells.Cell(2, 0), "Kind");
    EXPECT_EQ(cells.Cell(0, 1), "1");
    EXPECT_TRUE(cells.Marked(1));
    cells.ClearMarks();
    EXPECT_FALSE(cells.Marked(1));
}

// Five rows give data rows 1 to 4, so row 9 becomes 4. Column 0 holds the row numbers, so it
// becomes column 1.
TEST(MemoryCellsTest, CurrentCellStaysInsideTheDataRows) {
    MemoryCells cells;
    cells.LayOut(ThreeColumns(), 1, 500, 96);
    cells.SetRowCount(5);
    cells.SetRow(9);
    cells.SetCol(0);
    EXPECT_EQ(cells.Row(), 4);
    EXPECT_EQ(cells.Col(), 1);
}

TEST(MemoryLinesTest, CaretStaysInsideTheText) {
    MemoryLines lines;
    lines.SetLines({"A1=B1", "", "C2"});
    lines.SetCaret(7, 9);
    EXPECT_EQ(lines.CaretLine(), 2);
    EXPECT_EQ(lines.CaretColumn(), 2);
    std::vector<std::string> read;
    ASSERT_TRUE(lines.GetLines(read));
    EXPECT_EQ(read.size(), 3u);
}

}  // namespace
}  // namespace qv
