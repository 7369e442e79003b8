// The print preview form: paging of data files, settings applied to previews and direct prints,
// range printing, the current page alone with copies, the printer set-up and font dialogs, shifts
// and zoom, page numbering over several tables, and a table of two column pages and two row
// blocks printed into a PDF and read back.

#include "printing/preview/TPreForm.h"

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>

#include "controls/lists/ParaEditGrid.h"
#include "controls/small/TElipsisEdit.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "platform/print/PrintTarget.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/clock/Clock.h"
#include "platform/print/PageCanvas.h"
#include "platform/print/PagePreview.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TFont.h"
#include "printing/printedits/TXGHBT.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::ColumnItem;
using qv::test::RowItem;

// Fixture for the preview tests: a unit task on a temporary machine root, one form, a small table
// of two columns, and the shared printer pointed at a PDF in that root. A test scripts the dialogs
// it expects, runs an entry of the form and then reads the controls, the canvas or the text of the
// PDF. The form is kept for the whole test, so a second entry on it meets the state the first one
// left.
class TPreFormTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MachineRootTest::SetUp();
        qv::test::MakeUnitTaskCurrent(3);
        pdf = machine.Root() / "print.pdf";
        // The shared printer is one object for the whole process, so file and orientation are set
        // again for each test; otherwise a landscape page chosen in one test would carry over into
        // the next. With a file given this way a print goes straight into it and asks nothing.
        qv::print::PrintIntoFile(qv::print::SharedPrinter(), pdf);
        qv::print::SharedPrinter().setPageOrientation(QPageLayout::Portrait);
        form = qv::ui::NewForm<TPreForm>();
        record = qv::test::BaseTable("测试表[]", 2, 2, 'N');
        record.ReportNumber = Gb("企01表");
    }

    // A data file of n records of one 12-byte double field "001" in TEMP.
    std::string WriteDataFile(int n) {
        // Record n holds the value n, so a number found on a page tells which record was printed
        // there. Each call creates the same DATA.DBF anew and resets `fields`, which the tests
        // then hand to the entry.
        const std::string folder = qv::Context().TempFolder;
        qv::r_open file("DATA.DBF", qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, 8, folder);
        fields.assign(1, qv::FieldDescriptor{});
        for (int i = 0; i < 3; ++i) fields[0].Name[static_cast<std::size_t>(i)] = "001"[i];
        fields[0].Type = 6;
        fields[0].Width = 12;
        // First and last byte count from 1, both included: 1..8 is the one double that makes up
        // the record.
        fields[0].First = 1;
        fields[0].Last = 8;
        file.WriteFields(1, fields.data());
        std::vector<std::uint8_t> records(static_cast<std::size_t>(n) * 8);
        for (int i = 0; i < n; ++i) qv::le::PutDouble(records.data() + i * 8, i + 1.0);
        file.WriteRecords(1, records.data(), n);
        file.Close();
        return folder + "DATA.DBF";
    }

    // Runs `entry` with the preview; `look` sees the live form before it is closed.
    int Preview(const std::function<int()>& entry, const std::function<void(TPreForm&)>& look) {
        // The script has to be registered before the entry runs, because the entry shows the form
        // modally and returns only after it is closed. An ASSERT that fails inside `look` leaves
        // only `look`; the form is still closed below it, so the test does not hang.
        dialogs.OnForm("TPreForm", [&](qv::ui::TForm& f) {
            look(dynamic_cast<TPreForm&>(f));
            f.Close();
        });
        return entry();
    }

    // Looks in the fixture's own `form`. Tests that make another form use qv::test::Find on that
    // one.
    template <class W>
    W& Control(std::string_view name) {
        return qv::test::Find<W>(*form, name);
    }

    std::unique_ptr<TPreForm> form;
    qv::TableParamRecord record;
    // Empty until WriteDataFile has run.
    std::vector<qv::FieldDescriptor> fields;
    std::filesystem::path pdf;
    // A single row item, enough for one page. Passing no row items gives a table without row
    // captions.
    std::vector<qv::HeaderRowItem> oneRow = {RowItem("一", "1")};
    std::vector<qv::HeaderColumnItem> columns = {ColumnItem("序号", 1, 'N', 8), ColumnItem("数值", 1, 'N', 10, 1)};
};

TEST_F(TPreFormTest, DataFilesArePagedEvenlyAndRefusedBeyondTheLimit) {
    struct Case {
        int records, result, pages, rowsPerPage;
    };
    // Expected paging: 45 records need two pages at up to 40 rows, and spread evenly that is 22.5,
    // rounded up to 23 a page. 32,700 / 40 = 817.5 gives 818 pages. A single record still gets a
    // page of 10 rows. 32,701 is one over the limit.
    const Case cases[] = {{1, 1, 1, 10}, {45, 1, 2, 23}, {32700, 1, 818, 40}, {32701, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        const std::string path = WriteDataFile(c.records);
        // The same form runs all cases, so the refused file is expected to leave the 818 pages of
        // the case before it.
        const int pagesBefore = form->TotalPages();
        // These stay 0 when no preview is shown, which is what the refused case expects.
        int pages = 0;
        int perPage = 0;
        int shown = 0;
        const auto entry = [&] { return form->PrintTableFromFile(record, columns, true, fields, path, "", {}); };
        // A refused file shows no preview: nothing is scripted, so showing one would fail.
        const int result = c.result == 0 ? entry() : Preview(entry, [&](TPreForm& f) {
            ++shown;
            pages = f.TotalPages();
            perPage = f.RowsPerPage();
        });
        EXPECT_EQ(result, c.result);
        // `shown` counts how often the preview came up, so it has to equal the result: once for 1,
        // not at all for 0.
        EXPECT_EQ(shown, c.result);
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(perPage, c.rowsPerPage);
        // Readable after the entry; a refused file leaves the count of the preview before it.
        EXPECT_EQ(form->TotalPages(), c.result == 1 ? c.pages : pagesBefore);
    }
}

TEST_F(TPreFormTest, APreviewStartsClosedWithoutDateWhileADirectPrintKeepsTheSettings) {
    // The fixed day differs from the date in the settings, so the checks can tell today's date
    // from the one applied.
    qv::FixedClock clock({2004, 3, 7});
    PrintSettings settings;
    settings.datePosition = kDateBottomRight;
    settings.date = "2004-1-31";
    settings.rulingStyle = kRulingOpen;
    settings.copies = 1;
    settings.pageNumbering = 1;
    form->ApplyPrintSettings(settings);
    // A preview entry puts its own start values over the applied settings: closed ruling, no date
    // position, and today in the date edit.
    Preview([&] { return form->PrintTableFromMemory(record, columns, true, "", nullptr, {}); }, [&](TPreForm&) {
        EXPECT_EQ(Control<QComboBox>("ZBFS").currentIndex(), kRulingClosed);
        EXPECT_EQ(Control<QComboBox>("RQDYWZ").currentIndex(), kDateNone);
        EXPECT_EQ(qv::test::Text(*form, "DATE"), "2004-3-7");
    });

    // A new form is used because the preview has just reset the controls of the first one.
    auto direct = qv::ui::NewForm<TPreForm>();
    direct->ApplyPrintSettings(settings);
    ASSERT_EQ(direct->PrintTableFromMemory(record, columns, false, "", nullptr, oneRow), 1);
    EXPECT_NE(qv::test::PdfText(pdf).find("2004-1-31"), std::string::npos);

    // This ruling style has no entry in the ZBFS list, so the combo box is left with no selection,
    // which Qt reports as -1.
    settings.rulingStyle = kRulingDataOnly;
    direct->ApplyPrintSettings(settings);
    EXPECT_EQ(qv::test::Find<QComboBox>(*direct, "ZBFS").currentIndex(), -1);
}

TEST_F(TPreFormTest, RangePrintingPrintsFromStartToEndAndNothingWhenReversed) {
    const std::string path = WriteDataFile(100);  // 3 pages of 34 rows
    Preview([&] { return form->PrintTableFromFile(record, columns, true, fields, path, "", {}); }, [&](TPreForm& f) {
        ASSERT_EQ(f.TotalPages(), 3);
        // Only the start is moved; the end stays at the last page, 3. The print therefore holds
        // pages 2 and 3, records 35 to 68 and 69 to 100.
        qv::test::Find<qv::TUpDown>(f, "Be_Page").SetPosition(2);
        f.OKClick();
        const auto pages = qv::test::PdfPages(pdf);
        ASSERT_EQ(pages.size(), 2U);
        EXPECT_NE(pages[0].find("35"), std::string::npos) << "page 2 starts with record 35";
        EXPECT_NE(pages[1].find("100"), std::string::npos);
        // Printing draws on the same canvas as the preview, so the canvas must hold just the
        // current page again afterwards.
        EXPECT_EQ(f.Canvas().PageCount(), 1) << "the current page is drawn again";

        // The first print's file is removed, so that a file found after the reversed range, 3 to
        // 2, could only come from that print.
        std::filesystem::remove(pdf);
        qv::test::Find<qv::TUpDown>(f, "Be_Page").SetPosition(3);
        qv::test::Find<qv::TUpDown>(f, "En_Page").SetPosition(2);
        f.OKClick();
        EXPECT_FALSE(std::filesystem::exists(pdf));
        EXPECT_EQ(f.Canvas().PageCount(), 1);
    });
}

// Printing where there is nowhere to print: the printer set-up is asked first and its choice
// prints; left without a choice nothing prints and nothing is said; a PDF file that cannot be
// written is said with its name, for the range and for the current page alike.
TEST_F(TPreFormTest, APrintWithoutAPrinterAsksWhereAndAPrinterThatCannotStartIsSaid) {
    Preview([&] { return form->PrintTableFromMemory(record, columns, true, "", nullptr, oneRow); }, [&](TPreForm& f) {
        QPrinter& printer = qv::print::SharedPrinter();
        // An empty path takes the output file away from the printer, which leaves it nowhere to
        // print.
        qv::print::PrintIntoFile(printer, {});
        dialogs.AnswerPrinterSetup(false);
        f.OKClick();
        EXPECT_FALSE(std::filesystem::exists(pdf));
        EXPECT_TRUE(dialogs.Messages().empty()) << "left: nothing to say";

        // Two questions follow each other here: the printer set-up, whose answer names a PDF, and
        // then the file dialog for this print. Both answers have to be queued before the click.
        dialogs.AnswerPrinterSetup(true, [&](QPrinter& p) { p.setOutputFileName(QString::fromStdString(pdf.string())); });
        dialogs.AnswerFile(pdf.string());
        f.OKClick();
        EXPECT_EQ(dialogs.Dialogs().back().fileName, "print.pdf") << "the file named in the set-up proposed";
        EXPECT_NE(qv::test::PdfText(pdf).find("测试表"), std::string::npos);
        std::filesystem::remove(pdf);
        // The PDF chosen stays chosen; the file of this print is asked.
        dialogs.AnswerFile(pdf.string());
        // No set-up answer is queued this time. The printer keeps its choice of a PDF, so only the
        // save dialog comes up.
        f.OneOKClick();
        EXPECT_EQ(dialogs.Dialogs().back().kind, qv::test::DialogKind::Save);
        EXPECT_TRUE(std::filesystem::exists(pdf));

        // The folder does not exist, so the file cannot be opened for writing and the print fails
        // as it starts.
        const std::filesystem::path nowhere = machine.Root() / "no-such-folder" / "x.pdf";
        qv::print::PrintIntoFile(printer, nowhere);
        for (const char* button : {"OK", "OneOK"}) {
            // Messages pile up over the whole test, so each button is measured against the count
            // before its own click.
            const std::size_t before = dialogs.Messages().size();
            dialogs.Answer(qv::ui::mrOk);
            qv::test::Click(f, button);
            ASSERT_EQ(dialogs.Messages().size(), before + 1) << button;
            EXPECT_EQ(dialogs.Messages().back().Trimmed(), "(" + nowhere.string() + Gb(")打印文件写入失败,没有打印"));
        }
    });
}

// Prints to a PDF file the person named: 打印 in one preview, 打印 in another, then a direct
// print; each asks for its file, and none overwrites another unasked.
TEST_F(TPreFormTest, EveryPrintToAPdfAsksForItsOwnFileAndKeepsTheEarlierOnes) {
    const std::filesystem::path first = machine.Drive('C') / "first.pdf";
    const std::filesystem::path second = machine.Drive('C') / "second.pdf";
    qv::print::PrintIntoFile(qv::print::SharedPrinter(), {});
    // Each call prints from a new form, so what the second print still knows about the PDF comes
    // from the shared printer and not from the form. The answers are queued while the preview is
    // open, just before 打印 is clicked.
    const auto printIn = [&](const char* title, const std::function<void()>& answer) {
        record.MainTitle = Gb(title);
        auto preview = qv::ui::NewForm<TPreForm>();
        Preview([&] { return preview->PrintTableFromMemory(record, columns, true, "", nullptr, oneRow); },
                [&](TPreForm& f) {
                    answer();
                    qv::test::Click(f, "OK");
                });
    };
    printIn("甲表", [&] {
        dialogs.AnswerPrinterSetup(true, [&](QPrinter& p) { p.setOutputFileName(QString::fromStdString(first.string())); });
        dialogs.AnswerFile(Gb("C:\\first.pdf"));
    });
    printIn("乙表", [&] { dialogs.AnswerFile(Gb("C:\\second.pdf")); });
    // One set-up and two save dialogs: the second print does not ask for the printer again.
    ASSERT_EQ(dialogs.Dialogs().size(), 3U);
    EXPECT_EQ(dialogs.Dialogs()[1].kind, qv::test::DialogKind::Save);
    EXPECT_EQ(dialogs.Dialogs()[1].fileName, "first.pdf");
    EXPECT_EQ(dialogs.Dialogs()[2].kind, qv::test::DialogKind::Save);
    // first.pdf exists by now, so the dialog proposes the name with a number added instead of the
    // same file.
    EXPECT_EQ(dialogs.Dialogs()[2].fileName, "first1.pdf");

    // A direct print choosing the first file: asked, 否, and then no file: nothing is written.
    record.MainTitle = Gb("丙表");
    // The answers are used in this order: the existing file is chosen, overwriting is declined,
    // and the file dialog that comes back is left without a choice.
    dialogs.AnswerFile(Gb("C:\\first.pdf"));
    dialogs.Answer(qv::ui::mrNo);
    dialogs.AnswerFile(std::nullopt);
    auto direct = qv::ui::NewForm<TPreForm>();
    // The entry still returns 1: the table was accepted, and leaving the file dialog is not a
    // refusal.
    EXPECT_EQ(direct->PrintTableFromMemory(record, columns, false, "", nullptr, oneRow), 1);
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), Gb("(C:\\first.pdf)已存在,覆盖吗?"));

    const std::string firstText = qv::test::PdfText(first);
    const std::string secondText = qv::test::PdfText(second);
    EXPECT_NE(firstText.find("甲表"), std::string::npos);
    EXPECT_NE(secondText.find("乙表"), std::string::npos);
    // Neither earlier file may hold the third title, which shows that the declined print touched
    // nothing.
    for (const std::string& text : {firstText, secondText}) {
        EXPECT_EQ(text.find("丙表"), std::string::npos);
    }
    EXPECT_EQ(secondText.find("甲表"), std::string::npos);
}

TEST_F(TPreFormTest, ShiftsZoomAndEscapeInThePreview) {
    Preview([&] { return form->PrintTableFromMemory(record, columns, true, "", nullptr, oneRow); },
            [&](TPreForm& f) {
                auto& position = qv::test::Find<QComboBox>(f, "BBWZ");
                // The shift is tried from a centred table because there the left edge is worked
                // out from the page and not set by hand.
                qv::test::Choose(f, "BBWZ", Gb("居中"));
                const int centred = f.Pages().geometry.leftEdge;
                EXPECT_GT(centred, 0);
                qv::test::Click(f, "PRight");
                // Shifting ends the centring: the position becomes left, but the edge starts from
                // where the centred table stood and moves one character width. Starting from the
                // margin would make the table jump.
                EXPECT_EQ(position.currentIndex(), kTableLeft);
                EXPECT_EQ(f.Pages().geometry.leftEdge, centred + f.Pages().geometry.charWidth);

                auto& preview = qv::test::Find<qv::print::PagePreview>(f, "Pre");
                // ZoomUp makes the page smaller, in steps of 25. The fourth click stays at 25, the
                // smallest step.
                const int zooms[] = {75, 50, 25, 25};
                for (int zoom : zooms) {
                    qv::test::Click(f, "ZoomUp");
                    EXPECT_EQ(preview.Zoom(), zoom);
                }
                qv::test::Click(f, "ZoomDn");
                EXPECT_EQ(preview.Zoom(), 50);
            });
    // Esc closes the preview.
    dialogs.OnForm("TPreForm", [&](qv::ui::TForm& f) { qv::test::SendKey(qv::test::FindControl(f, "Pre"), Qt::Key_Escape); });
    // The script sends only the key and does not close the form, so the entry returns only if Esc
    // itself ends the preview. Closing that way still counts as shown, hence 1.
    EXPECT_EQ(form->PrintTableFromMemory(record, columns, true, "", nullptr, {}), 1);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TPreFormTest, RowsPerPageChangesThePagingOfDataFilesOnly) {
    const std::string path = WriteDataFile(45);
    Preview([&] { return form->PrintTableFromFile(record, columns, true, fields, path, "", {}); }, [&](TPreForm& f) {
        auto& perPage = qv::test::Find<qv::TUpDown>(f, "PLNum_UD");
        // The position is set and the handler is then called directly, in place of a click on the
        // spin. 45 records at 10 a page make 5 pages, the last one half full.
        perPage.SetPosition(10);
        f.PLNum_UDClick();
        EXPECT_EQ(f.TotalPages(), 5);
        // The end of the print range follows the new count; left at 2, a print would stop before
        // the last records.
        EXPECT_EQ(qv::test::Find<qv::TUpDown>(f, "En_Page").Position(), 5);
    });
    // The same form now shows a table from memory. The paging of the data file before it must not
    // leak into this entry.
    Preview([&] { return form->PrintTableFromMemory(record, columns, true, "", nullptr, oneRow); },
            [&](TPreForm& f) {
                f.PLNum_UDClick();  // the spin has no range here
                EXPECT_EQ(f.TotalPages(), 1);
            });
}

TEST_F(TPreFormTest, ConsecutivePageNumbersRunOverTablesOfTwoThreeAndOnePages) {
    PrintSettings settings;
    settings.copies = 1;
    settings.pageNumbering = 1;
    // Pages per table. Numbering starts at 1, 3 and 6, so the tables take pages 1 to 2, 3 to 5,
    // and 6.
    const int blocks[] = {2, 3, 1};
    std::string all;
    for (int t = 0; t < 3; ++t) {
        std::vector<qv::HeaderRowItem> rows;
        // An @ before a row caption starts a new row block, and each block here prints as a page
        // of its own.
        for (int b = 0; b < blocks[t]; ++b) rows.push_back(RowItem(b == 0 ? "行" : "@行", std::to_string(b + 1)));
        auto print = qv::ui::NewForm<TPreForm>();
        print->ApplyPrintSettings(settings);
        ASSERT_EQ(print->PrintTableFromMemory(record, columns, false, "", nullptr, rows), 1);
        EXPECT_EQ(print->TotalPages(), blocks[t]);
        // The text is collected straight after each print, because the next table prints into the
        // same file.
        all += qv::test::PdfText(pdf);
        // This is what a caller printing several tables does: the next start number is the last
        // one plus the pages just printed, read from the form after its entry.
        settings.pageNumbering += print->TotalPages();
    }
    // Text read back from a PDF can have gaps between characters, so the spaces are dropped before
    // searching for 第n页.
    std::erase(all, ' ');
    for (int page = 1; page <= 6; ++page) {
        EXPECT_NE(all.find("第" + std::to_string(page) + "页"), std::string::npos) << page;
    }
    EXPECT_EQ(all.find("第7页"), std::string::npos);
}

TEST_F(TPreFormTest, ATableOfTwoColumnPagesAndTwoRowBlocksReadsBackFromThePdf) {
    record.MainTitle = Gb("经营表[]");
    // An @ before a column caption starts a new column page, as it starts a new block for rows.
    // The item column is repeated there, so each page can be read by itself.
    const std::vector<qv::HeaderColumnItem> items = {ColumnItem("项目", 1, 'W', 10), ColumnItem("本年", 1, 'N', 10, 1),
                                                     ColumnItem("@项目", 1, 'W', 10), ColumnItem("上年", 1, 'N', 10, 1)};
    const std::vector<qv::HeaderRowItem> rows = {RowItem("收入", "1"), RowItem("@支出", "2")};
    // One inner vector per table row, with a value for each 'N' column; the 'W' columns take none.
    // 11.5 belongs to 本年 and 12.5 to 上年, which stand on different column pages.
    const TPreForm::ValueRows values = {{11.5, 12.5}, {21.5, 22.5}};
    ASSERT_EQ(form->PrintTableFromMemory(record, items, false, "", &values, rows), 1);
    const auto pages = qv::test::PdfPages(pdf);
    // Two column pages times two row blocks give four pages. The [] in the title becomes the
    // number of the column page, so both blocks of the first column page carry (一).
    ASSERT_EQ(pages.size(), 4U);
    // Row blocks first within a column page.
    const char* expected[][3] = {{"经营表(一)", "收入", "11.5"}, {"经营表(一)", "支出", "21.5"},
                                 {"经营表(二)", "收入", "12.5"}, {"经营表(二)", "支出", "22.5"}};
    for (std::size_t p = 0; p < 4; ++p) {
        for (const char* text : expected[p]) EXPECT_NE(pages[p].find(text), std::string::npos) << p << " " << text;
    }
    // The value of the second row block must not show up on the page of the first.
    EXPECT_EQ(pages[0].find("21.5"), std::string::npos);
}

TEST_F(TPreFormTest, EachEntryDecidesFromItsOwnArgumentsWhetherValuesPrint) {
    const TPreForm::ValueRows values = {{7.5, 8.5}};
    // The blank form comes first on purpose: if the entry kept "no values" from it, the second
    // print on the same form would be blank too.
    ASSERT_EQ(form->PrintTableFromMemory(record, columns, false, "", nullptr, oneRow), 1);
    EXPECT_EQ(qv::test::PdfText(pdf).find("8.5"), std::string::npos);
    ASSERT_EQ(form->PrintTableFromMemory(record, columns, false, "", &values, oneRow), 1);
    EXPECT_NE(qv::test::PdfText(pdf).find("8.5"), std::string::npos) << "a reused form prints the values it is given";
}

TEST_F(TPreFormTest, AUnitTablePrintsTheUnitsCodeItemsAndOrientationFollowsTheRadioButtons) {
    qv::test::WriteSampleUnitTask();
    // Two text fields fill the 48-byte unit record: the code in bytes 1..11 and the name in
    // 12..48. Each takes one byte more than its width, 10 and 36.
    std::vector<qv::FieldDescriptor> unitFields(2);
    unitFields[0].Type = 1;
    unitFields[0].Width = 10;
    unitFields[0].First = 1;
    unitFields[0].Last = 11;
    unitFields[1] = unitFields[0];
    unitFields[1].Width = 36;
    unitFields[1].First = 12;
    unitFields[1].Last = 48;
    std::vector<std::uint8_t> unit(48, 0);
    const std::string code = "3201020001";
    const std::string name = Gb("红星机械厂");
    std::copy(code.begin(), code.end(), unit.begin());
    // Offset 11 from zero is byte 12, where the name field starts. The bytes behind both texts
    // stay zero.
    std::copy(name.begin(), name.end(), unit.begin() + 11);
    const TPreForm::ValueRows values = {{3.5, 4.5}};
    ASSERT_EQ(form->PrintUnitTable(record, columns, false, unit, unitFields, "", &values, oneRow), 1);
    const std::string text = qv::test::PdfText(pdf);
    EXPECT_NE(text.find("红星机械厂"), std::string::npos);
    // The unit's box prints parts of the code 3201020001 as the sample task defines them: its
    // first six characters and its last four.
    EXPECT_NE(text.find("320102"), std::string::npos) << "L$(Z1,6)";
    EXPECT_NE(text.find("0001"), std::string::npos) << "R$(Z1,4)";
    EXPECT_NE(text.find("4.5"), std::string::npos);

    Preview([&] { return form->PrintTableFromMemory(record, columns, true, "", nullptr, oneRow); }, [&](TPreForm& f) {
        // Choosing an orientation takes effect on the canvas at once, so width and height can be
        // compared without printing.
        qv::test::Check(f, "Hxdy", true);
        EXPECT_GT(f.Canvas().PageWidth(), f.Canvas().PageHeight());
        qv::test::Check(f, "Zxdy", true);
        EXPECT_LT(f.Canvas().PageWidth(), f.Canvas().PageHeight());
    });
}

// A code structure there but not read is named and nothing is printed: read as none, the
// unit's box would take another layout than the task's.
TEST_F(TPreFormTest, AUnitTableWithACodeStructureThatDidNotReadIsNamedAndNotPrinted) {
    qv::test::WriteSampleUnitTask();
    const std::string path = qv::Context().ParaFolder + "DMJG.QVF";
    const std::string whole = machine.ReadFile(path);
    // With the last 10 bytes cut off, the file is still found but cannot be read whole. A missing
    // file would be a different case.
    machine.WriteFile(path, whole.substr(0, whole.size() - 10));
    std::vector<qv::FieldDescriptor> unitFields(1);
    unitFields[0].Type = 1;
    unitFields[0].Width = 10;
    unitFields[0].First = 1;
    unitFields[0].Last = 11;
    const std::vector<std::uint8_t> unit(11, '1');
    const TPreForm::ValueRows values = {{3.5, 4.5}};
    dialogs.Answer(qv::ui::mrOk);
    // The entry refuses with 0, and the message below names the file that did not read.
    EXPECT_EQ(form->PrintUnitTable(record, columns, false, unit, unitFields, "", &values, oneRow), 0);
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), path + Gb("读文件错!"));
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "no page printed";
}

// A foot text that is there but fails as it is read (it stands on /proc/self/mem, whose first
// page is not mapped: a read error, not its end) is named and nothing is printed or shown, in a
// direct print and in a preview: the table would otherwise print without its foot text.
TEST_F(TPreFormTest, AFootTextThatDoesNotReadIsNamedAndNothingIsPrinted) {
    const std::string foot = qv::Context().ParaFolder + "FHBBDS.04A";
    const std::filesystem::path host = machine.Host(foot);
    std::filesystem::create_directories(host.parent_path());
    std::filesystem::create_symlink("/proc/self/mem", host);
    const TPreForm::ValueRows values = {{3.5, 4.5}};
    // The same form runs both ways, so the second entry also shows that a stop does not spoil the
    // next one.
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview);
        // The messages of both rounds are kept together, so each round checks the one at its own
        // index.
        const std::size_t before = dialogs.Messages().size();
        dialogs.Answer(qv::ui::mrOk);
        // A preview closes as it stops: the seam fails one left open after its script.
        if (preview) dialogs.OnFormIfShown("TPreForm", [](qv::ui::TForm&) {});
        EXPECT_EQ(form->PrintTableFromMemory(record, columns, preview, foot, &values, oneRow), 0);
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_EQ(dialogs.Messages()[before].Trimmed(), foot + Gb("读文件错!"));
        EXPECT_FALSE(std::filesystem::exists(pdf)) << "no page printed";
    }
}

// The height of the first word holding `utf8` in the PDF, in points; 0 when there is none.
double WordHeight(const std::filesystem::path& pdf, const std::string& utf8) {
    // The box of the word grows with its font size, so comparing heights before and after a change
    // shows whether the font reached the paper. Since 0 means not found, callers check for a
    // height above 0 before they compare.
    for (const qv::test::PdfWord& word : qv::test::PdfWords(pdf)) {
        if (word.text.find(utf8) != std::string::npos) return word.yMax - word.yMin;
    }
    return 0;
}

TEST_F(TPreFormTest, PrintingTheCurrentPagePrintsItWithTheCopiesAndKeepsThePreview) {
    const std::string path = WriteDataFile(100);  // 3 pages of 34 rows
    Preview([&] { return form->PrintTableFromFile(record, columns, true, fields, path, "", {}); }, [&](TPreForm& f) {
        // The page number is set and its handler called, as a click on the spin would do. Page 2
        // holds records 35 to 68.
        qv::test::Find<qv::TUpDown>(f, "C_Page").SetPosition(2);
        f.C_PageClick();
        qv::test::Find<qv::TUpDown>(f, "COPYS_UD").SetPosition(2);
        // The range controls still cover all three pages; this button ignores them and prints the
        // current page alone.
        qv::test::Click(f, "OneOK");
        const auto pages = qv::test::PdfPages(pdf);
        ASSERT_EQ(pages.size(), 2U) << "page 2, twice";
        for (const std::string& page : pages) {
            EXPECT_NE(page.find("35"), std::string::npos);
            // 68 present and 69 absent fix the end of the page: nothing of page 3 is printed along
            // with it.
            EXPECT_NE(page.find("68"), std::string::npos);
            EXPECT_EQ(page.find("69"), std::string::npos);
        }
        EXPECT_EQ(f.Canvas().Copies(), 1) << "the copy count goes back to 1";
        EXPECT_EQ(f.CurrentPage(), 2);
        EXPECT_EQ(f.Canvas().PageCount(), 1);

        std::filesystem::remove(pdf);
        // After the print with two copies, one copy has to give one page again, so nothing of the
        // earlier count is left in the printer.
        qv::test::Find<qv::TUpDown>(f, "COPYS_UD").SetPosition(1);
        qv::test::Click(f, "OneOK");
        EXPECT_EQ(qv::test::PdfPageCount(pdf), 1);
    });
}

TEST_F(TPreFormTest, ThePrinterSetUpChangesTheOnePrinterAndTheOrientationFollowsIt) {
    const std::filesystem::path other = machine.Root() / "other.pdf";
    Preview([&] { return form->PrintTableFromMemory(record, columns, true, "", nullptr, oneRow); }, [&](TPreForm& f) {
        ASSERT_TRUE(qv::test::Find<QRadioButton>(f, "Zxdy").isChecked());
        // Centring ties the table to the page width, so the later check on the printed words shows
        // whether it was laid out again after the turn.
        qv::test::Choose(f, "BBWZ", Gb("居中"));
        const int portraitWidth = f.Pages().geometry.pageWidth;

        // The script turns the printer to landscape and then leaves the dialog without confirming.
        // The form must take over nothing from it.
        dialogs.AnswerPrinterSetup(false, [](QPrinter& printer) { printer.setPageOrientation(QPageLayout::Landscape); });
        qv::test::Click(f, "PreSetup");
        EXPECT_TRUE(qv::test::Find<QRadioButton>(f, "Zxdy").isChecked()) << "cancelled: nothing changes";
        EXPECT_EQ(f.Pages().geometry.pageWidth, portraitWidth);

        // Confirmed this time, with two changes at once: the orientation and the output file. Both
        // have to reach the one printer and the form's controls.
        dialogs.AnswerPrinterSetup(true, [&](QPrinter& printer) {
            printer.setPageOrientation(QPageLayout::Landscape);
            printer.setOutputFileName(QString::fromStdString(other.string()));
        });
        qv::test::Click(f, "PreSetup");
        EXPECT_TRUE(qv::test::Find<QRadioButton>(f, "Hxdy").isChecked());
        EXPECT_FALSE(qv::test::Find<QRadioButton>(f, "Zxdy").isChecked());
        EXPECT_GT(f.Pages().geometry.pageWidth, portraitWidth) << "laid out again on the wider page";
        EXPECT_GT(f.Canvas().PageWidth(), f.Canvas().PageHeight());

        // A PDF named in the set-up is only a proposal, so the print still asks for its file.
        dialogs.AnswerFile(other.string());
        qv::test::Click(f, "OK");
        // The file set at the start is no longer used; the print went to the newly chosen one.
        EXPECT_FALSE(std::filesystem::exists(pdf));
        ASSERT_EQ(qv::test::PdfPageCount(other), 1);
        // The table and its title stand centred on the landscape page (842 points wide).
        ASSERT_GT(WordHeight(other, "测试表"), 0);
        for (const qv::test::PdfWord& word : qv::test::PdfWords(other)) {
            if (word.text.find("测试表") == std::string::npos) continue;
            // The middle of the page is at 421 points, and the middle of the title may lie between
            // 381 and 461. A layout still centred for the narrower portrait page would fall
            // outside.
            EXPECT_NEAR((word.xMin + word.xMax) / 2, 842 / 2.0, 40);
        }
    });
    ASSERT_EQ(dialogs.Dialogs().size(), 3U) << "the two set-ups and the file of the print";
    EXPECT_EQ(dialogs.Dialogs()[2].fileName, "other.pdf") << "the file named in the set-up proposed";
}

TEST_F(TPreFormTest, FontDialogsChangeTheTitlesAndTheBody) {
    Preview([&] { return form->PrintTableFromMemory(record, columns, true, "", nullptr, oneRow); }, [&](TPreForm& f) {
        // Prints the table anew and returns the heights of the title and of a column caption. The
        // old PDF is removed first, so the measure cannot come from an earlier print.
        const auto printed = [&] {
            std::filesystem::remove(pdf);
            qv::test::Click(f, "OK");
            return std::pair(WordHeight(pdf, "测试表"), WordHeight(pdf, "序号"));
        };
        const auto [title, body] = printed();
        ASSERT_GT(title, 0);
        ASSERT_GT(body, 0);
        const auto ellipsis = [&](std::string_view name) {
            qv::test::Find<qv::TElipsisEdit>(f, name).Button()->click();
        };

        // Cancelled: nothing changes.
        dialogs.AnswerFont(std::nullopt);
        ellipsis("ZFontSet");
        // A cancelled dialog has to leave the printed title at exactly the same height.
        EXPECT_DOUBLE_EQ(printed().first, title);

        // The main title's font: the title grows, the layout of the body stays.
        const int lineHeight = f.Pages().geometry.lineHeight;
        dialogs.AnswerFont(qv::ui::MakeFont("宋体", -48, qv::ui::fsBold));
        ellipsis("ZFontSet");
        // The line height comes from the body font alone, so a larger title must not change it.
        EXPECT_EQ(f.Pages().geometry.lineHeight, lineHeight);
        const auto [bigTitle, sameBody] = printed();
        // The bounds are loose because the height of a word box does not grow exactly with the
        // font size.
        EXPECT_GT(bigTitle, title * 1.5);
        EXPECT_NEAR(sameBody, body, 0.5);

        // The body's font: laid out again with taller lines, the header printed larger.
        dialogs.AnswerFont(qv::ui::MakeFont("宋体", -26));
        ellipsis("BFontSet");
        // The body font decides the line height, so this change has to lay out the table again and
        // not just redraw it.
        EXPECT_GT(f.Pages().geometry.lineHeight, lineHeight);
        EXPECT_GT(printed().second, body * 1.5);

        // The subtitle's dialog is asked too.
        dialogs.AnswerFont(std::nullopt);
        ellipsis("FFontSet");
    });
    int fonts = 0;
    for (const qv::test::ShownDialog& shown : dialogs.Dialogs()) fonts += shown.kind == qv::test::DialogKind::Font;
    // Four dialogs: the main title's twice, once cancelled and once answered, the body's once and
    // the subtitle's once.
    EXPECT_EQ(fonts, 4);
}

TEST_F(TPreFormTest, ChangedTitlesPrintAtOnceAndAbandonedOnesLeaveThePreviewAsItWas) {
    record.MainTitle = Gb("原来的标题");
    const TPreForm::ValueRows values = {{1.5, 2.5}};
    ASSERT_EQ(Preview([&] { return form->PrintTableFromMemory(record, columns, true, "", &values, oneRow); },
                      [&](TPreForm& f) {
                          // The title editor opens modally from the click on XG_bt, so its script
                          // is queued first. This first round changes the title and cancels.
                          dialogs.OnForm("TXGBT", [](qv::ui::TForm& t) {
                              qv::test::SetText(t, "BtZbt", Gb("放弃的标题"));
                              qv::test::Click(t, "Cancel");
                          });
                          qv::test::Click(f, "XG_bt");
                          // The second round confirms a new title and report number. The print
                          // that follows has to show these and neither the original title nor the
                          // abandoned one.
                          dialogs.OnForm("TXGBT", [](qv::ui::TForm& t) {
                              qv::test::SetText(t, "BtZbt", Gb("改过的标题"));
                              qv::test::SetText(t, "BtBbbh", Gb("企09表"));
                              qv::test::Click(t, "OK");
                          });
                          qv::test::Click(f, "XG_bt");
                          f.OKClick();
                      }),
              1);
    const std::string text = qv::test::PdfText(pdf);
    EXPECT_NE(text.find("改过的标题"), std::string::npos) << text;
    EXPECT_NE(text.find("企09表"), std::string::npos) << text;
    EXPECT_EQ(text.find("原来的标题"), std::string::npos);
    EXPECT_EQ(text.find("放弃的标题"), std::string::npos);
    // The form edits its own copy of the record, so a caller can go on using the one it passed in.
    EXPECT_EQ(record.MainTitle, Gb("原来的标题")) << "the caller's record is not touched";
}

TEST_F(TPreFormTest, TheHeaderEditorRefusesAChangedColumnCountAndItsBreaksPrint) {
    record.MainTitle = Gb("经营表[]");
    // One text column and two value columns, matching the two values of the row.
    const std::vector<qv::HeaderColumnItem> items = {ColumnItem("项目", 1, 'W', 10), ColumnItem("本年", 1, 'N', 10, 1),
                                                     ColumnItem("上年", 1, 'N', 10, 1)};
    const TPreForm::ValueRows values = {{11.5, 12.5}};
    int pagesAfter = 0;
    ASSERT_EQ(Preview([&] { return form->PrintTableFromMemory(record, items, true, "", &values, oneRow); },
                      [&](TPreForm& f) {
                          EXPECT_EQ(f.TotalPages(), 1);
                          dialogs.OnForm("TXGHBT", [&](qv::ui::TForm& t) {
                              // A third data column: the printed numbering would no longer fit.
                              auto& grid = qv::test::Find<qv::ParaEditGrid>(t, "SzTable");
                              // Rows 1 to 3 hold the three columns below the heading row, so five
                              // rows make row 4 the new column.
                              grid.SetRowCount(5);
                              const char* cells[] = {"前年", "1", "1", "N", "10"};
                              // Grid columns count from 1 and the array from 0, hence the col - 1.
                              for (int col = 1; col <= 5; ++col) grid.SetCells(col, 4, Gb(cells[col - 1]));
                              // Cells set from code are not typed by a person, so the editor's
                              // change handler is called by hand.
                              dynamic_cast<TXGHBT&>(t).SzTableModify();
                              dialogs.Answer(qv::ui::mrOk);
                              qv::test::Click(t, "OK");
                              // A refused change leaves the editor open for another try, so the
                              // script has to leave it by Exit.
                              EXPECT_TRUE(t.isVisible());
                              qv::test::Click(t, "Exit");
                          });
                          qv::test::Click(f, "XG_hbt");
                          // Nothing of the refused change reaches the preview: the table is still
                          // one page.
                          EXPECT_EQ(f.TotalPages(), 1);
                          dialogs.OnForm("TXGHBT", [&](qv::ui::TForm& t) {
                              // Row 3 is 上年. A page break added there starts a second column page
                              // with that column, while the number of value columns stays as it
                              // was, so this change is accepted.
                              qv::test::Find<qv::ParaEditGrid>(t, "SzTable").SetRow(3);
                              qv::test::Click(t, "Page_Add");
                              qv::test::Click(t, "OK");
                          });
                          qv::test::Click(f, "XG_hbt");
                          pagesAfter = f.TotalPages();
                          f.OKClick();
                      }),
              1);
    // Only the added column was refused; the page break raised no message.
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), Gb("有效栏被改变"));
    EXPECT_EQ(pagesAfter, 2);
    const auto pages = qv::test::PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2U);
    // The break parts the values: 11.5 stays on the first page and 12.5 moves to the second, so
    // each value follows its column and not its place on the page.
    EXPECT_NE(pages[0].find("11.5"), std::string::npos) << pages[0];
    EXPECT_EQ(pages[0].find("12.5"), std::string::npos);
    EXPECT_NE(pages[1].find("12.5"), std::string::npos) << pages[1];
    EXPECT_EQ(pages[0].find("前年"), std::string::npos);
}

}  // namespace
}  // namespace orvenda
