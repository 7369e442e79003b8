// The 打印 tab of the data collection form: one table of one unit previewed, two units of two
// tables printed as one job with the settings asked once and page numbers read back from the
// PDF, a left settings dialog printing nothing, tables without headers or cells left out, a
// printer that cannot start said once, and the code sheets: basic-information sheets numbered on
// across units, the single-unit sheet with the dialog's table controls disabled.

#include <regex>

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QTabBar>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "printing/preview/TPreForm.h"
#include "printing/unitsheet/tests/SheetFixture.h"
#include "tables/collect/TDB_SJ.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/PdfText.h"
#include "testing/PrintSweep.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::Click;
using qv::test::Find;
using qv::ui::TForm;

constexpr int kLongTableRows = 60;

class TDB_SJPrintTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MachineRootTest::SetUp();
        WriteTask();
        pdf = machine.Root() / "print.pdf";
        qv::print::PrintIntoFile(qv::print::SharedPrinter(), pdf);
        qv::print::SharedPrinter().setPageOrientation(QPageLayout::Portrait);
    }

    // The sample task and a database of three units, unit u's value field k holding 100u + k.
    void WriteTask() {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        // Table B: two pages of rows (a page mark '@' on row 31), printed without the unit's code
        // box.
        qv::TableParamRecord a = qv::test::BaseTable("&1年经营情况", 3, 3, 'Y');
        a.Subtitle = Gb("经营情况");
        qv::TableParamRecord b = qv::test::BaseTable("人员", kLongTableRows, 2, 'N');
        b.Type = 'N';
        qv::test::WriteBaseTables({a, b});
        std::vector<qv::HeaderRowItem> rows;
        for (int r = 1; r <= kLongTableRows; ++r) {
            const std::string caption = (r == kLongTableRows / 2 + 1 ? "@职工" : "职工") + std::to_string(r);
            rows.push_back(qv::test::RowItem(caption, std::to_string(r), 0, 2));
        }
        qv::test::WriteRowHeader('B', rows);
        database = qv::test::WriteUnitDatabase("QY", 3, [](int unit, int field) { return unit * 100.0 + field; });
    }

    // Runs the form on the print tab with `units` (record numbers) marked; `act` clicks.
    void RunMarked(const std::vector<int>& units, const std::function<void(TDB_SJ&)>& act) {
        dialogs.OnForm("TDB_SJ", [&](TForm& form) {
            auto& f = dynamic_cast<TDB_SJ&>(form);
            Find<qv::TCEOTabControl>(f, "DbglTab").TabBar()->setCurrentIndex(TDB_SJ::kPrintTab);
            EXPECT_EQ(f.CurrentTab(), TDB_SJ::kPrintTab);
            EXPECT_TRUE(qv::test::FindControl(f, "OK").isEnabled());
            EXPECT_TRUE(qv::test::FindControl(f, "Dhdy").isVisible());
            auto& grid = Find<qv::TMyStringGrid>(f, "SzTable");
            int order = 0;
            for (int unit : units) grid.SetXzMark(unit - 1, ++order);
            grid.MyChangeXzNum();
            act(f);
            if (f.isVisible()) f.Close();
        });
        auto form = qv::ui::NewForm<TDB_SJ>();
        form->OpenDatabase(database);
    }
    // The next table picker takes tables `tables` (from 1).
    void PickTables(std::vector<int> tables) {
        dialogs.OnForm("TPICK_BB", [tables](TForm& form) {
            EXPECT_EQ(qv::text::ToUtf8(form.Caption()), "打印--选择报表");
            auto& list = Find<qv::TMyStringGrid>(form, "XZBB");
            int order = 0;
            for (int table : tables) list.SetXzMark(table - 1, ++order);
            Click(form, "OK");
        });
    }
    // The settings dialog confirmed, 页码连续 as given.
    void ConfirmSettings(bool continuous, bool tableControls = true) {
        dialogs.OnForm("TDYJCHJ2", [=](TForm& form) {
            for (const char* name : {"ZBFS", "YMDYWZ", "RQDYWZ", "YMLX"}) {
                EXPECT_EQ(qv::test::FindControl(form, name).isEnabled(), tableControls) << name;
            }
            if (tableControls) qv::test::Check(form, "YMLX", continuous);
            Click(form, "OK");
        });
    }

    // The page number printed on each page of the PDF, 0 where there is none.
    std::vector<int> PageNumbers() const {
        std::vector<int> numbers;
        const std::regex number("第\\s*(\\d+)\\s*页");
        for (const std::string& page : qv::test::PdfPages(pdf)) {
            std::smatch m;
            numbers.push_back(std::regex_search(page, m, number) ? std::stoi(m[1]) : 0);
        }
        return numbers;
    }

    std::string database;
    std::filesystem::path pdf;
};

TEST_F(TDB_SJPrintTest, OneTableOfOneUnitIsPreviewedWithoutTheSettings) {
    for (const int table : {1, 2}) {
        SCOPED_TRACE(table);
        PickTables({table});
        bool withBox = false;
        std::vector<double> firstRow;
        dialogs.OnForm("TPreForm", [&](TForm& form) {
            auto& preview = dynamic_cast<TPreForm&>(form);
            withBox = preview.Pages().hasUnit;
            if (!preview.Pages().valueRows.empty()) firstRow = preview.Pages().valueRows.front();
            form.Close();
        });
        RunMarked({2}, [](TDB_SJ& f) {
            Click(f, "OK");
            EXPECT_EQ(Find<qv::TMyStringGrid>(f, "SzTable").XzNum(), 0) << "the marks are cleared";
        });
        EXPECT_EQ(withBox, table == 1) << "table B's small-header flag is N";
        // Unit 2's value fields: table A from field 1, table B after A's 9.
        const double first = table == 1 ? 201 : 210;
        ASSERT_EQ(firstRow.size(), table == 1 ? 3U : 2U);
        EXPECT_DOUBLE_EQ(firstRow[0], first);
        EXPECT_DOUBLE_EQ(firstRow[1], first + 1);
        EXPECT_FALSE(std::filesystem::exists(pdf)) << "a preview prints nothing by itself";
    }
    for (const std::string& form : dialogs.Forms()) EXPECT_NE(form, "TDYJCHJ2");
}

TEST_F(TDB_SJPrintTest, TwoUnitsOfTwoTablesPrintAsOneJobNumberedPerUnit) {
    PickTables({1, 2});
    ConfirmSettings(true);
    RunMarked({1, 3}, [](TDB_SJ& f) { Click(f, "OK"); });
    const std::vector<std::string> pages = qv::test::PdfPages(pdf);
    ASSERT_EQ(pages.size(), 6U) << "per unit: table A on one page, table B on two";
    EXPECT_EQ(PageNumbers(), (std::vector<int>{1, 2, 3, 1, 2, 3})) << "continued across a unit's tables, from 1 per unit";
    EXPECT_NE(pages[0].find("U0001"), std::string::npos) << "table A under the unit's code box";
    EXPECT_NE(pages[3].find("U0003"), std::string::npos);
    for (std::size_t p : {1U, 2U, 4U, 5U}) EXPECT_EQ(pages[p].find("U000"), std::string::npos) << "table B without it";
    EXPECT_NE(pages[0].find("101.00"), std::string::npos) << "unit 1's A(1,1)";
    EXPECT_NE(pages[3].find("301.00"), std::string::npos) << "unit 3's A(1,1)";

    // Without 页码连续 every table starts at page 1.
    PickTables({1, 2});
    ConfirmSettings(false);
    RunMarked({1, 3}, [](TDB_SJ& f) { Click(f, "OK"); });
    EXPECT_EQ(PageNumbers(), (std::vector<int>{1, 1, 2, 1, 1, 2}));
}

TEST_F(TDB_SJPrintTest, LeavingTheSettingsPrintsNothing) {
    PickTables({1});
    dialogs.OnForm("TDYJCHJ2", [](TForm& form) { Click(form, "Exit"); });
    RunMarked({1, 2}, [](TDB_SJ& f) { Click(f, "OK"); });
    EXPECT_FALSE(std::filesystem::exists(pdf));
    for (const std::string& form : dialogs.Forms()) EXPECT_NE(form, "TPreForm");

    // Nothing marked: no picker either.
    RunMarked({}, [](TDB_SJ& f) {
        Click(f, "OK");
        Click(f, "Dhdy");
    });
    EXPECT_EQ(std::count(dialogs.Forms().begin(), dialogs.Forms().end(), "TPICK_BB"), 1);
}

TEST_F(TDB_SJPrintTest, TablesThatCannotBePrintedAreLeftOutAndAFailedPrinterIsSaid) {
    // Changed while the form is open (it checks the parameters when it opens the database).
    const std::string rowHeader = qv::BaseRowHeaderName("04", 'B');
    const auto resize = [](int rows, int columns) {
        qv::r_open directory(qv::kBaseTableDirectory, qv::Context().ParaFolder, qv::kAccessUpdate);
        qv::TableParamRecord b;
        ASSERT_EQ(qv::ReadTableParams(directory, 2, b), 1);
        b.Rows = rows;
        b.Columns = columns;
        ASSERT_EQ(qv::WriteTableParams(directory, 2, b), 1);
    };
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> said;
    } cases[] = {
        // Table B's vertical header gone: a table not defined yet, left out as none.
        {"no vertical header", [&] { std::filesystem::remove(machine.Host(qv::Context().ParaFolder + rowHeader)); }, {}},
        // A row added to table B after the database was made: its cells run past the fields.
        {"a row added", [&] { resize(kLongTableRows + 1, 2); }, {"(B)表与数据库(QY.043)不符,本表没有打印"}},
        // Table B's cells running far past the database's fields.
        {"far past", [&] { resize(32000, 32000); }, {"(B)表与数据库(QY.043)不符,本表没有打印"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = dialogs.Messages().size();
        PickTables({1, 2});
        if (!c.said.empty()) dialogs.Answer(qv::ui::mrOk);
        ConfirmSettings(true);
        RunMarked({2}, [&](TDB_SJ& f) {
            c.change();
            Click(f, "OK");
        });
        EXPECT_EQ(PageNumbers(), (std::vector<int>{1})) << "table A alone";
        std::vector<std::string> said;
        for (std::size_t k = before; k < dialogs.Messages().size(); ++k) {
            said.push_back(qv::text::ToUtf8(dialogs.Messages()[k].Trimmed()));
        }
        EXPECT_EQ(said, c.said);
        WriteTask();
    }

    // A header that is there but damaged (records of another length) is named, and no table is
    // printed: table A alone would pass for the tables chosen.
    std::filesystem::remove(pdf);
    dialogs.Answer(qv::ui::mrOk);
    PickTables({1, 2});
    ConfirmSettings(true);
    RunMarked({2}, [&](TDB_SJ& f) {
        qv::test::WriteRecordBytes(qv::Context().ParaFolder, rowHeader, 20, {std::vector<std::uint8_t>(20, 0x31)});
        Click(f, "OK");
    });
    ASSERT_EQ(dialogs.Messages().size(), 3U);
    EXPECT_EQ(dialogs.Messages()[2].Trimmed(), "(" + qv::Context().ParaFolder + rowHeader + Gb(")文件已损坏"));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    WriteTask();

    // The run's PDF cannot be written: said once after the run, naming the file.
    qv::print::PrintIntoFile(qv::print::SharedPrinter(), machine.Root() / "no-such-folder" / "x.pdf");
    ConfirmSettings(true);
    dialogs.Answer(qv::ui::mrOk);
    RunMarked({1, 2, 3}, [](TDB_SJ& f) { Click(f, "Dhdy"); });
    ASSERT_EQ(dialogs.Messages().size(), 4U);
    EXPECT_EQ(dialogs.Messages()[3].Trimmed(), "(" + (machine.Root() / "no-such-folder" / "x.pdf").string() + Gb(")打印文件写入失败,没有打印"));
}

TEST_F(TDB_SJPrintTest, BasicInformationSheetsRunOnFromUnitToUnit) {
    ConfirmSettings(true);
    RunMarked({1, 2, 3}, [](TDB_SJ& f) { Click(f, "Dhdy"); });
    const std::vector<std::string> pages = qv::test::PdfPages(pdf);
    ASSERT_EQ(pages.size(), 3U);
    EXPECT_EQ(PageNumbers(), (std::vector<int>{1, 2, 3}));
    for (std::size_t u = 0; u < pages.size(); ++u) {
        EXPECT_NE(pages[u].find("企业基本情况表"), std::string::npos);
        EXPECT_NE(pages[u].find("U000" + std::to_string(u + 1)), std::string::npos) << pages[u];
    }

    // One unit: its sheet previewed, no settings asked.
    dialogs.OnForm("TPreForm", [](TForm& form) { form.Close(); });
    RunMarked({2}, [](TDB_SJ& f) { Click(f, "Dhdy"); });
    EXPECT_EQ(dialogs.Forms().back(), "TPreForm");
    EXPECT_EQ(std::count(dialogs.Forms().begin(), dialogs.Forms().end(), "TDYJCHJ2"), 1);
}

TEST_F(TDB_SJPrintTest, TheSingleUnitSheetTakesOnlyTheSettingsItUses) {
    test::WriteUnitFormat({test::Item("单户表", 0, 'T', 20), test::Item("代码", 1, 'C', 12),
                           test::Item("", 1, 'C', 20, "Z1"), test::Item("", 1, 'C', 30, "Z2")});
    ConfirmSettings(false, false);
    RunMarked({1, 3}, [](TDB_SJ& f) { Click(f, "Dhdy"); });
    const std::vector<std::string> pages = qv::test::PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2U);
    EXPECT_NE(pages[0].find("U0001"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("U0003"), std::string::npos) << pages[1];
    EXPECT_EQ(pages[0].find("企业基本情况表"), std::string::npos);

    dialogs.OnForm("TDHDM_DY", [](TForm& form) { form.Close(); });
    RunMarked({2}, [](TDB_SJ& f) { Click(f, "Dhdy"); });
    EXPECT_EQ(dialogs.Forms().back(), "TDHDM_DY");
}

// 打印 of two tables for two units, and the code sheets of two units, as a person starts them,
// with each read failing in turn and each file of the task damaged: what did not read is named
// and nothing is printed, or the print is the clean run's. Unit values are never zero, so a
// header, table or unit left out shows in the PDF.
TEST_F(TDB_SJPrintTest, EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults) {
    for (const char* button : {"OK", "Dhdy"}) {
        SCOPED_TRACE(button);
        qv::test::ReadFaultSweep sweep;
        qv::test::PrintSweepFolders(sweep, {machine.Host(qv::test::kUnitTaskData), machine.Host(qv::test::kUnitTaskPara)},
                                    pdf);
        sweep.run = qv::test::PrintSweepRun(
            pdf,
            [&](qv::test::ScriptedDialogs& d) {
                d.OnFormIfShown("TDB_SJ", [&](TForm& form) {
                    auto& f = dynamic_cast<TDB_SJ&>(form);
                    Find<qv::TCEOTabControl>(f, "DbglTab").TabBar()->setCurrentIndex(TDB_SJ::kPrintTab);
                    auto& grid = Find<qv::TMyStringGrid>(f, "SzTable");
                    grid.SetXzMark(0, 1);
                    grid.SetXzMark(2, 2);
                    grid.MyChangeXzNum();
                    // A database that did not read whole (named) shows no print controls.
                    if (qv::test::FindControl(f, button).isVisible()) Click(f, button);
                    if (f.isVisible()) f.Close();
                });
                d.OnFormIfShown("TPICK_BB", [](TForm& form) {
                    auto& list = Find<qv::TMyStringGrid>(form, "XZBB");
                    list.SetXzMark(0, 1);
                    list.SetXzMark(1, 2);
                    Click(form, "OK");
                });
                d.OnFormIfShown("TDYJCHJ2", [](TForm& form) { Click(form, "OK"); });
            },
            [&] { qv::ui::NewForm<TDB_SJ>()->OpenDatabase(database); });
        qv::test::RunReadFaultSweep(sweep);
    }
}

}  // namespace
}  // namespace orvenda
