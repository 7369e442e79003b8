// The aggregation program's parameter source dialog: header items of either program's tables
// into a header page (whole items of the page's own kind, texts otherwise), inserted or written
// over, the code tab's rows, blocks of every kind, and sources that give nothing.

#include "aggregation/core/sources/TReadHZbt.h"

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>

#include "aggregation/core/sources/tests/AggSourceFixture.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/blocks/BlockFile.h"
#include "core/blocks/ItemRecords.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "core/sources/RadioGroup.h"
#include "core/sources/tests/SourceDialogScript.h"
#include "platform/ui/QtText.h"

namespace qv::sumbrant {
namespace {

using namespace ui;
using test::WriteItems;
using Texts = std::vector<std::string>;

// Runs the parameter dialog against a small grid and checks which cells it fills. A test writes
// item files or blocks, builds a grid with a current row, and passes both grid and item count to
// Copy, whose script chooses tab, header and table. The result is the grid's new item count, or 0
// when nothing was copied. Whether whole items or plain texts arrive depends on the page's kind
// and header as well as on the source. The Mode box decides between replacing the items and
// inserting at the current row.
constexpr int kBaseTab = 0;
constexpr int kSimpleTab = 1;
constexpr int kCodeTab = 3;
constexpr int kAggTab = 4;
constexpr int kBlockTab = 6;

class TReadHZbtTest : public test::AggSourceFixture {
protected:
    // The row is the grid's current one, where inserted items go. The column count includes column
    // 0, which holds the row numbers.
    static std::unique_ptr<ParaEditGrid> Grid(const Texts& items, int row, int cols) {
        return test::ItemGrid(items, row, cols);
    }

    static Texts Column(const TKvlStringGrid& grid, int col = 1) { return test::GridColumn(grid, col); }

    // Number, decimals and level are set to distinct non-empty values, so a test can tell a whole
    // item from a bare text and see which cell each field reached.
    static HeaderRowItem RowItem(std::string caption) {
        HeaderRowItem item;
        item.Caption = std::move(caption);
        item.Number = "9";
        item.Dec = 2;
        item.Lev = 3;
        return item;
    }

    // Widths run 11, 12 and so on, which ties a copied width to its item.
    static std::vector<HeaderColumnItem> ColumnItems(const std::string& prefix, int count) {
        std::vector<HeaderColumnItem> items;
        for (int i = 1; i <= count; ++i) {
            HeaderColumnItem item;
            item.Caption = prefix + std::to_string(i);
            item.Layer = 2;
            item.Dec = 1;
            item.Attrib = 'L';
            item.Width = static_cast<std::int16_t>(10 + i);
            items.push_back(item);
        }
        return items;
    }

    // Header 0 is a page of column headings across the top and 1 one of row headings down the
    // side. The count is the number of items already in the grid.
    int Copy(int kind, int header, TKvlStringGrid* grid, int count, std::function<void(TForm&)> script) {
        dialogs.OnForm("TReadHZbt", std::move(script));
        return NewForm<TReadHZbt>()->CopyHeaderItems(kind, header, grid, count);
    }

    test::ScriptedDialogs dialogs;
};

TEST_F(TReadHZbtTest, ItOpensOnThisProgramsTaskAndTheOtherProgramsCurrentTask) {
    WriteTables(test::kHzPara, "BT.HZB", {Table("汇总&1年&3月", "汇01")});
    WriteTables(test::kAbcPara, "BT.FHB", {Table("基层&1年&3月")});
    WriteTables(test::kHz2Para, "BT.HZB", {Table("二"), Table("二乙")});
    std::string unitTask, aggTask;
    Texts own, base, other;
    bool headerEnabled = false;
    int header = -1;
    // No grid is needed, because the script leaves with Exit and nothing is copied.
    Copy(40, 1, nullptr, 0, [&](TForm& f) {
        unitTask = FromQString(test::Find<QComboBox>(f, "FHRW").currentText());
        aggTask = FromQString(test::Find<QComboBox>(f, "HZRW").currentText());
        headerEnabled = test::Find<RadioGroup>(f, "BTXZ").isEnabled();
        header = test::Find<RadioGroup>(f, "BTXZ").ItemIndex();
        // Read before a tab is clicked, so it shows the list the dialog opens with.
        own = test::ListColumn(f);
        test::ClickTab(f, kBaseTab);
        base = test::ListColumn(f);
        test::ClickTab(f, kAggTab);
        test::Choose(f, "HZRW", Gb("汇总任务二"));
        other = test::ListColumn(f);
        test::Click(f, "Exit");
    });
    EXPECT_EQ(unitTask, Gb("本任务"));
    EXPECT_EQ(aggTask, Gb("汇总任务一"));
    EXPECT_TRUE(headerEnabled);
    EXPECT_EQ(header, 1);
    // Titles name the per-unit task's year and no period.
    EXPECT_EQ(own, Texts{Gb(" A.汇01 汇总2004年月")});
    EXPECT_EQ(base, Texts{Gb(" A. 基层2004年月")});
    EXPECT_EQ(other, (Texts{Gb(" A. 二"), Gb(" B. 二乙")}));
}

// The chosen header is the vertical one while the page is horizontal, so the kinds differ and just
// the texts are taken.
TEST_F(TReadHZbtTest, AHorizontalPageTakesAnFTablesRowTextsIntoColumnOne) {
    WriteTables(test::kHzPara, "BT.HZB", {Table("甲"), Table("乙", "", 'F')});
    const std::string thirty = Gb("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
    // Thirty two-byte characters make 60 bytes. Putting one single-byte letter in front shifts the
    // character borders to odd positions, so the 41-byte limit is met from both sides.
    const std::string mixed = "A" + thirty.substr(0, 58);
    WriteItems(test::kHzPara, "HZBZBTF.05B", kHeaderRowItemLength,
               std::vector<HeaderRowItem>{RowItem(thirty), RowItem(mixed), RowItem(Gb("合计"))});
    // A decoy under the name without F: a type F table has its row items in HZBZBTF instead.
    WriteItems(test::kHzPara, "HZBZBT.05B", kHeaderRowItemLength, std::vector<HeaderRowItem>{RowItem("WRONG")});
    auto grid = Grid({"old"}, 1, 6);
    const int result = Copy(40, 0, grid.get(), 1, [](TForm& f) {
        test::Check(f, "BTXZ1", true);
        test::ChooseListRow(f, 2);
        test::Click(f, "OK");
    });
    EXPECT_EQ(result, 3);
    // At most 41 bytes, never half a character.
    EXPECT_EQ(Column(*grid), (Texts{thirty.substr(0, 40), mixed.substr(0, 41), Gb("合计")}));
    // Number 9 and decimals 2 would appear in these columns if whole items had been copied.
    for (int col = 2; col <= 5; ++col) EXPECT_EQ(Column(*grid, col), (Texts{"", "", ""})) << col;
}

// Inserting 4 items at row 3 of 5 gives 5 + 4 = 9 and moves o3 down to row 7. Overwriting with 2
// items leaves 2, so the surplus old rows must go.
TEST_F(TReadHZbtTest, InsertingAtTheCurrentRowAndWritingOverTheItems) {
    WriteTables(test::kHzSing, "BT.DBB", {Table("单甲"), Table("单乙")});
    WriteItems(test::kHzSing, "DBBHBT.001", kHeaderColumnItemLength, ColumnItems("N", 4));
    WriteItems(test::kHzSing, "DBBHBT.002", kHeaderColumnItemLength, ColumnItems("T", 2));
    const struct {
        bool overwrite;
        int table, result;
        Texts rows;
    } cases[] = {
        {false, 1, 9, {"o1", "o2", "N1", "N2", "N3", "N4", "o3", "o4", "o5"}},
        {true, 2, 2, {"T1", "T2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overwrite ? "overwrite" : "insert");
        // Built anew per case, since the copy changes both the rows and the row count.
        auto grid = Grid({"o1", "o2", "o3", "o4", "o5"}, 3, 6);
        const int result = Copy(50, 0, grid.get(), 5, [&](TForm& f) {
            test::Check(f, "Mode", c.overwrite);
            test::ChooseListRow(f, c.table);
            test::Click(f, "OK");
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Column(*grid), c.rows);
        // Column 0 must be renumbered to the end, also for rows pushed down by the insertion.
        EXPECT_EQ(Column(*grid, 0).back(), std::to_string(c.result));
        // Starts at 1 because row 0 is the grid's heading.
        for (int row = 1; row < grid->RowCount(); ++row) EXPECT_TRUE(grid->GetEditRow(row)) << row;
    }
    // A whole column item: text, level, decimals, attribute (L shown as H) and width.
    auto grid = Grid({}, 1, 6);
    // Starts from an empty grid and leaves the dialog's own choices as they are, which also covers
    // a copy with no current item.
    Copy(50, 0, grid.get(), 0, [](TForm& f) { test::Click(f, "OK"); });
    // Item 2 of the first table: the width cell is 10 + 2 = 12.
    EXPECT_EQ(grid->GetRows(2).Strings(), (Texts{"2", "N2", "2", "1", "H", "12"}));
}

// The level 3 is stored in each source record, but a page of kind 40 leaves its last cell empty,
// while kind 50 fills it from either program's tables and from a block.
TEST_F(TReadHZbtTest, OnlySingleTablesTakeARowsLevel) {
    WriteTables(test::kHzPara, "BT.HZB", {Table("甲")});
    WriteTables(test::kAbcPara, "BT.FHB", {Table("基")});
    // The captions R1, B1 and K1 tell the three sources apart; the other fields are equal.
    WriteItems(test::kHzPara, "HZBZBT.05A", kHeaderRowItemLength, std::vector<HeaderRowItem>{RowItem("R1")});
    WriteItems(test::kAbcPara, "FHBZBT.04A", kHeaderRowItemLength, std::vector<HeaderRowItem>{RowItem("B1")});
    WriteItems(test::kTemp, "ROWS.BLK", kHeaderRowItemLength, std::vector<HeaderRowItem>{RowItem("K1")}, kBlockRows, 1);
    const struct {
        int kind, tab;
        Texts row;
    } cases[] = {
        {40, kAggTab, {"1", "R1", "9", "2", ""}},
        {40, kBaseTab, {"1", "B1", "9", "2", ""}},
        {50, kBaseTab, {"1", "B1", "9", "2", "3"}},
        {50, kAggTab, {"1", "R1", "9", "2", "3"}},
        {50, kBlockTab, {"1", "K1", "9", "2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " from tab " + std::to_string(c.tab));
        auto grid = Grid({}, 1, 5);
        const int result = Copy(c.kind, 1, grid.get(), 0, [&](TForm& f) {
            test::ClickTab(f, c.tab);
            // Overwriting is set explicitly, because the tabs do not share one starting state for
            // this box: the block tab has it off.
            test::Check(f, "Mode", true);
            test::Click(f, "OK");
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(grid->GetRows(1).Strings(), c.row);
    }
}

TEST_F(TReadHZbtTest, TheCodeTabGivesFieldNamesRunningUnitsAndMeaningsAsTexts) {
    std::vector<CodeStructureRecord> fields(2);
    fields[0].Name = Gb("单位名称");
    fields[1].Name = Gb("行业");
    // A field with digits to enumerate gets its own line in the list, with the meanings read from
    // the file numbered like the field, here 002. The first field has none and gets no line.
    fields[1].EnumerableDigits = 2;
    WriteItems(test::kAbcPara, "DMJG.QVF", kCodeStructureLength, fields);
    WriteItems(test::kAbcPara, "DMJG.002", kCodeMeaningLength,
               std::vector<CodeMeaningRecord>{{"01", Gb("农业")}, {"02", Gb("工业")}});
    // The running units belong to the aggregation task, whereas the code structure and meanings
    // come from the per-unit task's folder.
    WriteItems(test::kHzPara, "YXDW.QVH", kRunningUnitRecordLength,
               std::vector<RunningUnitRecord>{{Gb("第一厂"), "D1", 0}, {Gb("第二厂[备注]"), "D2", 0}});
    Texts listed;
    // This and the header index start at values other than those expected, so the checks after the
    // loop depend on the script having read the control.
    bool headerEnabled = true;
    int header = 0;
    const struct {
        int row;
        Texts texts;
    } cases[] = {
        {1, {Gb("单位名称"), Gb("行业")}},
        {2, {Gb("第一厂"), Gb("第二厂[备注]")}},
        {3, {Gb("农业"), Gb("工业")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        auto grid = Grid({"old"}, 1, 5);
        const int result = Copy(40, 1, grid.get(), 1, [&](TForm& f) {
            test::ClickTab(f, kCodeTab);
            listed = test::ListColumn(f);
            headerEnabled = test::Find<RadioGroup>(f, "BTXZ").isEnabled();
            header = test::Find<RadioGroup>(f, "BTXZ").ItemIndex();
            test::Check(f, "Mode", true);
            test::ChooseListRow(f, c.row);
            test::Click(f, "OK");
        });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(Column(*grid), c.texts);
        // Column 2 stays empty even though the page is a row header: this tab supplies texts
        // without further fields.
        EXPECT_EQ(Column(*grid, 2), (Texts{"", ""}));
    }
    EXPECT_EQ(listed, (Texts{Gb(" 分户表代码结构"), Gb(" 汇总表运行单位"), Gb(" 代码字段含义---行业")}));
    EXPECT_FALSE(headerEnabled);
    // The page's header was passed as 1, yet the code tab has no selection, as its sources have no
    // header kind.
    EXPECT_EQ(header, -1);
}

TEST_F(TReadHZbtTest, BlocksOfKindsItDoesNotKnowAreTextsFromTheirFirstByte) {
    const std::string temp(test::kTemp);
    // A folder apart from the block folder, so ODD.BLK does not show in the list and has to be
    // browsed for.
    std::filesystem::create_directories(machine.Drive('C') / "ELSE");
    // Total rows of a simple table (kind 12), and a kind of nobody's with its text position far
    // outside the record: both read from byte 1.
    test::WriteRecords(temp, "TOTAL.BLK", 244, {"SUM ONE", "SUM TWO"}, kBlockTotalRows, 5);
    test::WriteRecords("C:\\ELSE\\", "ODD.BLK", 30, {"ODD TEXT"}, 99, 300);
    // For this known kind the stored position does count: the text follows the code 01, which must
    // not reach the grid.
    WriteItems(temp, "MEAN.BLK", kCodeMeaningLength, std::vector<CodeMeaningRecord>{{"01", Gb("农业")}},
               kBlockCodeMeanings, 10);
    // The row is captured by value, because the returned script runs after this lambda has ended.
    const auto chooseRow = [](int row) {
        return [row](TForm& f) {
            test::ChooseListRow(f, row);
            test::Click(f, "OK");
        };
    };
    Texts listed;
    bool modeChecked = true;
    const struct {
        const char* what;
        std::function<void(TForm&)> choose;
        Texts texts;
    } cases[] = {
        {"total rows", chooseRow(2), {"SUM ONE", "SUM TWO", "old"}},
        {"meanings", chooseRow(1), {Gb("农业"), "old"}},
        {"browsed",
         [this](TForm& f) {
             dialogs.AnswerFile("C:\\ELSE\\ODD.BLK");
             // No OK follows: picking a file closes the dialog and copies at once.
             test::Click(f, "FindFile");
         },
         {"ODD TEXT", "old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto grid = Grid({"old"}, 1, 6);
        const int result = Copy(40, 0, grid.get(), 1, [&](TForm& f) {
            test::ClickTab(f, kBlockTab);
            listed = test::ListColumn(f);
            modeChecked = test::Find<QCheckBox>(f, "Mode").isChecked();
            c.choose(f);
        });
        // The expected texts include the old row, as the result counts the grid's items and not
        // just the new ones.
        EXPECT_EQ(result, static_cast<int>(c.texts.size()));
        EXPECT_EQ(Column(*grid), c.texts);
    }
    EXPECT_EQ(listed, (Texts{"MEAN     BLK", "TOTAL    BLK"}));
    EXPECT_FALSE(modeChecked);
    // The browsed case ran last, so the latest recorded dialog is its file dialog.
    EXPECT_EQ(dialogs.Dialogs().back().title, Gb("打开横纵表头临时文件"));
}

TEST_F(TReadHZbtTest, CancelMissingEmptyAndDamagedSourcesLeaveTheGrid) {
    WriteTables(test::kAbcJstj, "BT.JBB", {Table("简")});
    WriteItems(test::kAbcJstj, "JBBHBT.001", kHeaderColumnItemLength, ColumnItems("J", 2));
    // The simple table does have a file of this name, but it holds total rows and not header
    // items, so its vertical header must count as nothing to copy.
    test::WriteRecords(std::string(test::kAbcJstj), "JBBZBT.001", 244, {"TOTAL"});
    WriteTables(test::kHzPara, "BT.HZB", {Table("甲"), Table("乙")});
    // The file exists with a valid record length and no records, which is treated like a missing
    // one and not as damage.
    test::WriteRecords(std::string(test::kHzPara), "HZBHBT.05B", kHeaderColumnItemLength, {});
    test::WriteRecords(std::string(test::kTemp), "SHORT.BLK", 40, {"x"}, kBlockColumns, 1);
    // Position 41 lies one byte past a 40-byte record.
    test::WriteRecords(std::string(test::kTemp), "WIDE.BLK", 40, {"x"}, kBlockCodeMeanings, 41);
    Texts simpleHeaders;
    const struct {
        const char* what;
        std::function<void(TForm&)> script;
        // 0: nothing said; 1: a damaged source, said once the dialog closed; 2: nothing to copy,
        // said while the dialog waits for another choice.
        int said;
    } cases[] = {
        {"cancel", [](TForm& f) { test::Click(f, "Exit"); }, 0},
        {"escape", [](TForm& f) { test::SendKey(test::FindControl(f, "XZBB"), Qt::Key_Escape); }, 0},
        {"no header file",
         [](TForm& f) {
             test::Click(f, "OK");
             // A source with nothing to copy must not end the dialog; without the Exit that
             // follows, it would stay open.
             EXPECT_TRUE(f.isVisible()) << "waits for another choice";
             test::Click(f, "Exit");
         },
         2},
        {"no records",
         [](TForm& f) {
             test::ChooseListRow(f, 2);
             test::Click(f, "OK");
             EXPECT_TRUE(f.isVisible()) << "waits for another choice";
             test::Click(f, "Exit");
         },
         2},
        {"a simple table's vertical header",
         [&](TForm& f) {
             test::ClickTab(f, kSimpleTab);
             test::Check(f, "BTXZ1", true);
             // Taken while the simple tab is active, because the labels of the choice are checked
             // for that tab.
             simpleHeaders = {test::Find<RadioGroup>(f, "BTXZ").ItemText(0), test::Find<RadioGroup>(f, "BTXZ").ItemText(1)};
             test::Click(f, "OK");
             EXPECT_TRUE(f.isVisible()) << "waits for another choice";
             test::Click(f, "Exit");
         },
         2},
        {"records shorter than their kind",
         [](TForm& f) {
             test::ClickTab(f, kBlockTab);
             test::ChooseListRow(f, 1);
             test::Click(f, "OK");
         },
         1},
        {"text position outside the record",
         [](TForm& f) {
             test::ClickTab(f, kBlockTab);
             test::ChooseListRow(f, 2);
             test::Click(f, "OK");
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto grid = Grid({"a", "b"}, 2, 6);
        const std::size_t said = dialogs.Messages().size();
        // Supplied before the dialog opens, and just for the cases that expect a message.
        if (c.said != 0) dialogs.Answer(mrOk);
        EXPECT_EQ(Copy(40, 0, grid.get(), 2, c.script), 0);
        EXPECT_EQ(Column(*grid), (Texts{"a", "b"}));
        // Messages add up over the cases, so the count is compared with the one taken before this
        // run. Stopping here also guards the access to the last message.
        ASSERT_EQ(dialogs.Messages().size(), said + (c.said != 0 ? 1 : 0));
        if (c.said == 2) EXPECT_EQ(dialogs.Messages().back().Trimmed(), Gb("所选来源没有可读入的内容"));
    }
    EXPECT_EQ(simpleHeaders, (Texts{Gb(" 横 表 头"), Gb(" 纵 表 头")}));
    // Three cases with nothing to copy come first, then two damaged blocks, which puts the damage
    // messages at 3 and 4.
    ASSERT_EQ(dialogs.Messages().size(), 5u);
    EXPECT_EQ(dialogs.Messages()[3].Trimmed(), Gb("(C:\\QV3\\TEMP\\SHORT.BLK)文件已损坏"));
    EXPECT_EQ(dialogs.Messages()[4].Trimmed(), Gb("(C:\\QV3\\TEMP\\WIDE.BLK)文件已损坏"));
}

}  // namespace
}  // namespace qv::sumbrant
