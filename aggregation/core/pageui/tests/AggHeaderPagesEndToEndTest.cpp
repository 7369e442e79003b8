// The aggregation and single tables' header pages end to end on the real definition grid,
// offscreen with scripted dialogs: headers typed key by key, saved into PARA and SING with their
// directory records, shown again, a page written out as a block file and taken into another
// table through the parameter source dialog.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "aggregation/core/pages/HZ_HBT.h"
#include "aggregation/core/pages/HZ_ZBT.h"
#include "aggregation/core/pageui/AggHeaderPageUi.h"
#include "core/blocks/BlockFile.h"
#include "core/blocks/tests/SourceFixture.h"
#include "core/defpageui/tests/DefinitionGridWindow.h"
#include "core/sources/tests/SourceDialogScript.h"
#include "platform/text/RecordBytes.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

using Texts = std::vector<std::string>;
using GridWindow = test::DefinitionGridWindow;

// Runs every test in an aggregation task of 2005 with one table in PARA and two in SING. The year
// text gives the header files their "05", so table 1 is saved as ".05A".
class AggHeaderPagesEndToEndTest : public test::SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        TaskContext& context = Context();
        context.CurrentTask = hz;
        context.CurrentYearText = "2005";
        context.ParaFolder = test::kHzPara;
        context.SingFolder = test::kHzSing;
        WriteTables(test::kHzPara, "BT.HZB", {Table("汇总甲表")});
        WriteTables(test::kHzSing, "BT.DBB", {Table("单表一"), Table("单表二")});
    }

    // Opens the directory afresh on each call, so the tests compare what a save put on disk and
    // not the record the page was loaded with.
    static TableParamRecord Stored(std::string_view folder, std::string_view directory, int n) {
        r_open file(directory, folder, kAccessRead);
        TableParamRecord stored;
        EXPECT_EQ(ReadTableParams(file, n, stored), 1);
        return stored;
    }

    test::ScriptedDialogs dialogs;
};

// Follows one header from keystrokes to the file's bytes and back into a second grid, so typing,
// saving and loading are each checked apart from the others.
TEST_F(AggHeaderPagesEndToEndTest, AColumnHeaderTypedIntoTheGridIsSavedAndShownAgain) {
    GridWindow typed;
    // Typing key by key needs the grid in editing mode. The tests that fill cells through SetCells
    // do without it.
    typed.grid.SetOptions(typed.grid.Options() << goEditing);
    HZ_HBT page(40);
    page.Load(1, Table("汇总甲表"));
    ShowInGrid(page, 96, typed.grid);
    EXPECT_EQ(typed.grid.ColCount(), 6);
    EXPECT_EQ(typed.grid.MaxRow(), 1000);
    typed.grid.SetRowCount(4);
    typed.TypeRow(1, {"XM", "1", "", "w", "20"});
    typed.TypeRow(2, {"HC", "1", "", "W", "4"});
    typed.TypeRow(3, {"JE", "1", "2", "F", "11"});
    // The attribute column refuses letters of no aggregation column, C among them.
    for (const char* refused : {"p", "c"}) {
        // Column 4 of row 3 is the attribute cell. The whole row is compared, so a refused letter
        // must leave the F and its neighbours as they were.
        typed.Type(4, 3, refused);
        EXPECT_EQ(typed.Row(3), (Texts{"JE", "1", "2", "F", "11"}));
    }

    ASSERT_EQ(page.Save(false), 0);
    EXPECT_TRUE(dialogs.Messages().empty());
    // Three columns were typed but only the F column counts here; the two label columns do not.
    EXPECT_EQ(Stored(test::kHzPara, "BT.HZB", 1).Columns, 1);
    EXPECT_EQ(Stored(test::kHzPara, "BT.HZB", 1).MainTitle, Gb("汇总甲表"));
    // The header file: three 48-byte records, no descriptors; the second label stored as L and
    // the odd width made even.
    const std::string bytes = machine.ReadFile(std::string(test::kHzPara) + "HZBHBT.05A");
    // The records start at byte 96, so the file is 96 + 3 * 48 = 240 bytes long.
    ASSERT_EQ(bytes.size(), 96u + 3 * 48);
    const auto* records = reinterpret_cast<const std::uint8_t*>(bytes.data()) + 96;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records), 2), "XM");
    // Within a record, byte 45 is the attribute, bytes 43 and 44 the decimals, and bytes 46 and 47
    // the width, both numbers low byte first. The third record starts 2 * 48 bytes in.
    EXPECT_EQ(records[48 + 45], 'L');
    EXPECT_EQ(le::GetInt16(records + 2 * 48 + 46), 12);
    EXPECT_EQ(le::GetInt16(records + 2 * 48 + 43), 2);

    GridWindow shown;
    HZ_HBT reloaded(40);
    ASSERT_EQ(reloaded.Load(1, Stored(test::kHzPara, "BT.HZB", 1)), 3);
    ShowInGrid(reloaded, 96, shown.grid);
    // The blank decimals come back as 0 and the small w as W. The second label, typed as W and
    // stored as L, is shown as H.
    EXPECT_EQ(shown.Row(1), (Texts{"XM", "1", "0", "W", "20"}));
    EXPECT_EQ(shown.Row(2), (Texts{"HC", "1", "0", "H", "4"}));
    EXPECT_EQ(shown.Row(3), (Texts{"JE", "1", "2", "F", "12"}));
}

// The letter C, refused on the aggregation page above, is taken for kind 50 and counts as a data
// column. The column page and the row page both save into record 2 of BT.DBB.
TEST_F(AggHeaderPagesEndToEndTest, ASingleTableTakesCAndItsRowsGoToSing) {
    GridWindow columns;
    columns.grid.SetOptions(columns.grid.Options() << goEditing);
    HZ_HBT hbt(50);
    hbt.Load(2, Table("单表二"));
    ShowInGrid(hbt, 96, columns.grid);
    columns.grid.SetRowCount(3);
    columns.TypeRow(1, {"MC", "1", "", "w", "20"});
    columns.TypeRow(2, {"SL", "1", "", "c", "10"});
    EXPECT_EQ(columns.Row(2), (Texts{"SL", "1", "", "C", "10"}));
    ASSERT_EQ(hbt.Save(false), 0);
    EXPECT_EQ(Stored(test::kHzSing, "BT.DBB", 2).Columns, 1);
    // A single table's file carries the table number and no year.
    EXPECT_TRUE(std::filesystem::exists(machine.Host(std::string(test::kHzSing) + "DBBHBT.002")));

    GridWindow rows;
    rows.grid.SetOptions(rows.grid.Options() << goEditing);
    HZ_ZBT zbt(50);
    zbt.Load(2, Table("单表二"));
    ShowInGrid(zbt, 96, rows.grid);
    EXPECT_EQ(rows.grid.ColCount(), 5);
    rows.grid.SetRowCount(3);
    rows.TypeRow(1, {"JIA", "1", "2", "3"});
    rows.TypeRow(2, {"YI", "2", "0", "1"});
    ASSERT_EQ(zbt.Save(false), 0);
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(Stored(test::kHzSing, "BT.DBB", 2).Rows, 2);
    HZ_ZBT reloaded(50);
    ASSERT_EQ(reloaded.Load(2, Stored(test::kHzSing, "BT.DBB", 2)), 2);
    // The print attribute typed in column 4 is kept in Lev.
    EXPECT_EQ(reloaded.Items()[0].Lev, 3);
    EXPECT_EQ(reloaded.Items()[1].Number, "2");
}

// WriteTempFile goes through a work file and then asks for a name. Both the finished block and the
// work file's removal are checked.
TEST_F(AggHeaderPagesEndToEndTest, APageIsWrittenOutAsABlockFile) {
    GridWindow window;
    HZ_ZBT rows(40);
    rows.Load(1, Table("汇总甲表"));
    ShowInGrid(rows, 96, window.grid);
    // The count includes the heading row, so 3 leaves room for two items.
    window.grid.SetRowCount(3);
    window.grid.SetCells(1, 1, Gb("收入"));
    window.grid.SetCells(2, 1, "1");
    window.grid.SetCells(1, 2, Gb("支出"));
    window.grid.SetCells(2, 2, "2");
    // The answer is registered before the call because the prompt opens and closes inside
    // WriteTempFile. The typed "h1" ends up as H1.BLK.
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) {
        test::SetText(f, "Edit", "h1");
        test::Click(f, "OK");
    });
    ASSERT_EQ(WriteTempFile(rows), 1);
    EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\QV3\\TEMP\\LSWJ")));
    r_open block("H1.BLK", test::kTemp, kAccessRead);
    ASSERT_TRUE(block.IsOpen());
    EXPECT_EQ(block.RecordCount(), 2);
    // The block's kind is kept in a user integer of the file and must say rows, since a row page
    // wrote it.
    EXPECT_EQ(block.GetUserInt(kBlockKindUserInt), kBlockRows);

    // A page without items writes no block and asks nothing.
    HZ_HBT empty(40);
    empty.Load(1, Table("汇总甲表"));
    GridWindow other;
    ShowInGrid(empty, 96, other.grid);
    EXPECT_EQ(WriteTempFile(empty), 0);
}

// The two pages share nothing but H1.BLK, so the rows found in table 2 must have passed through
// the file.
TEST_F(AggHeaderPagesEndToEndTest, AHeaderWrittenToABlockFileIsTakenIntoAnotherTable) {
    WriteTables(test::kHzPara, "BT.HZB", {Table("汇总甲表"), Table("汇总乙表")});
    GridWindow first;
    HZ_ZBT rows(40);
    rows.Load(1, Table("汇总甲表"));
    ShowInGrid(rows, 96, first.grid);
    first.grid.SetRowCount(4);
    const Texts typedRows[] = {{Gb("收入"), "1", "2"}, {Gb("支出"), "2", "0"}, {Gb("合计"), "3", "2"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) first.grid.SetCells(c + 1, r + 1, typedRows[r][static_cast<std::size_t>(c)]);
    }
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) {
        test::SetText(f, "Edit", "h1");
        test::Click(f, "OK");
    });
    ASSERT_EQ(WriteTempFile(rows), 1);

    GridWindow second;
    HZ_ZBT other(40);
    other.Load(2, Table("汇总乙表"));
    ShowInGrid(other, 96, second.grid);
    // Declared outside the handler, which fills it by reference while GetFromSource runs.
    Texts listed;
    dialogs.OnForm("TReadHZbt", [&](ui::TForm& f) {
        // Tab 6 lists the block files; the tables are on the tab the dialog opens with.
        test::ClickTab(f, 6);
        listed = test::ListColumn(f, 1);
        test::ChooseListRow(f, 1);
        test::Click(f, "OK");
    });
    ASSERT_TRUE(GetFromSource(other));
    // The name is padded to eight characters, then come a blank and the extension.
    EXPECT_EQ(listed, Texts{"H1       BLK"});
    // Nothing here calls ReadGrid: GetFromSource has already made the page read what the dialog
    // put in the grid.
    ASSERT_EQ(other.Count(), 3);
    EXPECT_EQ(other.Items()[2].Caption, Gb("合计"));
    EXPECT_EQ(other.Items()[2].Dec, 2);
    EXPECT_EQ(second.grid.Col(), 1);
    ASSERT_EQ(other.Save(false), 0);
    EXPECT_EQ(Stored(test::kHzPara, "BT.HZB", 2).Rows, 3);

    // Cancelled: nothing copied, the page as it was.
    dialogs.OnForm("TReadHZbt", [](ui::TForm& f) { test::Click(f, "Exit"); });
    EXPECT_FALSE(GetFromSource(other));
    EXPECT_EQ(other.Count(), 3);
}

// Here the source is a table and not a block file, so no tab is chosen and row 1 of the first list
// is table 1.
TEST_F(AggHeaderPagesEndToEndTest, AColumnHeaderIsTakenWholeFromAnotherAggregationTable) {
    WriteTables(test::kHzPara, "BT.HZB", {Table("汇总甲表"), Table("汇总乙表")});
    GridWindow first;
    HZ_HBT columns(40);
    columns.Load(1, Table("汇总甲表"));
    ShowInGrid(columns, 96, first.grid);
    first.grid.SetRowCount(3);
    first.grid.SetCells(1, 1, "XM");
    first.grid.SetCells(2, 1, "1");
    first.grid.SetCells(4, 1, "W");
    first.grid.SetCells(5, 1, "20");
    first.grid.SetCells(1, 2, "JE");
    first.grid.SetCells(2, 2, "1");
    first.grid.SetCells(3, 2, "2");
    first.grid.SetCells(4, 2, "F");
    first.grid.SetCells(5, 2, "12");
    columns.ReadGrid();
    // This save has to come before the dialog, which is given only the kind, the header and the
    // target grid. It cannot see the columns still in the first grid.
    ASSERT_EQ(columns.Save(false), 0);

    GridWindow second;
    HZ_HBT other(40);
    other.Load(2, Table("汇总乙表"));
    ShowInGrid(other, 96, second.grid);
    dialogs.OnForm("TReadHZbt", [](ui::TForm& f) {
        test::ChooseListRow(f, 1);
        test::Click(f, "OK");
    });
    ASSERT_TRUE(GetFromSource(other));
    EXPECT_EQ(second.Row(1), (Texts{"XM", "1", "0", "W", "20"}));
    EXPECT_EQ(second.Row(2), (Texts{"JE", "1", "2", "F", "12"}));
    ASSERT_EQ(other.Count(), 2);
    // Checks the page's own items as well as the cells, since a later save works from the page.
    EXPECT_EQ(other.Items()[1].Attrib, 'F');
}

}  // namespace
}  // namespace qv
