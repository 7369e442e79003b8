// The statistics tables as the office uses them, from the main window's 数据统计 offscreen: a
// result produced from two databases, shown and edited table by table, merged, printed and
// written into one unit; and every refusal on the way.

#include <filesystem>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtGui/QPageLayout>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>

#include "analysis/statistics/StatisticsRun.h"
#include "analysis/statisticsform/TTJBBJ.h"
#include "analysis/statisticsform/TTJBGL.h"
#include "analysis/statisticsform/TTJB_CD.h"
#include "analysis/statisticsform/TTJB_CS.h"
#include "controls/lists/TKvlDataGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/context/TaskContext.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/shell/FormEntries.h"
#include "core/store/r_open.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "printing/preview/TPreForm.h"
#include "testing/EditorSweep.h"
#include "testing/FormTest.h"
#include "testing/ReadFaultSweep.h"
#include "testing/Keyboard.h"
#include "testing/PdfText.h"
#include "testing/RecordingProgress.h"
#include "testing/Keyboard.h"
#include "testing/TypedCellCases.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;

// The sample task's databases hold 13 value fields: table A's 3 x 3, then table B's 2 x 2.
constexpr int kStatsValues = 13;

// Value field k of unit u in database `base` (1: QA, 2: QB).
double StatsValue(int base, int unit, int field) { return base * 1000 + unit * 10 + field; }

// The fixture gives each test a task in period 3 with two databases, QA of 10 units and QB of 15,
// and a printer that writes into a PDF. Tests queue a script for a form first and then open that
// form, since the script runs while the form is shown. qa and qb hold the database names as the
// lists show them, and jstj is the result folder as the task knows it.
class StatisticsFormsTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        // The task has to be current before anything else: the databases are written into it, and
        // JstjFolder is read from its context.
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        qa = qv::test::WriteUnitDatabase("QA", 10, [](int u, int k) { return StatsValue(1, u, k); });
        qb = qv::test::WriteUnitDatabase("QB", 15, [](int u, int k) { return StatsValue(2, u, k); });
        jstj = qv::Context().JstjFolder;
        pdf = machine.Root() / "print.pdf";
        QPrinter& printer = qv::print::SharedPrinter();
        // The shared printer is turned to a file, so a test can read what was printed or see that
        // nothing was. Fixed A4 portrait pages keep the page counts the same on each machine.
        qv::print::PrintIntoFile(printer, pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        RegisterStatisticsManager();
    }

    // The manager as the main window's 数据统计 opens it, `script` driving it.
    void RunManager(const std::function<void(TTJBGL&)>& script) {
        // The script is queued before the call that opens the manager, because that call does not
        // come back until the form is closed.
        Drive<TTJBGL>("TTJBGL", script);
        qv::orvenda::Forms().StatisticsTables();
    }
    // Goes through the tab bar as a click would, so the manager can refuse the change. A refusal
    // is not reported here; a caller that cares checks CurrentTab afterwards.
    static void ChooseTab(TTJBGL& f, int tab) {
        Find<qv::TCEOTabControl>(f, "TjTab").TabBar()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    // Messages pile up over the whole test and are not cleared by reading them, so a later check
    // sees the earlier ones too.
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const qv::test::ShownMessage& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(machine.Host(jstj + name)); }

    // Sums of the units `keep` chooses, value field by value field.
    static std::vector<double> Sums(const std::function<bool(int base, int unit)>& keep) {
        std::vector<double> sums(kStatsValues, 0.0);
        for (int base = 1; base <= 2; ++base) {
            // The unit counts repeat those of SetUp; changing one without the other makes the
            // expected sums wrong.
            for (int u = 1; u <= (base == 1 ? 10 : 15); ++u) {
                if (!keep(base, u)) continue;
                // Value fields count from 1, the vector from 0.
                for (int k = 1; k <= kStatsValues; ++k) sums[static_cast<std::size_t>(k - 1)] += StatsValue(base, u, k);
            }
        }
        return sums;
    }
    // A result of every unit of both databases, under `name`.
    void ProduceAll(const std::string& name) {
        // Calls ProduceStatistics directly, with no dialog and no condition, so 10 + 15 = 25 units
        // are counted. The name is used as given, with its extension and without a period added.
        qv::StatisticsProduction run;
        run.Databases = {qa, qb};
        run.DataFolder = qv::Context().DataFolder;
        run.ResultFile = name;
        run.ResultFolder = jstj;
        qv::NoProgress none;
        // A failed ASSERT leaves this helper, not the test that called it; the test then goes on
        // without a result.
        ASSERT_EQ(qv::ProduceStatistics(run, none).Status, qv::StatisticsStatus::Written);
    }
    // The dialog of 产生 driven: each entry of `tries` is typed (name, condition) and 确定 clicked.
    void ScriptProduction(std::vector<std::pair<std::string, std::string>> tries) {
        // The tries are captured by value, because the handler runs after this function has
        // returned.
        dialogs.OnForm("TTJB_CS", [tries](TForm& d) {
            EXPECT_EQ(d.HelpContext(), 13510);
            for (const auto& [name, condition] : tries) {
                qv::test::SetText(d, "FileName", name);
                qv::test::SetText(d, "Txtj", condition);
                Click(d, "OK");
            }
            // If the last try was refused the dialog is still open, and it has to be closed here
            // or the modal call would never end.
            if (d.isVisible()) d.Close();
        });
    }

    std::string qa;
    std::string qb;
    std::string jstj;
    std::filesystem::path pdf;
};

// Walks from an empty result folder to the first result: the tabs that stay shut, a refused name,
// a refused condition, and then a run whose sums are compared with sums worked out here.
TEST_F(StatisticsFormsTest, AResultIsProducedFromTheMarkedDatabasesAfterTheChecks) {
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    qv::test::RecordingProgress progress;
    RunManager([&](TTJBGL& f) {
        // The manager opens on the editing tab even with no result to list; the producing tab has
        // to be chosen.
        EXPECT_EQ(f.CurrentTab(), TTJBGL::kEditTab);
        EXPECT_EQ(f.List().AvRow(), 0) << "no result yet";
        ChooseTab(f, TTJBGL::kProduceTab);
        ASSERT_EQ(f.CurrentTab(), TTJBGL::kProduceTab);
        EXPECT_EQ(f.HelpContext(), 13510);
        EXPECT_EQ(f.ListedFiles(), (std::vector<std::string>{qa, qb}));
        ChooseTab(f, TTJBGL::kMergeTab);
        EXPECT_EQ(f.CurrentTab(), TTJBGL::kProduceTab) << "nothing but producing before a result exists";

        f.List().SetXzMark(0, 1);
        f.List().SetXzMark(1, 2);
        // The recorder takes the place of the run's own progress window and keeps each start with
        // its text.
        f.SetProgress(&progress);
        dialogs.OnForm("TTJB_CS", [&](TForm& d) {
            EXPECT_EQ(qv::test::Text(d, "Edit"), qa + " ...");
            EXPECT_EQ(qv::test::Text(d, "FileName"), "TJJG");
            qv::test::SetText(d, "FileName", "A.B");
            Click(d, "OK");
            EXPECT_TRUE(d.isVisible()) << "a bad name keeps the dialog";
            // Typed in small letters on purpose: it has to become TJJG, count as the default name
            // and take the period, giving TJJG03.
            qv::test::SetText(d, "FileName", "tjjg");
            qv::test::SetText(d, "Txtj", "A(1,1)>>");
            Click(d, "OK");
            EXPECT_TRUE(d.isVisible()) << "a bad condition keeps the dialog";
            EXPECT_EQ(qv::test::Text(d, "Txtj"), "A(1,1)>>") << "the texts stay";
            // A(1,1) is value field 1. In QA it is 1000 + 10u + 1, so above 1055 means unit 6
            // (1061) and later; in QB it is 2000 + 10u + 1, so below 2025 means units 1 (2011) and
            // 2 (2021).
            qv::test::SetText(d, "Txtj", "A(1,1)>1055 AND A(1,1)<2025");
            Click(d, "OK");
            EXPECT_FALSE(d.isVisible());
        });
        Click(f, "OK");
        EXPECT_EQ(f.List().XzNum(), 0) << "the marks are cleared";
        ChooseTab(f, TTJBGL::kEditTab);
        EXPECT_EQ(f.CurrentTab(), TTJBGL::kEditTab);
        EXPECT_EQ(f.ListedFiles(), std::vector<std::string>{"TJJG03.TJB"});
        // The list pads the name to eight characters and shows a blank for the dot: six letters
        // and digits, two blanks of padding, one for the dot.
        EXPECT_EQ(Utf8(f.List().GetCells(1, 1)), "TJJG03   TJB");
    });
    // Two messages in all, one for each refused try; the run that succeeded says nothing.
    EXPECT_THAT(Said(), ElementsAre("结果文件名错,请检查", "统计条件错误,请检查"));
    ASSERT_EQ(progress.starts.size(), 1U);
    EXPECT_EQ(Utf8(progress.starts[0].text), "正在产生结果: TJJG03.TJB");
    const qv::StatisticsRead read = qv::ReadStatisticsTotals("TJJG03.TJB", jstj);
    ASSERT_EQ(read.Status, qv::StatisticsReadStatus::Ok);
    EXPECT_EQ(read.Totals.Units, 7) << "QA's units 6..10 and QB's 1 and 2";
    // The same choice of units as the condition makes. For field 1 that is 1061 + 1071 + 1081 +
    // 1091 + 1101 from QA and 2011 + 2021 from QB, together 9437.
    const std::vector<double> sums = Sums([](int base, int u) { return base == 1 ? u >= 6 : u <= 2; });
    for (int k = 0; k < kStatsValues; ++k) EXPECT_DOUBLE_EQ(read.Totals.Values[k], sums[k]) << k;
}

// The task's definitions there but not read are named and the dialog stays open, with a
// condition or without: read as none, a sound condition would be called wrong, and a run
// without one would write a result over tables that did not read. Whole again, the run goes.
TEST_F(StatisticsFormsTest, DefinitionsThatDidNotReadAreNamedWithOrWithoutACondition) {
    // Two rounds, with a condition and without. In each, two definition files are cut in turn, and
    // the same open dialog is then confirmed with both whole.
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    qv::test::WriteCodeStructure({{"代码", 6, 2}, {"名称", 20, 0}});
    const std::string para = qv::Context().ParaFolder;
    for (const char* condition : {"A(1,1)>1055", ""}) {
        SCOPED_TRACE(condition);
        // Said covers both rounds, so the second one has to compare from this point on.
        const std::size_t before = dialogs.Messages().size();
        // The first round leaves a result behind, which would make the checks for a missing file
        // fail in the second.
        std::filesystem::remove(machine.Host(jstj + "TJJG03.TJB"));
        qv::test::RecordingProgress progress;
        RunManager([&](TTJBGL& f) {
            ChooseTab(f, TTJBGL::kProduceTab);
            f.List().SetXzMark(0, 1);
            f.SetProgress(&progress);
            dialogs.OnForm("TTJB_CS", [&](TForm& d) {
                qv::test::SetText(d, "Txtj", condition);
                for (const char* name : {"DMJG.QVF", "BT.FHB"}) {
                    const std::string whole = machine.ReadFile(para + name);
                    // The file is still there but ten bytes short, so it counts as unread and not
                    // as absent.
                    machine.WriteFile(para + name, whole.substr(0, whole.size() - 10));
                    Click(d, "OK");
                    EXPECT_TRUE(d.isVisible()) << name;
                    EXPECT_FALSE(Exists("TJJG03.TJB")) << name;
                    // Put back before the next file is cut, so each refusal can name one file.
                    machine.WriteFile(para + name, whole);
                }
                Click(d, "OK");
                EXPECT_FALSE(d.isVisible());
            });
            Click(f, "OK");
        });
        const std::vector<std::string> said = Said();
        EXPECT_THAT(std::vector<std::string>(said.begin() + static_cast<std::ptrdiff_t>(before), said.end()),
                    ElementsAre(para + "DMJG.QVF读文件错!", para + "BT.FHB读文件错!"));
        // The two refused presses stopped in CheckSettings and never reached Produce, so the
        // recorder saw a single start.
        EXPECT_EQ(progress.starts.size(), 1U) << "one run, after the definitions read";
        EXPECT_TRUE(Exists("TJJG03.TJB"));
    }
}

// A result cut short of the records its header counts is said damaged in the same words by the
// editor, the print and the transfer; the transfer says it before it offers any database.
TEST_F(StatisticsFormsTest, ACutResultIsSaidDamagedAlikeOnEveryRoad) {
    ProduceAll("TJJG03.TJB");
    const std::string whole = machine.ReadFile(jstj + "TJJG03.TJB");
    machine.WriteFile(jstj + "TJJG03.TJB", whole.substr(0, whole.size() - 4));
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    bool shown = false;
    // Which of these forms appear is part of what is tested. The table choice may come up on the
    // way to printing and is answered; the editor or the transfer dialog coming up sets `shown`.
    for (const char* form : {"TTJBBJ", "TTJB_CD", "TPICK_BB"}) {
        dialogs.OnFormIfShown(form, [&shown, form](TForm& d) {
            if (std::string_view(form) == "TPICK_BB") {
                Find<qv::TMyStringGrid>(d, "XZBB").SetXzMark(0, 1);
                Click(d, "OK");
                return;
            }
            shown = true;
            d.Close();
        });
    }
    // The three roads are taken one after another: the editor opened directly, the print through
    // the manager, the transfer opened directly. Each has to add one message, in this order.
    qv::ui::NewForm<TTJBBJ>()->EditStatisticsResult(60, 1, "TJJG03.TJB");
    RunManager([&](TTJBGL& f) {
        ChooseTab(f, TTJBGL::kPrintTab);
        Click(f, "OK");
    });
    qv::ui::NewForm<TTJB_CD>()->TransferStatisticsResult("TJJG03.TJB");
    EXPECT_FALSE(shown);
    EXPECT_THAT(Said(), ElementsAre("(TJJG03.TJB)结果文件已损坏", "(TJJG03.TJB)结果文件已损坏", "(TJJG03.TJB)结果文件已损坏"));
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "nothing printed";
}

TEST_F(StatisticsFormsTest, TheDialogsRunsNameTheirResultAndSayWhenNothingCounts) {
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    // Each run gets a fresh dialog, with its script queued first. A null progress makes the dialog
    // use a window of its own.
    auto produce = [&](qv::Progress* progress, std::vector<std::pair<std::string, std::string>> tries) {
        ScriptProduction(std::move(tries));
        auto form = qv::ui::NewForm<TTJB_CS>();
        form->SetProgress(progress);
        form->ProduceStatisticsResult({qa, qb});
    };
    // An empty condition counts every unit; the name left as TJJG takes the period.
    produce(nullptr, {{"TJJG", ""}});
    EXPECT_EQ(qv::ReadStatisticsTotals("TJJG03.TJB", jstj).Totals.Units, 25);
    // A stop writes nothing and says nothing, though units had been counted.
    qv::test::RecordingProgress stopping;
    stopping.StopAfter(20);
    produce(&stopping, {{"STOP", ""}});
    EXPECT_TRUE(stopping.stopped);
    EXPECT_FALSE(Exists("STOP.TJB"));
    // Still empty after two runs: neither the written result nor the stopped one has said
    // anything.
    EXPECT_TRUE(Said().empty());
    // No unit meets the condition.
    produce(nullptr, {{"NONE", "A(1,1)>999999"}});
    EXPECT_FALSE(Exists("NONE.TJB"));
    EXPECT_THAT(Said(), ElementsAre("没有满足条件的企业"));
    // Blanks inside a name go; an annual task's default has no period.
    produce(nullptr, {{" x 1 ", ""}});
    EXPECT_TRUE(Exists("X1.TJB"));
    // Period 0 stands for the annual task. An empty name is taken as the default just as TJJG is,
    // and no digits are added to it.
    qv::Context().CurrentPeriod = 0;
    produce(nullptr, {{"", ""}});
    EXPECT_TRUE(Exists("TJJG.TJB"));
    // 退出 produces nothing.
    dialogs.OnForm("TTJB_CS", [](TForm& d) { Click(d, "Exit"); });
    qv::ui::NewForm<TTJB_CS>()->ProduceStatisticsResult({qa});
    // The one message is that of the run in which no unit counted; the runs after it and the
    // dialog left by 退出 added none.
    EXPECT_EQ(Said().size(), 1U);
}

// Follows table A through a paste, a column formula, a cancelled change of table and a confirmed
// one, and then checks the file: A as it showed on screen, B as it was before.
TEST_F(StatisticsFormsTest, TheEditorShowsATablesSumsWithTheLargerDecimalsAndSavesOnlyThatTable) {
    ProduceAll("TJJG03.TJB");
    // Kept from before any edit: the later checks take both the figures first shown and the
    // unchanged part of the file from it.
    const std::vector<double> before = qv::ReadStatisticsTotals("TJJG03.TJB", jstj).Totals.Values;
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    RunManager([&](TTJBGL& f) {
        ASSERT_EQ(f.ListedFiles(), std::vector<std::string>{"TJJG03.TJB"});
        Drive<TTJBBJ>("TTJBBJ", [&](TTJBBJ& e) {
            auto& grid = Find<qv::TKvlDataGrid>(e, "SzTable");
            EXPECT_EQ(e.HelpContext(), 13520);
            EXPECT_EQ(qv::test::Text(e, "Tjhs"), Gb(" 统计户数: 25"));
            EXPECT_EQ(Utf8(qv::test::Text(e, "Je")), "金额单位: 千元 ");
            EXPECT_EQ(Find<QComboBox>(e, "JGList").currentText().toStdString(), " TJJG03.TJB  ");
            EXPECT_EQ(grid.NextCellEdit, qv::nc_downright) << "方向 starts down-then-right";
            // Row 主营 (2 decimals in column 本年), row 其他 (3 decimals win), column 户数 (0).
            EXPECT_EQ(grid.GetCells(2, 2), qv::FixedTableCellText(before[0], 2));
            // Cells are addressed column first, then row. Value columns 1 to 3 stand in grid
            // columns 2 to 4, and value rows 1 to 3 in grid rows 2, 3 and 5, since rows 1 and 4
            // hold text. Value k is therefore 3 x (value row - 1) + (value column - 1): column 4
            // of row 5 is before[8].
            EXPECT_EQ(grid.GetCells(4, 2), qv::FixedTableCellText(before[2], 0));
            EXPECT_EQ(grid.GetCells(2, 3), qv::FixedTableCellText(before[3], 3));
            EXPECT_EQ(grid.GetCells(4, 5), qv::FixedTableCellText(before[8], 1));
            // The two text rows carry no figures and must not open for typing.
            EXPECT_FALSE(grid.GetEditRow(1));
            EXPECT_FALSE(grid.GetEditRow(4));

            // A 3 x 2 block pasted from 其他 across the text row 二、支出 fills 成本 next.
            qv::DataGridClip block;
            block.rows = 3;
            block.cols = 2;
            // Read row by row: 1.5 and 2.5 go to 其他, 3.5 and 4.5 to 成本. The third pair finds no
            // row left in the table and is dropped.
            block.values = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
            // The paste reads its block from this file in the task's temporary folder, so writing
            // the file stands in for a copy made earlier.
            machine.WriteFile(qv::Context().TempFolder + qv::kDataGridClipFileName, qv::EncodeDataGridClip(block));
            grid.FocusCell(2, 3, true);
            grid.PasteClick();
            EXPECT_EQ(grid.GetCells(2, 3), "1.500");
            EXPECT_EQ(grid.GetCells(3, 3), "2.500");
            EXPECT_EQ(grid.GetCells(2, 5), "3.50");
            EXPECT_EQ(grid.GetCells(3, 5), "4.50");
            EXPECT_EQ(grid.GetCells(2, 4), "") << "the text row takes nothing";
            // 行栏运算 over the screen's figures.
            dialogs.OnForm("TGET_HLYSGS", [](TForm& d) {
                // Sets the third value column to the sum of the first two in each row: 1.5 + 2.5 =
                // 4 and 3.5 + 4.5 = 8. They show as 4.000 and 8.0, because the rows' 3 and 1
                // decimals win over the column's 0.
                qv::test::SetText(d, "HYLYML", "L3=1+2");
                Click(d, "OK");
            });
            grid.HLYSClick();
            EXPECT_EQ(grid.GetCells(4, 3), "4.000");
            EXPECT_EQ(grid.GetCells(4, 5), "8.0");
            EXPECT_TRUE(grid.MyModify());

            // Another table asks first; Cancel keeps table A shown and chosen.
            auto& tables = Find<QComboBox>(e, "BBList");
            // Answers the next question ahead of the general OK set at the start. After Cancel the
            // combo box has to go back to the first table by itself, without asking a second time.
            dialogs.Answer(qv::ui::mrCancel);
            tables.setCurrentIndex(1);
            EXPECT_EQ(e.ShownTable(), 1);
            EXPECT_EQ(tables.currentIndex(), 0);
            EXPECT_EQ(grid.GetCells(2, 3), "1.500");
            // Yes saves table A and then goes on to B, whose first figure is value 9, after A's
            // nine values 0 to 8.
            dialogs.Answer(qv::ui::mrYes);
            tables.setCurrentIndex(1);
            EXPECT_EQ(e.ShownTable(), 2);
            EXPECT_EQ(grid.GetCells(1, 1), qv::FixedTableCellText(before[9], 0));
        });
        Click(f, "OK");
    });
    std::vector<std::string> said = Said();
    // One question for Cancel and one for Yes. A third would mean that putting the combo box back
    // had asked again, or that leaving the unchanged table B did.
    ASSERT_EQ(said.size(), 2U);
    EXPECT_NE(said[0].find("(A)表被修改,存盘吗?"), std::string::npos) << said[0];
    EXPECT_EQ(said[0].rfind("TJJG03.TJB", 0), 0U) << "the question names the result";
    const qv::StatisticsRead after = qv::ReadStatisticsTotals("TJJG03.TJB", jstj);
    ASSERT_EQ(after.Status, qv::StatisticsReadStatus::Ok);
    EXPECT_EQ(after.Totals.Units, 25);
    // Table A's cells are saved as shown (each rounded to its decimals); table B's stay as they were.
    const int rowDecimals[] = {0, 3, 1};
    const int columnDecimals[] = {2, 2, 0};
    auto shown = [&](int k) {
        // The larger of the row's and the column's decimals decides, as on screen: value 3 is row
        // 1 and column 0, so max(3, 2) = 3 decimals.
        return std::stod(qv::FixedTableCellText(before[k], std::max(rowDecimals[k / 3], columnDecimals[k % 3])));
    };
    // Starts from the old figures, so values 9 to 12 of table B are checked to be unchanged.
    std::vector<double> expected = before;
    expected[0] = shown(0);
    expected[1] = shown(1);
    // The formula ran over the first row too, and it adds the figures as shown, not the stored
    // ones behind them.
    expected[2] = std::stod(qv::FixedTableCellText(shown(0) + shown(1), 0));
    expected[3] = 1.5;
    expected[4] = 2.5;
    expected[5] = 4;
    expected[6] = 3.5;
    expected[7] = 4.5;
    expected[8] = 8;
    for (int k = 0; k < kStatsValues; ++k) EXPECT_NEAR(after.Totals.Values[k], expected[k], 1e-9) << k;
    qv::r_open file("TJJG03.TJB", jstj, qv::kAccessRead);
    EXPECT_NE(file.Key(), 0) << "saved as a new result is keyed";
}

// What is typed shows, once the cell is left, as it will be saved, and still so after a 行栏运算
// rewrote the cells around it; the saved result holds what shows.
TEST_F(StatisticsFormsTest, ATypedNumberShowsAsItWillBeSavedOnceTheCellIsLeft) {
    ProduceAll("TJJG03.TJB");
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    // 主营 in 本年 (2 decimals), 其他 in 上年 (3 decimals win), 成本 in 上年 (2 decimals).
    const qv::test::TypedCellCase cases[] = {
        {2, 2, "7", Qt::Key_Return, "7.00"},
        {3, 3, "0.12345", Qt::Key_Down, "0.123"},
        {3, 5, "2.255", Qt::Key_Return, "2.26"},
    };
    RunManager([&](TTJBGL& f) {
        Drive<TTJBBJ>("TTJBBJ", [&](TTJBBJ& e) {
            auto& grid = Find<qv::TKvlDataGrid>(e, "SzTable");
            // The cases go in by the keyboard, each giving column, row, typed text, the key that
            // leaves the cell and the text expected afterwards. Setting the cell from code would
            // pass by the rounding on leaving.
            qv::test::TypeCellCases(e, grid, cases);
            dialogs.OnForm("TGET_HLYSGS", [](TForm& d) {
                qv::test::SetText(d, "HYLYML", "L3=1+2");
                Click(d, "OK");
            });
            // F12 opens the formula dialog for which the script has just been queued. The formula
            // rewrites the third value column, so the typed cells in the first two have to stand
            // as they are.
            qv::test::PressOnForm(e, Qt::Key_F12);
            EXPECT_EQ(grid.GetCells(2, 2), "7.00") << "the typed value stays as it shows";
            EXPECT_EQ(grid.GetCells(3, 3), "0.123");
            Click(e, "OK");
        });
        Click(f, "OK");
    });
    const qv::StatisticsRead after = qv::ReadStatisticsTotals("TJJG03.TJB", jstj);
    ASSERT_EQ(after.Status, qv::StatisticsReadStatus::Ok);
    // Values 0, 4 and 7 are the three typed cells: column 2 of row 2, column 3 of row 3 and column
    // 3 of row 5. They hold the rounded figures, 0.123 and not 0.12345.
    EXPECT_DOUBLE_EQ(after.Totals.Values[0], 7);
    EXPECT_DOUBLE_EQ(after.Totals.Values[4], 0.123);
    EXPECT_DOUBLE_EQ(after.Totals.Values[7], 2.26);
}

// Escape leaves the editor at once: straight away with nothing changed, through the save question
// after a value typed, whether entered (the next cell open for typing) or still in its cell.
TEST_F(StatisticsFormsTest, EscapeLeavesTheEditorAtOnceAskingFirstAboutATypedValue) {
    ProduceAll("TJJG03.TJB");
    const std::vector<double> before = qv::ReadStatisticsTotals("TJJG03.TJB", jstj).Totals.Values;
    // Nothing typed, a value entered with Return, and a value still open in its cell. The last one
    // must count as a change although the cell was never left.
    for (const std::string typed : {"", "55\r", "55"}) {
        SCOPED_TRACE(typed);
        Drive<TTJBBJ>("TTJBBJ", [&](TTJBBJ& e) {
            const qv::test::EscapeOutcome outcome =
                qv::test::EscapeAfterTyping(dialogs, e, typed, typed.empty() ? qv::ui::mrNone : qv::ui::mrNo);
            EXPECT_TRUE(outcome.closed) << "the first Escape";
            if (typed.empty()) {
                EXPECT_THAT(outcome.messages, ::testing::IsEmpty());
            } else {
                // One question and no more, whether or not the value had been entered.
                EXPECT_THAT(outcome.messages, ElementsAre(::testing::HasSubstr("(A)表被修改,存盘吗?")));
            }
        });
        qv::ui::NewForm<TTJBBJ>()->EditStatisticsResult(60, 1, "TJJG03.TJB");
    }
    // Both questions were answered No, so after three rounds the file still has its first figures.
    EXPECT_EQ(qv::ReadStatisticsTotals("TJJG03.TJB", jstj).Totals.Values, before);
}

TEST_F(StatisticsFormsTest, ChangingTheResultAsksFirstAndResultsThatDoNotFitAreRefused) {
    ProduceAll("TJJG03.TJB");
    // The three parts are the units, the code fields and the values. EMPTY has every value but no
    // unit; SHORT has units but 3 values, fewer than the 9 of table A; OTHER fits and differs from
    // the produced result by its sevens.
    ASSERT_TRUE(qv::WriteStatisticsTotals("EMPTY.TJB", jstj, qv::StatisticsTotals{0, 2, std::vector<double>(kStatsValues, 1.0)}));
    ASSERT_TRUE(qv::WriteStatisticsTotals("SHORT.TJB", jstj, qv::StatisticsTotals{5, 2, {1.0, 2.0, 3.0}}));
    ASSERT_TRUE(qv::WriteStatisticsTotals("OTHER.TJB", jstj, qv::StatisticsTotals{4, 2, std::vector<double>(kStatsValues, 7.0)}));
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    // A result without units (none is ever written), one shorter than table A, or one gone since
    // it was listed shows nothing.
    qv::ui::NewForm<TTJBBJ>()->EditStatisticsResult(60, 1, "EMPTY.TJB");
    qv::ui::NewForm<TTJBBJ>()->EditStatisticsResult(60, 1, "SHORT.TJB");
    qv::ui::NewForm<TTJBBJ>()->EditStatisticsResult(60, 1, "GONE.TJB");
    // Three different reasons, three different messages: damaged, not fitting the task's tables,
    // and gone.
    EXPECT_THAT(Said(), ElementsAre("(EMPTY.TJB)结果文件已损坏", "结果文件与参数不符", Utf8(jstj) + "GONE.TJB不存在"));

    Drive<TTJBBJ>("TTJBBJ", [&](TTJBBJ& e) {
        auto& grid = Find<qv::TKvlDataGrid>(e, "SzTable");
        auto& results = Find<QComboBox>(e, "JGList");
        const int first = results.currentIndex();
        EXPECT_EQ(results.currentText().trimmed().toStdString(), "TJJG03.TJB");
        grid.SetCells(2, 2, "9");
        // Setting a cell from code does not count as an edit here, so the change is marked by
        // hand; the save question depends on this mark.
        grid.SetMyModify(true);
        dialogs.Answer(qv::ui::mrCancel);
        // The combo box pads its entries, and findText looks for the whole text, so the blanks
        // belong to it: one in front, and the name filled up to twelve characters.
        results.setCurrentIndex(results.findText(QStringLiteral(" OTHER.TJB   ")));
        EXPECT_EQ(results.currentIndex(), first) << "Cancel keeps the result";
        EXPECT_EQ(e.ResultName(), "TJJG03.TJB");
        // No throws the 9 away and goes on to the chosen result, while Cancel above stayed with
        // the old one.
        dialogs.Answer(qv::ui::mrNo);
        results.setCurrentIndex(results.findText(QStringLiteral(" OTHER.TJB   ")));
        EXPECT_EQ(e.ResultName(), "OTHER.TJB");
        EXPECT_EQ(qv::test::Text(e, "Tjhs"), Gb(" 统计户数: 4"));
        EXPECT_EQ(grid.GetCells(2, 2), "7.00");
        // SHORT does not fit table A: the result shown stays.
        results.setCurrentIndex(results.findText(QStringLiteral(" SHORT.TJB   ")));
        // Nothing was changed in OTHER, so no question comes first. The refused result must leave
        // both the name in use and the combo box entry on OTHER.
        EXPECT_EQ(e.ResultName(), "OTHER.TJB");
        EXPECT_EQ(results.currentText().trimmed().toStdString(), "OTHER.TJB");
    });
    qv::ui::NewForm<TTJBBJ>()->EditStatisticsResult(60, 1, "TJJG03.TJB");
    // The true sum of field 1 over the 25 units is 41775, so a 9 here could have come from the
    // edit alone.
    EXPECT_NE(qv::ReadStatisticsTotals("TJJG03.TJB", jstj).Totals.Values[0], 9.0) << "No saved nothing";
}

TEST_F(StatisticsFormsTest, TheEditorPrintsTheFiguresOnScreenUnderTheNumberOfUnits) {
    ProduceAll("TJJG03.TJB");
    Drive<TTJBBJ>("TTJBBJ", [&](TTJBBJ& e) {
        auto& grid = Find<qv::TKvlDataGrid>(e, "SzTable");
        // Changed on screen and never saved: the printed page must show this figure, with two
        // decimals and a comma for the thousands.
        grid.SetCells(2, 2, "4321.5");
        grid.SetMyModify(true);
        int shown = 0;
        dialogs.OnForm("TPreForm", [&](TForm& p) {
            ++shown;
            // The handler gets the form as a plain TForm, so it is cast to reach OKClick, which
            // prints; closing the preview then lets the editor go on.
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        Click(e, "PRN");
        EXPECT_EQ(shown, 1);
        // The figure is still marked as changed, so closing the editor after the script brings up
        // the save question; this answer is for it.
        dialogs.Answer(qv::ui::mrNo);
    });
    qv::ui::NewForm<TTJBBJ>()->EditStatisticsResult(60, 1, "TJJG03.TJB");
    const std::string text = qv::test::PdfText(pdf);
    EXPECT_NE(text.find("4,321.50"), std::string::npos) << "the figure on screen, saved or not\n" << text;
    EXPECT_NE(text.find("统计户数: 25户"), std::string::npos) << "the compiling unit gives the units counted";
    EXPECT_NE(text.find("主营"), std::string::npos);
}

TEST_F(StatisticsFormsTest, TheConditionSetIsWrittenAndReadBackThroughAConditionFile) {
    // Queues the file name for the name dialog. It has to be called before the button that opens
    // that dialog is clicked.
    auto fileName = [&](const std::string& name) {
        dialogs.OnForm("TGET_FILE_NAME", [name](TForm& p) {
            qv::test::SetText(p, "Edit", name);
            Click(p, "OK");
        });
    };
    const std::string condition = "A(1,1)>1055 AND A(1,1)<2025";
    dialogs.OnForm("TTJB_CS", [&](TForm& d) {
        qv::test::SetText(d, "FileName", "keep");
        qv::test::SetText(d, "Txtj", condition);
        qv::test::SetText(d, "ZS", Gb("七户"));
        fileName("C1");
        Click(d, "WriteFile");
        // Left by 退出, so nothing of this dialog lives on except the condition file.
        Click(d, "Exit");
    });
    qv::ui::NewForm<TTJB_CS>()->ProduceStatisticsResult({qa});
    dialogs.OnForm("TTJB_CS", [&](TForm& d) {
        // The second dialog starts blank, which shows that the texts checked below come from the
        // file and not from the dialog before.
        EXPECT_EQ(qv::test::Text(d, "Txtj"), "");
        fileName("C1");
        Click(d, "Readfile");
        // Typed as "keep" and stored in upper case. No period is added, as this name is not the
        // default one.
        EXPECT_EQ(qv::test::Text(d, "FileName"), "KEEP");
        EXPECT_EQ(qv::test::Text(d, "Txtj"), condition);
        EXPECT_EQ(qv::test::Text(d, "ZS"), Gb("七户"));
        Click(d, "Exit");
    });
    qv::ui::NewForm<TTJB_CS>()->ProduceStatisticsResult({qa});
    EXPECT_FALSE(Exists("KEEP.TJB")) << "退出 produces nothing";
}

TEST_F(StatisticsFormsTest, MergingAddsUnitsAndCellsUnderACheckedName) {
    const std::string& folder = jstj;
    std::vector<double> twelve(kStatsValues), thirty(kStatsValues);
    for (int k = 0; k < kStatsValues; ++k) {
        // The figures are chosen to show how often each result was added: k + 1 once and 100 x (k
        // + 1) once make 101 x (k + 1), and a result left out or added twice gives another factor.
        twelve[k] = k + 1;
        thirty[k] = 100 * (k + 1);
    }
    ASSERT_TRUE(qv::WriteStatisticsTotals("R12.TJB", folder, qv::StatisticsTotals{12, 2, twelve}));
    ASSERT_TRUE(qv::WriteStatisticsTotals("R30.TJB", folder, qv::StatisticsTotals{30, 2, thirty}));
    ASSERT_TRUE(qv::WriteStatisticsTotals("SHORT.TJB", folder, qv::StatisticsTotals{3, 2, {1.0}}));
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    // Queues one answer for the name dialog, which has to offer TJJG each time, whatever was typed
    // before.
    auto name = [&](const std::string& typed) {
        dialogs.OnForm("TGET_FILE_NAME", [typed](TForm& p) {
            EXPECT_EQ(Utf8(p.Caption()), "测算结果合并");
            EXPECT_EQ(qv::test::Text(p, "Edit"), "TJJG");
            qv::test::SetText(p, "Edit", typed);
            Click(p, "OK");
        });
    };
    RunManager([&](TTJBGL& f) {
        ChooseTab(f, TTJBGL::kMergeTab);
        EXPECT_EQ(f.HelpContext(), 13530);
        ASSERT_EQ(f.ListedFiles(), (std::vector<std::string>{"R12.TJB", "R30.TJB", "SHORT.TJB"}));
        EXPECT_TRUE(qv::test::FindControl(f, "AllChiose").isEnabled());
        f.List().SetXzMark(0, 1);
        f.List().SetXzMark(1, 2);
        // The dot makes the name bad; the merge ends with a message and writes nothing.
        name("a.b");
        Click(f, "OK");
        f.List().SetXzMark(0, 1);
        // Marks SHORT, the third entry, as the second of the two. No name is queued for this try:
        // the lengths are compared before a name is asked for.
        f.List().SetXzMark(2, 2);
        Click(f, "OK");
        // Marked anew for the last try. SHORT's mark from the try before must be gone, or this
        // merge would be refused as well.
        f.List().SetXzMark(0, 1);
        f.List().SetXzMark(1, 2);
        name("sum");
        Click(f, "OK");
        // The new result is in the list without the tab being left, and its name carries no
        // period.
        EXPECT_EQ(f.ListedFiles(), (std::vector<std::string>{"R12.TJB", "R30.TJB", "SHORT.TJB", "SUM.TJB"}));
    });
    EXPECT_THAT(Said(), ElementsAre("结果文件名错,请检查", "(SHORT.TJB)结果长度与第一个结果不同,不能合并"));
    EXPECT_FALSE(Exists("A.B.TJB"));
    const qv::StatisticsRead sum = qv::ReadStatisticsTotals("SUM.TJB", folder);
    ASSERT_EQ(sum.Status, qv::StatisticsReadStatus::Ok);
    // 12 + 30 units. The count of code fields is taken over, not added up.
    EXPECT_EQ(sum.Totals.Units, 42);
    EXPECT_EQ(sum.Totals.CodeFields, 2);
    for (int k = 0; k < kStatsValues; ++k) EXPECT_DOUBLE_EQ(sum.Totals.Values[k], 101.0 * (k + 1)) << k;
}

TEST_F(StatisticsFormsTest, ThreeTablesPrintAsOneJobNumberedOn) {
    // Table A of 60 rows with a page mark on row 31 prints on two pages; B and C on one each.
    constexpr int kRows = 60;
    // Table A has 60 x 2 = 120 value fields, so the first cell of table B is value field 121. The
    // databases written below rely on this number.
    qv::TableParamRecord a = qv::test::BaseTable("长表", kRows, 2, 'N');
    a.Type = 'N';
    qv::TableParamRecord b = qv::test::BaseTable("&1年经营情况", 3, 3, 'Y');
    b.Type = 'N';
    qv::TableParamRecord c = qv::test::BaseTable("人员", 2, 2, 'N');
    c.Type = 'N';
    qv::test::WriteBaseTables({a, b, c});
    std::vector<qv::HeaderRowItem> rows;
    for (int r = 1; r <= kRows; ++r) {
        // The row whose name begins with "@" is number 60 / 2 + 1 = 31; the second page starts
        // there.
        rows.push_back(qv::test::RowItem((r == kRows / 2 + 1 ? "@职工" : "职工") + std::to_string(r), std::to_string(r), 0, 2));
    }
    using qv::test::ColumnItem;
    using qv::test::RowItem;
    qv::test::WriteColumnHeader('A', {ColumnItem("项目", 1, 'W', 16), ColumnItem("人数", 1, 'N', 8), ColumnItem("工资", 1, 'F', 10, 1)});
    qv::test::WriteRowHeader('A', rows);
    qv::test::WriteColumnHeader('B', {ColumnItem("项目", 1, 'W', 20), ColumnItem("本年", 1, 'F', 12, 2), ColumnItem("上年", 1, 'F', 12, 2),
                                      ColumnItem("户数", 1, 'N', 8, 0)});
    qv::test::WriteRowHeader('B', {RowItem("主营", "1", 0, 2), RowItem("其他", "2", 0, 2), RowItem("成本", "3", 0, 2)});
    qv::test::WriteColumnHeader('C', {ColumnItem("项目", 1, 'W', 16), ColumnItem("人数", 1, 'N', 8), ColumnItem("工资", 1, 'F', 10, 1)});
    qv::test::WriteRowHeader('C', {RowItem("职工", "1", 0, 2), RowItem("临时", "2", 0, 2)});
    // Written again after the tables, because the fields of a database follow from them. Field 121
    // is 1000, 2000 and 3000 in QA and 5000 in both units of QB; the other fields are 1.
    qa = qv::test::WriteUnitDatabase("QA", 3, [](int u, int k) { return k == 121 ? 1000.0 * u : 1.0; });
    qb = qv::test::WriteUnitDatabase("QB", 2, [](int, int k) { return k == 121 ? 5000.0 : 1.0; });
    ProduceAll("TJJG03.TJB");
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    RunManager([&](TTJBGL& f) {
        ChooseTab(f, TTJBGL::kPrintTab);
        EXPECT_EQ(f.HelpContext(), 13540);
        dialogs.OnForm("TPICK_BB", [](TForm& p) {
            EXPECT_EQ(Utf8(p.Caption()), "统计结果打印--选择报表");
            auto& list = Find<qv::TMyStringGrid>(p, "XZBB");
            // Marks the three tables in the order in which they are to print.
            for (int i = 0; i < 3; ++i) list.SetXzMark(i, i + 1);
            Click(p, "OK");
        });
        dialogs.OnForm("TDYJCHJ2", [](TForm& p) {
            qv::test::Check(p, "YMLX", true);
            Click(p, "OK");
        });
        Click(f, "OK");
    });
    const std::vector<std::string> pages = qv::test::PdfPages(pdf);
    // Two pages for table A, one for B and one for C.
    ASSERT_EQ(pages.size(), 4U);
    std::vector<int> numbers;
    const std::regex number("第\\s*(\\d+)\\s*页");
    for (const std::string& page : pages) {
        std::smatch m;
        // A page without a number counts as 0, so it shows up in the comparison below instead of
        // being passed over.
        numbers.push_back(std::regex_search(page, m, number) ? std::stoi(m[1]) : 0);
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4})) << "the second table starts at page 3";
    // The 3 units of QA and the 2 of QB.
    EXPECT_NE(pages[0].find("统计户数: 5户"), std::string::npos) << pages[0];
    // Table A takes pages 0 and 1 of the list, so B stands on pages[2].
    EXPECT_NE(pages[2].find("16,000.00"), std::string::npos) << "B(1,1): 1000 + 2000 + 3000 + 5000 + 5000\n" << pages[2];
}

// Value field k of unit u of `database` as stored, and its codes.
struct StatsUnit {
    std::vector<double> values;
    std::string code;
    std::string name;
};
// Reads the stored record itself, past the forms, so the checks do not rest on what a grid shows.
StatsUnit ReadStatsUnit(const std::string& database, int unit) {
    qv::r_open db(database, qv::Context().DataFolder, qv::kAccessRead);
    std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(db.FieldCount()));
    EXPECT_EQ(db.ReadFields(fields.data()), db.FieldCount());
    std::vector<std::uint8_t> record(db.RecordLength());
    EXPECT_EQ(db.ReadRecord(unit, record.data()), db.RecordLength());
    StatsUnit out;
    out.code = qv::FieldTextAt(fields[0], record);
    out.name = qv::FieldTextAt(fields[1], record);
    // GetFieldValue counts fields from 1 and the two codes come first, so value field 1 is field
    // 3; the vector `fields` used above counts from 0.
    for (int k = 1; k <= kStatsValues; ++k) out.values.push_back(qv::GetFieldValue(2 + k, fields, record));
    return out;
}

TEST_F(StatisticsFormsTest, ATransferOverwritesOneUnitsFiguresInAnUnprotectedDatabase) {
    std::vector<double> values(kStatsValues);
    // The values run from 50 to 62, while unit 3 of QA holds 1031 to 1043, so an old figure cannot
    // pass for a new one.
    for (int k = 0; k < kStatsValues; ++k) values[k] = 50 + k;
    ASSERT_TRUE(qv::WriteStatisticsTotals("R.TJB", jstj, qv::StatisticsTotals{9, 2, values}));
    ASSERT_TRUE(qv::WriteStatisticsTotals("SHORT.TJB", jstj, qv::StatisticsTotals{9, 2, {1.0, 2.0}}));
    {
        // A block of its own, so the database is no longer in use here when the manager comes to
        // open it.
        qv::r_open db(qb, qv::Context().DataFolder, qv::kAccessUpdate);
        db.SetUserInt(qv::kDatabaseProtectedUserInt, 1);
    }
    const StatsUnit third = ReadStatsUnit(qa, 3);
    // Unit 5 is not touched by the transfer and is compared at the end, to show that one record
    // was written and not its neighbours.
    const StatsUnit fifth = ReadStatsUnit(qa, 5);
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    RunManager([&](TTJBGL& f) {
        ChooseTab(f, TTJBGL::kTransferTab);
        EXPECT_EQ(f.HelpContext(), 13550);
        ASSERT_EQ(f.ListedFiles(), (std::vector<std::string>{"R.TJB", "SHORT.TJB"}));
        // SHORT was made from another layout: refused, nothing written.
        f.List().GridINI(2);
        Drive<TTJB_CD>("TTJB_CD", [&](TTJB_CD& d) {
            EXPECT_EQ(d.Databases(), std::vector<std::string>{qa}) << "the protected database is not offered";
            d.Units().SetRow(3);
            Click(d, "OK");
            // Refused before any question is asked: the first message below is the refusal, and
            // the dialog stays open.
            EXPECT_TRUE(d.isVisible());
        });
        Click(f, "OK");
        // The transfer goes by the list's current row and not by marks, so moving from row 2 back
        // to row 1 changes the result from SHORT to R.
        f.List().GridINI(1);
        Drive<TTJB_CD>("TTJB_CD", [&](TTJB_CD& d) {
            EXPECT_EQ(Utf8(d.Caption()), "统计结果传递--结果名(R.TJB)");
            EXPECT_EQ(Utf8(d.Units().GetCells(2, 3)), "单位3");
            d.Units().SetRow(3);
            // The same unit is tried twice, first answered No and then Yes; the first must leave
            // the dialog open, the second closes it.
            dialogs.Answer(qv::ui::mrNo);
            Click(d, "OK");
            EXPECT_TRUE(d.isVisible()) << "No changes nothing";
            dialogs.Answer(qv::ui::mrYes);
            Click(d, "OK");
            EXPECT_FALSE(d.isVisible());
        });
        Click(f, "OK");
    });
    std::vector<std::string> said = Said();
    // The refusal and the two questions. A transfer that succeeds says nothing.
    ASSERT_EQ(said.size(), 3U);
    EXPECT_EQ(said[0], "(SHORT.TJB)统计结果与数据库结构不符,没有传递");
    EXPECT_NE(said[1].find("U0003 单位3"), std::string::npos) << said[1];
    EXPECT_NE(said[1].find("是否向该企业传递?"), std::string::npos);
    const StatsUnit after = ReadStatsUnit(qa, 3);
    EXPECT_EQ(after.code, third.code);
    EXPECT_EQ(after.name, third.name);
    for (int k = 0; k < kStatsValues; ++k) EXPECT_NEAR(after.values[k], values[k], 1e-9) << k;
    const StatsUnit neighbour = ReadStatsUnit(qa, 5);
    // Compared exactly, as this record should not have been written at all; the written one above
    // is compared within a small tolerance.
    EXPECT_EQ(neighbour.values, fifth.values);

    // Every database protected: nothing to write into.
    {
        qv::r_open db(qa, qv::Context().DataFolder, qv::kAccessUpdate);
        // QB was protected at the start, so with QA protected as well no database is left to
        // offer.
        db.SetUserInt(qv::kDatabaseProtectedUserInt, 1);
    }
    qv::ui::NewForm<TTJB_CD>()->TransferStatisticsResult("R.TJB");
    EXPECT_EQ(Said().back(), "没有数据库");
}

// 产生 over two databases with a condition on table A, with each read failing in turn and each
// file of the task damaged: what did not read is named and no result is written, or the result
// is the clean run's. Every unit meets the condition on the last table, so a table or unit taken
// for none shows in the sums.
TEST_F(StatisticsFormsTest, ProducingSaysWhatDidNotReadOrWritesAsWithoutFaults) {
    const std::filesystem::path result = machine.Host(jstj + "TJJG03.TJB");
    qv::test::ReadFaultSweep sweep;
    qv::test::SweepFolders(sweep, {machine.Host(qv::Context().DataFolder), machine.Host(qv::Context().ParaFolder)});
    // The sweep's own reset is moved into the capture, because calling sweep.reset from inside
    // would call this function again. Removing the result keeps a file of an earlier pass from
    // being taken for one this pass wrote.
    sweep.reset = [reset = sweep.reset, result] {
        reset();
        std::filesystem::remove(result);
    };
    sweep.run = [&] {
        // Dialogs of its own for each pass, so the messages handed back belong to that pass alone.
        qv::test::ScriptedDialogs run;
        run.AnswerEveryMessage(qv::ui::mrOk);
        // Queued as a form that may not appear, since a fault can end the call before the dialog
        // opens.
        run.OnFormIfShown("TTJB_CS", [](TForm& d) {
            qv::test::SetText(d, "FileName", "TJJG");
            // B(1,1) is value field 10, at least 1020 in each unit of the sample, so no unit drops
            // out of a sound run.
            qv::test::SetText(d, "Txtj", "B(1,1)>0");
            Click(d, "OK");
            // A fault found by the checks leaves the dialog open, and an open dialog would hold up
            // the sweep.
            if (d.isVisible()) d.Close();
        });
        qv::ui::NewForm<TTJB_CS>()->ProduceStatisticsResult({qa, qb});
        qv::test::SweepOutcome outcome;
        outcome.messages = qv::test::MessageTexts(run.Messages());
        // The result is compared as a written file (read here it would be a read the sweep fails).
        outcome.failed = !std::filesystem::exists(result);
        return outcome;
    };
    // When a pass does write a result, this file is compared with the one from the run without
    // faults.
    sweep.written = {result};
    qv::test::RunReadFaultSweep(sweep);
}

// A result opened, a value typed and saved, with each read failing in turn and with each file of
// the task damaged: the editor says what did not read and saves nothing from it, or shows and
// saves what a clean run does. No figure of the result is zero.
TEST_F(StatisticsFormsTest, OpeningAndSavingAResultSaysWhatDidNotReadOrWorksAsWithoutFaults) {
    // Produced once before the sweep starts, so no fault falls into the making of the result.
    ProduceAll("TJJG03.TJB");
    const std::filesystem::path folder = machine.Host(jstj);
    qv::test::ReadFaultSweep sweep;
    // The result is input and output at once: its folder is among those swept, and the same file
    // is compared after saving.
    qv::test::SweepFolders(sweep, {folder, machine.Host(qv::Context().ParaFolder)});
    sweep.run = [&] {
        // The first function opens the editor and the second makes the change to be saved; opening
        // and saving are both part of each pass.
        return qv::test::EditAndSave<TTJBBJ>(
            "TTJBBJ", [] { qv::ui::NewForm<TTJBBJ>()->EditStatisticsResult(60, 1, "TJJG03.TJB"); },
            [](TTJBBJ& e) {
                auto& grid = Find<qv::TKvlDataGrid>(e, "SzTable");
                grid.SetCells(2, 2, "9");
                // The mark makes the editor treat the 9 as an edit, so there is something to save.
                grid.SetMyModify(true);
            });
    };
    sweep.written = {folder / "TJJG03.TJB"};
    qv::test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace orvenda
