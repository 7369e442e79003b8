// The table data grid: shifts of lines and columns around locked cells, the block copy to
// DataGrid.@@@ and its reading back, the owner's operations, keys and the pop-up menu.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "core/clipfiles/DataGridClipFile.h"
#include "controls/lists/TKvlDataGrid.h"
#include "controls/lists/tests/ListGridHost.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Checks the data grid's editing commands on a table whose texts give away where each value came
// from. A command arrives by key, by menu item or by a direct call; the grid then either does the
// work itself or passes it to the owner through OnMenuClick, as Bbfd and the kind of command
// decide. The tests compare the cell texts, the list of what the owner was told, the modified flag
// and the number of OnModify calls. Copying goes through an exchange file on a simulated drive,
// which ReadDataGridClip reads back.
constexpr const char* kClip = "C:\\QV3\\TEMP\\DataGrid.@@@";

// FixedGrid is on, so the shifts work within 5 columns and 10 rows and push values out at the edge
// instead of growing the table. Rows and columns are locked by the single tests with SetEditRow
// and SetEditCol.
class TKvlDataGridTest : public test::MachineRootTest {
protected:
    TKvlDataGridTest() {
        // The copy needs this folder to exist; without it the grid reports that the file cannot be
        // created.
        std::filesystem::create_directories(machine.Host("C:\\QV3\\TEMP\\"));
        host = std::make_unique<test::ListGridHost<TKvlDataGrid>>();
        g().SetColCount(6);
        g().SetRowCount(11);
        g().SetOptions(g().Options() << goEditing);
        g().SetFixedGrid(true);
        // Cell (c, r) holds 10r + c.
        for (int r = 1; r <= 10; ++r) {
            for (int c = 1; c <= 5; ++c) g().SetCells(c, r, std::to_string(10 * r + c));
        }
        g().OnModify = [this] { ++modified; };
        // The event passes row before column, but the entries are written as value@col,row, in the
        // order used by At and SetCells.
        g().OnMenuClick = [this](TMenuValue v, int row, int col, bool&) {
            told.push_back(std::to_string(v) + "@" + std::to_string(col) + "," + std::to_string(row));
        };
    }
    TKvlDataGrid& g() { return host->grid; }
    std::vector<std::string> Column(int col) const { return host->Column(col, 1, 10); }
    std::vector<std::string> Row(int row) {
        std::vector<std::string> texts;
        for (int c = 1; c <= 5; ++c) texts.push_back(g().GetCells(c, row));
        return texts;
    }
    void At(int col, int row) { g().FocusCell(col, row, true); }

    test::ScriptedDialogs dialogs;
    std::unique_ptr<test::ListGridHost<TKvlDataGrid>> host;
    int modified = 0;
    std::vector<std::string> told;
};

// The locked row is jumped over, not shifted: with row 3 deleted, row 5 takes 71 from row 7 while
// row 6 keeps 61. The last row becomes empty. The owner is not asked, since Bbfd is off.
TEST_F(TKvlDataGridTest, DeletingALineSkipsLockedRowsAndKeepsTheirValues) {
    g().SetEditRow(6, false);
    At(2, 3);
    host->Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_THAT(Column(1), ElementsAre("11", "21", "41", "51", "71", "61", "81", "91", "101", ""));
    EXPECT_THAT(Column(5), ElementsAre("15", "25", "45", "55", "75", "65", "85", "95", "105", ""));
    EXPECT_TRUE(g().MyModify());
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(told.empty());
}

// Row 3 becomes empty, 34 goes down to row 4 and so on; 104 has no row left to go to and is
// dropped.
TEST_F(TKvlDataGridTest, InsertingALineMovesTheRowsDownAndLosesTheLast) {
    At(2, 3);
    host->Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_THAT(Column(4), ElementsAre("14", "24", "", "34", "44", "54", "64", "74", "84", "94"));
    EXPECT_EQ(modified, 1);
}

// With row 10 locked, row 9 is the end of the shift: 91 drops out there and 101 stays. Deleting
// the line afterwards brings 31 to 81 back up but leaves row 9 empty, since 91 is gone. Column 3
// keeps its values through both.
TEST_F(TKvlDataGridTest, ShiftsNeverWriteIntoALockedLastRowOrLockedColumn) {
    g().SetEditRow(10, false);
    g().SetEditCol(3, false);
    At(2, 3);
    g().InsLineClick();
    EXPECT_THAT(Column(1), ElementsAre("11", "21", "", "31", "41", "51", "61", "71", "81", "101"))
        << "the last editable row's value is lost, the locked last row keeps its own";
    EXPECT_THAT(Column(3), ElementsAre("13", "23", "33", "43", "53", "63", "73", "83", "93", "103"));
    g().DelLineClick();
    EXPECT_THAT(Column(1), ElementsAre("11", "21", "31", "41", "51", "61", "71", "81", "", "101"));
    EXPECT_EQ(modified, 2);
}

// The current row is 5, yet row 1 is shifted as well. Deleting column 2 there moves 13 to column 2
// and lets 15 jump over the locked 14 into column 3. Inserting it again puts both back, with the
// place of 12 left empty.
TEST_F(TKvlDataGridTest, ColumnShiftsWorkAlongEveryEditableRow) {
    g().SetEditCol(4, false);
    g().SetEditRow(2, false);
    At(2, 5);
    host->Key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_THAT(Row(1), ElementsAre("11", "13", "15", "14", "")) << "column 4 is locked: 14 stays";
    EXPECT_THAT(Row(2), ElementsAre("21", "22", "23", "24", "25")) << "a locked row is left alone";
    host->Key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_THAT(Row(1), ElementsAre("11", "", "13", "14", "15"));
    EXPECT_EQ(modified, 2);
}

TEST_F(TKvlDataGridTest, SingleMovesChangeOnlyTheirColumnOrRow) {
    At(4, 3);
    g().MoveUpClick();
    EXPECT_THAT(Column(4), ElementsAre("14", "24", "44", "54", "64", "74", "84", "94", "104", ""));
    EXPECT_THAT(Column(3), ElementsAre("13", "23", "33", "43", "53", "63", "73", "83", "93", "103"));
    g().MoveDownClick();
    EXPECT_THAT(Column(4), ElementsAre("14", "24", "", "44", "54", "64", "74", "84", "94", "104"));
    // The current cell (4, 3) is empty after the move down, so that blank is pushed into column 5,
    // where it replaces 35, and column 4 is blank again.
    g().MoveRightClick();
    EXPECT_THAT(Row(3), ElementsAre("31", "32", "33", "", ""));
    g().SetCells(4, 4, "x");
    At(2, 4);
    g().MoveLeftClick();
    EXPECT_THAT(Row(4), ElementsAre("41", "43", "x", "45", ""));
    EXPECT_THAT(Row(5), ElementsAre("51", "52", "53", "54", "55"));
    // Four moves give four calls; setting "x" from outside through SetCells is not counted as a
    // modification.
    EXPECT_EQ(modified, 4);
}

// The current cell lies in a locked row and a locked column, so each of the eight commands is
// refused whichever of the two it depends on. With Bbfd on, the refusal also comes before the
// owner would be told.
TEST_F(TKvlDataGridTest, OperationsOnALockedLineDoNothingAtAll) {
    g().SetEditRow(3, false);
    g().SetEditCol(2, false);
    for (const bool bbfd : {false, true}) {
        SCOPED_TRACE(bbfd);
        g().Bbfd = bbfd;
        At(2, 3);
        for (auto op : {&TKvlDataGrid::DelLineClick, &TKvlDataGrid::InsLineClick, &TKvlDataGrid::DelColClick,
                        &TKvlDataGrid::InsColClick, &TKvlDataGrid::MoveUpClick, &TKvlDataGrid::MoveDownClick,
                        &TKvlDataGrid::MoveLeftClick, &TKvlDataGrid::MoveRightClick}) {
            (g().*op)();
        }
        // A shift of lines would have replaced or emptied the last row, and a shift of columns the
        // last column. The moves along one column or row do not reach these two corners; they are
        // covered by the modified flag and the counter.
        EXPECT_EQ(g().GetCells(1, 10), "101");
        EXPECT_EQ(g().GetCells(5, 1), "15");
        EXPECT_TRUE(told.empty());
        EXPECT_FALSE(g().MyModify());
        EXPECT_EQ(modified, 0);
    }
}

TEST_F(TKvlDataGridTest, CopyWritesTheEditablePartOfTheSelectionAsNumbers) {
    g().SetOptions(g().Options() >> goEditing);
    g().SetEditRow(3, false);
    g().SetEditCol(4, false);
    g().SetCells(2, 2, "  -1.5e1kg");
    g().SetCells(3, 4, "abc");
    // Rows 2 to 4 and columns 2 to 4 are selected; without locked row 3 and locked column 4, rows
    // 2 and 4 of columns 2 and 3 remain.
    g().SetSelection({2, 2, 4, 4});
    host->Key(Qt::Key_C, Qt::ControlModifier);
    std::optional<DataGridClip> block = ReadDataGridClip(kClip);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->rows, 2);
    EXPECT_EQ(block->cols, 2);
    // Values are stored row by row. A number is read from the start of the text after any blanks,
    // so "  -1.5e1kg" gives -15, and text without a number, "abc", gives 0.
    EXPECT_THAT(block->values, ElementsAre(-15.0, 23.0, 42.0, 0.0));
    // Eight bytes come before the values and each value takes eight more: 8 + 4 * 8 = 40.
    EXPECT_EQ(machine.ReadFile(kClip).size(), 8u + 4 * 8);
    EXPECT_FALSE(g().MyModify()) << "a copy changes nothing";
}

// The grid reads nothing back by itself: PasteClick hands the current row and column to the owner,
// who reads the file and fills in the cells. The grid still counts as modified afterwards.
TEST_F(TKvlDataGridTest, TheOwnerPastesTheBlockAnotherGridCopied) {
    g().SetOptions(g().Options() >> goEditing);
    g().SetSelection({1, 1, 2, 2});
    g().CopyClick();
    // A second table's grid: its owner places the block at the current cell.
    TKvlDataGrid other;
    other.SetColCount(4);
    other.SetRowCount(4);
    other.OnMenuClick = [&](TMenuValue v, int row, int col, bool&) {
        if (v != mvPaste) return;
        const std::optional<DataGridClip> block = ReadDataGridClip(other.FileName);
        // Inside a lambda this leaves the handler and not the test; the cell checks below then
        // fail as well.
        ASSERT_TRUE(block.has_value());
        for (int i = 0; i < block->rows; ++i) {
            for (int j = 0; j < block->cols; ++j) other.SetCells(col + j, row + i, std::to_string(int(block->At(i, j))));
        }
    };
    other.FocusCell(2, 2, true);
    other.PasteClick();
    EXPECT_EQ(other.GetCells(2, 2), "11");
    EXPECT_EQ(other.GetCells(3, 2), "12");
    EXPECT_EQ(other.GetCells(2, 3), "21");
    EXPECT_EQ(other.GetCells(3, 3), "22");
    EXPECT_TRUE(other.MyModify());
}

// With Bbfd on, the menu items tell the owner their number and the current cell, and the grid
// leaves its cells and the exchange file alone. Modification is counted all the same, for eleven
// items less the copy.
TEST_F(TKvlDataGridTest, WithBbfdTheOwnerDoesEveryOperationFromTheMenu) {
    g().Bbfd = true;
    At(3, 4);
    host->RightClick(3, 4);
    QMenu* menu = g().PopupMenu();
    ASSERT_NE(menu, nullptr);
    menu->close();
    EXPECT_EQ(menu->objectName(), "GridPoPupMenu");
    struct Item {
        const char* name;
        int value;
    };
    const Item items[] = {{"GridDelLine", 1}, {"GridInsLine", 2}, {"GridDelCol", 3}, {"GridInsCol", 4},
                          {"GridUp", 5},      {"GridDown", 6},    {"GridLeft", 7},   {"GridRight", 8},
                          {"GridCopy", 9},    {"GridHLYS", 12},   {"GridAllClear", 11}};
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        told.clear();
        // Items are looked up by object name, so a test does not depend on their captions or
        // order.
        QAction* action = menu->findChild<QAction*>(item.name);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_THAT(told, ElementsAre(std::to_string(item.value) + "@3,4"));
    }
    EXPECT_FALSE(menu->findChild<QAction*>("GridUndo")->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>("GridPaste")->isEnabled()) << "no exchange file yet";
    EXPECT_FALSE(std::filesystem::exists(machine.Host(kClip))) << "the owner copies";
    EXPECT_EQ(g().GetCells(1, 10), "101");
    EXPECT_EQ(g().GetCells(5, 1), "15");
    EXPECT_EQ(modified, 10) << "every operation but the copy";
}

// Unlike the shifts, these commands reach the owner with Bbfd off too. Two keys lead to each of
// them: Ctrl+V and Shift+Insert to 10, F12 and Alt+F12 to 12.
TEST_F(TKvlDataGridTest, PasteAndTheRowColumnCommandAlwaysGoToTheOwner) {
    for (const bool bbfd : {false, true}) {
        SCOPED_TRACE(bbfd);
        g().Bbfd = bbfd;
        // The flag is cleared for each pass; otherwise the second one would find it set by the
        // first.
        g().SetMyModify(false);
        told.clear();
        At(2, 5);
        host->Key(Qt::Key_V, Qt::ControlModifier);
        host->Key(Qt::Key_Insert, Qt::ShiftModifier);
        host->Key(Qt::Key_F12);
        host->Key(Qt::Key_F12, Qt::AltModifier);
        EXPECT_THAT(told, ElementsAre("10@2,5", "10@2,5", "12@2,5", "12@2,5"));
        EXPECT_TRUE(g().MyModify());
    }
}

// The menu keeps its items between openings, so the same action can be watched: grey at first,
// still grey right after the copy, and enabled once a right click has looked for the file again.
TEST_F(TKvlDataGridTest, PasteIsGreyedUntilTheExchangeFileExists) {
    host->RightClick(2, 2);
    QMenu* menu = g().PopupMenu();
    menu->close();
    QAction* paste = menu->findChild<QAction*>("GridPaste");
    EXPECT_FALSE(paste->isEnabled());
    g().CopyClick();
    EXPECT_FALSE(paste->isEnabled()) << "refreshed at the next right-button release";
    host->RightClick(2, 2);
    menu->close();
    EXPECT_TRUE(paste->isEnabled());
}

// Clearing differs from the shifts in ignoring locks: row 2 is emptied with the others. It counts
// as one modification, not one for each cell.
TEST_F(TKvlDataGridTest, ClearingEmptiesEveryDataCellLockedOrNot) {
    g().SetEditRow(2, false);
    g().AllClearClick();
    for (int r = 1; r <= 10; ++r) EXPECT_THAT(Row(r), ElementsAre("", "", "", "", "")) << r;
    EXPECT_EQ(modified, 1);
}

TEST_F(TKvlDataGridTest, ACopyThatCannotBeWrittenSaysSo) {
    g().FileName = "C:\\QV3\\NOFOLDER\\DataGrid.@@@";
    // The answer is prepared before the key, because the message is shown while the key is being
    // handled.
    dialogs.Answer(ui::mrOk);
    host->Key(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, Gb("不能建立文件") + " C:\\QV3\\NOFOLDER\\DataGrid.@@@");
}

}  // namespace
}  // namespace qv
