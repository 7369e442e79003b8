// 数据汇总's lists and buttons by period kind: the units cut at their remark, the tables with the
// undefined ones as bare letters, both lists' mark and name columns shown whole under their
// headings, the period entries with the results, the accumulation hidden in annual tasks, and
// 开始 without marks or without a target doing nothing.

#include "aggregation/tables/runform/TDBHZ.h"
#include "aggregation/tables/runform/RangePickers.h"

#include <filesystem>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/shell/FormEntries.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/layout/TableParamRecord.h"
#include "core/text/FormatText.h"
#include "platform/files/FileIo.h"
#include "platform/ui/QtText.h"
#include "testing/FormTest.h"
#include "testing/ReadFaultSweep.h"
#include "testing/TaskListBuilder.h"

namespace qv::sumbrant {
namespace {

using namespace qv::test::form_names;

constexpr std::string_view kRunFormPara = "D:\\T1.QH3\\PARA\\";
constexpr std::string_view kRunFormData = "D:\\T1.QH3\\DATA\\";

class TDBHZTest : public test::FormTest {
protected:
    void SetUp() override {
        for (const char* folder : {"PARA", "DATA"}) std::filesystem::create_directories(machine.Drive('D') / "T1.QH3" / folder);
        TaskContext& c = Context();
        c.ParaFolder = kRunFormPara;
        c.DataFolder = kRunFormData;
        c.CurrentYearText = "2004";
        c.CurrentTaskNumber = 1;
        c.CurrentTask.PeriodKind = kPeriodQuarterly;
        c.CurrentPeriod = 2;
        ASSERT_TRUE(WriteRunningUnitFile(kRunFormPara, {{Gb("甲厂[备注]"), "U1", 0}, {Gb("乙厂"), "U2", 0}}));
        TableParamRecord a;
        a.MainTitle = Gb("主表[第?季度]");
        a.Subtitle = "";
        a.ReportNumber = "R1";
        a.Structure = 'N';
        a.Type = 'X';
        a.Rows = 1;
        a.Columns = 1;
        TableParamRecord hole;
        TableParamRecord c3 = a;
        c3.Subtitle = Gb("副标题");
        test::WriteItems(kRunFormPara, kAggregationTableDirectory, kTableParamLength, std::vector<TableParamRecord>{a, hole, c3});
        machine.WriteFile(std::string(kRunFormData) + "01-02.HZA", "x");
    }
    static std::string Row(TMyStringGrid& grid, int i) { return Utf8(grid.GetCells(1, grid.FixedRows() + i)); }

    // 数据汇总 as the person starts it, every unit and table marked, 开始 into unit 1.
    static test::SweepOutcome RunAll() {
        test::ScriptedDialogs run;
        run.AnswerEveryMessageGoingOn();
        test::SweepOutcome outcome{true, {}, ""};
        run.OnFormIfShown("TDBHZ", [&](ui::TForm& f) {
            auto& d = dynamic_cast<TDBHZ&>(f);
            for (int i = 0; i < d.XZDW->AvRow(); ++i) d.XZDW->SetXzMark(i, i + 1);
            for (int i = 0; i < d.XZBB->AvRow(); ++i) d.XZBB->SetXzMark(i, i + 1);
            outcome.result = std::to_string(d.XZDW->AvRow()) + " units, " + std::to_string(d.XZBB->AvRow()) + " tables";
            run.OnFormIfShown("TPICK_DW", [](ui::TForm& p) { Click(p, "OK"); });
            Click(d, "Start");
            outcome.failed = d.LastOutcome() != AggRunOutcome::Done;
            Click(d, "Exit");
        });
        Forms().AggregationRun();
        outcome.messages = test::MessageTexts(run.Messages());
        return outcome;
    }
};

TEST_F(TDBHZTest, TheListsShowUnitsTablesAndPeriodEntries) {
    Drive<TDBHZ>("TDBHZ", [&](TDBHZ& f) {
        EXPECT_EQ(Utf8(f.Caption()), "数据汇总");
        if (const char* look = std::getenv("QV_LOOK")) f.grab().save(QString(look) + "/TDBHZ.png");
        ASSERT_EQ(f.XZDW->AvRow(), 2);
        EXPECT_EQ(Row(*f.XZDW, 0), " 001. 甲厂" + std::string(36, ' '));
        ASSERT_EQ(f.XZBB->AvRow(), 3);
        EXPECT_EQ(Row(*f.XZBB, 1), " B.") << "a table that is not defined shows its letter only";
        EXPECT_EQ(Row(*f.XZBB, 2), " C.R1 副标题");
        // Each list shows its headings and both its columns whole, so a row's name is seen
        // beside its mark.
        const struct {
            TMyStringGrid* grid;
            const char* heading;
            int nameWidth;
        } lists[] = {{f.XZDW, "汇总范围---选择运行单位", 215}, {f.XZBB, "汇总范围---选择报表", 276}};
        for (const auto& l : lists) {
            SCOPED_TRACE(l.heading);
            EXPECT_EQ(Utf8(l.grid->GetCells(0, 0)), "标志");
            EXPECT_EQ(Utf8(l.grid->GetCells(1, 0)), l.heading);
            EXPECT_EQ(l.grid->GetColWidths(1), l.nameWidth);
            EXPECT_LE(l.grid->GetColWidths(0) + 1 + l.grid->GetColWidths(1) + 1, l.grid->ClientWidth());
            EXPECT_LT(l.grid->GetColWidths(0), 60) << "the mark column stays narrow";
        }
        EXPECT_EQ(f.XZDW->GetXzMark(0), 0);
        EXPECT_TRUE(f.YFXZ->isVisibleTo(&f));
        ASSERT_EQ(f.YFXZ->count(), 2);
        EXPECT_EQ(Utf8(ui::FromQString(f.YFXZ->itemText(0))), " 02季度报表");
        EXPECT_EQ(Utf8(ui::FromQString(f.YFXZ->itemText(1))), " 01-02季度统计结果");
        EXPECT_EQ(Utf8(ui::FromQString(f.Ndhz->text())), "季度累计");
        f.YFXZ->setCurrentIndex(1);
        EXPECT_EQ(f.ResultName(), "01-02");
        f.YFXZ->setCurrentIndex(0);
        EXPECT_EQ(f.ResultName(), "");

        // Without a marked table, or with the target picker left, nothing runs.
        f.XZDW->SetXzMark(0, 1);
        Click(f, "Start");
        f.XZBB->SetXzMark(0, 1);
        dialogs.OnForm("TPICK_DW", [](TForm& p) { Click(p, "Exit"); });
        Click(f, "Start");
        EXPECT_EQ(f.XZDW->GetXzMark(0), 1) << "the marks stay when nothing ran";
    });
    ui::NewForm<TDBHZ>()->ShowAggregationRun();
    EXPECT_EQ(dialogs.Forms(), (std::vector<std::string>{"TDBHZ", "TPICK_DW"}));
    EXPECT_FALSE(std::filesystem::exists(machine.Host(std::string(kRunFormData) + "HZBDATA.02A")));
}

// A table directory whose signature is overwritten is named as the form opens, not taken for a
// task without tables (nor, as before, for a whole directory).
TEST_F(TDBHZTest, ATableDirectoryWhoseSignatureIsOverwrittenIsNamed) {
    const std::string path = std::string(kRunFormPara) + std::string(kAggregationTableDirectory);
    std::string bytes = machine.ReadFile(path);
    bytes.replace(2, 10, "XXXXXXXXXX");
    machine.WriteFile(path, bytes);
    dialogs.AnswerEveryMessage(ui::mrOk);
    ui::NewForm<TDBHZ>()->ShowAggregationRun();
    EXPECT_TRUE(dialogs.Forms().empty()) << "the form does not open on a list that is not the directory's";
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(Utf8(dialogs.Messages()[0].Trimmed()), "(" + path + ")文件已损坏");
}

// A DATA that does not list is named as the form opens, and the form does not open: its results
// would be offered as none.
TEST_F(TDBHZTest, ADataFolderThatDoesNotListIsNamed) {
    dialogs.AnswerEveryMessage(ui::mrOk);
    files::FaultInjector::FailNth(files::FileOp::List, 1, true);
    ui::NewForm<TDBHZ>()->ShowAggregationRun();
    files::FaultInjector::Clear();
    EXPECT_TRUE(dialogs.Forms().empty());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(Utf8(dialogs.Messages()[0].Trimmed()), std::string(kRunFormData) + "读文件错!");
}

// Opening 数据汇总 and summing every unit into unit 1, with each read failing in turn and each
// file of the task damaged: a unit list or table directory that did not read is named and the
// form does not open on lists shorter than the files; every run names what did not read and
// writes nothing, or sums as the clean run does.
TEST_F(TDBHZTest, OpeningAndRunningSaysWhatDidNotReadOrSumsAsWithoutFaults) {
    RegisterAggRunForms();
    for (const char* name : {"HZBDATA.02A", "HZBDATA.02C"}) {
        ASSERT_EQ(AggValueFile::Fit(1, 1, 2, name, kRunFormData), 1);
        AggValueFile values;
        ASSERT_EQ(values.Open(name, kRunFormData, true), AggValueFile::State::Open);
        for (int n = 1; n <= 2; ++n) ASSERT_TRUE(values.WriteUnit(n, std::vector<double>{n * 10.0 + 1}));
        ASSERT_TRUE(values.Close());
    }
    const std::filesystem::path task = machine.Drive('D') / "T1.QH3";
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {task / "PARA", task / "DATA"});
    sweep.run = [] { return RunAll(); };
    sweep.written = {task / "DATA" / "HZBDATA.02A", task / "DATA" / "HZBDATA.02C"};
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.saidFailed, 0);
}

// 季度累计 from the form over quarters 1 and 2, marked in the range picker, with each read failing
// in turn and each file of the task damaged: it names what did not read and leaves every result
// as it was, or adds the quarters as the clean run does and the period list offers the result.
TEST_F(TDBHZTest, TheAccumulationFromTheFormSaysWhatDidNotReadOrAddsAsWithoutFaults) {
    RegisterAggRunForms();
    for (const char letter : {'A', 'C'}) {
        for (int quarter = 1; quarter <= 2; ++quarter) {
            const std::string name = FormatText("HZBDATA.%02d%c", quarter, letter);
            ASSERT_EQ(AggValueFile::Fit(1, 1, 2, name, kRunFormData), 1);
            AggValueFile values;
            ASSERT_EQ(values.Open(name, kRunFormData, true), AggValueFile::State::Open);
            for (int n = 1; n <= 2; ++n) ASSERT_TRUE(values.WriteUnit(n, std::vector<double>{n * 10.0 + quarter}));
            ASSERT_TRUE(values.Close());
        }
    }
    const std::filesystem::path task = machine.Drive('D') / "T1.QH3";
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {task / "PARA", task / "DATA"});
    sweep.run = [] {
        test::ScriptedDialogs run;
        run.AnswerEveryMessageGoingOn();
        test::SweepOutcome outcome{true, {}, ""};
        run.OnFormIfShown("TDBHZ", [&](ui::TForm& f) {
            auto& d = dynamic_cast<TDBHZ&>(f);
            run.OnFormIfShown("TTJJD", [](ui::TForm& p) {
                auto& range = dynamic_cast<TTJJD&>(p);
                range.XZYF->SetXzMark(0, 1);
                range.XZYF->SetXzMark(1, 2);
                Click(p, "OK");
            });
            Click(d, "Ndhz");
            outcome.failed = d.LastOutcome() != AggRunOutcome::Done;
            for (int i = 0; i < d.YFXZ->count(); ++i) outcome.result += ui::FromQString(d.YFXZ->itemText(i)) + ";";
            Click(d, "Exit");
        });
        Forms().AggregationRun();
        outcome.messages = test::MessageTexts(run.Messages());
        return outcome;
    };
    sweep.written = {task / "DATA" / "01-02.HZA", task / "DATA" / "01-02.HZC"};
    EXPECT_GT(test::RunReadFaultSweep(sweep).saidFailed, 0);
}

TEST_F(TDBHZTest, AnAnnualTaskHasNoPeriodEntryAndNoAccumulation) {
    Context().CurrentTask.PeriodKind = kPeriodAnnual;
    Context().CurrentPeriod = 0;
    Drive<TDBHZ>("TDBHZ", [&](TDBHZ& f) {
        EXPECT_FALSE(f.YFXZ->isVisibleTo(&f));
        EXPECT_FALSE(f.Ndhz->isVisibleTo(&f));
        EXPECT_TRUE(f.Start->isVisibleTo(&f));
        EXPECT_EQ(f.ResultName(), "");
    });
    ui::NewForm<TDBHZ>()->ShowAggregationRun();
}

}  // namespace
}  // namespace qv::sumbrant
