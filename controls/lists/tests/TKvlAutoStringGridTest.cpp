// The auto-advancing grid: the eight walks and what happens past their end, Enter and Tab,
// appended rows and columns, and the edit events around focus changes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/grid/TKvlInplaceEdit.h"
#include "controls/lists/TKvlAutoStringGrid.h"
#include "controls/lists/tests/ListGridHost.h"

namespace qv {
namespace {

using ::testing::ElementsAre;

// Drives the grid on two levels. The first three tests call NextCell, InsertRow and InsertCol
// directly on a bare grid and compare the cell reached, the sizes and where the text went. The
// AutoGridKeys tests put the grid into a host with a second focusable widget, send keys, focus
// changes and edit messages, and read back the current cell and a log of owner events. Cells are
// written (col, row), with row 0 and column 0 fixed. Whether a walk may add a row depends on text
// in the last row as well as on options and limits, so the tests set these up first.
struct Cell {
    int col;
    int row;
    friend bool operator==(const Cell&, const Cell&) = default;
};
void PrintTo(const Cell& c, std::ostream* os) { *os << "(" << c.col << ", " << c.row << ")"; }

// Four columns and four rows, one fixed of each: data cells (1..3, 1..3).
void SmallTable(TKvlAutoStringGrid& g) {
    g.SetColCount(4);
    g.SetRowCount(4);
}

// Walks over a grid that cannot grow, so the three answers to "no next cell" can be told apart:
// lc_stop and a refused lc_newcolrow both give (-1, -1), while lc_first goes to the corner where
// the walk begins.
TEST(TKvlAutoStringGridTest, EveryWalkStepsWrapsAndEnds) {
    struct Case {
        T_NextCell dir;
        Cell step_from, step_to;  // an ordinary step
        Cell wrap_from, wrap_to;  // a step that wraps
        Cell last;                // the cell with no next one
        Cell first;               // where lc_first goes from there
    };
    // The first word of a walk is the direction of an ordinary step, the second the direction of
    // the wrap. nc_leftup goes from (2, 3) left to (1, 3), from there up to the right end of row 2
    // at (3, 2), and ends at (1, 1); its start is (3, 3).
    const Case cases[] = {
        {nc_rightdown, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 3}, {1, 1}},
        {nc_downright, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {3, 3}, {1, 1}},
        {nc_leftdown, {3, 1}, {2, 1}, {1, 1}, {3, 2}, {1, 3}, {3, 1}},
        {nc_downleft, {3, 1}, {3, 2}, {3, 3}, {2, 1}, {1, 3}, {3, 1}},
        {nc_leftup, {2, 3}, {1, 3}, {1, 3}, {3, 2}, {1, 1}, {3, 3}},
        {nc_upleft, {3, 3}, {3, 2}, {3, 1}, {2, 3}, {1, 1}, {3, 3}},
        {nc_rightup, {1, 3}, {2, 3}, {3, 3}, {1, 2}, {3, 1}, {1, 3}},
        {nc_upright, {1, 3}, {1, 2}, {1, 1}, {2, 3}, {3, 1}, {1, 3}},
    };
    TKvlAutoStringGrid g;
    SmallTable(g);
    g.SetFixedGrid(true);  // nothing may be appended
    // NextCell changes the column and row it is given in place. Taking the start cell by value
    // lets the lambda return the result without touching the table of cases.
    auto step = [&](T_NextCell dir, T_LastCell after, Cell from) {
        g.NextCell(dir, after, from.col, from.row);
        return from;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dir));
        EXPECT_EQ(step(c.dir, lc_stop, c.step_from), c.step_to);
        EXPECT_EQ(step(c.dir, lc_stop, c.wrap_from), c.wrap_to);
        EXPECT_EQ(step(c.dir, lc_stop, c.last), (Cell{-1, -1}));
        EXPECT_EQ(step(c.dir, lc_newcolrow, c.last), (Cell{-1, -1})) << "refused additions end the walk";
        EXPECT_EQ(step(c.dir, lc_first, c.last), c.first);
    }
}

// Each walk starts on its own last cell, so the step has to grow the grid. Walks that wrap by rows
// add a row and walks that wrap by columns add a column, on the side they were heading for: at the
// end for down and right, before the first data cell for up and left.
TEST(TKvlAutoStringGridTest, PastTheEndAWalkAddsARowOrColumnWhereItWouldGoOn) {
    struct Case {
        T_NextCell dir;
        Cell from;
        // Set for the walks that add a row, since a row is refused while the last one is empty.
        // The walks that add a column pass without text there.
        bool lastRowText;
        Cell to;
        // Expected totals with the fixed column and row counted in, so 5 means four data columns
        // or rows.
        int cols, rows;
        Cell marker;  // where the text "m" of cell (1, 1) ends up
    };
    // nc_leftup shows an addition at the top: from (1, 1) a new row goes in as row 1, the walk
    // continues at its right end (3, 1), and the "m" of (1, 1) is found at (1, 2). With
    // nc_rightdown the row comes last and "m" stays.
    const Case cases[] = {
        {nc_rightdown, {3, 3}, true, {1, 4}, 4, 5, {1, 1}},
        {nc_downright, {3, 3}, false, {4, 1}, 5, 4, {1, 1}},
        {nc_leftdown, {1, 3}, true, {3, 4}, 4, 5, {1, 1}},
        {nc_downleft, {1, 3}, false, {1, 1}, 5, 4, {2, 1}},
        {nc_leftup, {1, 1}, true, {3, 1}, 4, 5, {1, 2}},
        {nc_upleft, {1, 1}, false, {1, 3}, 5, 4, {2, 1}},
        {nc_rightup, {3, 1}, true, {1, 1}, 4, 5, {1, 2}},
        {nc_upright, {3, 1}, false, {4, 3}, 5, 4, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dir));
        // A new grid for each case, because the step changes the size and moves the text.
        TKvlAutoStringGrid g;
        SmallTable(g);
        g.SetOptions(g.Options() << goEditing);
        // Columns need a limit above zero before one can be added. Four allows a single addition
        // here, from three data columns to four.
        g.SetMaxCol(4);
        g.SetCells(1, 1, "m");
        if (c.lastRowText) g.SetCells(2, 3, "t");
        Cell at = c.from;
        g.NextCell(c.dir, lc_newcolrow, at.col, at.row);
        EXPECT_EQ(at, c.to);
        EXPECT_EQ(g.ColCount(), c.cols);
        EXPECT_EQ(g.RowCount(), c.rows);
        EXPECT_EQ(g.GetCells(c.marker.col, c.marker.row), "m");
        EXPECT_EQ(g.GetCells(c.to.col, c.to.row), "") << "the new cell is empty";
    }
}

// One grid goes through all the refusals in turn. The last row is kept filled until the final
// check, so that each earlier refusal comes from the condition just set and not from an empty last
// row.
TEST(TKvlAutoStringGridTest, InsertingRowsAndColumnsMovesCellsRulesAndTellsTheOwner) {
    TKvlAutoStringGrid g;
    SmallTable(g);
    std::vector<std::string> told;
    g.OnAddRow = [&](int last) { told.push_back("row " + std::to_string(last)); };
    g.OnAddCol = [&](int count) { told.push_back("cols " + std::to_string(count)); };
    g.OnRowMoved = [&](int from, int to) { told.push_back(std::to_string(from) + ">" + std::to_string(to)); };
    for (int r = 1; r <= 3; ++r) g.SetCells(1, r, "r" + std::to_string(r));
    EXPECT_FALSE(g.InsertRow(2)) << "without goEditing";
    g.SetOptions(g.Options() << goEditing);
    // The lock on row 3 is there to be followed: after the insertion at row 2 the same row, with
    // its text "r3", is row 4.
    g.SetEditRow(3, false);
    EXPECT_TRUE(g.InsertRow(2));
    EXPECT_THAT(g.GetCols(1).Strings(), ElementsAre("", "r1", "", "r2", "r3"));
    // The new row is appended as row 4 and then moved up one place at a time, 4 to 3 and 3 to 2,
    // with one OnRowMoved for each move. OnAddRow comes after the moves and gives the index of the
    // last row.
    EXPECT_THAT(told, ElementsAre("4>3", "3>2", "row 4"));
    g.SetFixedGrid(true);
    EXPECT_FALSE(g.GetEditRow(4)) << "the rule moved with its row";
    EXPECT_TRUE(g.GetEditRow(2));
    EXPECT_FALSE(g.InsertRow(1)) << "FixedGrid";
    g.SetFixedGrid(false);

    told.clear();
    EXPECT_FALSE(g.InsertCol(1)) << "MaxCol 0";
    g.SetMaxCol(4);
    g.SetAlignCol(2, myRight);
    EXPECT_TRUE(g.InsertCol(1));
    EXPECT_EQ(g.GetCells(2, 1), "r1");
    EXPECT_EQ(g.GetAlignCol(3), myRight);
    EXPECT_FALSE(g.InsertCol(1)) << "MaxCol reached";
    // OnAddCol passes the column count, five, whereas OnAddRow passed a last index. The refused
    // second insertion told nothing, so this is still the newest entry.
    EXPECT_EQ(told.back(), "cols 5");

    g.SetOptions(g.Options() << goRowSelect);
    EXPECT_FALSE(g.InsertRow(1));
    g.SetOptions(g.Options() >> goRowSelect);
    // The limit is compared with the last row's index: rows 0 to 4 exist, so 4 is already reached.
    g.SetMaxRow(4);
    EXPECT_FALSE(g.InsertRow(1)) << "MaxRow reached";
    // Zero lifts the limit for rows, while a MaxCol of zero forbids new columns. With it lifted,
    // the emptied last row is the one reason left to refuse.
    g.SetMaxRow(0);
    g.GetRows(4).Clear();
    EXPECT_FALSE(g.InsertRow(1)) << "never a second empty row at the end";
}

// Starts with data cells (1..3, 1..2), all empty, and the walk on Enter switched on. The log keeps
// finished edits and added rows in the order they are told, so a test can check the sequence too;
// a test that assigns its own OnAfterEdit takes those entries out of the log.
class AutoGridKeys : public ::testing::Test {
protected:
    AutoGridKeys() {
        g.SetColCount(4);
        g.SetRowCount(3);
        g.SetOptions(g.Options() << goEditing << goTabs);
        g.AutoEditNextCell = true;
        g.OnAfterEdit = [this](int c, int r) { log.push_back("after " + std::to_string(c) + "," + std::to_string(r)); };
        g.OnAddRow = [this](int r) { log.push_back("add " + std::to_string(r)); };
    }
    Cell Current() const { return {g.Col(), g.Row()}; }
    // Settle lets the pending work after the key finish before a test looks at the current cell.
    void Enter() {
        host.Key(Qt::Key_Return);
        host.Settle();
    }
    test::ListGridHost<TKvlAutoStringGrid> host;
    // Must stay below host: members are initialised in the order they are declared, and this
    // reference binds to the grid inside it.
    TKvlAutoStringGrid& g = host.grid;
    std::vector<std::string> log;
};

// Enter ends the edit first and then looks for the next cell, so "after 3,2" is logged even when
// the current cell stays. The "add 3" that follows the second one is the index of the new row.
TEST_F(AutoGridKeys, EnterInTheLastCellAppendsARowOnlyAfterText) {
    g.FocusCell(3, 2, true);
    Enter();
    EXPECT_EQ(Current(), (Cell{3, 2})) << "an empty last row is not followed by another";
    EXPECT_THAT(log, ElementsAre("after 3,2"));
    g.SetCells(2, 2, "x");
    Enter();
    EXPECT_EQ(Current(), (Cell{1, 3}));
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_THAT(log, ElementsAre("after 3,2", "after 3,2", "add 3"));
    g.SetMaxRow(3);
    // Text in the last row rules out the empty-row refusal, leaving MaxRow 3 as the reason why row
    // 4 is not added.
    g.SetCells(1, 3, "y");
    g.FocusCell(3, 3, true);
    Enter();
    EXPECT_EQ(g.RowCount(), 4) << "MaxRow reached";
    EXPECT_EQ(Current(), (Cell{3, 3}));
}

TEST_F(AutoGridKeys, TypedTextIsInTheCellWhenTheOwnerHearsOfTheEdit) {
    std::string seen;
    // Reads the cell inside the event. The typed text must therefore be stored before OnAfterEdit
    // is raised, or seen would stay empty.
    g.OnAfterEdit = [&](int c, int r) { seen = g.GetCells(c, r); };
    g.FocusCell(1, 1, true);
    host.Type("42");
    Enter();
    EXPECT_EQ(seen, "42");
    EXPECT_EQ(Current(), (Cell{2, 1}));
}

// On the last row of column 1, Enter prefers a new row, giving (1, 3), to the wrap to the next
// column. With FixedGrid on, the same key falls back to the wrap and reaches (2, 1).
TEST_F(AutoGridKeys, DownRightAppendsBeforeWrappingUnlessTheGridIsFixed) {
    g.NextCellEdit = nc_downright;
    g.SetCells(1, 2, "x");
    g.FocusCell(1, 2, true);
    Enter();
    EXPECT_EQ(Current(), (Cell{1, 3}));
    EXPECT_EQ(g.RowCount(), 4);
    g.SetFixedGrid(true);
    g.SetCells(1, 3, "y");
    Enter();
    EXPECT_EQ(Current(), (Cell{2, 1}));
    EXPECT_EQ(g.RowCount(), 4);
}

TEST_F(AutoGridKeys, StopAfterTheLastCellOnlyTellsTheOwner) {
    g.AfterLastCellEdit = lc_stop;
    g.AfterLastCellTab = lc_stop;
    // With text in the last row an addition would be allowed, so the unchanged row count is due to
    // lc_stop alone.
    g.SetCells(1, 2, "x");
    g.FocusCell(3, 2, true);
    Enter();
    EXPECT_EQ(Current(), (Cell{3, 2}));
    EXPECT_THAT(log, ElementsAre("after 3,2"));
    host.Key(Qt::Key_Tab);
    EXPECT_EQ(Current(), (Cell{3, 2}));
    EXPECT_EQ(g.RowCount(), 3);
}

// Where Enter does not move on (no walk, or the last cell with lc_stop) it still ends the edit:
// the typed text goes into the cell, the owner hears of the finished edit, the editor closes.
TEST_F(AutoGridKeys, EnterThatStaysInTheCellEndsTheEdit) {
    std::vector<std::string> edited;
    g.OnCellEdited = [&](int c, int r) { edited.push_back(g.GetCells(c, r) + " at " + std::to_string(c) + "," + std::to_string(r)); };
    // The two ways of staying put: no walk at all from an inner cell, and a walk that has reached
    // its last cell under lc_stop.
    const struct {
        bool walk;
        Cell at;
    } cases[] = {{false, {1, 1}}, {true, {3, 2}}};
    g.AfterLastCellEdit = lc_stop;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.walk);
        edited.clear();
        g.AutoEditNextCell = c.walk;
        g.FocusCell(c.at.col, c.at.row, true);
        host.Type("7");
        // Makes sure an editor is open before Enter; otherwise the later check that it is hidden
        // would prove nothing.
        ASSERT_TRUE(g.InplaceEditor() != nullptr && g.InplaceEditor()->Visible());
        Enter();
        EXPECT_EQ(Current(), c.at);
        EXPECT_FALSE(g.InplaceEditor()->Visible()) << "the edit is over";
        EXPECT_THAT(edited, ElementsAre("7 at " + std::to_string(c.at.col) + "," + std::to_string(c.at.row)));
    }
}

// Tab and Shift+Tab are inverse at the ends of the table: from (3, 2) forward to (1, 1), and from
// there back to (3, 2).
TEST_F(AutoGridKeys, TabWrapsToTheFirstCellAndShiftTabWalksBack) {
    g.FocusCell(3, 2, true);
    host.Key(Qt::Key_Tab);
    EXPECT_EQ(Current(), (Cell{1, 1}));
    host.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Current(), (Cell{3, 2}));
    host.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Current(), (Cell{2, 2}));
}

TEST_F(AutoGridKeys, TabSkipsColumnsWithoutATabStop) {
    g.SetTabStops(2, false);
    g.FocusCell(1, 1, true);
    host.Key(Qt::Key_Tab);
    EXPECT_EQ(Current(), (Cell{3, 1}));
    // Now none of the three data columns is a stop, the current one included. The search for the
    // next stop has to give up instead of running on.
    g.SetTabStops(1, false);
    g.SetTabStops(3, false);
    host.Key(Qt::Key_Tab);
    EXPECT_EQ(Current(), (Cell{3, 1})) << "no other stop: Tab stays";
}

TEST_F(AutoGridKeys, MinColCountKeepsTheWalksOutOfTheLastColumns) {
    g.SetColCount(6);
    // The count includes the fixed column, so the walks keep to columns 1 and 2 of the six. Both
    // Tab and Enter go from (2, 1) to (1, 2).
    g.SetMinColCount(3);
    g.FocusCell(2, 1, true);
    host.Key(Qt::Key_Tab);
    EXPECT_EQ(Current(), (Cell{1, 2}));
    g.FocusCell(2, 1, true);
    Enter();
    EXPECT_EQ(Current(), (Cell{1, 2}));
}

TEST_F(AutoGridKeys, DownOnTheLastRowAddsARowOnlyWhenAllowed) {
    struct Case {
        const char* what;
        bool text;
        int maxRow;
        bool editing;
        bool rowSelect;
        bool fixedGrid;
        int rows;
    };
    // The first case meets every condition and gains a row; each other case breaks exactly one of
    // them. MaxRow 2 equals the index of the last of three rows, so that limit is already reached.
    const Case cases[] = {
        {"text", true, 0, true, false, false, 4},        {"empty last row", false, 0, true, false, false, 3},
        {"MaxRow", true, 2, true, false, false, 3},      {"no goEditing", true, 0, false, false, false, 3},
        {"goRowSelect", true, 0, true, true, false, 3},  {"FixedGrid", true, 0, true, false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one grid, so size, limit, text and options are all set again; a row
        // added by the first case would otherwise remain.
        g.SetRowCount(3);
        g.SetMaxRow(c.maxRow);
        g.GetRows(2).Clear();
        if (c.text) g.SetCells(1, 2, "x");
        TGridOptions o = g.Options();
        if (c.editing) {
            o << goEditing;
        } else {
            o >> goEditing;
        }
        if (c.rowSelect) {
            o << goRowSelect;
        } else {
            o >> goRowSelect;
        }
        g.SetOptions(o);
        g.SetFixedGrid(c.fixedGrid);
        g.FocusCell(1, 2, true);
        host.Key(Qt::Key_Down);
        EXPECT_EQ(g.RowCount(), c.rows);
        // Down lands on the new row 3 if one was added and otherwise stays on row 2.
        EXPECT_EQ(g.Row(), c.rows - 1);
    }
}

// Losing the focus stores the typed text and raises OnAfterEdit once. With goAlwaysShowEditor the
// editor appears again as soon as the grid regains the focus, with no key pressed.
TEST_F(AutoGridKeys, LeavingWithTheEditorOpenEndsTheEditAndComingBackReopensIt) {
    g.SetOptions(g.Options() << goAlwaysShowEditor);
    g.FocusCell(2, 1, true);
    host.Type("7");
    ASSERT_TRUE(g.InplaceEditor() != nullptr && g.InplaceEditor()->Visible());
    host.other.setFocus();
    host.Settle();
    EXPECT_THAT(log, ElementsAre("after 2,1"));
    EXPECT_EQ(g.GetCells(2, 1), "7");
    EXPECT_FALSE(g.InplaceEditor()->Visible());
    g.SetFocus();
    host.Settle();
    EXPECT_TRUE(g.InplaceEditor()->Visible());
}

TEST_F(AutoGridKeys, AnOwnersMessagesAnnounceAndCancelEdits) {
    std::vector<std::string> told;
    g.OnBeforeEdit = [&](int c, int r) { told.push_back("before " + std::to_string(c) + "," + std::to_string(r)); };
    g.OnCancelEdit = [&](int c, int r) { told.push_back("cancel " + std::to_string(c) + "," + std::to_string(r)); };
    // A posted message waits until Settle; the Perform calls below take effect at once and are
    // checked without it.
    g.PostGridMessage(mcn_edit_show, 2, 1);
    host.Settle();
    EXPECT_TRUE(g.Editing());
    // An edit announced with no editor shown keeps the focus in the grid.
    host.other.setFocus();
    host.Settle();
    EXPECT_TRUE(g.hasFocus());
    g.Perform(mcn_edit_cancel, 2, 1);
    EXPECT_FALSE(g.Editing());
    g.Perform(mcn_edit_show, -1, 1);  // no cell: no event
    // A return without a cell must not be reported as a finished edit, which the empty log at the
    // end confirms.
    g.Perform(mcn_edit_return, -1, -1);
    EXPECT_FALSE(g.Editing());
    EXPECT_THAT(told, ElementsAre("before 2,1", "cancel 2,1"));
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace qv
