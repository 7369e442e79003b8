// The worksheet from the main window's entry to the printed pages: the chooser's lists and
// messages, five units at five a page with one indicator and with several, a stop during the
// summing, and the preview's units per page and width buttons; a database that did not read
// (cut, failing while summed or printed, each read in turn) said and printed from nothing.

#include "printing/worksheet/TGZBGL.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "controls/lists/ParaEditGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/progress/TSTEP.h"
#include "core/shell/FormEntries.h"
#include "core/text/TextHelpers.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "printing/printedits/TXGHBT.h"
#include "printing/worksheet/TGPreForm.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "testing/PdfText.h"
#include "testing/PrintSweep.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;

class WorksheetTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        MachineRootTest::SetUp();
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        database = qv::test::WriteUnitDatabase("GZB", 5, [](int unit, int k) { return unit * 100 + k; });
        pdf = machine.Root() / "worksheet.pdf";
        qv::print::PrintIntoFile(qv::print::SharedPrinter(), pdf);
        qv::print::SharedPrinter().setPageOrientation(QPageLayout::Landscape);
        RegisterWorksheets();
    }
    void TearDown() override {
        qv::orvenda::Forms().PrintWorksheets = nullptr;
        MachineRootTest::TearDown();
    }

    // The chooser with `rows` of the indicator list marked and 开始 clicked; `preview` sees
    // the live worksheet preview before it is closed.
    void PrintFromTheEntry(std::vector<int> rows, const std::function<void(TGPreForm&)>& preview) {
        dialogs.OnForm("TGPreForm", [&](qv::ui::TForm& f) {
            preview(dynamic_cast<TGPreForm&>(f));
            f.Close();
        });
        dialogs.OnForm("TGZBGL", [&](qv::ui::TForm& f) {
            auto& list = qv::test::Find<qv::TMyStringGrid>(f, "XZLZB");
            for (int row : rows) list.SetXzMark(row, row + 1);
            qv::test::Click(f, "OK");
            qv::test::Click(f, "Exit");
        });
        qv::orvenda::Forms().PrintWorksheets(database);
    }

    // Units per page set in the preview, then every page printed.
    static void FivePerPageAndPrint(TGPreForm& f, int& pages) {
        auto& spin = qv::test::Find<qv::TUpDown>(f, "PLNum_UD");
        spin.SetPosition(5);
        f.PLNum_UDClick();
        pages = f.TotalPages();
        qv::test::Click(f, "OK");
    }

    std::string database;
    std::filesystem::path pdf;
};

std::string WithoutBlanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

// The unit heads of a page, as whole words.
std::vector<std::string> UnitWords(const std::filesystem::path& pdf, int page) {
    std::vector<std::string> units;
    for (const qv::test::PdfWord& word : qv::test::PdfWords(pdf)) {
        const bool unit = word.text.rfind("单位", 0) == 0 && word.text.size() > 6 && std::isdigit(word.text[6]);
        if (word.page == page && (unit || word.text == "合计")) units.push_back(word.text);
    }
    return units;
}

TEST_F(WorksheetTest, FiveUnitsAtFiveAPageWithSeveralIndicators) {
    int pages = 0;
    PrintFromTheEntry({0, 2}, [&](TGPreForm& f) {
        EXPECT_EQ(qv::test::Text(f, "PLNumLabel"), Gb("页单位数"));
        EXPECT_FALSE(qv::test::Find<QToolButton>(f, "AddSpace").isEnabled()) << "several indicators";
        FivePerPageAndPrint(f, pages);
    });
    EXPECT_EQ(pages, 2);
    ASSERT_EQ(qv::test::PdfPageCount(pdf), 2);
    const std::vector<std::string> first = {"合计", "单位1", "单位2", "单位3", "单位4"};
    EXPECT_EQ(UnitWords(pdf, 1), first);
    EXPECT_EQ(UnitWords(pdf, 2), std::vector<std::string>{"单位5"}) << "four blank groups";
    const auto text = qv::test::PdfPages(pdf);
    // 主营 is value row 1: 本年 is value field 1, 户数 field 3.
    EXPECT_NE(text[0].find("1,505.00"), std::string::npos) << text[0];
    EXPECT_NE(text[0].find("1515"), std::string::npos);
    EXPECT_NE(text[0].find("101.00"), std::string::npos);
    EXPECT_NE(text[1].find("501.00"), std::string::npos) << text[1];
    EXPECT_EQ(text[1].find("1,505.00"), std::string::npos);
    for (const std::string& page : text) EXPECT_NE(WithoutBlanks(page).find("经营情况"), std::string::npos);
}

TEST_F(WorksheetTest, FiveUnitsAtFiveAPageWithOneIndicator) {
    int pages = 0;
    PrintFromTheEntry({1}, [&](TGPreForm& f) {
        EXPECT_TRUE(qv::test::Find<QToolButton>(f, "AddSpace").isEnabled());
        EXPECT_EQ(f.Layout().Labels().back().Caption, Gb("金额: 上年"));
        FivePerPageAndPrint(f, pages);
    });
    EXPECT_EQ(pages, 2);
    ASSERT_EQ(qv::test::PdfPageCount(pdf), 2);
    const std::vector<std::string> first = {"合计", "单位1", "单位2", "单位3", "单位4"};
    EXPECT_EQ(UnitWords(pdf, 1), first);
    EXPECT_EQ(UnitWords(pdf, 2), std::vector<std::string>{"单位5"});
    const auto text = qv::test::PdfPages(pdf);
    for (const std::string& page : text) EXPECT_NE(WithoutBlanks(page).find("金额:上年"), std::string::npos) << page;
    EXPECT_NE(text[0].find("1,510.00"), std::string::npos) << text[0];
    EXPECT_NE(text[1].find("502.00"), std::string::npos) << text[1];
}

TEST_F(WorksheetTest, StoppingTheSummingPrintsNothingAndLeavesTheDialogOpen) {
    database = qv::test::WriteUnitDatabase("BIG", 3000, [](int unit, int k) { return unit + k; });
    bool openAfter = false;
    dialogs.OnForm("TGZBGL", [&](qv::ui::TForm& f) {
        qv::test::Find<qv::TMyStringGrid>(f, "XZLZB").SetXzMark(0, 1);
        // A click on the progress window's stop button as soon as it shows.
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* step = dynamic_cast<qv::TSTEP*>(w); step != nullptr && step->isVisible()) {
                    qv::test::PostClick(qv::test::Find<QPushButton>(*step, "Exit"));
                }
            }
        });
        qv::test::Click(f, "OK");
        openAfter = f.isVisible();
        qv::test::Click(f, "Exit");
    });
    qv::orvenda::Forms().PrintWorksheets(database);
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(std::count(dialogs.Forms().begin(), dialogs.Forms().end(), "TGPreForm"), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(WorksheetTest, TheChoosersListsAndMessages) {
    // A third table whose structure is not defined shows its letter alone.
    qv::TableParamRecord a = qv::test::BaseTable("&1年经营情况", 3, 3, 'Y');
    a.Subtitle = Gb("经营情况");
    a.ReportNumber = Gb("企年01表");
    qv::TableParamRecord c;
    qv::test::WriteBaseTables({a, qv::test::BaseTable("人员", 2, 2, 'N'), c});
    const std::string empty = qv::test::WriteUnitDatabase("EMPTY", 0);
    dialogs.OnForm("TGZBGL", [&](qv::ui::TForm& f) {
        auto& chooser = dynamic_cast<TGZBGL&>(f);
        auto& tables = qv::test::Find<qv::TMyStringGrid>(f, "XZBB");
        EXPECT_EQ(tables.AvRow(), 3);
        EXPECT_EQ(qv::text::Trim(tables.GetCells(1, 3)), "C");
        EXPECT_EQ(qv::text::Trim(tables.GetCells(1, 1)), Gb("A.企年01表 经营情况"));
        auto& list = qv::test::Find<qv::TMyStringGrid>(f, "XZLZB");
        ASSERT_EQ(list.AvRow(), 3);
        EXPECT_EQ(qv::text::Trim(list.GetCells(1, 1)), Gb("金额: 本年"));
        EXPECT_EQ(qv::text::Trim(list.GetCells(1, 3)), Gb("户数"));
        EXPECT_EQ(qv::test::Text(f, "DbList"), empty) << "a database not listed: the first entry";

        dialogs.Answer(qv::ui::mrOk);
        qv::test::Click(f, "OK");
        EXPECT_TRUE(f.isVisible()) << "nothing marked: the dialog stays";

        // Table B: two indicators and a blank row that cannot be marked.
        tables.SetRow(tables.FixedRows() + 1);
        chooser.XZBBClick();
        EXPECT_EQ(chooser.CurrentTable(), 2);
        EXPECT_EQ(list.AvRow(), 2);
        EXPECT_EQ(qv::text::Trim(list.GetCells(1, 2)), Gb("工资"));

        list.SetXzMark(0, 1);
        dialogs.Answer(qv::ui::mrOk);
        qv::test::Click(f, "OK");  // EMPTY has no units
        qv::test::Click(f, "Exit");
    });
    qv::orvenda::Forms().PrintWorksheets("NOSUCH.043");
    ASSERT_EQ(dialogs.Messages().size(), 2U);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), Gb("没有选择栏指标"));
    EXPECT_EQ(dialogs.Messages()[1].Trimmed(), Gb("数据库没有内容"));
}

// The per-unit chooser leaves Enter alone (the aggregation one takes it as 开始); Esc is 退出.
TEST_F(WorksheetTest, EnterDoesNotStartAndEscapeLeaves) {
    bool openAfterEnter = false;
    bool openAfterEscape = true;
    dialogs.OnForm("TGZBGL", [&](qv::ui::TForm& f) {
        auto& list = qv::test::Find<qv::TMyStringGrid>(f, "XZLZB");
        qv::test::SendKey(list, Qt::Key_Return);  // nothing marked: 开始 would say so
        openAfterEnter = f.isVisible();
        qv::test::SendKey(list, Qt::Key_Escape);
        openAfterEscape = f.isVisible();
        if (f.isVisible()) f.Close();
    });
    qv::orvenda::Forms().PrintWorksheets(database);
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_TRUE(openAfterEnter);
    EXPECT_FALSE(openAfterEscape);
}

TEST_F(WorksheetTest, BlankIndicatorRowsCannotBeMarkedAndAnIndicatorReadsItsOwnCell) {
    // Table B with a text column before its value column: one indicator and a blank row.
    qv::test::WriteColumnHeader('B', {qv::test::ColumnItem("项目", 1, 'W', 16), qv::test::ColumnItem("备注", 1, 'C', 10),
                                      qv::test::ColumnItem("工资", 1, 'F', 10, 1)});
    double total = 0;
    dialogs.OnForm("TGPreForm", [&](qv::ui::TForm& f) {
        total = dynamic_cast<TGPreForm&>(f).Layout().Values()[0][0];
        f.Close();
    });
    dialogs.OnForm("TGZBGL", [&](qv::ui::TForm& f) {
        auto& tables = qv::test::Find<qv::TMyStringGrid>(f, "XZBB");
        tables.SetRow(tables.FixedRows() + 1);
        dynamic_cast<TGZBGL&>(f).XZBBClick();
        auto& list = qv::test::Find<qv::TMyStringGrid>(f, "XZLZB");
        ASSERT_EQ(list.AvRow(), 2);
        EXPECT_EQ(qv::text::Trim(list.GetCells(1, 1)), Gb("工资"));
        EXPECT_EQ(qv::text::Trim(list.GetCells(1, 2)), "");
        list.SetXzMark(1, 1);
        list.DisplayMark();
        EXPECT_EQ(list.GetXzMark(1), 0) << "the blank row's mark is taken away";
        list.SetXzMark(1, 1);
        dialogs.Answer(qv::ui::mrOk);
        qv::test::Click(f, "OK");
        list.SetXzMark(0, 1);
        qv::test::Click(f, "OK");
        qv::test::Click(f, "Exit");
    });
    qv::orvenda::Forms().PrintWorksheets(database);
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), Gb("没有选择栏指标"));
    // 工资 is table B's second cell of its first row: value field 11 of the database.
    EXPECT_DOUBLE_EQ(total, 100 * 15 + 5 * 11);
}

TEST_F(WorksheetTest, MissingDefinitionsAreSaidAndNothingIsShown) {
    struct Case {
        std::function<void()> prepare;
        const char* message;
    };
    const Case cases[] = {
        {[] { qv::test::WriteColumnHeader('A', {}); }, "没有横表头"},
        {[&] {
             qv::test::WriteSampleUnitTask();
             for (const auto& file : std::filesystem::directory_iterator(machine.Host(qv::Context().DataFolder))) {
                 std::filesystem::remove(file.path());
             }
         },
         "没有数据库"},
        {[] { qv::test::WriteBaseTables({}); }, "没有基层报表参数"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        c.prepare();
        const std::size_t before = dialogs.Messages().size();
        dialogs.Answer(qv::ui::mrOk);
        qv::orvenda::Forms().PrintWorksheets(database);
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), Gb(c.message));
    }
    EXPECT_TRUE(dialogs.Forms().empty());
}

TEST_F(WorksheetTest, UnitsPerPageAndWidthsInThePreview) {
    PrintFromTheEntry({0, 2}, [&](TGPreForm& f) {
        auto& spin = qv::test::Find<qv::TUpDown>(f, "PLNum_UD");
        const int perPage = f.Layout().UnitsPerPage();
        spin.SetPosition(20);  // 20 x 2 + 2 fits
        f.PLNum_UDClick();
        EXPECT_EQ(f.Layout().UnitsPerPage(), 20);
        EXPECT_EQ(f.TotalPages(), 1);
        EXPECT_FALSE(qv::test::Find<qv::TUpDown>(f, "C_Page").isEnabled());

        // 人工调整栏宽: both columns 30 wide, two units a page.
        dialogs.OnForm("TXGHBT", [&](qv::ui::TForm& t) {
            auto& grid = qv::test::Find<qv::ParaEditGrid>(t, "SzTable");
            grid.SetCells(5, 5, "30");
            grid.SetCells(5, 6, "30");
            dynamic_cast<TXGHBT&>(t).SzTableModify();
            qv::test::Click(t, "OK");
        });
        qv::test::Click(f, "RCWidch");
        EXPECT_EQ(f.Layout().Block()[2].Width, 30);
        EXPECT_EQ(f.Layout().UnitsPerPage(), 2);
        EXPECT_EQ(spin.Position(), 2);
        EXPECT_EQ(f.TotalPages(), 3);
        EXPECT_FALSE(qv::test::Find<QToolButton>(f, "AddSpace").isEnabled());

        // 自动调整栏宽: back to the current width; then wider and narrower within the limits.
        qv::test::Click(f, "ACWidth");
        EXPECT_EQ(f.Layout().Block()[2].Width, f.Layout().CurrentWidth());
        EXPECT_EQ(f.Layout().UnitsPerPage(), perPage);
        for (int i = 0; i < 20; ++i) qv::test::Click(f, "AddSpace");
        EXPECT_EQ(f.Layout().CurrentWidth(), 30);
        EXPECT_EQ(f.Layout().Block()[3].Width, 30);
        for (int i = 0; i < 20; ++i) qv::test::Click(f, "SunSpace");
        EXPECT_EQ(f.Layout().CurrentWidth(), f.Layout().SmallestWidth());
    });
}

// The database cut inside a record, or a read failing while the totals are summed: the
// worksheet names the database and shows nothing (it printed a 合计 of what did read).
TEST_F(WorksheetTest, ADatabaseThatDidNotReadWhileSummedIsSaidAndNothingIsShown) {
    const std::string path = qv::Context().DataFolder + database;
    const std::filesystem::path host = qv::files::ToHostPath(path).path;
    const std::string whole = machine.ReadFile(path);
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"cut inside the last record", [&] { std::filesystem::resize_file(host, whole.size() - 5); }},
        // Every read from the database's open on (the sum's block read alone: WorksheetSumTest).
        {"the reads failing", [] { qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, 1, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine.WriteFile(path, whole);
        const std::size_t before = dialogs.Messages().size();
        dialogs.Answer(qv::ui::mrOk);
        dialogs.OnForm("TGZBGL", [&](qv::ui::TForm& f) {
            auto& list = qv::test::Find<qv::TMyStringGrid>(f, "XZLZB");
            list.setFocus();
            qv::test::SendKey(list, Qt::Key_F7);
            c.damage();
            qv::test::Click(f, "OK");
            qv::files::FaultInjector::Clear();
            qv::test::SendKey(list, Qt::Key_Escape);
        });
        qv::orvenda::Forms().PrintWorksheets(database);
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), path + Gb("读文件错!"));
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
}

// A read failing while the shown worksheet prints its pages: nothing is printed, the database is
// named and the preview closes.
TEST_F(WorksheetTest, AReadFailingWhileThePagesPrintThrowsThePrintAway) {
    bool openAfter = true;
    dialogs.Answer(qv::ui::mrOk);
    PrintFromTheEntry({0}, [&](TGPreForm& f) {
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, 1);
        qv::test::Click(f, "OK");
        qv::files::FaultInjector::Clear();
        openAfter = f.isVisible();
    });
    EXPECT_FALSE(openAfter);
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), qv::Context().DataFolder + database + Gb("读文件错!"));
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The worksheet from its entry to every page printed, with each read failing in turn and each
// file of the task damaged: it names what did not read and prints nothing, or prints what a
// clean run prints. No unit's value is zero.
TEST_F(WorksheetTest, EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults) {
    const std::filesystem::path data = machine.Host(qv::test::kUnitTaskData);
    const std::filesystem::path para = machine.Host(qv::test::kUnitTaskPara);
    const qv::test::FolderImage dataImage(data), paraImage(para);
    qv::test::ReadFaultSweep sweep;
    sweep.reset = [&] {
        dataImage.Restore();
        paraImage.Restore();
        std::filesystem::remove(pdf);
    };
    sweep.run = qv::test::PrintSweepRun(
        pdf,
        [](qv::test::ScriptedDialogs& d, std::string& shown) {
            d.OnFormIfShown("TGPreForm", [&shown](qv::ui::TForm& f) {
                EXPECT_FALSE(qv::test::FindControl(f, "XG_hbt").isEnabled()) << "held as reading no file";
                qv::test::TurnPreviewPages(f, 2, &shown);
                if (f.isVisible()) qv::test::Click(f, "OK");
                f.Close();
            });
            d.OnFormIfShown("TGZBGL", [](qv::ui::TForm& f) {
                auto& list = qv::test::Find<qv::TMyStringGrid>(f, "XZLZB");
                list.SetXzMark(0, 1);
                list.SetXzMark(2, 2);
                qv::test::Click(f, "OK");
                f.Close();
            });
        },
        [&] { qv::orvenda::Forms().PrintWorksheets(database); });
    sweep.inputs = qv::test::InputsIn(data);
    for (const qv::test::SweepInput& input : qv::test::InputsIn(para)) sweep.inputs.push_back(input);
    qv::test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace orvenda
