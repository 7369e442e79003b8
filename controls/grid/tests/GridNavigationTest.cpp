// Keyboard, mouse, scrolling and sizing of the grid core, driven by key and mouse events.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtGui/QWheelEvent>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include "controls/grid/tests/GridTestSupport.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using test::GridWindow;

// Column first, then row: the same X, Y order that TGridCoord has in the literals compared against
// it.
TGridCoord Current(const TKvlCustomGrid& g) { return {g.Col(), g.Row()}; }

// Gives each test a fresh grid of columns 0 to 5 and rows 0 to 29. Row 0 and column 0 are fixed,
// so the current cell starts at (1, 1), and the tests count their moves from there.
class GridNavigationTest : public ::testing::Test {
protected:
    GridNavigationTest() {
        grid.SetColCount(6);
        grid.SetRowCount(30);
    }
    GridWindow w;
    // Must stay declared after w: members are initialised in declaration order, and this reference
    // binds to the grid inside w.
    test::ProbeGrid& grid = w.grid;
};

TEST_F(GridNavigationTest, EnterNeitherOpensNorClosesTheEditorF2AndTypingDo) {
    // The flag is added to the bits already set, so the other default options stay in force.
    grid.SetOptions(TGridOptions::FromBits(grid.Options().Bits() | goEditing));
    w.Key(Qt::Key_Return);
    EXPECT_FALSE(w.EditorShown());
    w.Key(Qt::Key_F2);
    ASSERT_TRUE(w.EditorShown());
    EXPECT_TRUE(grid.EditorMode());
    w.Key(Qt::Key_Return);
    EXPECT_TRUE(w.EditorShown());
    w.Key(Qt::Key_Down);  // leaving the cell closes it
    EXPECT_FALSE(w.EditorShown());
    w.Type("7");
    ASSERT_TRUE(w.EditorShown());
    EXPECT_EQ(w.EditorText(), "7");
    // The typed character is in the cell while the editor is still open, so reading cells needs no
    // commit first. The cell is (1, 2) because Down moved on from row 1.
    EXPECT_EQ(grid.GetCells(1, 2), "7");
}

TEST_F(GridNavigationTest, KeyboardReachesOnlyMinColCountColumnsTheMouseGoesFurther) {
    // Leaves columns 1 and 2 to the keyboard, and the four rows leave rows 1 to 3. End therefore
    // stops at column 2, and Tab from there wraps to column 1 of the next row, or from (2, 3) back
    // to (1, 1).
    grid.SetMinColCount(3);
    grid.SetRowCount(4);
    w.Key(Qt::Key_End);
    EXPECT_EQ(Current(grid), (TGridCoord{2, 1}));
    w.Key(Qt::Key_Tab);
    EXPECT_EQ(Current(grid), (TGridCoord{1, 2}));
    w.Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Current(grid), (TGridCoord{2, 3}));
    w.Key(Qt::Key_Tab);
    EXPECT_EQ(Current(grid), (TGridCoord{1, 1}));
    w.Click(5, 1);
    EXPECT_EQ(Current(grid), (TGridCoord{5, 1}));
    // The click put the current cell at column 5, beyond the keyboard's range. The next arrow key
    // moves down a row and also pulls the column back to 2.
    w.Key(Qt::Key_Down);
    EXPECT_EQ(Current(grid), (TGridCoord{2, 2}));
}

TEST_F(GridNavigationTest, ShiftTabMovesBackOneTabStopWithTheAnchor) {
    grid.SetOptions(TGridOptions::FromBits(grid.Options().Bits() | goTabs));
    grid.SetCol(3);
    // Backtab arrives with Shift held, yet it must not extend the selection: from column 3 the
    // result is the single cell (2, 1), not columns 2 to 3.
    w.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Current(grid), (TGridCoord{2, 1}));
    EXPECT_EQ(grid.GetSelection(), (TGridRect{2, 1, 2, 1}));
    w.Key(Qt::Key_Down, Qt::ShiftModifier);  // Shift with an arrow does select a range
    EXPECT_EQ(grid.GetSelection(), (TGridRect{2, 1, 2, 2}));
}

TEST_F(GridNavigationTest, PageKeysMoveThePageAndCtrlArrowsOnlyTheWindow) {
    // A page is one row less than the window shows. With 8 visible rows it is 7, so Page Down
    // takes both the top row and the current row from 1 to 8.
    const int page = grid.VisibleRowCount() - 1;
    w.Key(Qt::Key_PageDown);
    EXPECT_EQ(grid.TopRow(), 1 + page);
    EXPECT_EQ(grid.Row(), 1 + page);
    w.Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(grid.TopRow(), 2 + page);
    EXPECT_EQ(grid.Row(), 1 + page);
    // With 8 visible rows the top row is 9 and the current row 8 here. A page of 7 back gives row
    // 1 but top row 2, so the window has to scroll one row further to show the current row.
    w.Key(Qt::Key_PageUp);  // the current row, above the window now, pulls it back
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.TopRow(), 1);
}

TEST_F(GridNavigationTest, MouseWheelMovesTheRowAndIsHandledAtTheLastRow) {
    grid.SetRow(29);
    // A delta of -120 is one wheel notch down. Row 29 is the last of 30, so nothing can move, but
    // the event must still be accepted or Qt would offer it to the parent widget.
    QWheelEvent wheel(QPointF(50, 50), grid.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &wheel);
    EXPECT_EQ(grid.Row(), 29);
    EXPECT_TRUE(wheel.isAccepted());
    // One notch up moves exactly one row, which also shows that the wheel reaches the grid.
    QWheelEvent up(QPointF(50, 50), grid.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &up);
    EXPECT_EQ(grid.Row(), 28);
}

TEST_F(GridNavigationTest, DoubleClickCountsOnlyOverACell) {
    grid.SetRowCount(3);
    int doubleClicks = 0;
    grid.OnDblClick = [&] { ++doubleClicks; };
    // A point 20 pixels under the last row, inside the viewport but over no cell; three rows leave
    // that space free.
    const QPoint below(30, grid.CellRect(0, 2).Bottom + 20);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(doubleClicks, 0);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, w.CellCentre(2, 1));
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(GridNavigationTest, DraggingSelectsARangeAndClicksOnRelease) {
    int clicks = 0;
    grid.OnClick = [&] { ++clicks; };
    QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, w.CellCentre(1, 1));
    EXPECT_EQ(grid.GridState(), gsSelecting);
    // In a move event no button changes, so the button is NoButton, while the held left button
    // goes into the buttons state. That state marks the move as a drag.
    QMouseEvent move(QEvent::MouseMove, w.CellCentre(3, 2), grid.viewport()->mapToGlobal(w.CellCentre(3, 2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, w.CellCentre(3, 2));
    EXPECT_EQ(grid.GridState(), gsNormal);
    EXPECT_EQ(grid.GetSelection(), (TGridRect{1, 1, 3, 2}));
    // The whole gesture counts as one click, even though press and release are over different
    // cells.
    EXPECT_EQ(clicks, 1);
}

// Drags a sizing grip from one client point to another.
void Drag(QWidget* viewport, QPoint from, QPoint to) {
    // Press, one move straight to the target, then release, all in viewport coordinates. The press
    // point decides what is gripped, so it has to lie on the edge or cell meant.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
}

TEST_F(GridNavigationTest, ColumnsAreSizedFromTheHeaderRowsFixedColumnsIncluded) {
    grid.SetFixedCols(2);
    grid.SetOptions(TGridOptions::FromBits(grid.Options().Bits() | goColSizing));
    int sized = 0;
    grid.OnColSizeModified = [&] { ++sized; };
    // Column 0 covers pixels 0 to 63 and its line is at 64. Dropping that line at 80 makes the
    // column 80 wide.
    Drag(grid.viewport(), {64, 10}, {80, 10});  // between the two fixed columns
    EXPECT_EQ(grid.GetColWidths(0), 80);
    EXPECT_EQ(sized, 1);
    // Column 1 now starts at 81, so its right edge is at 81 + 64 = 145. At y 40 the pointer is in
    // row 1, where no column can be gripped.
    Drag(grid.viewport(), {80 + 1 + 64, 40}, {200, 40});  // the same edge below the header
    EXPECT_EQ(grid.GetColWidths(1), 64);
    Drag(grid.viewport(), {80, 10}, {1, 10});  // one pixel or less: no change
    EXPECT_EQ(grid.GetColWidths(0), 80);
    EXPECT_EQ(sized, 1);
}

TEST_F(GridNavigationTest, RowsAreSizedOnlyAtTheLeftmostPixelColumn) {
    grid.SetOptions(TGridOptions::FromBits(grid.Options().Bits() | goRowSizing));
    // Row 1 covers pixels 25 to 48 with its line at 49. At x 5 that line is no grip; at x 0
    // dragging it to 70 gives a height of 70 - 25 = 45.
    Drag(grid.viewport(), {5, 49}, {5, 70});
    EXPECT_EQ(grid.GetRowHeights(1), 24);
    Drag(grid.viewport(), {0, 49}, {0, 70});
    EXPECT_EQ(grid.GetRowHeights(1), 45);
}

TEST_F(GridNavigationTest, RowsAreMovedByDraggingTheFixedColumn) {
    grid.SetOptions(TGridOptions::FromBits(grid.Options().Bits() | goRowMoving));
    grid.SetCells(1, 2, "moved");
    std::vector<std::string> moves;
    grid.OnRowMoved = [&](int from, int to) { moves.push_back(std::to_string(from) + ">" + std::to_string(to)); };
    // The drop point lies in column 1, so only its row matters for the target. The callback gets
    // the old and new index once, and the row's text travels with it.
    Drag(grid.viewport(), w.CellCentre(0, 2), w.CellCentre(1, 4));
    EXPECT_THAT(moves, ElementsAre("2>4"));
    EXPECT_EQ(grid.GetCells(1, 4), "moved");
}

TEST_F(GridNavigationTest, ScrollBarPagesDownAndTheThumbMapsOntoTheRows) {
    grid.ModifyScrollBar(ui::sbVertical, ui::scPageDown, 0);
    const int page = grid.VisibleRowCount();
    // Paging by the scroll bar keeps one row of overlap: with 8 visible rows the top goes from 1
    // to 8, the row that was last in the window.
    EXPECT_EQ(grid.TopRow(), page);
    grid.ModifyScrollBar(ui::sbVertical, ui::scBottom, 0);
    EXPECT_EQ(grid.TopRow(), 30 - grid.VisibleRowCount());
    // The thumb stands at 127 when the last full page shows, whatever the number of rows. Position
    // 0 maps back to row 1, the first row below the fixed one.
    EXPECT_EQ(grid.ScrollPos(ui::sbVertical), 127);
    grid.ModifyScrollBar(ui::sbVertical, ui::scPosition, 0);
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(grid.Row(), 1) << "scrolling leaves the current cell";
}

TEST_F(GridNavigationTest, HorizontalScrollRepaintsTheWholeFirstRowAVerticalOneDoesNot) {
    grid.SetColCount(20);
    // Pending paints are flushed before the record is cleared, so that it holds only the cells the
    // scroll itself repaints.
    QCoreApplication::processEvents();
    grid.drawn.clear();
    grid.SetLeftCol(2);
    QCoreApplication::processEvents();
    std::vector<int> titles;
    for (TGridCoord c : grid.drawn) {
        if (c.Y == 0) titles.push_back(c.X);
    }
    EXPECT_GE(titles.size(), 5u) << "every column title shown, not only the new one";
    grid.drawn.clear();
    grid.SetTopRow(2);
    QCoreApplication::processEvents();
    for (TGridCoord c : grid.drawn) EXPECT_NE(c.Y, 0);
}

TEST(GridDialogKeysTest, EnterGoesToTheDefaultButtonUnlessTheGridEdits) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    // Created without a parent; adding it to the dialog's layout hands ownership to the dialog,
    // which deletes it.
    auto* grid = new test::ProbeGrid;
    layout->addWidget(grid);
    auto* ok = new QPushButton("OK");
    layout->addWidget(ok);
    ok->setDefault(true);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    grid->SetFocus();
    // Without goEditing the grid lets Enter pass on to the dialog, which clicks its default
    // button. With the option set the grid keeps the key, so the count stays at 1.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    grid->SetOptions(TGridOptions::FromBits(grid->Options().Bits() | goEditing));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

TEST(GridScalingTest, ModifyScaledKeepsDesignSizesAt96AndScalesAbove) {
    TKvlStringGrid grid;
    grid.resize(300, 200);
    grid.SetRowHeights(2, 40);
    grid.ModifyScaled(96, ui::ssBoth);
    // Read after scaling because the expected width of column 0 depends on it. A client of 296,
    // for example, leaves 296 - 4 * 65 = 36, making column 0 100 wide.
    const int clientWidth = grid.ClientWidth();
    ASSERT_EQ(grid.height() - grid.ClientHeight(), 4) << "a frame of 2 pixels";
    EXPECT_EQ(grid.DefaultRowHeight(), 24);
    EXPECT_EQ(grid.GetRowHeights(2), 24) << "single heights are discarded";
    EXPECT_EQ(grid.height(), 197) << "a client of 196 is 21 over whole rows, 3 short of one more";
    // Four columns of 64 and their lines fit the client width, the fifth does not: column 0
    // takes what is left over.
    EXPECT_EQ(grid.GetColWidths(0), 64 + clientWidth - 4 * 65);
    EXPECT_EQ(grid.GetColWidths(4), 64);

    // A second column wider than the client: column 0 keeps its width, so the second column
    // shows beside it and scrolls, instead of column 0 covering the grid.
    TKvlStringGrid narrow;
    narrow.SetColCount(2);
    narrow.resize(200, 100);
    narrow.SetColWidths(0, 36);
    narrow.SetColWidths(1, 276);
    narrow.ModifyScaled(96, ui::ssVertical);
    EXPECT_EQ(narrow.GetColWidths(0), 36);
    EXPECT_EQ(narrow.GetColWidths(1), 276);

    // 120 against 96 is a factor of 1.25, so the row height of 24 becomes 30. Column widths are
    // not scaled and stay at 64.
    TKvlStringGrid large;
    large.ModifyScaled(120, ui::ssHorizontal);
    EXPECT_EQ(large.DefaultRowHeight(), 30);
    EXPECT_EQ(large.Font().Size(), 11);
    EXPECT_EQ(large.GetColWidths(1), 64);
}

}  // namespace
}  // namespace qv
