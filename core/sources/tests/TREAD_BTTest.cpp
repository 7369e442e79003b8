// The title source dialog: titles of an aggregation table into an estimation table, and the
// cases that leave the caller's record.

#include "core/sources/TREAD_BT.h"

#include <gtest/gtest.h>

#include "core/blocks/tests/SourceFixture.h"
#include "core/sources/tests/SourceDialogScript.h"

namespace qv {
namespace {

using namespace ui;

class TREAD_BTTest : public test::SourceFixture {
protected:
    static TableParamRecord Caller() {
        TableParamRecord record = Table("旧标题");
        record.Type = 'X';
        record.Rows = 20;
        record.Columns = 6;
        record.ValueA = 1100;
        return record;
    }
    test::ScriptedDialogs dialogs;
};

TEST_F(TREAD_BTTest, AggregationTitlesGoIntoAnEstimationTableAsTypeL) {
    TableParamRecord agg = Table("汇总&1年", "汇01", 'H');
    agg.MoneyUnit = Gb("万元");
    agg.Rows = 3;
    WriteTables(test::kHzPara, "BT.HZB", {Table("其他"), agg});
    std::vector<std::string> listed;
    dialogs.OnForm("TREAD_BT", [&](TForm& f) {
        test::ClickTab(f, 3);
        listed = test::ListColumn(f);
        test::ChooseListRow(f, 2);
        test::Click(f, "OK");
    });
    TableParamRecord record = Caller();
    ASSERT_EQ(NewForm<TREAD_BT>()->CopyTitles(30, record), 1);
    EXPECT_EQ(listed, (std::vector<std::string>{Gb(" A. 其他"), Gb(" B.汇01 汇总2004年")}));
    EXPECT_EQ(record.MainTitle, Gb("汇总&1年"));
    EXPECT_EQ(record.ReportNumber, Gb("汇01"));
    EXPECT_EQ(record.MoneyUnit, Gb("万元"));
    EXPECT_EQ(record.Type, 'L');
    EXPECT_EQ(record.Rows, 20);
    EXPECT_EQ(record.Columns, 6);
    EXPECT_EQ(record.ValueA, 1100);
}

TEST_F(TREAD_BTTest, CancelOrAnEmptyListLeavesTheRecord) {
    for (const bool ok : {false, true}) {
        dialogs.OnForm("TREAD_BT", [ok](TForm& f) { test::Click(f, ok ? "OK" : "Exit"); });
        TableParamRecord record = Caller();
        EXPECT_EQ(NewForm<TREAD_BT>()->CopyTitles(10, record), 0);  // BT.FHB of the task has no tables
        EXPECT_EQ(record, Caller());
    }
}

}  // namespace
}  // namespace qv
