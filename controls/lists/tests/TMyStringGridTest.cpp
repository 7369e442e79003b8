// Row marks of the list grid: clicks, Shift ranges, Ctrl toggles, F7, drags, single selection,
// the paged mode's numbering, and the owner's calls.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/lists/TMyStringGrid.h"
#include "controls/lists/tests/ListGridHost.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Tests how the list grid numbers its marked rows. Clicks and keys go through the host, owner
// calls go straight to the grid, and each test compares the stored marks, the count XzNum, the
// texts in column 0 and the counts passed to OnChangeXzNum. A mark of 0 means unmarked. Mark
// indexes count data rows from 0, so index i belongs to grid row i + 1. GridINI has to run before
// marks can be set; the fixture calls it and then clears told, so that a test sees its own events
// alone.
class TMyStringGridTest : public ::testing::Test {
protected:
    TMyStringGridTest() {
        g.SetColCount(3);
        g.SetAvRow(10);
        g.OnChangeXzNum = [this](int n) { told.push_back(n); };
        g.GridINI(0);
        told.clear();
    }
    // Marks of data rows 0 .. 9 (grid rows 1 .. 10).
    std::vector<int> Marks() const {
        std::vector<int> m;
        for (int i = 0; i < 10; ++i) m.push_back(g.GetXzMark(i));
        return m;
    }
    test::ListGridHost<TMyStringGrid> host;
    TMyStringGrid& g = host.grid;
    std::vector<int> told;
};

// The three clicks go to rows 5, 2 and 9. With NumSort the marks follow the row order, 2, 1, 3;
// without it they follow the clicks, 1, 2, 3. Taking row 2 out closes the gap in both cases, so
// rows 5 and 9 end up with 1 and 2.
TEST_F(TMyStringGridTest, CtrlClicksNumberInRowOrderOrInClickOrder) {
    struct Case {
        bool numSort;
        std::vector<int> afterThree;     // marks of grid rows 5, 2, 9
        std::vector<int> afterUnmark2;   // rows 5, 2, 9 after a Ctrl click on row 2 again
    };
    const Case cases[] = {
        {true, {2, 1, 3}, {1, 0, 2}},
        {false, {1, 2, 3}, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numSort);
        g.NumSort = c.numSort;
        g.ClearMark();
        for (int row : {5, 2, 9}) host.Click(1, row, Qt::ControlModifier);
        EXPECT_EQ((std::vector<int>{g.GetXzMark(4), g.GetXzMark(1), g.GetXzMark(8)}), c.afterThree);
        EXPECT_EQ(g.XzNum(), 3);
        EXPECT_EQ(g.GetCells(0, 9), "3");
        host.Click(1, 2, Qt::ControlModifier);
        EXPECT_EQ((std::vector<int>{g.GetXzMark(4), g.GetXzMark(1), g.GetXzMark(8)}), c.afterUnmark2);
        EXPECT_EQ(g.XzNum(), 2);
        EXPECT_EQ(g.GetCells(0, 2), "");
        EXPECT_EQ(told.back(), 2);
    }
}

// A second Shift click replaces the earlier range and measures from the same anchor: row 3 to row
// 6 gives four marks, then row 1 gives rows 1 to 3. Numbers run from the top even when the range
// was drawn upwards.
TEST_F(TMyStringGridTest, ShiftClickMarksTheRangeFromTheAnchorWhichStays) {
    host.Click(1, 3);
    host.Click(1, 6, Qt::ShiftModifier);
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 1, 2, 3, 4, 0, 0, 0, 0));
    EXPECT_EQ(g.XzNum(), 4);
    EXPECT_THAT(host.Column(0, 1, 7), ElementsAre("", "", "1", "2", "3", "4", ""));
    host.Click(1, 1, Qt::ShiftModifier);
    EXPECT_THAT(Marks(), ElementsAre(1, 2, 3, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(g.XzNum(), 3);
}

TEST_F(TMyStringGridTest, PlainClickAfterCtrlClicksLeavesOneMark) {
    host.Click(1, 2, Qt::ControlModifier);
    host.Click(1, 4, Qt::ControlModifier);
    host.Click(1, 7);
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 0, 0, 0, 0, 1, 0, 0, 0));
    EXPECT_EQ(g.XzNum(), 1);
}

// The key works as a switch: with nothing marked it marks the whole list, otherwise it clears. The
// numbers in column 0 have to follow both ways.
TEST_F(TMyStringGridTest, F7MarksAllOrNone) {
    host.Key(Qt::Key_F7);
    EXPECT_THAT(Marks(), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
    EXPECT_EQ(g.XzNum(), 10);
    EXPECT_EQ(g.GetCells(0, 10), "10");
    host.Key(Qt::Key_F7);
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(g.XzNum(), 0);
    EXPECT_EQ(g.GetCells(0, 10), "");
}

TEST_F(TMyStringGridTest, ShiftKeysMarkFromTheAnchorOrFromTheFirstRow) {
    // Fresh from GridINI(0): no anchor, so the range starts at the first row.
    host.Key(Qt::Key_Down, Qt::ShiftModifier);
    host.Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_THAT(Marks(), ElementsAre(1, 2, 3, 0, 0, 0, 0, 0, 0, 0));
    // A plain click sets a new anchor, so the range up to the last row starts at row 4 and has
    // seven marks.
    host.Click(1, 4);
    host.Key(Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(g.Row(), 10);
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 0, 1, 2, 3, 4, 5, 6, 7));
    // Once Shift is let go, the arrows move the single mark again.
    host.Key(Qt::Key_Up);
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 1, 0));
}

// Row 2 is switched on and off again while row 5 stays marked. The arrow key moves the current row
// from 2 to 3 but leaves the marks as they are, whereas without CtrlPress it would carry the
// single mark along.
TEST_F(TMyStringGridTest, CtrlPressMakesPlainClicksToggleAndArrowsMarkNothing) {
    g.CtrlPress = true;
    host.Click(1, 2);
    host.Click(1, 5);
    host.Click(1, 2);
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 0, 0, 1, 0, 0, 0, 0, 0));
    host.Key(Qt::Key_Down);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 0, 0, 1, 0, 0, 0, 0, 0));
}

// A drag from row 2 over row 4 to row 6 does not select a range; the mark of the row left behind
// is taken away, so one remains under the mouse.
TEST_F(TMyStringGridTest, DraggingMovesOneMarkAlong) {
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, host.CellCentre(1, 2));
    QTest::mouseMove(g.viewport(), host.CellCentre(1, 4));
    QTest::mouseMove(g.viewport(), host.CellCentre(1, 6));
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, host.CellCentre(1, 6));
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 0, 0, 0, 1, 0, 0, 0, 0));
    EXPECT_EQ(g.XzNum(), 1);
}

TEST_F(TMyStringGridTest, SingleSelectionMovesTheDotAndLeavesTheCount) {
    g.MultiSelect = false;
    // With single selection, clearing does not leave the list unmarked: the dot stands on row 1
    // and the count is 1.
    g.ClearMark();
    const std::string dot = Gb("●");
    EXPECT_EQ(g.GetCells(0, 1), dot);
    EXPECT_EQ(g.XzNum(), 1);
    host.Click(1, 3);
    EXPECT_EQ(g.GetCells(0, 1), "");
    EXPECT_EQ(g.GetCells(0, 3), dot);
    host.Click(1, 4, Qt::ControlModifier);  // a Ctrl click is a plain click here
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 0, 1, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(g.XzNum(), 1);
    host.Key(Qt::Key_F7);  // nothing special
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 0, 1, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(told.empty()) << "single selection tells no count";
}

// In this mode the number shown is a row's rank among all marked rows, whatever value the owner
// set. Twelve marks lie above the window, at 0, 3 and so on to 33, so data row 151 shows 13 and
// row 155 shows 14; the 7 given for row 151 reads back as 1.
TEST_F(TMyStringGridTest, PagedModeNumbersMarksByRankAfterThoseAboveTheWindow) {
    TMyStringGrid& big = g;
    big.SetFileGrid(true);
    big.SetAvRow(200);
    big.GridINI(0);
    for (int i = 0; i < 12; ++i) big.SetXzMark(i * 3, 1);
    big.SetXzMark(151, 7);
    big.SetXzMark(155, 1);
    big.SetTopRow(150);
    EXPECT_EQ(big.GetCells(0, 152), "13");
    EXPECT_EQ(big.GetCells(0, 156), "14");
    EXPECT_EQ(big.GetCells(0, 153), "");
    EXPECT_EQ(big.XzNum(), 14);
    EXPECT_EQ(big.GetXzMark(151), 1);
    // The owner's mark above the window renumbers what is shown.
    big.SetXzMark(100, 1);
    EXPECT_EQ(big.GetCells(0, 152), "14");
}

TEST_F(TMyStringGridTest, PagedModeNeverLosesAMarkToItsLowByte) {
    g.SetFileGrid(true);
    g.GridINI(0);
    // The low byte of 256 is zero, so cutting the value down to a byte would make the row look
    // unmarked. It has to be stored as a plain 1.
    g.SetXzMark(3, 256);
    EXPECT_EQ(g.GetXzMark(3), 1);
    EXPECT_EQ(g.XzNum(), 1);
    g.SetXzMark(3, 0);
    EXPECT_EQ(g.XzNum(), 0);
}

// ShowMark affects what is shown and told, not the marking itself: the click still marks data row
// 3. GridINI overrides it for one refresh without switching it on.
TEST_F(TMyStringGridTest, ShowMarkOffKeepsColumnZeroAndTheEventQuietUntilGridINI) {
    g.ShowMark = false;
    host.Click(1, 4);
    EXPECT_EQ(g.GetXzMark(3), 1);
    EXPECT_EQ(g.GetCells(0, 4), "");
    EXPECT_TRUE(told.empty());
    g.GridINI(0);
    EXPECT_EQ(g.XzNum(), 0);
    EXPECT_THAT(told, ElementsAre(0)) << "GridINI shows the marks and tells even while ShowMark is off";
    EXPECT_FALSE(g.ShowMark);
}

TEST_F(TMyStringGridTest, WithoutAMarkColumnNothingIsWrittenOrTold) {
    // Without a fixed column, column 0 belongs to the data, and writing numbers there would
    // overwrite the owner's text. Here even GridINI tells nothing, unlike with ShowMark off.
    g.SetFixedCols(0);
    g.GridINI(0);
    host.Click(1, 4);
    host.Key(Qt::Key_F7);  // clears the click's mark
    host.Key(Qt::Key_F7);  // marks all
    EXPECT_EQ(g.XzNum(), 10);
    for (int r = 0; r <= 10; ++r) EXPECT_EQ(g.GetCells(0, r), "") << r;
    EXPECT_TRUE(told.empty());
}

// A list of length 0 still shows one blank row below the title, which can be clicked and made
// current. It stands for no entry, so neither GridINI nor a click may mark it.
TEST_F(TMyStringGridTest, AnEmptyListHasOneRowThatIsNeverMarked) {
    g.SetAvRow(0);
    EXPECT_EQ(g.RowCount(), 2);
    g.GridINI(1);
    EXPECT_EQ(g.XzNum(), 0);
    host.Click(1, 1);
    host.Click(1, 1, Qt::ControlModifier);
    EXPECT_EQ(g.GetXzMark(0), 0);
    EXPECT_EQ(g.XzNum(), 0);
    EXPECT_EQ(g.GetCells(0, 1), "");
}

// The count changes when a row goes from unmarked to marked or back. Replacing 5 by 6 keeps it at
// 1, and so does clearing row 4, which had no mark. Indexes outside 0 to 9 are ignored.
TEST_F(TMyStringGridTest, OwnerMarksKeepTheCount) {
    g.SetXzMark(2, 5);
    EXPECT_EQ(g.XzNum(), 1);
    g.SetXzMark(2, 6);
    EXPECT_EQ(g.XzNum(), 1);
    EXPECT_EQ(g.GetCells(0, 3), "6");
    g.SetXzMark(4, 0);
    EXPECT_EQ(g.XzNum(), 1);
    g.SetXzMark(2, 0);
    EXPECT_EQ(g.XzNum(), 0);
    g.SetXzMark(10, 1);  // outside the list
    g.SetXzMark(-1, 1);
    EXPECT_EQ(g.XzNum(), 0);
    EXPECT_EQ(g.GetXzMark(10), 0);
}

// Needs a grid of its own, because the fixture has already called GridINI on the shared one. Until
// that call, reading gives 0 and setting marks has no effect.
TEST_F(TMyStringGridTest, MarksBeforeTheFirstGridINIReadAsNone) {
    TMyStringGrid fresh;
    EXPECT_EQ(fresh.GetXzMark(0), 0);
    fresh.SetXzMark(0, 1);
    fresh.SetMark();
    EXPECT_EQ(fresh.XzNum(), 0);
}

TEST_F(TMyStringGridTest, AClickBelowTheListChangesNoMark) {
    g.SetAvRow(4);
    // Must follow SetAvRow, which sets the row count itself. Grid rows 5 to 7 now exist without a
    // list entry behind them.
    g.SetRowCount(8);  // a form that shows more rows than its list
    g.GridINI(0);
    host.Click(1, 6);
    EXPECT_EQ(g.Row(), 6);
    EXPECT_EQ(g.XzNum(), 0);
}

TEST_F(TMyStringGridTest, SetAvRowMakesRoomForMarksAndDropsThoseThatLeave) {
    for (const bool paged : {false, true}) {
        SCOPED_TRACE(paged);
        g.SetFileGrid(paged);
        g.SetAvRow(10);
        g.GridINI(0);
        g.SetXzMark(8, 1);
        g.SetAvRow(25000);  // past both arrays' first sizes, without a GridINI
        EXPECT_EQ(g.RowCount(), 25001);
        g.SetXzMark(24999, 2);
        // Compared with zero and not with 2, because the paged mode gives back 1 for a marked row.
        EXPECT_NE(g.GetXzMark(24999), 0);
        EXPECT_NE(g.GetXzMark(8), 0) << "marks are kept";
        EXPECT_EQ(g.XzNum(), 2);
        g.SetMark();
        EXPECT_EQ(g.XzNum(), 25000);
        g.XzNumClear();
        g.SetXzMark(3, 1);
        g.SetXzMark(20000, 1);
        // Shortening the list to five drops the mark at 20000 from the count and keeps the one at
        // 3. Lengthening it again must not bring the old mark back.
        g.SetAvRow(5);
        EXPECT_EQ(g.XzNum(), 1);
        g.SetAvRow(25000);
        EXPECT_EQ(g.GetXzMark(20000), 0) << "a row that left the list comes back unmarked";
    }
}

// A new grid is needed for each length, since the result depends on the row count a grid starts
// with. The lengths 4, 5 and 6 lie on both sides of it and must give 5, 6 and 7 rows.
TEST(TMyStringGridListLength, AListOfFiveRowsUnderAFixedRowReachesItsLastRow) {
    // A fresh grid holds five rows; a list of five under the title row needs six.
    for (const int rows : {4, 5, 6}) {
        SCOPED_TRACE(rows);
        test::ListGridHost<TMyStringGrid> fresh;
        fresh.grid.SetFixedRows(1);
        fresh.grid.SetAvRow(rows);
        EXPECT_EQ(fresh.grid.RowCount(), rows + 1);
        fresh.grid.SetCells(1, rows, "last");
        EXPECT_EQ(fresh.grid.GetCells(1, rows), "last");
    }
}

// The argument is a grid row, so 4 marks data row 3. A row outside the list, such as 50, clears
// the earlier marks and leaves none.
TEST_F(TMyStringGridTest, GridINIMakesTheRowCurrentAndMarksIt) {
    g.GridINI(4);
    EXPECT_EQ(g.Row(), 4);
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 0, 1, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(g.XzNum(), 1);
    host.Click(1, 7, Qt::ShiftModifier);  // the anchor is the row GridINI marked
    EXPECT_THAT(Marks(), ElementsAre(0, 0, 0, 1, 2, 3, 4, 0, 0, 0));
    g.GridINI(50);  // not a row: the first data row becomes current, nothing marked
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.XzNum(), 0);
}

}  // namespace
}  // namespace qv
