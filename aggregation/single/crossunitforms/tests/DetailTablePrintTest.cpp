// Sumbrant's detail table from the main window's entry to the printed pages, read back from the
// PDF: a hundred units in row blocks of 34, 33 and 33, indicators per page and their decimals,
// horizontal pages for a header with parallel blocks, and 人工调整栏宽 with a new width and a
// deleted column refused; a value file that did not read said and printed from nothing.

#include "aggregation/single/crossunitforms/TMPreForm.h"

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QToolButton>

#include "aggregation/core/printedits/TXGHBT.h"
#include "aggregation/shell/FormEntries.h"
#include "aggregation/single/crossunitforms/CrossUnitForms.h"
#include "aggregation/single/crossunitforms/tests/CrossUnitFixture.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/small/TUpDown.h"
#include "testing/PrintSweep.h"
#include "testing/ReadFaultSweep.h"

namespace qv::sumbrant {
namespace {

using test::ColumnItem;
using test::RowItem;


class DetailTablePrintTest : public test::CrossUnitTest {
protected:
    void SetUp() override {
        CrossUnitTest::SetUp();
        print::SharedPrinter().setPageOrientation(QPageLayout::Landscape);
        RegisterCrossUnitForms();
    }
    void TearDown() override { Forms() = FormEntries{}; }

    // The entry of 打印明细表 for table A with `look` seeing the preview.
    void Preview(const std::function<void(TMPreForm&)>& look) {
        Drive<TMPreForm>("TMPreForm", look);
        Forms().PrintDetailTable(1, table, "HZBDATA.03A");
    }

    static void SetSpin(TMPreForm& f, int value) {
        test::Find<TUpDown>(f, "PLNum_UD").SetPosition(value);
        f.PLNum_UDClick();
    }
};

TEST_F(DetailTablePrintTest, AHundredUnitsPrintInRowBlocksOfThirtyFourThirtyThreeAndThirtyThree) {
    WriteUnits(100);
    WriteValues(2, 3, 100);
    Preview([&](TMPreForm& f) {
        EXPECT_EQ(test::Text(f, "PLNumLabel"), Gb("页指标数"));
        EXPECT_EQ(f.Layout().IndicatorsPerPage(), 4);
        EXPECT_EQ(f.TotalPages(), 3);
        test::Click(f, "OK");
    });
    ASSERT_EQ(test::PdfPageCount(pdf), 3);
    EXPECT_EQ(UnitWords(1).size(), 34U);
    EXPECT_EQ(UnitWords(2).front(), "单位35");
    EXPECT_EQ(UnitWords(2).size(), 33U);
    EXPECT_EQ(UnitWords(3).front(), "单位68");
    const std::vector<std::string> text = test::PdfPages(pdf);
    EXPECT_NE(text[0].find("单位名称"), std::string::npos);
    // Unit 35: 甲 本年 3,500.00, 乙 户数 3512.
    EXPECT_NE(text[1].find("3,500.00"), std::string::npos) << text[1];
    EXPECT_NE(text[1].find("3512"), std::string::npos);
}

TEST_F(DetailTablePrintTest, EachIndicatorPagePrintsWithItsOwnDecimals) {
    WriteRows({RowItem("甲", "1", 2), RowItem("乙", "2")});
    WriteColumns({ColumnItem("项目", 1, 'W', 12), ColumnItem("行次", 1, 'L', 4), ColumnItem("一", 1, 'N', 10),
                  ColumnItem("二", 1, 'N', 10), ColumnItem("三", 1, 'N', 10)});
    WriteUnits(3, {2, 0, 1});
    WriteValues(2, 3, 3);
    Preview([&](TMPreForm& f) {
        SetSpin(f, 1);
        EXPECT_EQ(f.TotalPages(), 2);
        // The second page first, then the first.
        test::Find<TUpDown>(f, "Be_Page").SetPosition(2);
        test::Find<TUpDown>(f, "En_Page").SetPosition(2);
        test::Click(f, "OK");
    });
    std::vector<std::string> second = test::PdfPages(pdf);
    ASSERT_EQ(second.size(), 1U);
    EXPECT_NE(second[0].find("310"), std::string::npos) << second[0];
    EXPECT_EQ(second[0].find("310.00"), std::string::npos);
    EXPECT_NE(second[0].find("乙"), std::string::npos);
    Preview([&](TMPreForm& f) {
        SetSpin(f, 1);
        test::Find<TUpDown>(f, "En_Page").SetPosition(1);
        test::Click(f, "OK");
    });
    const std::vector<std::string> first = test::PdfPages(pdf);
    ASSERT_EQ(first.size(), 1U);
    EXPECT_NE(first[0].find("300.00"), std::string::npos) << first[0];
    // The orders number the rows: unit 3 first as 1, unit 1 as 2; unit 2 is not printed.
    EXPECT_EQ(UnitWords(1), (std::vector<std::string>{"单位3", "单位1"}));
    EXPECT_EQ(first[0].find("200.00"), std::string::npos);
}

TEST_F(DetailTablePrintTest, AHeaderWithParallelBlocksIsPrintedOverHorizontalPages) {
    table.Columns = 6;
    WriteTables({table});
    std::vector<HeaderColumnItem> columns = {ColumnItem("项目", 1, 'W', 12), ColumnItem("收入", 1, 'Z', 0)};
    for (int i = 1; i <= 4; ++i) columns.push_back(ColumnItem("收" + std::to_string(i), 2, 'N', 10));
    columns.push_back(ColumnItem("#项目", 1, 'W', 12));
    for (int i = 1; i <= 2; ++i) columns.push_back(ColumnItem("支" + std::to_string(i), 1, 'N', 10));
    WriteColumns(columns);
    WriteUnits(2);
    WriteValues(2, 6, 2);
    Preview([&](TMPreForm& f) {
        EXPECT_TRUE(f.Layout().PagedMode());
        EXPECT_EQ(test::Text(f, "PLNumLabel"), Gb("横分页数"));
        SetSpin(f, 3);
        EXPECT_EQ(test::Find<TUpDown>(f, "PLNum_UD").Position(), 3);
        EXPECT_EQ(f.TotalPages(), 2 * 3) << "two indicators over three horizontal pages";
        test::Click(f, "OK");
    });
    const std::vector<std::string> text = test::PdfPages(pdf);
    ASSERT_EQ(text.size(), 6U);
    for (const std::string& page : text) EXPECT_NE(page.find("单位名称"), std::string::npos) << page;
    // Page 2 holds 收3 and 收4 under the repeated head 收入; page 3 the second block.
    EXPECT_NE(text[1].find("收入"), std::string::npos) << text[1];
    EXPECT_NE(text[1].find("收3"), std::string::npos);
    EXPECT_NE(text[2].find("支1"), std::string::npos) << text[2];
    EXPECT_NE(text[3].find("乙"), std::string::npos) << "the second indicator's pages";
}

TEST_F(DetailTablePrintTest, TheHeaderEditorPrintsANewWidthAndRefusesADeletedColumn) {
    WriteUnits(2);
    WriteValues(2, 3, 2);
    Preview([&](TMPreForm& f) {
        Drive<TXGHBT>("TXGHBT", [&](TXGHBT& t) {
            auto& grid = test::Find<ParaEditGrid>(t, "SzTable");
            ASSERT_EQ(grid.RowCount(), 1 + 6) << "unit names, indicator head, 金额, 本年, 上年, 户数";
            // A column taken away: the form stays.
            grid.SetCells(1, 6, "");
            grid.SetCells(2, 6, "");
            grid.SetCells(4, 6, "");
            grid.SetCells(5, 6, "");
            t.SzTableModify();
            test::Click(t, "OK");
            EXPECT_TRUE(t.isVisible());
            test::Click(t, "Exit");
        });
        test::Click(f, "RCWidch");
        EXPECT_EQ(f.Layout().Source()[3].Width, 12) << "abandoned";

        Drive<TXGHBT>("TXGHBT", [&](TXGHBT& t) {
            auto& grid = test::Find<ParaEditGrid>(t, "SzTable");
            grid.SetCells(5, 4, "24");
            t.SzTableModify();
            test::Click(t, "OK");
        });
        test::Click(f, "RCWidch");
        EXPECT_EQ(f.Layout().Source()[3].Width, 24);
        EXPECT_FALSE(test::Find<QToolButton>(f, "AddSpace").isEnabled());
        test::Click(f, "OK");
    });
    const std::vector<std::string> said = Said();
    EXPECT_NE(std::find(said.begin(), said.end(), "有效栏被改变"), said.end());
    ASSERT_GE(test::PdfPageCount(pdf), 1);
    // 24 characters hold the separated value of unit 2's 本年.
    EXPECT_NE(test::PdfPages(pdf)[0].find("200.00"), std::string::npos);
}

// The value file cut inside a record: the detail table names it as damaged and shows nothing (its units
// past the cut printed as blanks).
TEST_F(DetailTablePrintTest, AValueFileCutShortIsSaidAndNothingIsShown) {
    WriteUnits(3);
    WriteValues(2, 3, 3);
    const std::filesystem::path host = machine.Host(Context().DataFolder + "HZBDATA.03A");
    std::filesystem::resize_file(host, std::filesystem::file_size(host) - 20);
    Forms().PrintDetailTable(1, table, "HZBDATA.03A");
    std::vector<std::string> said;
    for (const test::ShownMessage& m : dialogs.Messages()) said.push_back(m.Trimmed());
    EXPECT_EQ(said, std::vector<std::string>{Gb("(C:\\T1.QH3\\DATA\\HZBDATA.03A)文件已损坏")});
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The detail table from its entry to every page printed, with each read failing in turn and
// each file of the task damaged: it names what did not read and prints nothing, or prints what
// a clean run prints.
TEST_F(DetailTablePrintTest, EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults) {
    WriteUnits(4);
    WriteValues(2, 3, 4);
    const std::filesystem::path data = machine.Host(Context().DataFolder);
    const std::filesystem::path para = machine.Host(Context().ParaFolder);
    test::ReadFaultSweep sweep;
    test::PrintSweepFolders(sweep, {data, para}, pdf);
    sweep.run = test::PrintSweepRun(
        pdf,
        [](test::ScriptedDialogs& d, std::string& shown) {
            d.OnFormIfShown("TMPreForm", [&shown](ui::TForm& f) {
                EXPECT_FALSE(test::FindControl(f, "XG_hbt").isEnabled()) << "held as reading no file";
                test::TurnPreviewPages(f, 1, &shown);
                if (f.isVisible()) test::Click(f, "OK");
                f.Close();
            });
        },
        [&] { Forms().PrintDetailTable(1, table, "HZBDATA.03A"); });
    test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace qv::sumbrant
