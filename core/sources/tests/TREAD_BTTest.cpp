// The title source dialog: titles of an aggregation table into an estimation table, and the
// cases that leave the caller's record.

#include "core/sources/TREAD_BT.h"

#include <gtest/gtest.h>

#include "core/blocks/tests/SourceFixture.h"
#include "core/sources/tests/SourceDialogScript.h"
#include "testing/ReadFaultSweep.h"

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

// 标题来源 from an estimation table, its 基层表 tab, with each read failing in turn and the
// directory damaged: what did not read is named and no title is taken, or the list and the
// titles taken are the clean run's (never an empty or shortened list said as nothing).
TEST_F(TREAD_BTTest, EveryReadFailingInTurnIsSaidOrListsAsWithoutFaults) {
    WriteTables(test::kAbcPara, "BT.FHB", {Table("收入", "企01"), Table("支出&1年", "企02")});
    const std::filesystem::path directory = machine.Host(std::string(test::kAbcPara) + "BT.FHB");
    const test::FolderImage para(directory.parent_path());
    test::ReadFaultSweep sweep;
    sweep.reset = [&] { para.Restore(); };
    sweep.run = [&] {
        test::ScriptedDialogs run;
        run.AnswerEveryMessage(mrOk);
        test::SweepOutcome outcome;
        run.OnFormIfShown("TREAD_BT", [&](TForm& f) {
            test::ClickTab(f, 0);
            const std::vector<std::string> rows = test::ListColumn(f);
            for (const std::string& row : rows) outcome.result += row + "\n";
            if (rows.size() < 2) {
                test::Click(f, "Exit");
                return;
            }
            test::ChooseListRow(f, 2);
            test::Click(f, "OK");
        });
        TableParamRecord record = Caller();
        const bool copied = NewForm<TREAD_BT>()->CopyTitles(30, record) == 1;
        outcome.result += record.MainTitle + "|" + record.ReportNumber;
        outcome.messages = test::MessageTexts(run.Messages());
        // A file said not to read (another task's list, for the other tabs) fails the run too.
        outcome.failed = !copied || !outcome.messages.empty();
        return outcome;
    };
    sweep.inputs = {test::RecordFileInput(directory)};
    test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace qv
