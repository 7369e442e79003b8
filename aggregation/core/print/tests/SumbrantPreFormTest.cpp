// Sumbrant's print preview: a table of two column pages and two row blocks read back from the
// PDF, data files paged evenly and refused beyond 32,700 records, Enter printing a range with
// copies, the shifts by a line height, titles changed, page numbers running on over the tables
// of one print run, the body values alone, and the printed-header editor's mode.

#include "aggregation/core/print/SumbrantPreForm.h"

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>

#include "controls/small/TUpDown.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/print/PageCanvas.h"
#include "platform/print/PrintRun.h"
#include "aggregation/core/print/tests/SumbrantPrintFixture.h"

namespace qv::sumbrant {
namespace {

using test::ColumnItem;
using test::RowItem;

// Each test starts with a fresh form, a base record, and the two small layouts `columns` and
// `oneRow`. A test prints straight away or through Preview, and then reads the result back from
// the fixture's `pdf`.
class SumbrantPreFormTest : public test::SumbrantPrintTest {
protected:
    void SetUp() override {
        // The base comes first: it makes the task current and points the shared printer at `pdf`
        // before the form is made.
        SumbrantPrintTest::SetUp();
        form = ui::NewForm<TPreForm>();
        record = test::BaseTable("汇总表", 2, 2, 'N');
    }
    // HeaderEditor() returns a reference to a hook that outlives the test. The lambda set in the
    // last test captures locals by reference, so leaving it there would let a later preview call
    // into a dead stack frame.
    void TearDown() override { HeaderEditor() = nullptr; }

    // A data file of n records of one double "001" in TEMP, record i holding i.
    std::string WriteDataFile(int n) {
        // The file name is fixed, so each call writes over the previous one and a path from an
        // earlier call then leads to the new records.
        const std::string folder = Context().TempFolder;
        r_open file("DATA.DBF", kModeCreate, kRecordVersion, kTypePlain, 8, folder);
        // The description is kept in the member `fields` because PrintTableFromFile needs it next
        // to the path. It is the same for every n, so it stays valid for later calls and for the
        // case without a file.
        fields.assign(1, FieldDescriptor{});
        fields[0].Type = 6;
        fields[0].Width = 12;
        // First and Last count bytes from 1 and include both ends: 1 to 8 is the whole 8-byte
        // record of one double.
        fields[0].First = 1;
        fields[0].Last = 8;
        file.WriteFields(1, fields.data());
        std::vector<std::uint8_t> records(static_cast<std::size_t>(n) * 8);
        // The loop counts from 0 and records from 1, so the slot at byte 256 (i = 32) is record 33
        // and holds 33.0.
        for (int i = 0; i < n; ++i) le::PutDouble(records.data() + i * 8, i + 1.0);
        file.WriteRecords(1, records.data(), n);
        file.Close();
        return folder + "DATA.DBF";
    }

    // Runs `entry` with the preview; `look` sees the live form before it is closed.
    int Preview(const std::function<int()>& entry, const std::function<void(TPreForm&)>& look) {
        // The script must be in place before entry() runs, because entry() returns only once the
        // preview has closed. Results that `look` stores in captured locals can therefore be read
        // after this call.
        Drive<TPreForm>("TPreForm", look);
        return entry();
    }

    std::unique_ptr<TPreForm> form;
    TableParamRecord record;
    std::vector<FieldDescriptor> fields;
    std::vector<HeaderColumnItem> columns = {ColumnItem("序号", 1, 'N', 8), ColumnItem("数值", 1, 'N', 10, 1)};
    std::vector<HeaderRowItem> oneRow = {RowItem("一", "1")};
};

// Words that are whole numbers on page `page`.
std::vector<std::string> Numbers(const std::vector<test::PdfWord>& words, int page) {
    // The empty test is needed because find_first_not_of gives npos for an empty string too, which
    // would count it as a number. Values such as "1,234,567.50" or "8.5" drop out through their
    // comma or point.
    std::vector<std::string> out;
    for (const test::PdfWord& w : words) {
        if (w.page == page && !w.text.empty() && w.text.find_first_not_of("0123456789") == std::string::npos) {
            out.push_back(w.text);
        }
    }
    return out;
}

// Compares whole words, so "3" is not found in "33".
bool Has(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// An "@" before a caption starts a new part: "@项目" opens the second column page and "@支出" the
// second row block. Two by two gives four pages, with both row blocks of the first column page
// printed before the second column page.
TEST_F(SumbrantPreFormTest, TwoColumnPagesAndTwoRowBlocksPrintInOrderWithTitlesFootTextAndNumbers) {
    // The "[]" in the title is where the column page's number goes, giving 月报(一) and 月报(二).
    record.MainTitle = Gb("月报[]");
    // &1 and &3 take the year and month the fixture made current, 2004 and 3, with the month
    // printed in two digits: 2004年03月.
    record.Subtitle = Gb("&1年&3月");
    record.Structure = 'Y';
    // The P1: and P2: sections belong to the column pages, not to the printed pages. Each is
    // expected once, on the page with the column page's first row block.
    machine.WriteFile(Context().TempFolder + "FOOT.TXT", Gb("P1:\r\n注甲\r\nP2:\r\n注乙\r\n"));
    // The widths decide the third expected page: 1,234,567.50 takes 12 characters, which fits 本年
    // at 12 but not 上年 at 8, where a "'" is printed in its place.
    const std::vector<HeaderColumnItem> items = {ColumnItem("项目", 1, 'W', 10), ColumnItem("本年", 1, 'F', 12, 2),
                                                 ColumnItem("@项目", 1, 'W', 10), ColumnItem("上年", 1, 'F', 8, 2)};
    const std::vector<HeaderRowItem> rows = {RowItem("收入", "1"), RowItem("@支出", "2")};
    // One inner list for each row, holding only the value columns of both column pages in turn.
    // The W columns take no entry, so 22.5 is the 上年 value of 支出.
    const TPreForm::ValueRows values = {{1234567.5, 1234567.5}, {21.5, 22.5}};
    PrintSettings settings;
    settings.copies = 1;
    // Numbering starts at 5, so the four pages carry 5 to 8. That also keeps the page numbers
    // apart from the column numbers 1 and 2 looked for at the end.
    settings.pageNumbering = 5;
    form->ApplyPrintSettings(settings);
    // The last argument chooses the preview: false prints at once, true shows the form first.
    ASSERT_EQ(form->PrintTableFromMemory(record, items, rows, &values, Context().TempFolder + "FOOT.TXT", false), 1);

    const std::vector<std::string> pages = test::PdfPages(pdf);
    // An ASSERT, since the loop below indexes pages[0] to pages[3].
    ASSERT_EQ(pages.size(), 4U);
    // Row blocks within a column page: (一) receipts, (一) spending, (二) receipts, (二) spending.
    struct Page {
        const char* title;
        const char* row;
        const char* value;
        const char* foot;  // nullptr: none
        const char* number;
    };
    const Page expected[] = {{"月报(一)", "收入", "1,234,567.50", "注甲", "第5页"},
                             {"月报(一)", "支出", "21.50", nullptr, "第6页"},
                             {"月报(二)", "收入", "'", "注乙", "第7页"},
                             {"月报(二)", "支出", "22.50", nullptr, "第8页"}};
    for (std::size_t p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        std::string page = pages[p];
        // Text read back from a PDF can have gaps inside a phrase, so spaces are dropped before
        // searching.
        std::erase(page, ' ');
        for (const char* text : {expected[p].title, expected[p].row, expected[p].value, expected[p].number, "2004年03月"}) {
            EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
        }
        // Both foot texts are checked on every page, so one printed on the wrong page fails as
        // well as a missing one.
        for (const char* foot : {"注甲", "注乙"}) {
            const bool wanted = expected[p].foot != nullptr && std::string(expected[p].foot) == foot;
            EXPECT_EQ(page.find(foot) != std::string::npos, wanted) << foot;
        }
    }
    // The numbered row: value column 1 on the first column page, 2 on the second.
    const std::vector<test::PdfWord> words = test::PdfWords(pdf);
    // PdfWord pages count from 1. Pages 1 and 3 are the first row blocks of the two column pages.
    EXPECT_TRUE(Has(Numbers(words, 1), "1"));
    EXPECT_FALSE(Has(Numbers(words, 1), "2"));
    EXPECT_TRUE(Has(Numbers(words, 3), "2"));
    EXPECT_FALSE(Has(Numbers(words, 3), "1"));
}

// The page size follows from the record count: 95 records need 3 pages, and 95 / 3 rounded up
// gives 32 rows a page, so the last page has 31 instead of being nearly empty.
TEST_F(SumbrantPreFormTest, DataFilesArePagedEvenlyAndRefusedBeyondTheLimit) {
    struct Case {
        int records;  // 0: no data file
        int result, pages, rowsPerPage;
    };
    // 5 records still give a page of 10 rows, and a table without a data file gets 15. 32701 is
    // the first count past the limit.
    const Case cases[] = {{95, 1, 3, 32}, {5, 1, 1, 10}, {0, 1, 1, 15}, {32701, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        // With no records the path is empty, while `fields` still holds the description from the
        // case before.
        const std::string path = c.records > 0 ? WriteDataFile(c.records) : std::string();
        int pages = 0;
        int perPage = 0;
        const auto entry = [&] { return form->PrintTableFromFile(record, columns, {}, fields, path, "", true); };
        // A refused file shows no preview: nothing is scripted, so showing one would fail.
        const int result = c.result == 0 ? entry() : Preview(entry, [&](TPreForm& f) {
            pages = f.TotalPages();
            perPage = f.RowsPerPage();
        });
        EXPECT_EQ(result, c.result);
        // For the refused file no script runs, so `pages` and `perPage` keep their initial 0,
        // which is what its case lists.
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(perPage, c.rowsPerPage);
    }
    // The 95 records print 1-32, 33-64 and 65-95.
    ASSERT_EQ(form->PrintTableFromFile(record, columns, {}, fields, WriteDataFile(95), "", false), 1);
    const std::vector<test::PdfWord> words = test::PdfWords(pdf);
    // For each page: its first number, its last number, and one from a neighbouring or earlier
    // page that must be absent, so that a page with too many rows is noticed.
    const char* bounds[][3] = {{"1", "32", "33"}, {"33", "64", "65"}, {"65", "95", "32"}};
    for (int p = 0; p < 3; ++p) {
        const std::vector<std::string> numbers = Numbers(words, p + 1);
        EXPECT_TRUE(Has(numbers, bounds[p][0])) << p;
        EXPECT_TRUE(Has(numbers, bounds[p][1])) << p;
        EXPECT_FALSE(Has(numbers, bounds[p][2])) << p;
    }
}

TEST_F(SumbrantPreFormTest, EnterInThePreviewPrintsTheRangeWithItsCopiesAndEscapeCloses) {
    const std::string path = WriteDataFile(95);
    bool stillOpen = false;
    ASSERT_EQ(Preview([&] { return form->PrintTableFromFile(record, columns, {}, fields, path, "", true); },
                      [&](TPreForm& f) {
                          // The range 2 to 3 with 2 copies must give 2 x 2 = 4 printed pages out
                          // of the table's 3.
                          test::Find<TUpDown>(f, "Be_Page").SetPosition(2);
                          test::Find<TUpDown>(f, "En_Page").SetPosition(3);
                          test::Find<TUpDown>(f, "COPYS_UD").SetPosition(2);
                          test::SendKey(test::FindControl(f, "Pre"), Qt::Key_Return);
                          // Read before Escape is sent, because afterwards the form is closed
                          // whatever Enter did.
                          stillOpen = f.isVisible();
                          EXPECT_EQ(f.Canvas().Copies(), 1) << "the copies go back to 1";
                          test::SendKey(test::FindControl(f, "Pre"), Qt::Key_Escape);
                          EXPECT_FALSE(f.isVisible());
                      }),
              1);
    EXPECT_TRUE(stillOpen) << "Enter prints and leaves the preview open";
    const std::vector<test::PdfWord> words = test::PdfWords(pdf);
    ASSERT_EQ(test::PdfPageCount(pdf), 4) << "pages 2 and 3, twice";
    int second = 0;
    int third = 0;
    // Counts the pages by content instead of by position, so the test holds whether the copies
    // come out as 2, 3, 2, 3 or as 2, 2, 3, 3.
    for (int p = 1; p <= 4; ++p) {
        const std::vector<std::string> numbers = Numbers(words, p);
        // The bool adds 1 for each page that holds both the first and the last number of its
        // block.
        second += Has(numbers, "33") && Has(numbers, "64");
        third += Has(numbers, "65") && Has(numbers, "95");
        EXPECT_FALSE(Has(numbers, "32")) << "page 1 is not printed";
    }
    EXPECT_EQ(second, 2);
    EXPECT_EQ(third, 2);
}

TEST_F(SumbrantPreFormTest, CentredThenShiftedByALineHeightStandsLeftAgain) {
    Preview([&] { return form->PrintTableFromMemory(record, columns, oneRow, nullptr, "", true); }, [&](TPreForm& f) {
        auto& position = test::Find<QComboBox>(f, "BBWZ");
        test::Choose(f, "BBWZ", Gb("居中"));
        // Read after the choice, since choosing 居中 is what moves the left edge.
        const int centred = f.Pages().geometry.leftEdge;
        const int line = f.Pages().geometry.lineHeight;
        // Ensures there is room for a full step to the left, so the shift cannot be cut short at
        // the edge.
        ASSERT_GT(centred, line);
        // If the two measures were equal, the checks below could not tell a shift by a line height
        // from one by a character width.
        ASSERT_NE(line, f.Pages().geometry.charWidth);
        test::Click(f, "PLeft");
        // A shifted table is no longer centred, so the position box must fall back to left.
        EXPECT_EQ(position.currentIndex(), kTableLeft);
        EXPECT_EQ(f.Pages().geometry.leftEdge, centred - line);
        test::Click(f, "PRight");
        test::Click(f, "PRight");
        // One step left and two right leave one step right of the centre: from 100 with a line of
        // 20, the edge goes to 80, 100 and 120.
        EXPECT_EQ(f.Pages().geometry.leftEdge, centred + line);
    });
}

TEST_F(SumbrantPreFormTest, ChangedTitlesPrintAndTheCallersRecordStaysAsItWas) {
    record.MainTitle = Gb("原来的标题");
    ASSERT_EQ(Preview([&] { return form->PrintTableFromMemory(record, columns, oneRow, nullptr, "", true); },
                      [&](TPreForm& f) {
                          // Scripted before the click, because the click opens the title dialog
                          // and the script has to be waiting for it.
                          dialogs.OnForm("TXGBT", [](ui::TForm& t) {
                              test::SetText(t, "BtZbt", Gb("改过的标题"));
                              test::Click(t, "OK");
                          });
                          test::Click(f, "XG_bt");
                          // Prints from the open preview, so the PDF shows the titles as edited
                          // there.
                          f.OKClick();
                      }),
              1);
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("改过的标题"), std::string::npos) << text;
    EXPECT_EQ(text.find("原来的标题"), std::string::npos);
    // The edit must reach only the form's own titles; a caller may go on using its record after
    // the preview.
    EXPECT_EQ(record.MainTitle, Gb("原来的标题"));
}

TEST_F(SumbrantPreFormTest, TablesOfOnePrintRunAreOneJobWithConsecutivePageNumbers) {
    PrintSettings settings;
    settings.copies = 1;
    settings.pageNumbering = 1;
    {
        // While the run is alive, the separate forms below print into one document instead of each
        // starting its own.
        print::PrintRun run;
        std::vector<HeaderRowItem> twoBlocks = {RowItem("甲", "1"), RowItem("@乙", "2")};
        for (std::vector<HeaderRowItem>* rows : {&twoBlocks, &oneRow}) {
            auto print = ui::NewForm<TPreForm>();
            print->ApplyPrintSettings(settings);
            ASSERT_EQ(print->PrintTableFromMemory(record, columns, *rows, nullptr, "", false), 1);
            // The caller carries the numbering on: the first table has two row blocks and so two
            // pages, which makes the second start at 1 + 2 = 3.
            settings.pageNumbering += print->TotalPages();
        }
        // Finish ends the job, so it must come before the PDF is read.
        EXPECT_TRUE(run.Finish());
    }
    const std::vector<std::string> pages = test::PdfPages(pdf);
    ASSERT_EQ(pages.size(), 3U);
    for (int p = 0; p < 3; ++p) {
        std::string page = pages[static_cast<std::size_t>(p)];
        std::erase(page, ' ');
        EXPECT_NE(page.find("第" + std::to_string(p + 1) + "页"), std::string::npos) << page;
    }
}

// Printing to a PDF file the person named: a table printed alone (its file asked, the one named
// in the set-up proposed), then a run of two tables; the run asks once for its file and the
// first document stays as it was.
TEST_F(SumbrantPreFormTest, APrintAfterAPdfWasWrittenAsksForItsOwnFile) {
    const std::filesystem::path first = machine.Drive('C') / "first.pdf";
    const std::filesystem::path run = machine.Drive('C') / "run.pdf";
    // An empty path takes back the fixed output file set by the fixture; with it in place no file
    // would be asked for.
    print::PrintIntoFile(print::SharedPrinter(), {});
    // Answers are queued before the print that uses them: first the printer set-up, then the file
    // question.
    dialogs.AnswerPrinterSetup(true, [&](QPrinter& p) { p.setOutputFileName(QString::fromStdString(first.string())); });
    dialogs.AnswerFile(Gb("C:\\first.pdf"));
    record.MainTitle = Gb("甲表");
    ASSERT_EQ(form->PrintTableFromMemory(record, columns, oneRow, nullptr, "", false), 1);

    // A single answer for two tables: the run may ask only once.
    dialogs.AnswerFile(Gb("C:\\run.pdf"));
    {
        print::PrintRun job;
        for (const char* title : {"乙表", "丙表"}) {
            record.MainTitle = Gb(title);
            auto print = ui::NewForm<TPreForm>();
            ASSERT_EQ(print->PrintTableFromMemory(record, columns, oneRow, nullptr, "", false), 1);
        }
        EXPECT_TRUE(job.Finish());
    }
    // One printer set-up and two file questions. A question for each table of the run would make
    // four.
    ASSERT_EQ(dialogs.Dialogs().size(), 3U);
    EXPECT_EQ(dialogs.Dialogs()[1].kind, test::DialogKind::Save);
    EXPECT_EQ(dialogs.Dialogs()[1].fileName, "first.pdf") << "the file named in the set-up, asked";
    EXPECT_EQ(dialogs.Dialogs()[2].kind, test::DialogKind::Save);
    // The proposed name moves on from first.pdf to first1.pdf, so accepting it would not replace
    // the document just written.
    EXPECT_EQ(dialogs.Dialogs()[2].fileName, "first1.pdf");

    std::string firstText = test::PdfText(first);
    std::string runText = test::PdfText(run);
    std::erase(firstText, ' ');
    std::erase(runText, ' ');
    EXPECT_NE(firstText.find("甲表"), std::string::npos);
    EXPECT_EQ(firstText.find("乙表"), std::string::npos);
    EXPECT_NE(runText.find("乙表"), std::string::npos);
    EXPECT_NE(runText.find("丙表"), std::string::npos);
    // Two tables of one page each.
    EXPECT_EQ(test::PdfPageCount(run), 2);
}

TEST_F(SumbrantPreFormTest, RulingStyleFivePrintsTheBodyValuesAlone) {
    PrintSettings settings;
    settings.copies = 1;
    settings.rulingStyle = kRulingDataOnly;
    form->ApplyPrintSettings(settings);
    // Both columns are N and take a value. The test looks for 8.5 because it falls in the column
    // declared with one decimal.
    const TPreForm::ValueRows values = {{7.5, 8.5}};
    ASSERT_EQ(form->PrintTableFromMemory(record, columns, oneRow, &values, "", false), 1);
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("8.5"), std::string::npos);
    // The title and the column captions must both be missing, while the value above is still
    // printed.
    EXPECT_EQ(text.find("汇总表"), std::string::npos);
    EXPECT_EQ(text.find("数值"), std::string::npos);
}

TEST_F(SumbrantPreFormTest, ThePrintedHeaderEditorsModeAndItsEditsLaidOutAgain) {
    struct Case {
        const char* attribs;
        int mode;
        const char* after;
    };
    // Mode 30 needs a W first and no C anywhere: WNV qualifies, NWV fails on its first item, WCN
    // on its C, and an empty list on having no first item. The call also turns V into L in the
    // items themselves.
    const Case cases[] = {{"WNV", 30, "WNL"}, {"NWV", 50, "NWL"}, {"WCN", 50, "WCN"}, {"", 50, ""}};
    for (const Case& c : cases) {
        std::vector<HeaderColumnItem> items;
        for (const char* a = c.attribs; *a != 0; ++a) items.push_back(ColumnItem("栏", 1, *a, 8));
        // Must run before `after` is collected, since it changes the attributes in place.
        EXPECT_EQ(PrintedHeaderMode(items), c.mode) << c.attribs;
        std::string after;
        for (const HeaderColumnItem& item : items) after += item.Attrib;
        EXPECT_EQ(after, c.after);
    }

    // No editor yet: 改横表头 is disabled.
    Preview([&] { return form->PrintTableFromMemory(record, columns, oneRow, nullptr, "", true); },
            [&](TPreForm& f) { EXPECT_FALSE(test::FindControl(f, "XG_hbt").isEnabled()); });

    int asked = 0;
    // Mode 50 is expected because `columns` starts with an N. Returning false means the edit was
    // abandoned; returning true makes the preview take the changed items.
    HeaderEditor() = [&](int mode, std::vector<HeaderColumnItem>& items) {
        EXPECT_EQ(mode, 50);
        if (++asked == 1) return false;  // the first edit is abandoned
        items[1].Caption = "@" + items[1].Caption;  // a column page break before the second column
        return true;
    };
    // A new form made with the hook set; `form` was made in SetUp without one.
    auto editing = ui::NewForm<TPreForm>();
    Preview([&] { return editing->PrintTableFromMemory(record, columns, oneRow, nullptr, "", true); },
            [&](TPreForm& f) {
                EXPECT_TRUE(test::FindControl(f, "XG_hbt").isEnabled());
                test::Click(f, "XG_hbt");
                EXPECT_EQ(f.TotalPages(), 1) << "abandoned: laid out as before";
                test::Click(f, "XG_hbt");
                // The "@" splits the two columns over two column pages, and with a single row
                // block that makes 2 pages.
                EXPECT_EQ(f.TotalPages(), 2);
                // The end of the print range must follow the new page count, or Enter would leave
                // out the added page.
                EXPECT_EQ(test::Find<TUpDown>(f, "En_Page").Position(), 2);
            });
    EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace qv::sumbrant
