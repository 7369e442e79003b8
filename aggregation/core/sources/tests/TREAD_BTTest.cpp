// The aggregation program's title source dialog: opened on the base tables, a per-unit table's
// titles into an aggregation table, keeping its sizes and taking the source's type letter, and
// cancelling.

#include "aggregation/core/sources/TREAD_BT.h"

#include <gtest/gtest.h>

#include "aggregation/core/sources/tests/AggSourceFixture.h"
#include "core/sources/tests/SourceDialogScript.h"

namespace qv::sumbrant {
namespace {

using namespace ui;
using Texts = std::vector<std::string>;

// Checks that the title dialog fills a table record in place from a chosen source table, or leaves
// it alone. Each test writes table directories to the scripted drive, registers a script for the
// form and then passes a TableB record to CopyAggTitles, which serves as both input and output.
// The script has to be registered before the call, because the dialog runs inside it. Comparing
// whole records afterwards shows which fields came from the source and which were kept.
class AggTitleSourceTest : public test::AggSourceFixture {
protected:
    // The target before copying. Its type and sizes differ from those of the source, so a field
    // taken from the wrong side is noticed.
    static TableParamRecord TableB() {
        TableParamRecord record = Table("旧标题");
        record.Type = 'X';
        record.Rows = 20;
        record.Columns = 6;
        record.ValueA = 1100;
        record.ValueB = 7;
        return record;
    }
    test::ScriptedDialogs dialogs;
};

TEST_F(AggTitleSourceTest, APerUnitTablesTitlesGoIntoAggregationTableB) {
    TableParamRecord c = Table("资产&1年&3月", "会03", 'F');
    // With a subtitle present the list shows it instead of the caption, as in " C.会03 副标题"; the
    // caption itself is copied with its &1 and &3 unfilled.
    c.Subtitle = Gb("副标题");
    c.CompilingUnit = Gb("编制单位");
    c.MoneyUnit = Gb("万元");
    c.Structure = 'B';
    c.Rows = 3;
    c.Columns = 2;
    c.ValueA = 9;
    WriteTables(test::kAbcPara, "BT.FHB", {Table("甲"), Table("乙"), c});
    WriteTables(test::kHzPara, "BT.HZB", {Table("汇甲"), TableB()});
    Texts opened, own, listed;
    dialogs.OnForm("TREAD_BT", [&](TForm& f) {
        // Read before a tab is clicked, to show which tab the dialog opens on.
        opened = test::ListColumn(f);
        test::ClickTab(f, 3);
        own = test::ListColumn(f);
        test::ClickTab(f, 0);
        listed = test::ListColumn(f);
        test::ChooseListRow(f, 3);
        test::Click(f, "OK");
    });
    TableParamRecord record = TableB();
    ASSERT_EQ(NewForm<TREAD_BT>()->CopyAggTitles(40, record), 1);
    EXPECT_EQ(opened, (Texts{Gb(" A. 甲"), Gb(" B. 乙"), Gb(" C.会03 副标题")})) << "opened on the base tables";
    EXPECT_EQ(own, (Texts{Gb(" A. 汇甲"), Gb(" B. 旧标题")}));
    EXPECT_EQ(listed, opened);
    // Starts from the source record, so texts, structure and type F are expected from it, while
    // rows, columns and both values stay as in TableB.
    TableParamRecord expected = c;
    expected.Rows = 20;
    expected.Columns = 6;
    expected.ValueA = 1100;
    expected.ValueB = 7;
    EXPECT_EQ(record, expected);
}

TEST_F(AggTitleSourceTest, CancelOrATableThatCannotBeReadLeavesTheRecord) {
    WriteTables(test::kHzSing, "BT.DBB", {Table("单")});
    // Replaces the valid directory just written with one whose records are 100 bytes long.
    test::WriteRecords(std::string(test::kHzSing), "BT.DBB", 100, {"short"});
    const struct {
        const char* what;
        std::function<void(TForm&)> script;
    } cases[] = {
        {"cancel", [](TForm& f) { test::ClickTab(f, 4); test::Click(f, "Exit"); }},
        {"escape", [](TForm& f) { test::ClickTab(f, 4); test::SendKey(test::FindControl(f, "XZBB"), Qt::Key_Escape); }},
        {"short record", [](TForm& f) { test::ClickTab(f, 4); test::Click(f, "OK"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The directory of records of another length is named as damaged as it is listed.
        const std::size_t before = dialogs.Messages().size();
        // Set before the dialog runs, because the message appears as soon as tab 4 lists the
        // directory, ahead of Exit, Escape or OK.
        dialogs.Answer(mrOk);
        dialogs.OnForm("TREAD_BT", c.script);
        TableParamRecord record = TableB();
        EXPECT_EQ(NewForm<TREAD_BT>()->CopyAggTitles(50, record), 0);
        EXPECT_EQ(record, TableB());
        // Stops the test if no message came, since the next line indexes it.
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_EQ(dialogs.Messages()[before].Trimmed(), "(" + std::string(test::kHzSing) + Gb("BT.DBB)文件已损坏"));
    }
}

}  // namespace
}  // namespace qv::sumbrant
