// The parameter source dialog: its tabs and lists, grid copies in both modes, the exchange file,
// and sources that are missing, empty (said, the dialog kept) or damaged.

#include "core/sources/TDataSour.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "controls/lists/ParaEditGrid.h"
#include "core/blocks/BlockFile.h"
#include "core/blocks/ItemKind.h"
#include "core/blocks/tests/SourceFixture.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "core/sources/RadioGroup.h"
#include "core/sources/WriteTempBlockFile.h"
#include "core/sources/tests/SourceDialogScript.h"
#include "platform/ui/QtText.h"
#include "testing/FormGeometry.h"

namespace qv {
namespace {

using namespace ui;
using test::WriteItems;
using Texts = std::vector<std::string>;

// Counted from 0: 临时文件 is the last of the seven tabs in the constructor's list.
constexpr int kBlocksTab = 6;

// Builds grids and header items for the tests and runs CopyFromSource with a script in place of a
// person.
class TDataSourTest : public test::SourceFixture {
protected:
    static std::unique_ptr<ParaEditGrid> Grid(const Texts& items, int row, int cols = 5, int maxRow = 0) {
        return test::ItemGrid(items, row, cols, maxRow);
    }

    static Texts Column(const TKvlStringGrid& grid, int col = 1) { return test::GridColumn(grid, col); }

    // The number 9, two decimals and level 3 reappear as grid cells in the check of a copied row.
    static HeaderRowItem Row(std::string caption, int lev = 3) {
        HeaderRowItem item;
        item.Caption = std::move(caption);
        item.Number = "9";
        item.Dec = 2;
        item.Lev = static_cast<std::int8_t>(lev);
        return item;
    }

    // Items C1, C2 and so on, told apart by their widths of 10 + i. Only the fourth has attribute
    // L, so a test can follow that one item into the grid.
    static std::vector<HeaderColumnItem> Columns(int count) {
        std::vector<HeaderColumnItem> items;
        for (int i = 1; i <= count; ++i) {
            HeaderColumnItem item;
            item.Caption = "C" + std::to_string(i);
            item.Layer = 1;
            item.Attrib = i == 4 ? 'L' : 'F';
            item.Width = static_cast<std::int16_t>(10 + i);
            items.push_back(item);
        }
        return items;
    }

    // Runs CopyFromSource with `script` driving the dialog.
    int Copy(int callerKind, int target, bool toGrid, TKvlStringGrid* grid, int count,
             std::function<void(TForm&)> script) {
        // The script is registered first, because CopyFromSource does not return until the modal
        // dialog has closed.
        dialogs.OnForm("TDataSour", std::move(script));
        return NewForm<TDataSour>()->CopyFromSource(callerKind, target, toGrid, grid, count);
    }

    test::ScriptedDialogs dialogs;
};

// Takes a block the whole way: ten columns are saved, the name H1,3,5 keeps columns 3 to 5 in the
// file H1, and the grid of another task receives them. Inserted at row 2, they push old2 down to
// row 5.
TEST_F(TDataSourTest, ABlockWrittenAsARangeIsInsertedIntoAnotherTasksGrid) {
    WriteItems(test::kTemp, kWorkBlockName, kHeaderColumnItemLength, Columns(10), kBlockColumns, 1);
    dialogs.OnForm("TGET_FILE_NAME", [](TForm& f) {
        test::SetText(f, "Edit", "H1,3,5");
        test::Click(f, "OK");
    });
    ASSERT_EQ(WriteTempBlockFile(kRecordBlockExtension), 1);

    // Another task is current now; its horizontal header page holds two columns.
    Context().CurrentTask = oth;
    Context().CurrentTaskNumber = 2;
    Context().ParaFolder = test::kOthPara;
    auto grid = Grid({"old1", "old2"}, 2, 6);
    Texts listed;
    bool insertByDefault = false;
    const int result = Copy(kSourceBaseTables, kItemColumns, true, grid.get(), 2, [&](TForm& f) {
        test::ClickTab(f, kBlocksTab);
        listed = test::ListColumn(f, 1);
        insertByDefault = !test::Find<QCheckBox>(f, "Mode").isChecked();
        test::ChooseListRow(f, 1);
        test::Click(f, "OK");
    });
    EXPECT_EQ(listed, Texts{"H1       BLK"});
    EXPECT_TRUE(insertByDefault);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(Column(*grid), (Texts{"old1", "C3", "C4", "C5", "old2"}));
    // C4 stands on row 3, with layer 1, its attribute L shown as H, and width 10 + 4 = 14. Column
    // 0 holds the grid row, not the item's place in the block.
    EXPECT_EQ(grid->GetRows(3).Strings(), (Texts{"3", "C4", "1", "0", "H", "14"}));
    // The item pushed down is numbered by its new row too; ItemGrid itself puts nothing in column
    // 0.
    EXPECT_EQ(grid->GetCells(0, 5), "5");
}

// Replacing ignores the current row, inserting pushes the old items down, and a row limit cuts off
// whatever falls past it, old items included. With a limit of 5 and an insert at row 2, o1 and the
// four new items fill the grid and o2 and o3 drop out; a limit of 6 at row 3 drops only o3.
TEST_F(TDataSourTest, ReplaceAndInsertPlaceTheItemsWithinMaxRow) {
    WriteItems(test::kAbcPara, "FHBZBT.04A", kHeaderRowItemLength,
               std::vector<HeaderRowItem>{Row("I1"), Row("I2"), Row("I3"), Row("I4")});
    // This file puts table A into the list, while the one above holds that table's row items;
    // choosing and copying it takes both.
    WriteTables(test::kAbcPara, "BT.FHB", {Table("甲")});
    // Current rows 4 and 9 both lie past the three old items, and both expect the new ones
    // directly after o3, without a gap.
    const struct {
        bool replace;
        int maxRow, current, result;
        Texts rows;
    } cases[] = {
        {true, 0, 2, 4, {"I1", "I2", "I3", "I4"}},
        {true, 3, 3, 3, {"I1", "I2", "I3"}},
        {false, 0, 4, 7, {"o1", "o2", "o3", "I1", "I2", "I3", "I4"}},
        {false, 0, 2, 7, {"o1", "I1", "I2", "I3", "I4", "o2", "o3"}},
        {false, 0, 9, 7, {"o1", "o2", "o3", "I1", "I2", "I3", "I4"}},
        {false, 5, 2, 5, {"o1", "I1", "I2", "I3", "I4"}},
        {false, 6, 3, 6, {"o1", "o2", "I1", "I2", "I3", "I4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.replace) + " max " + std::to_string(c.maxRow) + " at " + std::to_string(c.current));
        // Three items give only rows 0 to 3, so a current row beyond them is set after the grid
        // has grown: row 9 needs a row count of 10.
        auto grid = Grid({"o1", "o2", "o3"}, std::min(c.current, 3), 5, c.maxRow);
        if (c.current > 3) {
            grid->SetRowCount(c.current + 1);
            grid->SetRow(c.current);
        }
        // The count of 3 tells the copy how many rows are items; a grid grown to 10 rows has blank
        // ones that must not count.
        const int result = Copy(kSourceBaseTables, kItemRows, true, grid.get(), 3, [&](TForm& f) {
            test::Check(f, "BTXZ1", true);
            test::Check(f, "Mode", c.replace);
            test::ChooseListRow(f, 1);
            test::Click(f, "OK");
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Column(*grid), c.rows);
        for (int row = 1; row < grid->RowCount(); ++row) EXPECT_TRUE(grid->GetEditRow(row)) << row;
    }
    // Base tables take the row's level.
    auto grid = Grid({}, 1, 5);
    // The script sets neither header choice nor mode: the target has already selected the row
    // header, and the dialog starts in insert mode.
    Copy(kSourceBaseTables, kItemRows, true, grid.get(), 0, [](TForm& f) { test::Click(f, "OK"); });
    // In order: row number, caption, number, decimals and level, the last four as Row() set them.
    EXPECT_EQ(grid->GetRows(1).Strings(), (Texts{"1", "I1", "9", "2", "3"}));
}

// In file mode the items go to the exchange file and the grid lends only its column count, so its
// single row must still read "keep" at the end.
TEST_F(TDataSourTest, ExchangeFileModeWritesMeaningsAndLeavesTheGrid) {
    std::vector<CodeStructureRecord> fields(2);
    fields[0].Name = Gb("名称");
    fields[1].Name = Gb("行业");
    // Only this field is given digits, and only this one appears in the list as a meaning row. It
    // is the second field, and its meanings are in DMJG.002.
    fields[1].EnumerableDigits = 2;
    WriteItems(test::kAbcPara, "DMJG.QVF", kCodeStructureLength, fields);
    WriteItems(test::kAbcPara, "DMJG.002", kCodeMeaningLength,
               std::vector<CodeMeaningRecord>{{"01", Gb("农业")}, {"02", Gb("工业")}});
    auto grid = Grid({"keep"}, 1, 3);
    Texts listed;
    bool headerEnabled = true;
    const int result = Copy(kSourceCode, kItemCodeMeanings, false, grid.get(), 1, [&](TForm& f) {
        listed = test::ListColumn(f);
        headerEnabled = test::Find<RadioGroup>(f, "BTXZ").isEnabled();
        test::Check(f, "Mode", false);
        // Row 4 comes after the three fixed rows, so ChosenFile computes 4 - 3 - 1 = 0 and takes
        // the one code field listed.
        test::ChooseListRow(f, 4);
        test::Click(f, "OK");
    });
    EXPECT_EQ(listed, (Texts{Gb(" 分户表代码结构"), Gb(" 代码表打印格式"), Gb(" 汇总表运行单位"),
                             Gb(" 代码字段含义---行业")}));
    EXPECT_FALSE(headerEnabled);
    EXPECT_EQ(result, 2);
    // The item count comes first, then Insert, because the mode box is unchecked, and after All
    // one line of code and meaning per item.
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\TEMP\\FILEGRID.$$$"),
              "2\nInsert\nAll\n01," + Gb("农业") + "\n02," + Gb("工业") + "\n");
    EXPECT_EQ(Column(*grid), Texts{"keep"});
}

// Runs three copies against the same grid, each of which must return 0: a cancelled one, a table
// without a header file and a damaged block.
TEST_F(TDataSourTest, CancelMissingAndDamagedSourcesChangeNothing) {
    WriteTables(test::kAbcPara, "BT.FHB", {Table("甲"), Table("乙")});
    test::WriteRecords(std::string(test::kTemp), "BAD.BLK", 40, {"x"}, kBlockCodeMeanings, 60);
    auto grid = Grid({"a", "b"}, 1, 6);
    const Texts before = Column(*grid);
    EXPECT_EQ(Copy(kSourceBaseTables, kItemColumns, true, grid.get(), 2, [](TForm& f) { test::Click(f, "Exit"); }), 0);
    // Table B has no header file: 确定 says so and the dialog waits for another choice.
    bool stayed = false;
    // The answer is prepared before the dialog opens, because the message comes up inside the
    // script's click on OK.
    dialogs.Answer(mrOk);
    EXPECT_EQ(Copy(kSourceBaseTables, kItemColumns, true, grid.get(), 2, [&](TForm& f) {
                  test::ChooseListRow(f, 2);
                  test::Click(f, "OK");
                  stayed = f.isVisible();
                  // The refused OK has left the dialog open, so the script has to leave it through
                  // Exit.
                  test::Click(f, "Exit");
              }),
              0);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), Gb("所选来源没有可读入的内容"));
    dialogs.Answer(mrOk);
    EXPECT_EQ(Copy(kSourceBaseTables, kItemColumns, true, grid.get(), 2, [](TForm& f) {
                  test::ClickTab(f, kBlocksTab);
                  test::Click(f, "OK");
              }),
              0);
    // Two messages in total mean that the damaged block was reported once, without the
    // nothing-to-copy message on top.
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[1].Trimmed(), Gb("(C:\\QV3\\TEMP\\BAD.BLK)文件已损坏"));
    EXPECT_EQ(Column(*grid), before);
    EXPECT_EQ(grid->RowCount(), 3);
}

// Both runs end with Exit, and CopyFromSource then returns before it looks at the grid, so a null
// grid will do.
TEST_F(TDataSourTest, TabsFollowTheChosenTasksAndTheSideWithoutATaskIsEmpty) {
    WriteTables(test::kAbcPara, "BT.FHB", {Table("本表")});
    WriteTables(test::kOthPara, "BT.FHB", {Table("他表一"), Table("他表二")});
    WriteTables(test::kHzPara, "BT.HZB", {Table("汇总表")});
    Texts own, other, agg, simpleItems;
    Copy(kSourceBaseTables, kItemRows, true, nullptr, 0, [&](TForm& f) {
        own = test::ListColumn(f);
        test::Choose(f, "FHRW", Gb("他任务"));
        // Choosing another per-unit task must refill the list at once, without a change of tab.
        other = test::ListColumn(f);
        test::ClickTab(f, 4);
        agg = test::ListColumn(f);
        test::ClickTab(f, 1);
        // Read after the click, since it is the simple-table tab that renames the second header
        // choice.
        simpleItems = {test::Find<RadioGroup>(f, "BTXZ").ItemText(1)};
        test::Click(f, "Exit");
    });
    EXPECT_EQ(own, Texts{Gb(" A. 本表")});
    EXPECT_EQ(other, (Texts{Gb(" A. 他表一"), Gb(" B. 他表二")}));
    EXPECT_EQ(agg, Texts{Gb(" A. 汇总表")});
    EXPECT_EQ(simpleItems, Texts{Gb(" 合 计 行")});

    // The second program names no current task: its tabs list nothing.
    test::WriteRecords("C:\\QV3\\", "CONFIG.QVH", kTaskRecordLength, {test::Encoded(hz)}, 0, 0);
    Copy(kSourceBaseTables, kItemRows, true, nullptr, 0, [&](TForm& f) {
        test::ClickTab(f, 4);
        agg = test::ListColumn(f);
        test::Click(f, "Exit");
    });
    EXPECT_TRUE(agg.empty());
}

// Seven tabs over the list: each shows whole, without scroll arrows, and 浏览文件 of the block
// tab stands clear of 确定.
TEST_F(TDataSourTest, EveryTabShowsWholeAndTheBlockTabsButtonStandsClear) {
    // Collected rather than asserted in the script, so one run reports the faults of both tabs,
    // each under its tab's name.
    std::vector<std::string> faults;
    Copy(kSourceBaseTables, kItemRows, true, nullptr, 0, [&](TForm& f) {
        for (const std::string& fault : test::FaultsOnUsersScreens(f)) faults.push_back("基层表: " + fault);
        // The block tab is examined separately, because it hides the header choice and shows the
        // 浏览文件 button.
        test::ClickTab(f, 6);
        EXPECT_TRUE(test::Find<QPushButton>(f, "FindFile").isVisible());
        // With QV_LOOK set to a folder, a picture of the dialog is saved there; otherwise nothing
        // is written.
        if (const char* folder = std::getenv("QV_LOOK")) f.grab().save(QString(folder) + "/TDataSour.png");
        for (const std::string& fault : test::FaultsOnUsersScreens(f)) faults.push_back("临时文件: " + fault);
        test::Click(f, "Exit");
    });
    EXPECT_TRUE(faults.empty()) << test::FaultLines(faults);
}

}  // namespace
}  // namespace qv
