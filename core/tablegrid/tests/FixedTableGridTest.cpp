// A fixed table's values on a data grid: the block paste around a heading row, a locked column,
// a locked data row and the table's edges, data rows named by the editor kept in place, damaged blocks, and the row/column command with its refusals, in the
// rounding of each cell's decimals.

#include "core/tablegrid/FixedTableGrid.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "controls/lists/TKvlDataGrid.h"
#include "controls/lists/tests/ListGridHost.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/rowcol/THLYS.h"
#include "testing/EachReadFailing.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"

namespace qv {
namespace {

constexpr const char* kFixedGridClip = "C:\\QV3\\TEMP\\DataGrid.@@@";

// Column 0 holds captions; data columns 1..4 (column 3 locked); rows 1..5 with row 3 a heading
// row. Row decimals 0, 2, 1, 0 by data row; column decimals 0, 1, 0, 0.
class FixedTableGridTest : public test::MachineRootTest {
protected:
    FixedTableGridTest() {
        std::filesystem::create_directories(machine.Host("C:\\QV3\\TEMP\\"));
        host = std::make_unique<test::ListGridHost<TKvlDataGrid>>();
        TKvlDataGrid& g = host->grid;
        g.SetColCount(5);
        g.SetRowCount(6);
        g.SetFixedCols(1);
        g.SetFixedRows(1);
        g.SetFixedGrid(true);
        g.SetOptions(g.Options() << goEditing);
        g.SetEditRow(3, false);
        g.SetEditCol(3, false);
        g.FileName = kFixedGridClip;
        for (int r = 1; r <= 5; ++r) {
            for (int c = 1; c <= 4; ++c) g.SetCells(c, r, r == 3 ? "" : "0");
        }
    }
    FixedTableGrid Table() { return FixedTableGrid(host->grid, 1, 4, {0, 2, 1, 0}, {0, 1, 0, 0}); }
    std::vector<std::string> Row(int r) {
        std::vector<std::string> texts;
        for (int c = 1; c <= 4; ++c) texts.push_back(host->grid.GetCells(c, r));
        return texts;
    }
    void Clip(const DataGridClip& block) { machine.WriteFile(kFixedGridClip, EncodeDataGridClip(block)); }

    std::unique_ptr<test::ListGridHost<TKvlDataGrid>> host;
};

TEST_F(FixedTableGridTest, DataRowsPassOverHeadingRowsAndEndWithTheTablesRows) {
    EXPECT_EQ(Table().DataRows(), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(FixedTableGrid(host->grid, 1, 4, {0, 0}, {}).DataRows(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Table().Decimals(1, 0), 2);
    EXPECT_EQ(Table().Decimals(0, 1), 1) << "the larger of the row's and the column's";
    EXPECT_EQ(Table().Decimals(9, 9), 0) << "beyond the table: none";
}

TEST_F(FixedTableGridTest, NamedDataRowsStayInPlaceWhenOneIsLockedAndAPasteGoesPastIt) {
    // Rows 1, 2, 4 and 5 hold the table; row 2 is then locked (left out by the editor's marks).
    host->grid.SetEditRow(2, false);
    FixedTableGrid table(host->grid, 1, 4, {0, 2, 1, 0}, {0, 1, 0, 0}, {1, 2, 4, 5});
    EXPECT_EQ(table.DataRows(), (std::vector<int>{1, 2, 4, 5})) << "a locked row keeps its place";
    host->grid.SetCells(1, 2, "7");
    EXPECT_EQ(table.Values()[4], 7) << "and its values";
    Clip({2, 1, {1, 2}});
    host->grid.FocusCell(1, 1, true);
    EXPECT_TRUE(table.PasteBlock());
    EXPECT_EQ(host->grid.GetCells(1, 1), "1");
    EXPECT_EQ(host->grid.GetCells(1, 2), "7") << "the locked row takes no value";
    EXPECT_EQ(host->grid.GetCells(1, 4), "2.0");
}

TEST_F(FixedTableGridTest, APastedBlockSkipsHeadingRowsAndLockedColumnsAndStopsAtTheTablesEdges) {
    // Three block rows of four values from cell (2, 2): the heading row 3 takes no block row, the
    // locked column 3 no value; the fourth value of each row falls past the last column.
    Clip({3, 4, {1.25, 2.25, 3.25, 4.25, 5.5, 6.5, 7.5, 8.5, 9.75, 10.75, 11.75, 12.75}});
    host->grid.FocusCell(2, 2, true);
    EXPECT_TRUE(Table().PasteBlock());
    EXPECT_EQ(Row(1), (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(Row(2), (std::vector<std::string>{"0", "1.25", "0", "2.25"})) << "2 decimals by the row";
    EXPECT_EQ(Row(3), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(Row(4), (std::vector<std::string>{"0", "5.5", "0", "6.5"}));
    EXPECT_EQ(Row(5), (std::vector<std::string>{"0", "9.8", "0", "11"})) << "the last data row takes the third block row";

    // A block taller than the rows left ends with the table.
    Clip({4, 1, {1, 2, 3, 4}});
    host->grid.FocusCell(4, 4, true);
    EXPECT_TRUE(Table().PasteBlock());
    EXPECT_EQ(host->grid.GetCells(4, 4), "1.0");
    EXPECT_EQ(host->grid.GetCells(4, 5), "2");
}

TEST_F(FixedTableGridTest, MissingOrDamagedBlocksAndValuesThatAreNoNumbersPlaceNothing) {
    host->grid.FocusCell(1, 1, true);
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_FALSE(Table().PasteBlock()) << "no file";
    EXPECT_TRUE(messages.Shown().empty()) << "none there is no damage";
    machine.WriteFile(kFixedGridClip, std::string("\x02\x00\x00\x00\x02\x00\x00\x00", 8));
    EXPECT_FALSE(Table().PasteBlock()) << "fewer values than rows x columns";
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(" + std::string(kFixedGridClip) + ")文件已损坏"});
    Clip({0, 3, {}});
    EXPECT_FALSE(Table().PasteBlock());
    Clip({1, 2, {std::nan(""), 7}});
    EXPECT_TRUE(Table().PasteBlock());
    EXPECT_EQ(Row(1), (std::vector<std::string>{"0", "7.0", "0", "0"}));
}

// A block whose read fails, at whichever read, places nothing and is said with its name.
TEST_F(FixedTableGridTest, ABlockThatDoesNotReadPlacesNothingAndIsSaid) {
    Clip({2500, 1, std::vector<double>(2500, 3)});
    host->grid.FocusCell(1, 1, true);
    test::MessageScript messages;
    messages.AcceptNotices();
    const int reads = test::FailEachReadInTurn([&] { EXPECT_TRUE(Table().PasteBlock()); },
                                               [&](int) {
                                                   for (int r = 1; r <= 5; ++r) host->grid.SetCells(1, r, r == 3 ? "" : "0");
                                                   messages.Clear();
                                                   EXPECT_FALSE(Table().PasteBlock());
                                                   EXPECT_EQ(Row(1), (std::vector<std::string>{"0", "0", "0", "0"}));
                                                   EXPECT_EQ(messages.TrimmedTextsUtf8(),
                                                             std::vector<std::string>{std::string(kFixedGridClip) + "读文件错!"});
                                               });
    EXPECT_GT(reads, 1) << "the fixture spans several reads";
}

TEST_F(FixedTableGridTest, RowColumnCommandsRunOverTheDataRowsOrChangeNothing) {
    host->grid.SetCells(1, 1, "1.5");
    host->grid.SetCells(2, 1, "2");
    host->grid.SetCells(1, 2, "0.125");
    struct Case {
        std::string command;
        FixedTableGrid::CommandOutcome outcome;
    };
    const std::vector<Case> refused = {
        {"", FixedTableGrid::CommandOutcome::Nothing},
        {"   ", FixedTableGrid::CommandOutcome::Nothing},
        {"XYZ", FixedTableGrid::CommandOutcome::Refused},
        {"H5=H1", FixedTableGrid::CommandOutcome::Refused},  // four data rows, not five
        {"H1=" + std::string(199, '1'), FixedTableGrid::CommandOutcome::Refused},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.command);
        THLYS thlys(RowColDialect::Aggregation);
        EXPECT_EQ(Table().RunRowColCommand(thlys, c.command), c.outcome);
        EXPECT_EQ(Row(4), (std::vector<std::string>{"0", "0", "0", "0"}));
    }
    THLYS thlys(RowColDialect::Aggregation);
    EXPECT_EQ(Table().RunRowColCommand(thlys, "h 3 = 1 + 2"), FixedTableGrid::CommandOutcome::Done);
    EXPECT_EQ(Row(4), (std::vector<std::string>{"1.6", "2.0", "0.0", "0.0"}))
        << "data row 3 is grid row 4, rounded to its one decimal";
    // Every other data cell is written back with its decimals too, as it will be saved.
    EXPECT_EQ(Row(1), (std::vector<std::string>{"2", "2.0", "0", "0"}));
    EXPECT_EQ(Row(2), (std::vector<std::string>{"0.13", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(Row(3), (std::vector<std::string>{"", "", "", ""})) << "a heading row holds no values";
}

}  // namespace
}  // namespace qv
