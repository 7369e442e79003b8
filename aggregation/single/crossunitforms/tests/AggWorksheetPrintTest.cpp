// Sumbrant's worksheet from the main window's entry to the printed pages, read back from the
// PDF: 45 units at six a page over two row blocks, the combination order's places with a gap,
// one indicator in tables of one and of several columns, several indicators, the units-per-page
// spin springing back, the widths, 人工调整栏宽, and the chooser's refusals; a value file that did
// not read, cut or failing, said and printed from nothing.

#include "aggregation/single/crossunitforms/TGZBGL.h"

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QToolButton>

#include "aggregation/core/printedits/TXGHBT.h"
#include "aggregation/shell/FormEntries.h"
#include "aggregation/single/crossunitforms/CrossUnitForms.h"
#include "aggregation/single/crossunitforms/TGPreForm.h"
#include "aggregation/single/crossunitforms/tests/CrossUnitFixture.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TUpDown.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileIo.h"
#include "testing/PrintSweep.h"
#include "testing/ReadFaultSweep.h"

namespace qv::sumbrant {
namespace {

using test::ColumnItem;
using test::RowItem;


class AggWorksheetPrintTest : public test::CrossUnitTest {
protected:
    void SetUp() override {
        CrossUnitTest::SetUp();
        print::SharedPrinter().setPageOrientation(QPageLayout::Landscape);
        RegisterCrossUnitForms();
    }
    void TearDown() override { Forms() = FormEntries{}; }

    // The chooser with `rows` (from 0) of the item list ticked and 开始 clicked; `preview` sees
    // the live worksheet preview before it is closed.
    void PrintFromTheEntry(std::vector<int> rows, const std::function<void(TGPreForm&)>& preview) {
        Drive<TGPreForm>("TGPreForm", preview);
        Drive<TGZBGL>("TGZBGL", [&](TGZBGL& f) {
            auto& list = test::Find<TMyStringGrid>(f, "XZLZB");
            for (int row : rows) list.SetXzMark(row, row + 1);
            test::Click(f, "OK");
            test::Click(f, "Exit");
        });
        Forms().WorksheetPrint();
    }

    static void PrintEveryPage(TGPreForm& f, int unitsPerPage) {
        test::Find<TUpDown>(f, "PLNum_UD").SetPosition(unitsPerPage);
        f.PLNum_UDClick();
        test::Click(f, "OK");
    }
};

TEST_F(AggWorksheetPrintTest, FortyFiveUnitsAtSixAPageOverTwoRowBlocksGiveSixteenPages) {
    WriteUnits(45);
    WriteValues(2, 3, 45);
    int pages = 0;
    PrintFromTheEntry({0, 2}, [&](TGPreForm& f) {
        EXPECT_EQ(test::Text(f, "PLNumLabel"), Gb("页单位数"));
        EXPECT_FALSE(test::Find<QToolButton>(f, "AddSpace").isEnabled()) << "several indicators";
        PrintEveryPage(f, 6);
        pages = f.TotalPages();
    });
    EXPECT_EQ(pages, 16);
    ASSERT_EQ(test::PdfPageCount(pdf), 16);
    // Pages run down the row blocks first: page 3 is the second unit page's first row block.
    EXPECT_EQ(UnitWords(3), (std::vector<std::string>{"单位7", "单位8", "单位9", "单位10", "单位11", "单位12"}));
    EXPECT_EQ(UnitWords(4), UnitWords(3));
    EXPECT_EQ(UnitWords(16), (std::vector<std::string>{"单位43", "单位44", "单位45"}));
    const std::vector<std::string> text = test::PdfPages(pdf);
    // Unit 7: row 甲 本年 700.00 and 户数 702; row 乙 (page 4) 710.00 and 712.
    EXPECT_NE(text[2].find("700.00"), std::string::npos) << text[2];
    EXPECT_NE(text[2].find("702"), std::string::npos);
    EXPECT_EQ(text[2].find("710.00"), std::string::npos);
    EXPECT_NE(text[3].find("1,210.00"), std::string::npos) << text[3];
}

TEST_F(AggWorksheetPrintTest, CombinationOrdersPrintTheirPlacesAndAGapPrintsBlanks) {
    WriteUnits(5, {2, 0, 1, 4, 0});
    WriteValues(2, 3, 5);
    std::vector<std::string> heads;
    PrintFromTheEntry({1}, [&](TGPreForm& f) {
        EXPECT_TRUE(test::Find<QToolButton>(f, "AddSpace").isEnabled()) << "one indicator";
        EXPECT_EQ(text::ToUtf8(f.Layout().Labels().back().Caption), "金额: 上年");
        const std::size_t labels = f.Layout().Labels().size();
        for (std::size_t k = 0; k < 4; ++k) heads.push_back(text::ToUtf8(f.Layout().Columns()[labels + k].Caption));
        test::Click(f, "OK");
    });
    EXPECT_EQ(heads, (std::vector<std::string>{"单位3", "单位1", "    ", "单位4"}));
    EXPECT_EQ(UnitWords(1), (std::vector<std::string>{"单位3", "单位1", "单位4"}));
    const std::vector<std::string> text = test::PdfPages(pdf);
    EXPECT_NE(text[0].find("301.00"), std::string::npos) << text[0];
    EXPECT_NE(text[0].find("401.00"), std::string::npos);
    EXPECT_EQ(text[0].find("201.00"), std::string::npos) << "unit 2 holds no place";
}

TEST_F(AggWorksheetPrintTest, ThePeriodChosenPrintsItsOwnValueFile) {
    Context().CurrentTask.PeriodKind = kPeriodMonthly;
    WriteUnits(3);
    WriteValues(2, 3, 3);
    WriteValues(2, 3, 3, "01-03.HZA", 5000);
    std::string shownResult;
    Drive<TGPreForm>("TGPreForm", [](TGPreForm& f) { test::Click(f, "OK"); });
    Drive<TGZBGL>("TGZBGL", [&](TGZBGL& f) {
        test::Choose(f, "YFXZ", Gb(" 01-03月份统计结果"));
        shownResult = f.ResultName();
        test::Find<TMyStringGrid>(f, "XZLZB").SetXzMark(0, 1);
        test::Click(f, "OK");
        test::Click(f, "Exit");
    });
    Forms().WorksheetPrint();
    EXPECT_EQ(shownResult, "01-03");
    std::vector<std::string> words;
    for (const test::PdfWord& word : test::PdfWords(pdf)) words.push_back(word.text);
    // Unit 1, row 甲, 本年: 5,100.00 in the result, 100.00 in the current month.
    EXPECT_NE(std::find(words.begin(), words.end(), "5,100.00"), words.end()) << test::PdfPages(pdf)[0];
    EXPECT_NE(std::find(words.begin(), words.end(), "5,300.00"), words.end());
    EXPECT_EQ(std::find(words.begin(), words.end(), "100.00"), words.end());
}

// A DATA that does not list is named and the chooser stays shut: its results would be offered as
// none.
TEST_F(AggWorksheetPrintTest, ADataFolderThatDoesNotListIsNamed) {
    Context().CurrentTask.PeriodKind = kPeriodMonthly;
    WriteUnits(3);
    WriteValues(2, 3, 3);
    WriteValues(2, 3, 3, "01-03.HZA", 5000);
    dialogs.AnswerEveryMessage(ui::mrOk);
    files::FaultInjector::FailNth(files::FileOp::List, 1, true);
    Forms().WorksheetPrint();
    files::FaultInjector::Clear();
    EXPECT_TRUE(dialogs.Forms().empty());
    EXPECT_EQ(Said(), std::vector<std::string>{text::ToUtf8(Context().DataFolder) + "读文件错!"});
}

TEST_F(AggWorksheetPrintTest, OneIndicatorOfAOneColumnTableIsHeadedByTheUnitsAlone) {
    table.Columns = 1;
    WriteTables({table});
    WriteColumns({ColumnItem("项目", 1, 'W', 12), ColumnItem("户数", 1, 'N', 8)});
    WriteUnits(3);
    WriteValues(2, 1, 3);
    PrintFromTheEntry({0}, [&](TGPreForm& f) {
        ASSERT_EQ(f.Layout().Labels().size(), 1U) << "no head over the units";
        ASSERT_EQ(f.Layout().Block().size(), 1U);
        EXPECT_EQ(f.Layout().Block()[0].Attrib, 'N');
        test::Click(f, "OK");
    });
    EXPECT_EQ(UnitWords(1), (std::vector<std::string>{"单位1", "单位2", "单位3"}));
    EXPECT_NE(test::PdfPages(pdf)[0].find("300"), std::string::npos);
}

TEST_F(AggWorksheetPrintTest, TheSpinSpringsBackAndTheWidthsKeepTheirLimits) {
    // Nine columns per unit: 12 x 9 + 2 = 110 is past 100.
    table.Columns = 9;
    WriteTables({table});
    std::vector<HeaderColumnItem> items = {ColumnItem("项目", 1, 'W', 12)};
    for (int i = 1; i <= 9; ++i) items.push_back(ColumnItem("栏" + std::to_string(i), 1, 'N', 6));
    WriteColumns(items);
    WriteUnits(30);
    WriteValues(2, 9, 30);
    PrintFromTheEntry({0, 1, 2, 3, 4, 5, 6, 7, 8}, [&](TGPreForm& f) {
        auto& spin = test::Find<TUpDown>(f, "PLNum_UD");
        const int before = f.Layout().UnitsPerPage();
        spin.SetPosition(12);
        f.PLNum_UDClick();
        EXPECT_EQ(spin.Position(), before);
        EXPECT_EQ(f.Layout().UnitsPerPage(), before);
        spin.SetPosition(10);  // 10 x 9 + 2 = 92
        f.PLNum_UDClick();
        EXPECT_EQ(f.Layout().UnitsPerPage(), 10);
        EXPECT_EQ(f.TotalPages(), 3 * 2);
    });
}

TEST_F(AggWorksheetPrintTest, WidthsRunFromTheNaturalWidthToThirtyAndTheHeaderEditorSetsItsOwn) {
    // Number columns only: 312 at most, a natural width of 4.
    WriteColumns({ColumnItem("项目", 1, 'W', 12), ColumnItem("甲", 1, 'N', 12), ColumnItem("乙", 1, 'N', 12),
                  ColumnItem("户数", 1, 'N', 8)});
    WriteUnits(3);
    WriteValues(2, 3, 3);
    PrintFromTheEntry({2}, [&](TGPreForm& f) {
        EXPECT_EQ(f.Layout().SmallestWidth(), 4);
        EXPECT_EQ(f.Layout().CurrentWidth(), 8);
        for (int i = 0; i < 20; ++i) test::Click(f, "AddSpace");
        EXPECT_EQ(f.Layout().CurrentWidth(), 30);
        EXPECT_EQ(f.Layout().Block()[0].Width, 30);
        for (int i = 0; i < 20; ++i) test::Click(f, "SunSpace");
        EXPECT_EQ(f.Layout().CurrentWidth(), 4);

        // 人工调整栏宽: the unit column 20 wide through Sumbrant's editor.
        Drive<TXGHBT>("TXGHBT", [&](TXGHBT& t) {
            auto& grid = test::Find<ParaEditGrid>(t, "SzTable");
            ASSERT_EQ(grid.RowCount(), 4) << "label, head, the unit's column";
            EXPECT_EQ(text::ToUtf8(grid.GetCells(1, 3)), "单位名称");
            grid.SetCells(5, 3, "20");
            t.SzTableModify();
            test::Click(t, "OK");
        });
        test::Click(f, "RCWidch");
        EXPECT_EQ(f.Layout().Block()[0].Width, 20);
        EXPECT_FALSE(test::Find<QToolButton>(f, "AddSpace").isEnabled());
        EXPECT_EQ(f.Layout().UnitsPerPage(), (200 - 24) / 22);
    });
}

TEST_F(AggWorksheetPrintTest, TheChooserSaysWhatIsMissing) {
    WriteUnits(3);
    // A floating table B is left out of the list.
    WriteTables({table, Floating()});
    Drive<TGZBGL>("TGZBGL", [&](TGZBGL& f) {
        auto& tables = test::Find<TMyStringGrid>(f, "XZBB");
        EXPECT_EQ(tables.AvRow(), 1);
        auto& list = test::Find<TMyStringGrid>(f, "XZLZB");
        ASSERT_EQ(list.AvRow(), 3);
        EXPECT_EQ(text::ToUtf8(text::Trim(list.GetCells(1, 1))), "金额: 本年");
        test::Click(f, "OK");  // nothing ticked
        list.SetXzMark(0, 1);
        test::Click(f, "OK");  // no value file
        WriteValues(2, 3, 3);
        ASSERT_TRUE(WriteRunningUnitFile(Context().ParaFolder, {}));
        list.SetXzMark(0, 1);
        test::Click(f, "OK");  // no units
        WriteRows({});
        list.SetXzMark(0, 1);
        test::Click(f, "OK");  // an empty vertical header
        test::Click(f, "Exit");
    });
    Forms().WorksheetPrint();
    EXPECT_EQ(Said(), (std::vector<std::string>{"没有选择项目", "汇总表没有数据", "没有运行单位", "没有纵表头"}));

    // Without a fixed table 开始 has nothing to print; without any table the chooser stays shut.
    WriteTables({Floating()});
    Drive<TGZBGL>("TGZBGL", [&](TGZBGL& f) {
        test::Click(f, "OK");
        test::Click(f, "Exit");
    });
    Forms().WorksheetPrint();
    EXPECT_EQ(Said().back(), "没有报表参数");
    WriteTables({});
    Forms().WorksheetPrint();
    EXPECT_EQ(Said().size(), 6U);
    EXPECT_EQ(Said().back(), "没有报表参数");
}

// Sumbrant's chooser takes Enter as 开始 (the per-unit one does not) and Esc as 退出.
TEST_F(AggWorksheetPrintTest, EnterStartsAndEscapeLeaves) {
    WriteUnits(3);
    WriteTables({table});
    bool openAfterEnter = false;
    bool openAfterEscape = true;
    Drive<TGZBGL>("TGZBGL", [&](TGZBGL& f) {
        auto& list = test::Find<TMyStringGrid>(f, "XZLZB");
        test::SendKey(list, Qt::Key_Return);  // nothing ticked
        openAfterEnter = f.isVisible();
        test::SendKey(list, Qt::Key_Escape);
        openAfterEscape = f.isVisible();
    });
    Forms().WorksheetPrint();
    EXPECT_EQ(Said(), (std::vector<std::string>{"没有选择项目"}));
    EXPECT_TRUE(openAfterEnter);
    EXPECT_FALSE(openAfterEscape);
}

// A new user's HZBDATA.03A cut inside a record: the indicators marked with F7 and the print
// started with Enter, the worksheet says the file is damaged, naming it, and shows and prints
// nothing (it printed its units' cells blank).
TEST_F(AggWorksheetPrintTest, AValueFileCutShortIsSaidAndNothingIsShown) {
    WriteUnits(3);
    WriteValues(2, 3, 3);
    const std::filesystem::path host = machine.Host(Context().DataFolder + "HZBDATA.03A");
    // Unit 1 whole, unit 2 cut after 28 of its 48 bytes, unit 3 gone.
    std::filesystem::resize_file(host, std::filesystem::file_size(host) - 48 - 20);
    Drive<TGZBGL>("TGZBGL", [&](TGZBGL& f) {
        auto& list = test::Find<TMyStringGrid>(f, "XZLZB");
        list.setFocus();
        test::SendKey(list, Qt::Key_F7);
        test::SendKey(list, Qt::Key_Return);
        test::SendKey(list, Qt::Key_Escape);
    });
    Forms().WorksheetPrint();
    EXPECT_EQ(Said(), std::vector<std::string>{"(C:\\T1.QH3\\DATA\\HZBDATA.03A)文件已损坏"});
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// A read failing while the shown worksheet prints: the print is thrown away, the file named,
// the preview closed.
TEST_F(AggWorksheetPrintTest, AReadFailingWhileItPrintsThrowsThePrintAway) {
    WriteUnits(3);
    WriteValues(2, 3, 3);
    bool openAfter = true;
    PrintFromTheEntry({0}, [&](TGPreForm& f) {
        files::FaultInjector::FailNth(files::FileOp::Read, 1);
        test::Click(f, "OK");
        files::FaultInjector::Clear();
        openAfter = f.isVisible();
    });
    EXPECT_FALSE(openAfter);
    EXPECT_EQ(Said(), std::vector<std::string>{"C:\\T1.QH3\\DATA\\HZBDATA.03A读文件错!"});
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The worksheet from its entry to every page printed, with each read failing in turn and each
// file of the task damaged: it says what did not read and prints nothing, or prints what a
// clean run prints. Every unit's cells are not zero.
TEST_F(AggWorksheetPrintTest, EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults) {
    WriteUnits(5);
    WriteValues(2, 3, 5);
    const std::filesystem::path data = machine.Host(Context().DataFolder);
    const std::filesystem::path para = machine.Host(Context().ParaFolder);
    test::ReadFaultSweep sweep;
    test::PrintSweepFolders(sweep, {data, para}, pdf);
    sweep.run = test::PrintSweepRun(
        pdf,
        [](test::ScriptedDialogs& d, std::string& shown) {
            d.OnFormIfShown("TGPreForm", [&shown](ui::TForm& f) {
                EXPECT_FALSE(test::FindControl(f, "XG_hbt").isEnabled()) << "held as reading no file";
                test::TurnPreviewPages(f, 2, &shown);
                if (f.isVisible()) test::Click(f, "OK");
                f.Close();
            });
            d.OnFormIfShown("TGZBGL", [](ui::TForm& f) {
                auto& list = test::Find<TMyStringGrid>(f, "XZLZB");
                list.SetXzMark(0, 1);
                list.SetXzMark(2, 2);
                test::Click(f, "OK");
                f.Close();
            });
        },
        [] { Forms().WorksheetPrint(); });
    test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace qv::sumbrant
