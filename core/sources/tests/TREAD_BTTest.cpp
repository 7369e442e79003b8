// The title source dialog: titles of an aggregation table into an estimation table, and the
// cases that leave the caller's record.

#include "core/sources/TREAD_BT.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QtWidgets/QComboBox>

#include "core/blocks/tests/SourceFixture.h"
#include "core/sources/tests/SourceDialogScript.h"
#include "platform/files/FileIo.h"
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

// The task lists the dialog offers, with each open and read of the lists failing in turn: a
// list that did not read whole is named and offers no task (never some of its tasks as all).
TEST_F(TREAD_BTTest, ATaskListThatDidNotReadWholeIsSaidAndOffersNoTask) {
    int failures = 0;
    for (const files::FileOp op : {files::FileOp::Open, files::FileOp::Read}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(op) << " " << nth);
            test::ScriptedDialogs run;
            run.AnswerEveryMessage(mrOk);
            int units = -1;
            int aggs = -1;
            bool fired = false;
            run.OnForm("TREAD_BT", [&](TForm& f) {
                fired = files::FaultInjector::Count(op) >= nth;
                files::FaultInjector::Clear();
                units = dynamic_cast<TREAD_BT&>(f).FHRW->count();
                aggs = dynamic_cast<TREAD_BT&>(f).HZRW->count();
                test::Click(f, "Exit");
            });
            files::FaultInjector::FailNth(op, nth);
            TableParamRecord record = Caller();
            EXPECT_EQ(NewForm<TREAD_BT>()->CopyTitles(30, record), 0);
            files::FaultInjector::Clear();
            if (!fired) break;
            const std::vector<std::string> said = test::MessageTexts(run.Messages());
            const auto names = [&](const char* list) {
                return std::any_of(said.begin(), said.end(), [&](const std::string& m) { return m.find(list) != std::string::npos; });
            };
            EXPECT_EQ(units, names("CONFIG.QVF") ? 0 : 2);
            EXPECT_EQ(aggs, names("CONFIG.QVH") ? 0 : 1);
            if (!said.empty()) ++failures;
        }
    }
    EXPECT_GE(failures, 4);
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
