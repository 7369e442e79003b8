// Cell storage, row and column views, and the paged mode's window of the string grid.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/grid/tests/GridTestSupport.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using test::GridWindow;

// A new grid has five columns, so a row view counts five cells. Emptying column 1 leaves the one
// gap that Add fills, and the next Add finds none and answers -1. Assign with three texts
// overwrites columns 0 to 2 and leaves c3 and c4 alone.
TEST(StringGridTest, RowViewsAddIntoTheFirstEmptyCellAndAssignOnlyWhatTheyGet) {
    TKvlStringGrid grid;
    TKvlStringGridStrings& row = grid.GetRows(2);
    EXPECT_EQ(row.GetCount(), 5);
    for (int c = 0; c < 5; ++c) grid.SetCells(c, 2, "c" + std::to_string(c));
    grid.SetCells(1, 2, "");  // no object: the cell is gone
    // The span reaches to the last stored column, 4, so the gap at column 1 does not shorten it.
    EXPECT_EQ(grid.Store().ColumnSpan(2), 5);
    EXPECT_EQ(row.Add("new"), 1);
    EXPECT_EQ(row.Add("full"), -1);
    row.Assign(std::vector<std::string>{"a", "b", "c"});
    EXPECT_THAT(row.Strings(), ElementsAre("a", "b", "c", "c3", "c4"));
    EXPECT_EQ(&grid.GetRows(2), &row) << "a view is kept";
    grid.GetCols(3).Clear();
    EXPECT_EQ(grid.GetCells(3, 2), "");
    try {
        row.Insert(0, "x");
        ADD_FAILURE();
    } catch (const EKvlInvalidGridOperation& e) {
        EXPECT_STREQ(e.what(), "Cannot insert or delete rows from grid");
    }
    EXPECT_THROW(grid.GetCols(1).Delete(0), EKvlInvalidGridOperation);
}

TEST(StringGridTest, MovingRowsAndColumnsMovesTheirCells) {
    TKvlStringGrid grid;
    std::vector<std::string> events;
    grid.OnColumnMoved = [&](int from, int to) { events.push_back("col " + std::to_string(from) + ">" + std::to_string(to)); };
    grid.SetCells(1, 1, "a");
    grid.SetCells(2, 1, "b");
    int tag = 0;
    grid.SetObjects(1, 1, &tag);
    // Column 1 goes to place 3 and columns 2 and 3 each step one to the left, so "b" lands in 1
    // and "a" in 3, its object with it.
    grid.MoveColumn(1, 3);
    EXPECT_EQ(grid.GetCells(1, 1), "b");
    EXPECT_EQ(grid.GetCells(3, 1), "a");
    EXPECT_EQ(grid.GetObjects(3, 1), &tag);
    // The rows below move up by one; row 2 was empty, so row 1 reads empty afterwards.
    grid.DeleteRow(1);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.GetCells(3, 1), "");
    EXPECT_THAT(events, ElementsAre("col 1>3"));
}

TEST(StringGridTest, NegativeRowsReadEmptyAndRefuseToBeWritten) {
    TKvlStringGrid grid;
    grid.SetCells(1, 1, "x");
    // With the top row moved, an index reckoned from the window could turn -1 into some real row;
    // the test shows that it does not.
    grid.SetTopRow(2);
    EXPECT_EQ(grid.GetCells(1, -1), "") << "not some other row of the window";
    try {
        grid.SetCells(1, -1, "y");
        ADD_FAILURE();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
}

TEST(StringGridTest, SetEditTextWithTheSameTextStoresNothingButTellsTheOwner) {
    test::ProbeGrid grid;
    std::vector<std::string> told;
    grid.OnSetEditText = [&](int col, int row, const std::string& value) { told.push_back(value); };
    grid.SetCells(1, 1, "same");
    // Storing the first text may have counted a repaint, so the count starts again here.
    grid.cellRepaints = 0;
    grid.CommitText(1, 1, "same");
    EXPECT_EQ(grid.cellRepaints, 0);
    grid.CommitText(1, 1, "other");
    EXPECT_EQ(grid.cellRepaints, 1);
    EXPECT_THAT(told, ElementsAre("same", "other"));
}

// A grid of 1000 data rows paged through a window of 40 by an owner that keeps every row.
class FileGridTest : public ::testing::Test {
protected:
    // Row 0 is the header, so 1001 entries let a data row's number serve as its index in file. The
    // last LoadWindow call is needed because the handlers fill the window only when it moves.
    FileGridTest() : file(1001) {
        grid.SetColCount(4);
        grid.SetRowCount(1001);
        grid.SetFileGrid(true);
        grid.SetOptions(TGridOptions::FromBits(grid.Options().Bits() | goEditing));
        for (int r = 1; r <= 1000; ++r) file[r] = "r" + std::to_string(r);
        // Called while TopRow still gives the old window, the last moment at which its texts can
        // be saved. The RowCount limit matters near the end: from top row 990 only rows 990 to
        // 1000 are read.
        grid.OnTopLeftChangeding = [this] {
            grid.log.push_back("changing " + std::to_string(grid.TopRow()));
            for (int r = grid.TopRow(); r < grid.TopRow() + kFileGridWindowRows && r < grid.RowCount(); ++r) {
                file[r] = grid.GetCells(1, r);
            }
        };
        // By now TopRow is the new one, so the same storage is refilled with other rows.
        grid.OnTopLeftChanged = [this] {
            grid.log.push_back("changed " + std::to_string(grid.TopRow()));
            LoadWindow();
        };
        LoadWindow();
    }
    void LoadWindow() {
        for (int r = grid.TopRow(); r < grid.TopRow() + kFileGridWindowRows && r < grid.RowCount(); ++r) {
            grid.SetCells(1, r, file[r]);
        }
    }

    GridWindow w;
    // Declared after w, since it binds to a member of w.
    test::ProbeGrid& grid = w.grid;
    std::vector<std::string> file;
};

TEST_F(FileGridTest, RowsOfTheWindowLiveFromTheFirstStorageRowOnOthersReadEmpty) {
    // The window now covers rows 100 to 139. Row 100 sits in storage row 1, right below the
    // header, and row 139 in storage row 40; row 140 is the first one past the end.
    grid.SetTopRow(100);
    EXPECT_EQ(grid.GetCells(1, 100), "r100");
    EXPECT_EQ(grid.Store().Text(1, 1), "r100");
    EXPECT_EQ(grid.GetCells(1, 139), "r139");
    EXPECT_EQ(grid.GetCells(1, 1), "") << "a data row far above the window";
    EXPECT_EQ(grid.GetCells(1, 140), "");
    grid.SetCells(1, 50, "lost?");  // refused, without an error
    EXPECT_EQ(grid.GetCells(1, 50), "");
    EXPECT_EQ(grid.GetRows(50).GetCount(), 0);
    grid.SetCells(1, 0, "title");
    // The header lies outside the paging, so its text survives a move that replaces every data row
    // in storage.
    grid.SetTopRow(300);
    EXPECT_EQ(grid.GetCells(1, 0), "title");
    EXPECT_EQ(grid.Store().Text(1, 0), "title");
    EXPECT_LE(grid.Store().RowSpan(), kFileGridWindowRows + 1);
}

TEST_F(FileGridTest, PageDownStoresTheEditedTextBeforeTheOwnerSavesTheOldWindow) {
    grid.SetRow(6);
    w.Key(Qt::Key_F2);
    w.Type("x");
    // Opening the editor and typing may log entries of their own, which the expected list must not
    // contain.
    grid.log.clear();
    w.Key(Qt::Key_PageDown);
    const int top = grid.TopRow();
    ASSERT_GT(top, 6);
    // The order is the point: the text must reach the cell before "changing", since the owner then
    // copies the old window into file. Committed any later, row 6 would be saved as "r6".
    EXPECT_THAT(grid.log, ElementsAre("set 1,6 r6x", "changing 1", "changed " + std::to_string(top)));
    EXPECT_EQ(file[6], "r6x");
    EXPECT_FALSE(w.EditorShown());
    EXPECT_TRUE(grid.MyModify());
    // Paging back reloads the window from file, so this shows that the edit outlived the paging.
    w.Key(Qt::Key_PageUp);
    EXPECT_EQ(grid.GetCells(1, 6), "r6x");
}

TEST_F(FileGridTest, AHorizontalScrollCommitsNothingButTellsTheOwner) {
    grid.SetColCount(30);
    grid.SetRow(3);
    w.Key(Qt::Key_F2);
    grid.log.clear();
    grid.SetLeftCol(5);
    // The top row stays 1 in both entries. The owner's handlers run for a move of the left column
    // too, while no "set" appears although F2 came before.
    EXPECT_THAT(grid.log, ElementsAre("changing 1", "changed 1"));
}

TEST_F(FileGridTest, TypingOnARowOutsideTheWindowBringsItIntoViewFirst) {
    // The window is now rows 500 to 539. The typed character has to bring row 1 back first, or its
    // cell would have no storage to go into; it then replaces "r1" as a whole.
    grid.SetTopRow(500);  // the current row 1 is far outside the window now
    grid.log.clear();
    w.Type("5");
    EXPECT_EQ(grid.TopRow(), 1);
    ASSERT_TRUE(w.EditorShown());
    EXPECT_EQ(grid.EditorCell(), (TGridCoord{1, 1}));
    EXPECT_EQ(grid.GetCells(1, 1), "5");
    EXPECT_TRUE(grid.MyModify());
}

TEST_F(FileGridTest, ScrollingAwayWhileEditingKeepsTheTextAndUnbindsTheEditor) {
    grid.SetRow(3);
    w.Key(Qt::Key_F2);
    w.Type("q");
    grid.log.clear();
    grid.ModifyScrollBar(ui::sbVertical, ui::scPosition, 60);
    // The new top row is read from the grid, as the test does not fix which row position 60 leads
    // to.
    EXPECT_THAT(grid.log, ElementsAre("set 1,3 r3q", "changing 1", "changed " + std::to_string(grid.TopRow())));
    EXPECT_EQ(file[3], "r3q");
    // An editor bound to no cell reports -1 for both column and row, so later keys cannot write
    // into the cell it has left.
    EXPECT_EQ(grid.EditorCell(), (TGridCoord{-1, -1}));
    EXPECT_FALSE(w.EditorShown());
    grid.log.clear();
    w.Key(Qt::Key_Up);  // the current cell comes back into view; nothing is written
    // Only entries that begin with "set" count here; scrolling back may well log "changing" and
    // "changed".
    EXPECT_TRUE(std::none_of(grid.log.begin(), grid.log.end(), [](const std::string& e) { return e.rfind("set", 0) == 0; }));
    EXPECT_EQ(grid.GetCells(1, 3), "r3q");
}

}  // namespace
}  // namespace qv
