// Sumbrant's C-table print: 25 units on pages of 9, 9 and 7 (two blank unit columns on the last)
// under (一) titles, 页单位数 in the live preview, column numbers running on across unit pages,
// more than 20 units on a page when they fit, the leading columns alone without data, and
// damaged data files and headers: a message or a page, never a read past a record; each read
// failing in turn said or printed as without faults.

#include "aggregation/core/print/SumbrantCTablePrint.h"

#include <gtest/gtest.h>

#include "controls/small/TUpDown.h"
#include "testing/PrintSweep.h"
#include "testing/ReadFaultSweep.h"
#include "platform/text/RecordBytes.h"
#include "platform/print/PageCanvas.h"
#include "aggregation/core/print/tests/SumbrantPrintFixture.h"

namespace qv::sumbrant {
namespace {

using test::ColumnItem;
using test::RowItem;

constexpr int kRows = 2;

class SumbrantCTablePrintTest : public test::SumbrantPrintTest {
protected:
    void SetUp() override {
        SumbrantPrintTest::SetUp();
        print::SharedPrinter().setPageOrientation(QPageLayout::Landscape);
        WriteRows({RowItem("产值", "1", 1), RowItem("利润", "2", 1)});
        // Leading widths 10 and 20 and a first data column of 12: t = 50, 10 units fit a page.
        WriteColumns({ColumnItem("指标", 1, 'W', 10), ColumnItem("行次", 1, 'L', 20), ColumnItem("企业", 1, 'F', 12, 1)});
        record = test::BaseTable("汇总C表", kRows, 1, 'N');
        form = ui::NewForm<TCPreForm>();
    }

    void WriteRows(const std::vector<HeaderRowItem>& rows) {
        test::WriteItemFile(Context().ParaFolder, "HZBZBT.04A", kHeaderRowItemLength, rows);
    }
    void WriteColumns(const std::vector<HeaderColumnItem>& columns) {
        test::WriteItemFile(Context().ParaFolder, "HZBHBTC.04A", kHeaderColumnItemLength, columns);
    }
    // Unit u is headed "企业u" with row r holding u x 10 + r + 0.5; records of `length` bytes.
    void WriteData(int units, int rows = kRows, int length = 65 + 8 * kRows,
                   const std::function<std::string(int)>& heading = {}) {
        std::vector<std::vector<std::uint8_t>> records;
        for (int u = 1; u <= units; ++u) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length), 0);
            const std::string text = heading ? heading(u) : Gb("企业") + std::to_string(u);
            std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 61), bytes.begin());
            le::PutInt32(bytes.data() + 61, 7);  // the group number, not printed
            for (int r = 0; r < rows && 65 + 8 * r + 8 <= length; ++r) le::PutDouble(bytes.data() + 65 + 8 * r, u * 10 + r + 0.5);
            records.push_back(std::move(bytes));
        }
        test::WriteRecordBytes(Context().DataFolder, "HZBC.04A", length, records);
    }
    // The unit headings printed on page `page`.
    std::vector<std::string> Units(int page) const {
        std::vector<std::string> units = WordsOn(page, "企业");
        std::erase_if(units, [](const std::string& w) { return w.size() <= std::string("企业").size(); });
        return units;
    }

    TableParamRecord record;
    std::unique_ptr<TCPreForm> form;
};

TEST_F(SumbrantCTablePrintTest, TwentyFiveUnitsPrintOnThreePagesOfNineTitledOne) {
    WriteData(25);
    record.MainTitle = Gb("月报[]");
    ASSERT_EQ(form->PrintAggCTable(1, record, "HZBC.04A", "", false), 1);
    EXPECT_EQ(form->Layout().UnitsPerPage(), 9);
    ASSERT_EQ(test::PdfPageCount(pdf), 3);
    const int firsts[] = {1, 10, 19};
    const int counts[] = {9, 9, 7};
    const std::vector<std::string> pages = test::PdfPages(pdf);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const std::vector<std::string> units = Units(p + 1);
        ASSERT_EQ(units.size(), static_cast<std::size_t>(counts[p]));
        EXPECT_EQ(units.front(), "企业" + std::to_string(firsts[p]));
        EXPECT_EQ(units.back(), "企业" + std::to_string(firsts[p] + counts[p] - 1));
        EXPECT_NE(pages[static_cast<std::size_t>(p)].find("月报(一)"), std::string::npos) << "every unit page";
    }
    EXPECT_NE(pages[2].find("250.5"), std::string::npos);
    EXPECT_NE(pages[1].find("100.5"), std::string::npos);
    EXPECT_EQ(pages[0].find("100.5"), std::string::npos);
}

TEST_F(SumbrantCTablePrintTest, UnitsPerPageInThePreviewAndColumnNumbersRunningOn) {
    WriteData(10);
    record.Structure = 'Y';
    int pages = 0;
    Drive<TCPreForm>("TCPreForm", [&](TCPreForm& f) {
        EXPECT_EQ(test::Text(f, "PLNumLabel"), Gb("页单位数"));
        auto& spin = test::Find<TUpDown>(f, "PLNum_UD");
        EXPECT_EQ(spin.Max(), 10);
        EXPECT_EQ(spin.Position(), 10);
        EXPECT_FALSE(test::FindControl(f, "XG_hbt").isEnabled());
        spin.SetPosition(5);
        f.PLNum_UDClick();
        pages = f.TotalPages();
        test::Click(f, "OK");
    });
    ASSERT_EQ(form->PrintAggCTable(1, record, "HZBC.04A", "", true), 1);
    EXPECT_EQ(pages, 2);
    ASSERT_EQ(test::PdfPageCount(pdf), 2);
    EXPECT_EQ(Units(2).back(), "企业10");
    std::vector<std::string> numbers;
    for (const test::PdfWord& word : test::PdfWords(pdf)) {
        if (word.page == 2 && word.text.find_first_not_of("0123456789") == std::string::npos) numbers.push_back(word.text);
    }
    // Five units a page: the second page's unit columns are numbered 6 to 10.
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), "6"), numbers.end());
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), "10"), numbers.end());
    EXPECT_EQ(std::find(numbers.begin(), numbers.end(), "5"), numbers.end());
}

TEST_F(SumbrantCTablePrintTest, NarrowUnitsFillALineBeyondTwentyAndNoDataPrintsTheLeadingColumns) {
    WriteColumns({ColumnItem("指标", 1, 'W', 10), ColumnItem("值", 1, 'N', 4)});
    WriteData(30, kRows, 65 + 8 * kRows, [](int u) { return std::to_string(u); });
    ASSERT_EQ(form->PrintAggCTable(1, record, "HZBC.04A", "", false), 1);
    EXPECT_EQ(form->Layout().UnitsPerPage(), 30) << "t = 20: 30 columns of 6 fit 200 characters";
    EXPECT_EQ(test::PdfPageCount(pdf), 1);

    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        std::filesystem::remove(pdf);
        std::filesystem::remove(machine.Host(Context().DataFolder + "HZBC.04A"));
        if (empty) WriteData(0);
        ASSERT_EQ(form->PrintAggCTable(1, record, "HZBC.04A", "", false), 1);
        EXPECT_EQ(form->Layout().ColumnCount(), 1) << "the leading column alone";
        const std::string text = test::PdfText(pdf);
        EXPECT_NE(text.find("产值"), std::string::npos);
        EXPECT_NE(text.find("汇总C表"), std::string::npos);
    }
}

TEST_F(SumbrantCTablePrintTest, DamagedDataFilesAndHeadersGiveAMessageOrAPage) {
    const std::string sixty(60, 'A');
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* message;  // nullptr: printed
        std::function<void(const TCPreForm& print, const std::string& text)> check;
    };
    const Case cases[] = {
        {"short records", [&] { WriteData(3, kRows, 65 + 8 * kRows - 1); }, "结果文件与表不符", {}},
        {"no data column",
         [&] {
             WriteData(3);
             WriteColumns({ColumnItem("指标", 1, 'W', 10), ColumnItem("说明", 1, 'C', 12)});
         },
         "横表头没有数据栏", {}},
        {"no column header",
         [&] {
             WriteData(3);
             std::filesystem::remove(machine.Host(Context().ParaFolder + "HZBHBTC.04A"));
         },
         "横表头没有数据栏", {}},
        {"garbage column header",
         [&] {
             WriteData(3);
             machine.WriteFile(Context().ParaFolder + "HZBHBTC.04A", std::string(300, '\xff'));
         },
         "C:\\T1.QH3\\PARA\\HZBHBTC.04A读文件错!", {}},
        {"a negative unit width",
         [&] {
             WriteData(3);
             WriteColumns({ColumnItem("指标", 1, 'W', 10), ColumnItem("值", 1, 'N', -7)});
         },
         "横表头太宽,放不下单位栏", {}},
        {"headings without terminator are cut to 40 bytes",
         [&] { WriteData(2, kRows, 65 + 8 * kRows, [&](int) { return Gb("长") + sixty; }); }, nullptr,
         [&](const TCPreForm& print, const std::string&) {
             // The unit column's head as the last unit page drew it.
             EXPECT_EQ(print.Layout().Columns()[2].Caption, Gb("长") + std::string(38, 'A'));
         }},
        {"a leading column too wide for the line",
         [&] {
             WriteData(3);
             WriteColumns({ColumnItem("指标", 1, 'W', 250), ColumnItem("值", 1, 'N', 8)});
         },
         nullptr, [&](const TCPreForm&, const std::string& text) { EXPECT_NE(text.find("企业3"), std::string::npos); }},
        {"a header of 1200 rows",
         [&] {
             std::vector<HeaderRowItem> rows;
             // A row block of 40 rows a page.
             for (int r = 1; r <= 1200; ++r) {
                 rows.push_back(RowItem((r % 40 == 1 && r > 1 ? "@行" : "行") + std::to_string(r), std::to_string(r)));
             }
             WriteRows(rows);
             record.Rows = 1200;
             WriteData(2, 1200, 65 + 8 * 1200);
         },
         nullptr,
         [&](const TCPreForm&, const std::string& text) {
             // A header holds at most 500 items: the records beyond are not taken.
             EXPECT_NE(text.find("行500"), std::string::npos);
             EXPECT_EQ(text.find("行501"), std::string::npos);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        std::filesystem::remove(pdf);
        const std::size_t before = dialogs.Messages().size();
        if (c.message != nullptr) dialogs.Answer(ui::mrOk);
        auto print = ui::NewForm<TCPreForm>();
        const int result = print->PrintAggCTable(1, record, "HZBC.04A", "", false);
        if (c.message != nullptr) {
            EXPECT_EQ(result, 0);
            ASSERT_EQ(dialogs.Messages().size(), before + 1);
            EXPECT_EQ(dialogs.Messages().back().Trimmed(), Gb(c.message));
            EXPECT_FALSE(std::filesystem::exists(pdf));
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(dialogs.Messages().size(), before);
            c.check(*print, test::PdfText(pdf));
        }
        // Back to the fixture's table.
        record.Rows = kRows;
        WriteRows({RowItem("产值", "1", 1), RowItem("利润", "2", 1)});
        WriteColumns({ColumnItem("指标", 1, 'W', 10), ColumnItem("行次", 1, 'L', 20), ColumnItem("企业", 1, 'F', 12, 1)});
    }
}

// Every page printed, with each read failing in turn and each file of PARA and DATA damaged: the
// print names what did not read and prints nothing, or prints what a clean run prints.
TEST_F(SumbrantCTablePrintTest, EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults) {
    WriteData(25);
    const std::filesystem::path data = machine.Host(Context().DataFolder);
    const std::filesystem::path para = machine.Host(Context().ParaFolder);
    test::ReadFaultSweep sweep;
    test::PrintSweepFolders(sweep, {data, para}, pdf);
    sweep.run = test::PrintSweepRun(pdf, [](test::ScriptedDialogs&) {},
                                    [&] { ui::NewForm<TCPreForm>()->PrintAggCTable(1, record, "HZBC.04A", "", false); });
    test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace qv::sumbrant
