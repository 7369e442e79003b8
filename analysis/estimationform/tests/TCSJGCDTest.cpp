// "测算结果传递" driven offscreen: the first table's results (definitions left out) and the
// running units listed, 确定 passing the chosen result into the chosen unit and staying open,
// nothing without results, and the pairs passed over named at the end.

#include "analysis/estimationform/TCSJGCD.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/estimation/EstimationResults.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/blocks/ItemRecords.h"
#include "core/context/TaskContext.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/TableParamRecord.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FormTest.h"
#include "testing/GridText.h"
#include "testing/ReadFaultSweep.h"
#include "testing/RecordingProgress.h"
#include "testing/TaskListBuilder.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;

// The fixture sets up period 2 with an aggregation task of six running units and a directory of
// one table. The form is made but not run: a test first scripts what happens in the dialog, then
// calls Execute, which opens it.
class TCSJGCDTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeEstimationTasks(2);
        agg = qv::test::MakeTask("汇总任务", 'C', "H", 'Y', "2004");
        // AggTaskPaths fills in the two folder names. The folders themselves are created below,
        // before the unit list and the table directory are written into them.
        qv::AggTaskPaths(agg, para, qv::kParaPath);
        qv::AggTaskPaths(agg, data, qv::kDataPath);
        std::filesystem::create_directories(machine.Host(para));
        std::filesystem::create_directories(machine.Host(data));
        std::vector<qv::RunningUnitRecord> units;
        // The names are stored with a blank inside; the list is expected to show them without it,
        // as 单位3.
        for (int u = 1; u <= 6; ++u) units.push_back({Gb("单 位") + std::to_string(u), ""});
        qv::test::WriteItemFile(para, std::string(qv::kRunningUnitFile), qv::kRunningUnitRecordLength, units);
        qv::TableParamRecord x;
        x.Structure = 'Y';
        x.Type = 'X';
        // One row of two columns makes two doubles, so a unit's record in the value file is 16
        // bytes. Result and Unit rely on this size.
        x.Rows = 1;
        x.Columns = 2;
        Directory(x);
        form = qv::ui::NewForm<TCSJGCD>();
        form->SetProgress(&progress);
    }
    // Writes the same table under the numbers 1 to count. The fixture needs one table; the
    // read-fault test calls this again with 2 so that both of its results have a target.
    void Directory(const qv::TableParamRecord& table, int count = 1) {
        qv::r_open file(qv::kAggregationTableDirectory, qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, qv::kTableParamLength, para);
        for (int n = 1; n <= count; ++n) qv::WriteTableParams(file, n, table);
    }
    // The second value is the first plus one, so 5 stands for {5, 6} and a test can tell from the
    // numbers which result arrived. A failed assertion here leaves this helper, not the calling
    // test.
    static void Result(const std::string& name, double first) {
        qv::FixedResult result;
        result.Rows = 1;
        result.Columns = 2;
        result.Values = {first, first + 1};
        ASSERT_TRUE(qv::WriteFixedResult(name, qv::Context().AnalFolder, result));
    }
    // Reads a unit's record, counted from 1, from the value file of aggregation table 1. A short
    // read gives an empty vector, so it can't be mistaken for a record of zeros.
    std::vector<double> Unit(int unit) const {
        qv::r_open file("HZBDATA.02A", data, qv::kAccessRead);
        std::vector<std::uint8_t> bytes(16);
        if (file.ReadRecord(unit, bytes.data()) != 16) return {};
        return {qv::le::GetDouble(bytes.data()), qv::le::GetDouble(bytes.data() + 8)};
    }

    qv::TaskRecord agg;
    std::string para, data;
    qv::test::RecordingProgress progress;
    std::unique_ptr<TCSJGCD> form;
};

TEST_F(TCSJGCDTest, TheChosenResultGoesIntoTheChosenUnit) {
    // Written out of order, with one result of table 2 and one definition among them: the list
    // should hold just the two results of table 1, CSJG01 first.
    Result("CSJG02.001", 5);
    Result("CSJG01.001", 1);
    Result("CSJG02.002", 9);
    qv::test::WriteAnalLines("CSBGETJG.001", {"[AA(1,1)]|[#005]|:"});
    // Two answers, one for the message after each of the two transfers.
    dialogs.Answer(qv::ui::mrOk);
    dialogs.Answer(qv::ui::mrOk);
    Drive<TCSJGCD>("TCSJGCD", [&](TCSJGCD& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "测算结果传递-选择测算结果和运行单位");
        qv::TMyStringGrid& results = f.Results();
        ASSERT_EQ(results.AvRow(), 2) << "CSBGETJG.001 is a definition";
        EXPECT_EQ(Utf8(results.GetCells(1, 0)), "结果文件名");
        EXPECT_EQ(results.GetCells(1, 1), "CSJG01   001");
        EXPECT_EQ(results.GetCells(1, 2), "CSJG02   001");
        qv::TMyStringGrid& units = f.Units();
        ASSERT_EQ(units.AvRow(), 6);
        EXPECT_EQ(Utf8(units.GetCells(1, 3)), "单位3");
        // Row 0 is the heading, so row 2 is CSJG02.001 with {5, 6}, bound for unit 4. The second
        // press sends CSJG01.001 with {1, 2} to unit 6.
        results.SetRow(2);
        units.SetRow(4);
        Click(f, "OK");
        EXPECT_TRUE(f.isVisible()) << "the dialog stays open";
        units.SetRow(6);
        results.SetRow(1);
        Click(f, "OK");
        Click(f, "Exit");
    });
    // The last list pairs with the tables by position: table 1 goes to aggregation table 1, and
    // the 0 leaves table 2 without a target, so one pair counts.
    EXPECT_EQ(form->Execute(2, {1, 2}, agg, {1, 0}), 1);
    EXPECT_EQ(Unit(4), (std::vector<double>{5, 6}));
    EXPECT_EQ(Unit(6), (std::vector<double>{1, 2}));
    // Unit 1 was not chosen, yet it has a full record of zeros, since a short one would have come
    // back empty.
    EXPECT_EQ(Unit(1), (std::vector<double>{0, 0}));
    // Table 2 has no aggregation table: named once after each transfer.
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_NE(Utf8(dialogs.Messages()[0].Trimmed()).find("(测算表2→汇总表-)汇总表未定义或为空"), std::string::npos);
}

TEST_F(TCSJGCDTest, AUnitBeyondTheListIsNamedWithThePairsPassedOver) {
    Result("CSJG02.001", 5);
    dialogs.Answer(qv::ui::mrOk);
    Drive<TCSJGCD>("TCSJGCD", [&](TCSJGCD& f) {
        ASSERT_EQ(f.Units().AvRow(), 6);
        // Called directly because the list has six rows and unit 7 can't be selected in it.
        f.TransferResults(7, "CSJG02.001");
        Click(f, "Exit");
    });
    form->Execute(1, {1}, agg, {1});
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    const std::string said = Utf8(dialogs.Messages()[0].Trimmed());
    EXPECT_NE(said.find("以下测算结果没有传递"), std::string::npos) << said;
    EXPECT_NE(said.find("(测算表1→汇总表A)所选运行单位不在运行单位表中"), std::string::npos) << said;
    // The unit is refused before a value file is created.
    EXPECT_TRUE(std::filesystem::is_empty(machine.Host(data)));
}

TEST_F(TCSJGCDTest, WithoutResultsBothListsStayEmptyAndOkDoesNothing) {
    Drive<TCSJGCD>("TCSJGCD", [&](TCSJGCD& f) {
        EXPECT_EQ(f.Results().AvRow(), 0);
        // The fixture did write six units, but they are not listed when there is no result to
        // pass.
        EXPECT_EQ(f.Units().AvRow(), 0);
        Click(f, "OK");
        Click(f, "Exit");
    });
    form->Execute(1, {1}, agg, {1});
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_TRUE(progress.starts.empty());
    EXPECT_TRUE(std::filesystem::is_empty(machine.Host(data)));
}

// Results of two tables passed into a unit's two value files with each read failing in turn and
// with each file it reads damaged: the dialog says what did not read and writes none of the
// files, or lists and passes what a clean run does. No value of the results is zero.
// A pair passed over is the transfer saying it failed.
TEST_F(TCSJGCDTest, ATransferSaysWhatDidNotReadOrPassesWhatACleanRunPasses) {
    qv::TableParamRecord x;
    x.Structure = 'Y';
    x.Type = 'X';
    x.Rows = 1;
    x.Columns = 2;
    Directory(x, 2);
    // An unchosen unit reads back as zeros, so nonzero results keep a transferred value distinct
    // from an unwritten one.
    Result("CSJG02.001", 5);
    Result("CSJG02.002", 9);
    const std::filesystem::path anal = machine.Host(qv::Context().AnalFolder);
    qv::test::ReadFaultSweep sweep;
    qv::test::SweepFolders(sweep, {anal, machine.Host(para), machine.Host(data)});
    sweep.run = [&] {
        // Each run has its own script and its own form, so messages and selections from one run
        // don't leak into the next.
        qv::test::ScriptedDialogs run;
        run.AnswerEveryMessage(qv::ui::mrOk);
        std::string shown;
        // Stays false when the dialog is not shown or its lists are too short, so such a run
        // counts as failed and has to be explained by a message.
        bool passed = false;
        // A read that fails early may stop Execute before the dialog opens, so the form is
        // optional here.
        run.OnFormIfShown("TCSJGCD", [&](qv::ui::TForm& shownForm) {
            auto& f = dynamic_cast<TCSJGCD&>(shownForm);
            shown = qv::test::GridText(f.Results()) + qv::test::GridText(f.Units());
            // A fault may leave either list short; rows 1 and 4 are selected only when they exist.
            if (f.Results().AvRow() >= 1 && f.Units().AvRow() >= 4) {
                f.Results().SetRow(1);
                f.Units().SetRow(4);
                Click(f, "OK");
                passed = f.LastOutcome().Skipped.empty();
            }
            if (f.isVisible()) Click(f, "Exit");
        });
        auto transfer = qv::ui::NewForm<TCSJGCD>();
        transfer->SetProgress(&progress);
        const int pairs = transfer->Execute(2, {1, 2}, agg, {1, 2});
        // The pair count and the text of both lists are what a run without a message is compared
        // on.
        return qv::test::SweepOutcome{!passed, qv::test::MessageTexts(run.Messages()),
                                      std::to_string(pairs) + "\n" + shown};
    };
    // The letter follows the aggregation table: A for table 1, B for table 2.
    sweep.written = {machine.Host(data) / "HZBDATA.02A", machine.Host(data) / "HZBDATA.02B"};
    qv::test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace orvenda
