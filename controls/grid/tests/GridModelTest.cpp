/*
 * Drives the grid's logic without a window: counts and limits, attributes of columns, rows and
 * cells, the pixel geometry, and the moves of the current cell. A subclass overrides the hooks for
 * repainting and notification and records the calls, so a test can check what the model asks for
 * as well as what it stores. The geometry follows from a fixed client area and the default sizes
 * of 64 by 24 pixels with lines of 1. Most tests start from the new grid of five by five cells
 * with one fixed column and row.
 */
#include "controls/grid/GridModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ui::TColor;

// A grid without a window that records what it would repaint and tell its owner.
class RecordingModel : public GridModel {
public:
    // The pixel and page numbers in the tests below are derived from this size; changing it
    // changes them all.
    RecordingModel() { SetGridClientSize(400, 300); }
    std::vector<std::string> log;
    int repaints = 0;
    std::vector<TGridRect> repaintedBlocks;
    bool refuseSelect = false;

    using GridModel::MoveByKey;
    using GridModel::TopLeftMoved;

protected:
    void InvalidateGrid() override { ++repaints; }
    void InvalidateGridRect(const TGridRect& cells) override { repaintedBlocks.push_back(cells); }
    // The top row is read at the moment of the call, so an entry shows whether the hook ran before
    // or after the move.
    void TopLeftChangeding() override { log.push_back("changing " + std::to_string(TopRow())); }
    void TopLeftChanged() override { log.push_back("changed " + std::to_string(TopRow())); }
    void Click() override { log.push_back("click"); }
    // Stands for an owner that may refuse a new current cell; false keeps the old one.
    bool SelectCell(int col, int row) override { return !refuseSelect; }
};

class GridModelTest : public ::testing::Test {
protected:
    RecordingModel grid;
};

// ---------------------------------------------------------------- counts and limits

TEST_F(GridModelTest, NewGridHasFiveByFiveWithOneFixedAndNoLimits) {
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.FixedRows(), 1);
    // For both limits 0 means that there is none.
    EXPECT_EQ(grid.MaxRow(), 0);
    EXPECT_EQ(grid.MaxCol(), 0);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.DefaultEditMask(), myNoCare);
    EXPECT_EQ(grid.SelectColor(), 0x00FFFF);
}

TEST_F(GridModelTest, CountsBelowTheFixedOnesAreRaisedOrLowerTheFixedColumns) {
    // The two directions differ. Rows are raised to one above the fixed row, 0 becoming 2, while a
    // column count of 1 is taken as it is and the fixed columns give way.
    grid.SetRowCount(0);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    grid.SetColCount(1);
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.FixedCols(), 0);
}

TEST_F(GridModelTest, MaxRowCapsDataRowsAndARefusedCountChangesNothing) {
    grid.SetFixedRows(3);  // needs RowCount above it first
    // The limit counts data rows without the fixed ones: 3 + 500 = 503 is still accepted and 504
    // is ignored, without an error or a repaint.
    grid.SetMaxRow(500);
    grid.SetRowCount(503);
    EXPECT_EQ(grid.RowCount(), 503);
    grid.SetRow(200);
    const int repaints = grid.repaints;
    grid.SetRowCount(504);
    EXPECT_EQ(grid.RowCount(), 503);
    EXPECT_EQ(grid.Row(), 200);
    EXPECT_EQ(grid.repaints, repaints);
}

TEST_F(GridModelTest, RefusedColCountLeavesFixedColumnsAndCurrentCell) {
    grid.SetColCount(4);
    // Three data columns and one fixed are all in use, so a count of 6 is refused before it can
    // touch the fixed columns or the current cell.
    grid.SetMaxCol(3);
    grid.SetCol(3);
    grid.SetColCount(6);
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.Col(), 3);
}

TEST_F(GridModelTest, LimitsBelowTheDataAlreadyThereAreRaisedToIt) {
    grid.SetRowCount(11);
    // Eleven rows less the fixed one are ten data rows, so 3 is raised to 10. Only 0 goes below
    // the data, because it lifts the limit.
    grid.SetMaxRow(3);
    EXPECT_EQ(grid.MaxRow(), 10);
    grid.SetMaxRow(0);
    EXPECT_EQ(grid.MaxRow(), 0);
    grid.SetMaxCol(2);
    EXPECT_EQ(grid.MaxCol(), 4);
}

TEST_F(GridModelTest, MinColCountIsCutToTheCountsOrDropped) {
    grid.SetColCount(6);
    // A minimum of 1 would leave only the fixed column, so it is dropped to 0; 9 is cut to the six
    // columns there are.
    grid.SetMinColCount(1);
    EXPECT_EQ(grid.MinColCount(), 0);
    grid.SetMinColCount(9);
    EXPECT_EQ(grid.MinColCount(), 6);
    grid.SetMinColCount(3);
    EXPECT_EQ(grid.NavigableColCount(), 3);
    grid.SetColCount(2);  // a later smaller grid keeps the keyboard inside it
    EXPECT_EQ(grid.NavigableColCount(), 2);
}

TEST_F(GridModelTest, MinFixedColsIsCutToFixedColsAndResetsTheCurrentCell) {
    grid.SetColCount(6);
    grid.SetFixedCols(3);
    grid.SetCol(5);
    // 7 is cut to the three fixed columns, and the current cell goes from column 5 back to 3, the
    // first that is not fixed.
    grid.SetMinFixedCols(7);
    EXPECT_EQ(grid.MinFixedCols(), 3);
    EXPECT_EQ(grid.Col(), 3);
    grid.SetMinFixedCols(-2);
    EXPECT_EQ(grid.MinFixedCols(), 0);
}

TEST_F(GridModelTest, BadFixedCountsAndExtentIndexesRaiseTheGridErrors) {
    // The English text is for the log; the exception box shows the Chinese one.
    struct Case {
        // The call is kept in a function so that it runs inside the try block below. The lambdas
        // refer to the fixture's grid, so all the cases work on the same one.
        std::function<void()> call;
        const char* message;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {[&] { grid.SetFixedCols(-1); }, "Grid index out of range", "表格下标越界"},
        {[&] { grid.SetFixedCols(5); }, "Fixed column count must be less than column count", "固定列数必须小于列数"},
        {[&] { grid.SetFixedRows(5); }, "Fixed row count must be less than row count", "固定行数必须小于行数"},
        {[&] { grid.SetColWidths(5, 10); }, "Grid index out of range", "表格下标越界"},
        {[&] { grid.SetRowHeights(-1, 10); }, "Grid index out of range", "表格下标越界"},
        {[&] { grid.SetTabStops(5, false); }, "Grid index out of range", "表格下标越界"},
        {[&] { grid.MoveCurrent(5, 1, true, true); }, "Grid index out of range", "表格下标越界"},
        {[&] { grid.SetColCount(kMaxExtentEntries + 1); }, "Grid too large for operation", "表格太大,不能进行该操作"},
        {[&] { grid.AdjustSize(3, -3, true); }, "Too many rows or columns deleted", "删除的行或列太多"},
        {[&] { grid.SetColMaxLen(-1, 3); }, "List index out of bounds (-1)", "列表下标越界 (-1)"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(ui::ExceptionMessage(std::current_exception()), Gb(c.shown)) << c.message;
        }
    }
    // After all the refused calls the grid must still be as it was when new.
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.Col(), 1);
}

TEST_F(GridModelTest, ExtentTablesFallBackToTheDefaultsAndFollowTheCounts) {
    EXPECT_EQ(grid.GetColWidths(2), 64);
    // Reading past the end gives the default, whereas writing there raises an error.
    EXPECT_EQ(grid.GetColWidths(99), 64);
    grid.SetColWidths(2, 100);
    grid.SetColCount(8);
    EXPECT_EQ(grid.GetColWidths(2), 100);
    EXPECT_EQ(grid.GetColWidths(7), 64);
    grid.SetDefaultColWidth(50);  // discards the table
    EXPECT_EQ(grid.GetColWidths(2), 50);
    EXPECT_TRUE(grid.GetTabStops(3));
    grid.SetTabStops(3, false);
    EXPECT_FALSE(grid.GetTabStops(3));
}

TEST_F(GridModelTest, MovingAColumnTakesItsWidthTabStopAndTheCurrentCell) {
    grid.SetColWidths(1, 11);
    grid.SetColWidths(3, 33);
    grid.SetTabStops(1, false);
    grid.SetCol(1);
    // Column 1 is taken out and put back at 3, so the old 2 and 3 move down by one: width 33 ends
    // up at 2 and width 11 at 3. The tab stop and the current cell go with the moved column.
    grid.MoveColumn(1, 3);
    EXPECT_EQ(grid.GetColWidths(3), 11);
    EXPECT_EQ(grid.GetColWidths(2), 33);
    EXPECT_FALSE(grid.GetTabStops(3));
    EXPECT_EQ(grid.Col(), 3);
    grid.DeleteColumn(3);
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.GetColWidths(2), 33);
}

// ---------------------------------------------------------------- attributes

TEST_F(GridModelTest, EditPermissionAppliesOnlyInAFixedGridColumnFirst) {
    // These entries are stored at once but have no effect until FixedGrid is set, so the same ones
    // are checked both before and after.
    grid.SetEditCol(2, false);
    grid.SetEditRow(3, true);
    grid.SetEditCol(3, true);
    grid.SetEditRow(2, false);
    EXPECT_TRUE(grid.GetEditCell(2, 3)) << "FixedGrid clear: every cell editable";
    EXPECT_TRUE(grid.GetEditCol(2));
    grid.SetFixedGrid(true);
    struct Case {
        int col, row;
        bool editable;
    };
    for (const Case& c : std::vector<Case>{
             {2, 3, false},  // column false decides over row true
             {3, 2, true},   // column true decides over row false
             {1, 2, false},  // no column entry: the row decides
             {1, 3, true},
             {1, 1, true},  // nothing set
         }) {
        EXPECT_EQ(grid.GetEditCell(c.col, c.row), c.editable) << c.col << "," << c.row;
    }
    EXPECT_FALSE(grid.GetEditCol(2));
    EXPECT_FALSE(grid.GetEditRow(2));
    // With the row entries gone nothing forbids cell 1,2 any more, as column 1 has no entry of its
    // own.
    grid.ClearEditRow();
    EXPECT_TRUE(grid.GetEditCell(1, 2));
}

TEST_F(GridModelTest, CellRulesTakeTheColumnThenTheRowThenTheDefault) {
    grid.SetDefaultMaxLen(20);
    grid.SetDefaultEditMask(myFloat);
    grid.SetColMaxLen(2, 8);  // applies with FixedGrid clear too
    grid.SetRowMaxLen(3, 4);
    grid.SetRowEditMask(3, myNumber);
    grid.SetColCharCase(1, ecUpperCase);
    grid.SetRowCharCase(1, ecLowerCase);
    // Each rule is looked up for itself. Cell 2,3 takes its length 8 from the column, but its mask
    // from the row, because column 2 has no mask.
    EXPECT_EQ(grid.GetCellMaxLen(2, 3), 8);
    EXPECT_EQ(grid.GetCellMaxLen(1, 3), 4);
    EXPECT_EQ(grid.GetCellMaxLen(1, 1), 20);
    EXPECT_EQ(grid.GetCellEditMask(2, 3), myNumber);
    EXPECT_EQ(grid.GetCellEditMask(2, 2), myFloat);
    EXPECT_EQ(grid.GetCellCharCase(1, 1), ecUpperCase);
    EXPECT_EQ(grid.GetCellCharCase(2, 1), ecLowerCase);
    EXPECT_EQ(grid.GetColMaxLen(4), 20);
}

TEST_F(GridModelTest, NegativeIndexesRaiseOnWritesAndFallBackOnReads) {
    try {
        grid.SetColMaxLen(-1, 3);
        ADD_FAILURE();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
    EXPECT_THROW(grid.SetColorRow(-2, ui::clRed), EListError);
    EXPECT_THROW(grid.ResetColorCell(1, -1), EListError);
    // Reads do not raise: a negative index gives the default, here 0 for the length and the window
    // colour for the row.
    EXPECT_EQ(grid.GetColMaxLen(-1), 0);
    EXPECT_EQ(grid.GetColorRow(-1), ui::clWindow);
}

TEST_F(GridModelTest, ClearMyParaLeavesAlignmentAndColours) {
    grid.SetAlignCol(2, myRight);
    grid.SetColorCol(2, ui::clRed);
    grid.SetColMaxLen(2, 5);
    // Needed for the last check on column 2: with FixedGrid clear GetEditCol would be true even if
    // the permission had not been cleared.
    grid.SetFixedGrid(true);
    grid.SetEditCol(2, false);
    grid.ClearMyPara();
    EXPECT_EQ(grid.GetAlignCol(2), myRight);
    EXPECT_EQ(grid.GetColorCol(2), ui::clRed);
    EXPECT_EQ(grid.GetColMaxLen(2), 0);
    EXPECT_TRUE(grid.GetEditCol(2));
    EXPECT_EQ(grid.GetAlignCol(3), myLeft);
}

TEST_F(GridModelTest, PainterColoursFollowCellThenFixedThenColumnThenRow) {
    const TColor yellow = ui::clYellow;
    grid.SetColorRow(2, yellow);
    grid.SetColorCol(3, ui::clAqua);
    grid.SetColorCell(4, 2, ui::clRed);
    grid.SetColorCell(0, 3, ui::clLime);
    grid.SetSelectFontColor(ui::clBlue);
    struct Case {
        int col, row;
        TColor back, font;
    };
    // The select font goes with any colour that was set, so cell 1,1 without one keeps the window
    // text colour. A row colour does not reach the fixed column, but a colour set on the fixed
    // cell itself does.
    for (const Case& c : std::vector<Case>{
             {1, 2, yellow, ui::clBlue},                   // row colour, select font
             {0, 2, ui::clBtnFace, ui::clWindowText},      // fixed cell of a coloured row
             {3, 2, ui::clAqua, ui::clBlue},               // column before row
             {4, 2, ui::clRed, ui::clBlue},                // cell before everything
             {0, 3, ui::clLime, ui::clBlue},               // a cell colour colours a fixed cell
             {1, 1, ui::clWindow, ui::clWindowText},       // nothing set
         }) {
        EXPECT_EQ(grid.GetColorCellComplete(c.col, c.row), c.back) << c.col << "," << c.row;
        EXPECT_EQ(grid.GetFontColorCellComplete(c.col, c.row), c.font) << c.col << "," << c.row;
    }
    grid.ResetColorRow(2);
    EXPECT_EQ(grid.GetColorCellComplete(1, 2), ui::clWindow);
    const int repaints = grid.repaints;
    grid.ResetColorCell(2, 4);  // never coloured: only a repaint
    EXPECT_EQ(grid.repaints, repaints + 1);
    EXPECT_EQ(grid.GetColorCell(2, 4), ui::clWindow);
}

TEST_F(GridModelTest, MinFixedColsPaintsFewerColumnsAsFixed) {
    grid.SetColCount(6);
    grid.SetFixedCols(3);
    // Of the three fixed columns only column 0 is still painted as fixed in the data rows. In the
    // header row column 1 stays fixed, because there the row decides.
    grid.SetMinFixedCols(1);
    EXPECT_TRUE(grid.is_fixed(0, 2));
    EXPECT_FALSE(grid.is_fixed(1, 2));
    EXPECT_TRUE(grid.is_fixed(1, 0));
    EXPECT_EQ(grid.GetColorCellComplete(1, 2), ui::clWindow);
}

TEST_F(GridModelTest, ModifiedFlagCallsOnModifyOnlyWhenAsked) {
    int calls = 0;
    grid.OnModify = [&] { ++calls; };
    // Setting the flag directly is silent; only Modify tells the owner.
    grid.SetMyModify(true);
    EXPECT_TRUE(grid.MyModify());
    EXPECT_EQ(calls, 0);
    grid.Modify();
    EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------- geometry

TEST_F(GridModelTest, DrawInfoCountsFullyVisibleCellsOfTheClientArea) {
    grid.SetColCount(20);
    grid.SetRowCount(100);
    const GridDrawInfo info = grid.CalcDrawInfo();
    // 400 wide: fixed 65, then 65 per column; 5 full columns end at 390.
    EXPECT_EQ(info.Horz.FixedBoundary, 65);
    EXPECT_EQ(info.Horz.LastFullVisibleCell, 5);
    EXPECT_EQ(info.Horz.FullVisBoundary, 390);
    EXPECT_EQ(info.Horz.GridBoundary, 400);
    // 300 high: fixed 25, then 25 per row; rows 1..11 fit exactly.
    EXPECT_EQ(info.Vert.LastFullVisibleCell, 11);
    EXPECT_EQ(grid.VisibleRowCount(), 11);
    // The furthest top left cell that still shows the last one in full: 99 - 11 + 1 = 89 for the
    // rows and 19 - 5 + 1 = 15 for the columns.
    EXPECT_EQ(grid.CalcMaxTopLeft({19, 99}, info).Y, 89);
    EXPECT_EQ(grid.CalcMaxTopLeft({19, 99}, info).X, 15);
}

TEST_F(GridModelTest, CellRectsSkipScrolledColumnsAndMouseCoordFindsCells) {
    grid.SetColCount(20);
    grid.SetRowCount(100);
    // Column 3 now follows the fixed column directly, at x = 65. Column 8 is five further on, at
    // 65 + 5 * 65 = 390, and has only 10 pixels left.
    grid.SetLeftCol(3);
    EXPECT_EQ(grid.CellRect(0, 0), ui::Rect(0, 0, 64, 24));
    EXPECT_EQ(grid.CellRect(3, 2), ui::Rect(65, 50, 129, 74));
    EXPECT_TRUE(grid.CellRect(2, 2).IsEmpty()) << "scrolled out to the left";
    EXPECT_EQ(grid.CellRect(8, 1), ui::Rect(390, 25, 400, 49)) << "clipped to the client";
    // The box spans the fixed column and columns 3 and 4, leaving out the hidden 1 and 2: 65 + 65
    // + 64 = 194.
    EXPECT_EQ(grid.BoxRect(0, 1, 4, 1), ui::Rect(0, 25, 194, 49));
    EXPECT_EQ(grid.MouseCoord(70, 30), (TGridCoord{3, 1}));
    EXPECT_EQ(grid.MouseCoord(64, 24), (TGridCoord{0, 0})) << "a line belongs to the cell before it";
    EXPECT_EQ(grid.MouseCoord(-1, 30), (TGridCoord{-1, -1}));
}

TEST_F(GridModelTest, ColumnGripsLieInTheHeaderRowsFixedColumnsIncluded) {
    grid.SetColCount(8);
    grid.SetFixedCols(2);
    grid.SetOptions(TGridOptions::FromBits(grid.Options().Bits() | goColSizing | goRowSizing));
    const SizingHit fixedEdge = grid.CalcSizingState(64, 10);
    EXPECT_EQ(fixedEdge.State, gsColSizing);
    EXPECT_EQ(fixedEdge.Index, 0);
    EXPECT_EQ(fixedEdge.Pos, 64);
    // The line after column 2 is at 3 * 65 - 1 = 194, and a grip sizes the column before its line.
    EXPECT_EQ(grid.CalcSizingState(194, 10).Index, 2);
    EXPECT_EQ(grid.CalcSizingState(64, 40).State, gsNormal) << "below the header rows";
    EXPECT_EQ(grid.CalcSizingState(100, 10).State, gsNormal) << "inside a column";
}

TEST_F(GridModelTest, RowGripsOnlyAtTheLeftmostPixelColumn) {
    grid.SetRowCount(10);
    grid.SetOptions(TGridOptions::FromBits(grid.Options().Bits() | goRowSizing));
    // Row 1 ends with its line at 2 * 25 - 1 = 49. The same height at x = 5 is no grip.
    const SizingHit hit = grid.CalcSizingState(0, 49);
    EXPECT_EQ(hit.State, gsRowSizing);
    EXPECT_EQ(hit.Index, 1);
    EXPECT_EQ(grid.CalcSizingState(5, 49).State, gsNormal);
}

// ---------------------------------------------------------------- current cell and window

TEST_F(GridModelTest, TheOwnerHearsOfAMoveBeforeWithTheOldTopRowThenAfterWithTheNew) {
    grid.SetRowCount(100);
    grid.SetTopRow(10);
    EXPECT_THAT(grid.log, ElementsAre("changing 1", "changed 10"));
}

TEST_F(GridModelTest, SelectionChangesRepaintOnlyTheDifference) {
    grid.SetColCount(10);
    grid.SetRowCount(10);
    grid.SetSelection({1, 1, 3, 3});
    // The first selection has left its own repaints behind; they must go so that only the second
    // change is counted.
    grid.repaintedBlocks.clear();
    grid.SetSelection({1, 1, 3, 4});
    // Only row 4 is new, so just its columns 1 to 3 are painted again.
    EXPECT_THAT(grid.repaintedBlocks, ElementsAre(TGridRect{1, 4, 3, 4}));
    EXPECT_EQ(grid.GetSelection(), (TGridRect{1, 1, 3, 4}));
}

TEST_F(GridModelTest, CurrentCellOutsideTheGridRaisesAndAVetoKeepsIt) {
    EXPECT_THROW(grid.SetRow(5), EKvlInvalidGridOperation);
    EXPECT_EQ(grid.Row(), 1);
    grid.refuseSelect = true;
    grid.SetRow(3);
    EXPECT_EQ(grid.Row(), 1);
    grid.refuseSelect = false;
    grid.SetRow(4);
    EXPECT_EQ(grid.Row(), 4);
    // The refused move to row 3 still gives a click, the move to row 4 gives the other, and the
    // call that raised gives none.
    EXPECT_THAT(grid.log, ElementsAre("click", "click"));
}

TEST_F(GridModelTest, KeysStayInsideTheNavigableColumns) {
    grid.SetColCount(6);
    grid.SetRowCount(4);
    grid.SetMinColCount(3);
    struct Step {
        ui::Word key;
        ui::TShiftState shift;
        TGridCoord expected;
    };
    // The steps build on each other, each starting where the last one ended. With three navigable
    // columns and one fixed, the keys reach columns 1 and 2 only, so Tab in column 2 goes on to
    // column 1 of the next row.
    const std::vector<Step> steps = {
        {ui::VK_END, {}, {2, 1}},
        {ui::VK_TAB, {}, {1, 2}},
        {ui::VK_END, ui::ssCtrl, {2, 3}},
        {ui::VK_TAB, {}, {1, 1}},  // past the last row: the first data row
        {ui::VK_TAB, ui::ssShift, {2, 3}},
        {ui::VK_HOME, ui::ssCtrl, {1, 1}},
    };
    for (const Step& s : steps) {
        grid.MoveByKey(s.key, s.shift);
        EXPECT_EQ((TGridCoord{grid.Col(), grid.Row()}), s.expected) << "key " << s.key;
    }
    grid.MoveCurrent(5, 1, true, true);  // the mouse may go further
    // Column 5 lies outside the keyboard's range, so the next key goes down a row and also pulls
    // the column back to 2.
    grid.MoveByKey(ui::VK_DOWN, {});
    EXPECT_EQ((TGridCoord{grid.Col(), grid.Row()}), (TGridCoord{2, 2}));
}

TEST_F(GridModelTest, ShiftTabSkipsColumnsThatAreNoTabStopsAndMovesTheAnchor) {
    grid.SetColCount(6);
    grid.SetTabStops(3, false);
    grid.SetTabStops(2, false);
    grid.SetCol(4);
    grid.MoveByKey(ui::VK_TAB, ui::ssShift);
    EXPECT_EQ(grid.Col(), 1);
    // Both corners of the selection are on the new cell; had the anchor stayed at column 4, the
    // block would reach from 1 to 4.
    EXPECT_EQ(grid.GetSelection(), (TGridRect{1, 1, 1, 1}));
}

TEST_F(GridModelTest, PageDownMovesTopRowAndRowByAPage) {
    grid.SetRowCount(100);
    grid.MoveByKey(ui::VK_NEXT, {});
    // Eleven rows fit, but a page moves by ten: from 1 to 11, so the last row of the old page
    // becomes the top of the new one.
    EXPECT_EQ(grid.TopRow(), 11);
    EXPECT_EQ(grid.Row(), 11);
    grid.MoveByKey(ui::VK_END, ui::ssCtrl);
    EXPECT_EQ(grid.Row(), 99);
    // Row 99 is the last of eleven visible rows, which puts 99 - 11 + 1 = 89 at the top.
    EXPECT_EQ(grid.TopRow(), 89);
}

}  // namespace
}  // namespace qv
