// Pages of a report table drawn on a recording canvas: the body by column kind, the column
// numbers, foot text by column page, the page numbers in titles and footers, both title blocks
// with the unit's heading box, every ruling style and the geometry of the set-up.

#include "printing/pagelayout/TablePages.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>

#include "codelib/CodeMeaningFile.h"
#include "core/context/TaskContext.h"
#include "core/layout/CodeStructure.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "printing/pagelayout/tests/RecordingCanvas.h"
#include "testing/EachReadFailing.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::ColumnItem;
using qv::test::RowItem;

// Each test fills the table through UseTable, changes what it is about in `pages`, renders, and
// then searches the canvas for texts and rules. The order matters: UseTable replaces the record,
// columns, rows, page layouts and values of `pages`, so changes to those come after it.
class TablePagesTest : public qv::test::MachineRootTest {
protected:
    void SetUp() override {
        qv::test::MachineRootTest::SetUp();
        qv::test::MakeUnitTaskCurrent(3);
        pages.options.bodyFont = {Gb("宋体"), -13};
        pages.options.mainFont = {Gb("宋体"), -24, true};
        pages.options.subFont = {Gb("宋体"), -19, true};
        pages.yearText = "2004";
        pages.period = 3;
    }

    // One column page of one group over every item, one row block over every row item.
    void UseTable(std::vector<qv::HeaderColumnItem> c, std::vector<qv::HeaderRowItem> r, char structure = 'N') {
        // After these moves c and r no longer hold the items, so all counts below are taken from
        // the members.
        columns = std::move(c);
        rows = std::move(r);
        pages.record = qv::test::BaseTable("表[]", static_cast<int>(rows.size()), 3, structure);
        pages.columns = columns;
        pages.rows = rows;
        // Items count from 1: {1, 1, n} is group 1 running from item 1 to item n, both included.
        // The row blocks below follow the same pattern.
        pages.columnPages = {ColumnPageLayout{{ColumnGroup{1, 1, static_cast<int>(columns.size())}}}};
        pages.rowBlocks = {RowBlockLayout{static_cast<int>(rows.size()), {RowSubBlock{1, 1, static_cast<int>(rows.size())}}}};
        // The rows are taken as `values` stands now, so a test assigns `values` before it calls
        // UseTable, or sets valueRows again afterwards.
        pages.valueRows = values;
    }

    void Render() {
        // The set-up runs again on each call. Tests that want to render with the set-up they
        // already have call RenderPages themselves.
        pages.PreparePrintJob();
        pages.RenderPages(1, pages.TotalPages());
    }

    std::string WriteFootText(const std::string& gbText) {
        const std::string path = std::string(qv::Context().TempFolder) + "FOOT.TXT";
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before a render opens it. Binary mode keeps the \r\n line ends as given.
        std::ofstream(qv::files::ToHostPath(path).path, std::ios::binary) << gbText;
        return path;
    }

    test::RecordingCanvas canvas;
    // Declared after `canvas`, because members are built in order and `pages` is given the canvas
    // when it is made.
    TablePages pages{canvas};
    std::vector<qv::HeaderColumnItem> columns;
    std::vector<qv::HeaderRowItem> rows;
    std::vector<std::vector<double>> values;
    qv::test::MessageScript messages;
};

TEST_F(TablePagesTest, BodyPrintsEachColumnKindAsItsRowsAndWidthsAllow) {
    // Each row has four values for the four data columns 甲, 乙, 丙 and 丁; the 'W' and 'L' columns
    // take none. So 12345.6 belongs to the column of width 4 and -5 to the 'V' column.
    values = {{0.000009, 12345.6, -5, 1234567.891}, {-0.000009, 1.26, 7, 1234.5}, {3, 4, 5, 6}};
    UseTable({ColumnItem("项目", 1, 'W', 12), ColumnItem("行次", 1, 'L', 4), ColumnItem("甲", 1, 'F', 10, 2),
              ColumnItem("乙", 1, 'N', 4, 1), ColumnItem("丙", 1, 'V', 6), ColumnItem("丁", 1, 'F', 10, 2)},
             {RowItem("!#收入", "1"), RowItem("@合计", "2"), RowItem("说明", "0")});
    Render();
    auto has = [&](const std::string& text) { return !canvas.Find(text).empty(); };
    // With separators the number would be "1,234,567.89", 12 characters in a width of 10; without
    // them it is exactly 10. The 1234.5 below it needs 8 characters with its comma and keeps it.
    EXPECT_TRUE(has("1234567.89")) << "the separated form would not fit";
    EXPECT_TRUE(has("1,234.50"));
    EXPECT_TRUE(has("'")) << "12345.6 in a width of 4";
    EXPECT_TRUE(has("1.3")) << "1 decimal";
    EXPECT_TRUE(has("7"));
    EXPECT_FALSE(has("-5")) << "V prints no negative value";
    EXPECT_FALSE(has("0.00")) << "magnitudes below 0.00001 print blank";
    EXPECT_TRUE(has(Gb("收入"))) << "marks dropped";
    EXPECT_TRUE(has(Gb("合计")));
    EXPECT_TRUE(has(Gb("说明")));
    EXPECT_FALSE(has("3")) << "a row without values prints none, and its row number neither";
    EXPECT_FALSE(has("0"));
    // The row number is centred in its column: right-aligned in (1 + 4 + 1) / 2 characters.
    EXPECT_EQ(canvas.Find("1")[0].text, "  1");
}

TEST_F(TablePagesTest, RowsAndColumnsBeyondTheValuesGivenPrintBlank) {
    // One value for a table of two rows and two data columns: three of the four cells lie outside
    // what was given.
    values = {{1.5}};
    UseTable({ColumnItem("项目", 1, 'W', 12), ColumnItem("甲", 1, 'N', 8, 1), ColumnItem("乙", 1, 'N', 8, 1)},
             {RowItem("一", "1"), RowItem("二", "2")});
    Render();
    EXPECT_EQ(canvas.Find("1.5").size(), 1U);
    std::size_t numbers = 0;
    // Both data columns have one decimal, so a printed value would contain a point; counting the
    // points finds values in any cell.
    for (const auto& t : canvas.texts) numbers += t.text.find('.') != std::string::npos ? 1 : 0;
    EXPECT_EQ(numbers, 1U);
}

TEST_F(TablePagesTest, StructureYPrintsColumnNumbersUnderTheDataColumns) {
    UseTable({ColumnItem("项目", 1, 'W', 12), ColumnItem("行次", 1, 'L', 4), ColumnItem("甲", 1, 'N', 8),
              ColumnItem("乙", 1, 'F', 8), ColumnItem("丙", 1, 'V', 8)},
             {RowItem("一", "1")}, 'Y');
    // With no values on the page, the digits found below are column numbers or row numbers.
    pages.valuesPresent = false;
    Render();
    const auto one = canvas.Find("1");
    const auto two = canvas.Find("2");
    const auto three = canvas.Find("3");
    ASSERT_EQ(two.size(), 1U);
    ASSERT_EQ(three.size(), 1U);
    EXPECT_EQ(two[0].y, three[0].y);
    EXPECT_LT(two[0].x, three[0].x);
    // "1" twice: the first data column's number and the row number of row 1, one row lower.
    ASSERT_EQ(one.size(), 2U);
    // Texts are kept in drawing order, so one[0] comes from the number row, which is drawn before
    // the body row below it.
    EXPECT_EQ(one[0].y, two[0].y);
    EXPECT_GT(one[1].y, one[0].y);
}

// A floating table's records: its name (C) and ordinal (V) fields label the rows, so the number
// row leaves them blank and numbers the value columns from 1; otherwise every data field counts.
TEST_F(TablePagesTest, TheNumberRowLeavesAFloatingRecordsLabelsBlank) {
    struct Case {
        int labels;
        std::vector<std::string> numbers;
    };
    // With two label fields the first two columns stay blank and 甲 and 乙 get 1 and 2; with none
    // the four columns are numbered 1 to 4. There is no 'L' column, so the row's own number "1"
    // does not turn up among the digits.
    for (const Case& c : {Case{2, {"1", "2"}}, Case{0, {"1", "2", "3", "4"}}}) {
        SCOPED_TRACE(c.labels);
        canvas.texts.clear();
        UseTable({ColumnItem("名称", 1, 'C', 12), ColumnItem("序号", 1, 'V', 4), ColumnItem("甲", 1, 'N', 8),
                  ColumnItem("乙", 1, 'F', 8)},
                 {RowItem("一", "1")}, 'Y');
        pages.valuesPresent = false;
        pages.labelFields = c.labels;
        Render();
        std::vector<std::pair<int, std::string>> row;
        for (const char* n : {"1", "2", "3", "4"}) {
            for (const auto& t : canvas.Find(n)) row.emplace_back(t.x, n);
        }
        // Find was asked digit by digit, so the pairs are in digit order; sorting by x puts them
        // in the order they stand on the paper, which is what the expected lists describe.
        std::sort(row.begin(), row.end());
        std::vector<std::string> numbers;
        for (const auto& [x, n] : row) numbers.push_back(n);
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST_F(TablePagesTest, FootTextFollowsItsColumnPageAndOnlyTheFirstRowBlock) {
    UseTable({ColumnItem("项目", 1, 'W', 12), ColumnItem("甲", 1, 'N', 8), ColumnItem("@项目", 1, 'W', 12),
              ColumnItem("乙", 1, 'N', 8)},
             {RowItem("一", "1"), RowItem("@二", "2")});
    // Two column pages and two row blocks make four pages. The second column page takes items 3
    // and 4 and starts with its own caption column, "@项目".
    pages.columnPages = {ColumnPageLayout{{ColumnGroup{1, 1, 2}}}, ColumnPageLayout{{ColumnGroup{2, 3, 4}}}};
    pages.rowBlocks = {RowBlockLayout{1, {RowSubBlock{1, 1, 1}}}, RowBlockLayout{1, {RowSubBlock{2, 2, 2}}}};
    // Lines before the first mark belong to column page 1. The mark " p 2 :" is written with
    // blanks and a small letter to show that both are accepted. P99999 names a column page the
    // table does not have, so what follows it, the line of 2000 bytes included, has no page to go
    // to.
    pages.footTextPath = WriteFootText(Gb("第一页注\r\n// 注释\r\n p 2 :\r\n第二页注\r\nP99999:\r\n孤行\r\n") +
                                       std::string(2000, 'X') + "\r\n");
    pages.valuesPresent = false;
    Render();
    // An ASSERT, because the page numbers checked below mean nothing if the layout did not give
    // four pages.
    ASSERT_EQ(pages.TotalPages(), 4);
    const auto first = canvas.Find(Gb("第一页注"));
    const auto second = canvas.Find(Gb("第二页注"));
    ASSERT_EQ(first.size(), 1U);
    ASSERT_EQ(second.size(), 1U);
    EXPECT_EQ(first[0].page, 1) << "column page 1, row block 1";
    EXPECT_EQ(second[0].page, 3) << "column page 2, row block 1: pages run down the row blocks first";
    EXPECT_TRUE(canvas.Find(Gb("孤行")).empty());
    EXPECT_TRUE(canvas.Find(Gb("注释")).empty());
}

// A foot text whose read fails, at whichever read, stops the render and names the file: a page
// without its foot text is not printed as if there were none.
TEST_F(TablePagesTest, AFootTextThatDoesNotReadStopsTheRender) {
    UseTable({ColumnItem("项目", 1, 'W', 12), ColumnItem("甲", 1, 'N', 8)}, {RowItem("一", "1")});
    pages.footTextPath = WriteFootText(Gb("表注\r\n"));
    pages.valuesPresent = false;
    // The first function checks a render whose reads work, the second a render in which a read has
    // failed. The result counts the reads that were failed; at 0 the second function would have
    // proved nothing, hence the check on it below.
    const int reads = qv::test::FailEachReadInTurn(
        [&] {
            Render();
            EXPECT_FALSE(pages.unread);
            EXPECT_EQ(canvas.Find(Gb("表注")).size(), 1U);
        },
        [&](int) {
            Render();
            EXPECT_TRUE(pages.unread);
            EXPECT_EQ(pages.unreadFile, pages.footTextPath);
        });
    EXPECT_GT(reads, 0);
    // The state left by the failed renders must not stick: both the flag and the file name are
    // expected to be reset by a render that reads.
    Render();
    EXPECT_FALSE(pages.unread) << "a render that reads is whole again";
    EXPECT_TRUE(pages.unreadFile.empty());
}

TEST_F(TablePagesTest, TitlesOfTenColumnPagesCountInChineseNumerals) {
    std::vector<qv::HeaderColumnItem> items;
    // Each page gets a caption column and a value column, so the 20 items lie in pairs in the
    // order of the pages.
    for (int page = 0; page < 10; ++page) {
        items.push_back(ColumnItem(page == 0 ? "项目" : "@项目", 1, 'W', 8));
        items.push_back(ColumnItem("值", 1, 'N', 8));
    }
    UseTable(items, {RowItem("一", "1")});
    pages.columnPages.clear();
    // For `page` from 0 the items are 2 * page + 1 and 2 * page + 2: page 0 takes items 1 and 2,
    // page 9 takes 19 and 20.
    for (int page = 0; page < 10; ++page) pages.columnPages.push_back({{ColumnGroup{page + 1, 2 * page + 1, 2 * page + 2}}});
    pages.valuesPresent = false;
    Render();
    // The table is titled "表[]", and the brackets come out holding the numeral of the column page.
    // Ten is written 一十, with the leading one.
    const char* expected[] = {"表(一)", "表(二)", "表(三)", "表(四)", "表(五)", "表(六)", "表(七)", "表(八)", "表(九)", "表(一十)"};
    for (int page = 0; page < 10; ++page) {
        const auto found = canvas.Find(Gb(expected[page]));
        ASSERT_EQ(found.size(), 1U) << expected[page];
        EXPECT_EQ(found[0].page, page + 1);
    }
}

TEST_F(TablePagesTest, FooterNumbersPagesFromTheFirstPageNumberWithTheDate) {
    UseTable({ColumnItem("项目", 1, 'W', 12), ColumnItem("甲", 1, 'N', 8)}, {RowItem("一", "1"), RowItem("@二", "2")});
    // One row to each block, so the table runs over two pages and the footer can be seen counting
    // on from 7 to 8.
    pages.rowBlocks = {RowBlockLayout{1, {RowSubBlock{1, 1, 1}}}, RowBlockLayout{1, {RowSubBlock{2, 2, 2}}}};
    pages.options.firstPageNumber = 7;
    pages.options.pageNumberPosition = kPageNumberLeft;
    pages.options.datePosition = kDateBottomLeft;
    pages.options.date = "2004-3-7";
    Render();
    const auto seven = canvas.Find(Gb("第 7 页"));
    const auto eight = canvas.Find(Gb("第 8 页"));
    ASSERT_EQ(seven.size(), 1U);
    ASSERT_EQ(eight.size(), 1U);
    EXPECT_EQ(eight[0].page, 2);
    const auto dates = canvas.Find("2004-3-7");
    ASSERT_EQ(dates.size(), 2U);
    EXPECT_EQ(dates[0].y, seven[0].y);
    // "第 7 页" is 7 bytes in GB2312, two for each Chinese character and one for each blank and
    // digit. Unpadded, it puts the date 7 + 1 = 8 character widths from the left edge; taking the
    // size from the recorded text keeps the sum right if it is padded.
    EXPECT_EQ(dates[0].x, pages.geometry.leftEdge + (static_cast<int>(seven[0].text.size()) + 1) * pages.geometry.charWidth)
        << "after the page number when both are bottom left";
}

TEST_F(TablePagesTest, EveryRulingStyleDrawsItsRules) {
    struct Case {
        int style;
        bool sides;
        bool rowLines;
        bool allColumnLines;
    };
    // The columns after the style say whether the outer sides are ruled, whether thin rules stand
    // between the rows, and whether the inner column rules run through the body.
    const Case cases[] = {{kRulingClosed, true, true, true},     {kRulingOpen, false, true, true},
                          {kRulingClosedNoRows, true, false, true}, {kRulingOpenNoRows, false, false, true},
                          {kRulingNone, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // UseTable does not touch the canvas, so without this the rules of the style before would
        // be counted again.
        canvas.Clear();
        UseTable({ColumnItem("项目", 1, 'W', 12), ColumnItem("甲", 1, 'N', 8), ColumnItem("乙", 1, 'N', 8)},
                 {RowItem("一", "1"), RowItem("二", "2"), RowItem("三", "3")}, 'Y');
        pages.valuesPresent = false;
        pages.options.rulingStyle = c.style;
        Render();
        const auto& b = pages.geometry.boundaries;
        // The boundaries are offsets from the left edge: the first and the last are the table's
        // sides, and b[1] lies between the first two columns.
        const int left = pages.geometry.leftEdge + b.front();
        const int right = pages.geometry.leftEdge + b.back();
        const int inner = pages.geometry.leftEdge + b[1];
        int sides = 0, thinRows = 0, longestInner = 0;
        for (const auto& line : canvas.lines) {
            if (line.Vertical() && (line.x1 == left || line.x1 == right)) ++sides;
            // A rule between rows is told from other horizontal rules by its pen of 1 and by
            // reaching from side to side; three rows have two gaps between them.
            if (line.Horizontal() && line.pen == 1 && line.x1 == left && line.x2 == right) ++thinRows;
            // The length is taken as y2 - y1, which counts rules drawn from the top down.
            if (line.Vertical() && line.x1 == inner) longestInner = std::max(longestInner, line.y2 - line.y1);
        }
        EXPECT_EQ(sides > 0, c.sides);
        EXPECT_EQ(thinRows, c.rowLines ? 2 : 0) << "between the 3 rows";
        const int row = pages.geometry.lineHeight + pages.geometry.rowGap;
        // A piece no longer than one row does not count as a column rule through the body, so
        // short pieces may still be there in the style without rules.
        EXPECT_EQ(longestInner > row, c.allColumnLines);
    }
}

TEST_F(TablePagesTest, DataOnlyPrintsTheValuesAtTheirPlacesAndNothingElse) {
    values = {{12.5}};
    UseTable({ColumnItem("项目", 1, 'W', 12), ColumnItem("甲", 1, 'N', 8, 1)}, {RowItem("收入", "1")}, 'Y');
    pages.footTextPath = WriteFootText(Gb("注\r\n"));
    // The full render comes first to learn where the value stands. The second differs from it in
    // the ruling style alone, so its value must land on the same spot although the header, the
    // rules and the foot text are left out.
    Render();
    const auto full = canvas.Find("12.5");
    ASSERT_EQ(full.size(), 1U);
    canvas.Clear();
    pages.options.rulingStyle = kRulingDataOnly;
    Render();
    EXPECT_TRUE(canvas.lines.empty());
    EXPECT_TRUE(canvas.Find(Gb("表")).empty());
    EXPECT_TRUE(canvas.Find(Gb("注")).empty());
    const auto only = canvas.Find("12.5");
    ASSERT_EQ(only.size(), 1U);
    EXPECT_EQ(only[0].x, full[0].x);
    EXPECT_EQ(only[0].y, full[0].y);
}

TEST_F(TablePagesTest, ABlockWithoutRowsDrawsNoBody) {
    UseTable({ColumnItem("项目", 1, 'W', 12), ColumnItem("甲", 1, 'N', 8)}, {});
    pages.rows = {};
    // UseTable made a block whose sub-block runs from row 1 to row 0; here it is replaced by one
    // with no sub-blocks.
    pages.rowBlocks = {RowBlockLayout{0, {}}};
    pages.record.Structure = 'N';
    Render();
    EXPECT_EQ(pages.geometry.rowGap, 0);
    EXPECT_FALSE(canvas.Find(Gb("项目")).empty()) << "the header is still drawn";
}

TEST_F(TablePagesTest, SetUpFitsTheWidestPageWithAnEvenLineHeight) {
    UseTable({ColumnItem("项目", 1, 'W', 40), ColumnItem("甲", 1, 'N', 40), ColumnItem("@项目", 1, 'W', 10),
              ColumnItem("乙", 1, 'N', 10)},
             {RowItem("一", "1")});
    canvas.width = 3000;
    pages.PreparePrintJob();
    const PageGeometry& g = pages.geometry;
    // The two columns of 40 take 42 each with their separators, and 2 more are added: 86. The
    // columns of 10 that start at "@项目" add nothing to the widest.
    EXPECT_EQ(g.widest, 2 + 42 + 42);
    EXPECT_EQ(g.lineHeight, 2 * g.charWidth);
    // 87 characters have to fit in 3000: 87 * 34 = 2958 does and 87 * 35 = 3045 does not, so the
    // character width is 34, the line height 68 and the top edge 136.
    EXPECT_LE((g.widest + 1) * g.charWidth, canvas.width);
    EXPECT_GT((g.widest + 1) * (g.charWidth + 1), canvas.width) << "as wide as the page allows";
    EXPECT_EQ(g.topEdge, 2 * g.lineHeight);
    EXPECT_EQ(canvas.pages, 0) << "the set-up page is discarded";
}

TEST_F(TablePagesTest, DataFilePagesTakeRowsPerPageAndRunAcrossColumnPagesFirst) {
    UseTable({ColumnItem("序", 1, 'N', 8), ColumnItem("@值", 1, 'N', 8)}, {});
    pages.rows = {};
    pages.columnPages = {ColumnPageLayout{{ColumnGroup{1, 1, 1}}}, ColumnPageLayout{{ColumnGroup{2, 2, 2}}}};
    pages.rowsPerPage = 23;
    // 45 records at 23 to a page fill two pages, of 23 and 22 rows; with two column pages that
    // makes four. Here both column pages of the same rows come before the next rows, while a table
    // with row blocks finishes its blocks first.
    pages.recordCount = 45;
    Render();
    EXPECT_EQ(pages.TotalPages(), 4);
    EXPECT_EQ(canvas.pages, 4);
    EXPECT_EQ(canvas.Find(Gb("序")).front().page, 1);
    EXPECT_EQ(canvas.Find(Gb("值")).front().page, 2) << "the second column page of rows 1..23";
}

// Each record is read once for its row, and a file changed between renders is read anew; a
// record cut short by damage, or one whose read fails, prints nothing of itself and stops the
// render, which says so.
TEST_F(TablePagesTest, DataFileRowsGiveTheirFieldsAndARecordThatDidNotReadStopsTheRender) {
    // First and Last are byte positions counted from 1: the code takes bytes 1 to 9 of the record,
    // and the value, a double, bytes 10 to 17.
    std::vector<qv::FieldDescriptor> fields(2);
    fields[0].Type = 1;
    fields[0].Width = 8;
    fields[0].First = 1;
    fields[0].Last = 9;
    fields[1].Type = 6;
    fields[1].Width = 12;
    fields[1].First = 10;
    fields[1].Last = 17;
    const auto write = [&](const std::string& name, double base) {
        // The record length of 17 has to match the last byte of the second field. The file object
        // ends with each call of the lambda, before the file is cut or opened again.
        qv::r_open file(name, qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, 17, qv::Context().TempFolder);
        file.WriteFields(2, fields.data());
        for (int r = 1; r <= 3; ++r) {
            // Filled with zeros first, so the bytes after the two-character code hold nothing left
            // over.
            std::vector<std::uint8_t> record(17, 0);
            const std::string code = "U" + std::to_string(r);
            std::copy(code.begin(), code.end(), record.begin());
            // Offset 9 is byte 10 counted from 1. The values are base + r: 11.5, 12.5 and 13.5 in
            // A.DBF, and 21.5, 22.5 and 23.5 in B.DBF.
            qv::le::PutDouble(record.data() + 9, base + r);
            file.WriteRecord(r, record.data());
        }
    };
    write("A.DBF", 10.5);
    write("B.DBF", 20.5);
    // B's last record loses its value's bytes.
    const auto b = qv::files::ToHostPath(qv::Context().TempFolder + "B.DBF").path;
    // Six bytes less leave the third record with 11 of its 17: the code "U3" is whole, but two
    // bytes of the value remain. The row must still not print, not even its code.
    std::filesystem::resize_file(b, std::filesystem::file_size(b) - 6);

    UseTable({ColumnItem("代码", 1, 'C', 8), ColumnItem("数值", 1, 'N', 10, 1)}, {});
    pages.rows = {};
    pages.rowsPerPage = 10;
    pages.recordCount = 3;
    pages.dataFields = fields;
    qv::r_open file(qv::Context().TempFolder + "A.DBF", "", qv::kAccessRead);
    // The pages get the address of `file`, so opening another file through the same object below
    // changes what they read.
    pages.dataFile = &file;
    Render();
    for (const char* text : {"U1", "U2", "U3", "11.5", "12.5", "13.5"}) EXPECT_EQ(canvas.Find(text).size(), 1U) << text;
    EXPECT_FALSE(pages.unread);

    // The second record's read fails.
    canvas.Clear();
    // Each record is read once, so the second read of the render is that of record 2. RenderPages
    // is called directly to keep the set-up out of the count.
    qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, 2);
    pages.RenderPages(1, pages.TotalPages());
    // Cleared before the checks, so that the fault cannot reach the reads of the next render.
    qv::files::FaultInjector::Clear();
    EXPECT_TRUE(pages.unread);
    EXPECT_TRUE(canvas.Find("U2").empty());
    EXPECT_TRUE(canvas.Find("12.5").empty());
    canvas.Clear();
    Render();
    EXPECT_FALSE(pages.unread) << "the next render starts over";

    canvas.Clear();
    // An ASSERT, because after a failed open the checks below would say nothing about the cut
    // record.
    ASSERT_GT(file.Open(qv::Context().TempFolder + "B.DBF", "", qv::kAccessRead), 0);
    pages.RenderPages(1, pages.TotalPages());
    EXPECT_TRUE(pages.unread);
    // The rows before the damage are printed as usual; the render stops at the third record and
    // not before.
    for (const char* text : {"U1", "U2", "21.5", "22.5"}) EXPECT_EQ(canvas.Find(text).size(), 1U) << text;
    EXPECT_TRUE(canvas.Find("13.5").empty()) << "nothing of the file read before";
    EXPECT_TRUE(canvas.Find("U3").empty()) << "nothing of the cut record";
    EXPECT_TRUE(canvas.Find("23.5").empty());
}

TEST_F(TablePagesTest, DamagedHeaderItemsNeverCrashOrReadOutside) {
    std::mt19937 random(99);
    messages.AcceptNotices();
    for (int round = 0; round < 60; ++round) {
        std::vector<qv::HeaderColumnItem> items;
        // The first round takes 500 columns, the others 1 to 99, with levels, widths and kinds
        // drawn from lists that mix valid and impossible ones.
        const int count = round == 0 ? 500 : 1 + static_cast<int>(random() % 99);
        const int levels[] = {0, 1, 2, 99, -3};
        const int widths[] = {0, -7, 8, 30000, 2};
        const char attribs[] = {'W', 'L', 'Z', 'F', 'N', 'V', 'C', 'X'};
        for (int i = 0; i < count; ++i) {
            qv::HeaderColumnItem item = ColumnItem("项", levels[random() % 5], attribs[random() % 8], widths[random() % 5], 9);
            item.Caption = std::string(40, static_cast<char>(0xB0));  // a caption cut inside a character
            items.push_back(item);
        }
        UseTable(items, {RowItem("一", "1"), RowItem("二", "0")}, 'Y');
        // Groups that run past the items and data columns past the values.
        pages.columnPages = {ColumnPageLayout{{ColumnGroup{1, 1, count + 5}, ColumnGroup{900, count - 1, count + 9}}}};
        values = {{1.0, 2.0}};
        // `values` was changed after UseTable had taken it, so it is handed over again. It has one
        // row of two values, fewer than the two table rows and most column counts ask for.
        pages.valueRows = values;
        canvas.Clear();
        // Nothing is checked after the render: returning from each round is the result.
        Render();
    }
}

// Adds a unit with a code and a name to the table fixture. A test writes the code structure before
// it calls DrawUnit, because DrawUnit reads it back and that decides which set of heading items is
// drawn.
class UnitHeadingTest : public TablePagesTest {
protected:
    void DrawUnit(const std::string& code) {
        // Reset in full, since a test may call DrawUnit several times. The code lies in bytes 1 to
        // 11 and the name in bytes 12 to 32, each field one byte longer than its width.
        unitFields[0] = qv::FieldDescriptor{};
        unitFields[0].Type = 1;
        unitFields[0].Width = 10;
        unitFields[0].First = 1;
        unitFields[0].Last = 11;
        unitFields[1] = unitFields[0];
        unitFields[1].Width = 20;
        unitFields[1].First = 12;
        unitFields[1].Last = 32;
        // 32 zero bytes, up to the Last of the name field; this also wipes the code and name of an
        // earlier call.
        unitRecord.assign(32, 0);
        std::copy(code.begin(), code.end(), unitRecord.begin());
        const std::string name = Gb("星光厂");
        // Offset 11 is byte 12 counted from 1, where the name field starts.
        std::copy(name.begin(), name.end(), unitRecord.begin() + 11);
        UseTable({ColumnItem("项目", 1, 'W', 40), ColumnItem("甲", 1, 'N', 40)}, {RowItem("一", "1")});
        // Set after UseTable, which replaces the whole record.
        pages.record.ReportNumber = Gb("企01表");
        pages.record.MoneyUnit = Gb("元");
        pages.hasUnit = true;
        pages.unitCodes = qv::ReadCodeStructure(qv::kAccessRead, 2);
        pages.unitRecord = unitRecord;
        pages.unitFields = unitFields;
        pages.valuesPresent = false;
        Render();
    }
    std::vector<std::uint8_t> unitRecord;
    std::vector<qv::FieldDescriptor> unitFields = std::vector<qv::FieldDescriptor>(2);
};

TEST_F(UnitHeadingTest, SetAShowsTheCodeSplitAtItsEnumerablePart) {
    // The code is 10 wide with 6 enumerable digits, so the box asks for the left 6 and the right
    // 10 - 6 = 4 characters. For the six-character "110101" the left part is the whole code and
    // the right part "0101"; the two overlap because the code is not padded to 10 first.
    qv::test::WriteCodeStructure({{"代码", 10, 6}, {"名称", 20, 0}});
    DrawUnit("110101");  // shorter than its declared 10 characters
    EXPECT_EQ(canvas.rectangles.size(), 1U);
    EXPECT_FALSE(canvas.Find(Gb("隶属地区(部门)")).empty());
    EXPECT_FALSE(canvas.Find(Gb("星光厂")).empty());
    EXPECT_FALSE(canvas.Find("110101").empty()) << "L$(Z1,6)";
    EXPECT_FALSE(canvas.Find("0101").empty()) << "R$(Z1,4): the code's own last characters";
    EXPECT_FALSE(canvas.Find(Gb("企01表")).empty());
    EXPECT_FALSE(canvas.Find(Gb("单位: 元")).empty());
    EXPECT_TRUE(canvas.Find(Gb("编制单位:")).empty()) << "no compiling-unit line on a unit table";
}

// Set A shows the meaning of the unit's region ($Z1). A meaning list that is there and did not
// read, or is damaged, stops the pages naming it (said as what it is); a missing one shows none.
TEST_F(UnitHeadingTest, AMeaningListThatDidNotReadStopsThePagesNamingIt) {
    // A structure with an enumerable part is needed here, as set B has no cell that looks up a
    // meaning.
    qv::test::WriteCodeStructure({{"代码", 10, 6}, {"名称", 20, 0}});
    ASSERT_EQ(qv::CodeMeaningFile::Write(1, {{"110101", Gb("东城区")}}).Result, qv::CodeMeaningSave::Saved);
    const std::string path = qv::Context().ParaFolder + "DMJG.001";
    // Kept so that the list can be put back after each case.
    const std::string whole = machine.ReadFile(path);
    // The sound list comes first: it shows that the meaning does reach the page, without which the
    // failing cases would prove little.
    DrawUnit("110101");
    EXPECT_FALSE(canvas.Find(Gb("东城区")).empty());
    EXPECT_FALSE(pages.unread);

    struct Case {
        const char* what;
        std::function<void()> spoil;
        bool damaged;
    };
    const Case cases[] = {
        {"cut", [&] { machine.WriteFile(path, whole.substr(0, whole.size() - 10)); }, true},
        {"it does not open",
         [&] { qv::files::FaultInjector::FailAt(qv::files::FileOp::Open, {machine.Host(path)}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        canvas.Clear();
        DrawUnit("110101");
        // The fault is cleared and the list written back before the checks, so each case starts
        // from a whole list however the one before ended.
        qv::files::FaultInjector::Clear();
        machine.WriteFile(path, whole);
        EXPECT_TRUE(pages.unread);
        EXPECT_EQ(pages.unreadFile, path);
        // A list that was cut counts as damaged, one that did not open as unread; the file is
        // named in both cases.
        EXPECT_EQ(pages.unreadFileDamaged, c.damaged);
    }

    ASSERT_TRUE(qv::files::RemoveFile(path));
    canvas.Clear();
    DrawUnit("110101");
    EXPECT_FALSE(pages.unread) << "no list: no meaning, no fault";
    EXPECT_FALSE(canvas.Find(Gb("星光厂")).empty());
}

TEST_F(UnitHeadingTest, SetBShowsNameAndCodeWhenTheCodeIsNotEnumerable) {
    // With 0 enumerable digits the code cannot be split into region and unit, which selects the
    // four-cell box with the name over the code.
    qv::test::WriteCodeStructure({{"代码", 10, 0}, {"名称", 20, 0}});
    DrawUnit("A01");
    EXPECT_TRUE(canvas.Find(Gb("隶属地区(部门)")).empty());
    // The label starts with four blanks that Find trims away; the blanks between its two
    // characters have to match.
    EXPECT_FALSE(canvas.Find(Gb("名    称")).empty());
    EXPECT_FALSE(canvas.Find("A01").empty());
    EXPECT_FALSE(canvas.Find(Gb("星光厂")).empty());
}

// A blank form of a narrow table (no unit): set A's box, 78 characters wide, is much wider than
// the table. It stays centred over the table and inside the paper, and so does the table.
TEST_F(UnitHeadingTest, ABoxWiderThanTheTableStaysOnThePaperCentredOverTheTable) {
    struct Case {
        const char* name;
        int position;
        int leftBlank;
        int pageWidth;
    };
    const Case cases[] = {{"left, automatic margin", kTableLeft, 0, 4800},
                          {"left, one blank character", kTableLeft, 1, 4800},
                          {"centred", kTableCentred, 0, 4800},
                          {"narrow paper", kTableLeft, 0, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.Clear();
        canvas.width = c.pageWidth;
        // The columns take 8 + 2 each, so the table is about a quarter as wide as the box.
        UseTable({ColumnItem("项目", 1, 'W', 8), ColumnItem("甲", 1, 'N', 8)}, {RowItem("一", "1")});
        pages.hasUnit = true;
        // With no record and no fields the code cells come out empty, while the labels and the box
        // are drawn as for a unit. No code structure is given either, which selects set A.
        pages.unitRecord = {};
        pages.unitFields = {};
        pages.valuesPresent = false;
        pages.options.tablePosition = c.position;
        pages.options.leftBlankCharacters = c.leftBlank;
        Render();
        ASSERT_EQ(canvas.rectangles.size(), 1U);
        const auto& box = canvas.rectangles[0];
        EXPECT_GE(box.x1, 0) << "the box starts inside the printable area";
        EXPECT_LE(box.x2, canvas.width) << "and ends inside it";
        const int cw = pages.geometry.charWidth;
        // The first row of set A has cells of 16, 20 and 36 characters, each with 2 more: 18 + 22
        // + 38 = 78.
        EXPECT_EQ(box.x2 - box.x1, 78 * cw);
        // The table's frame under it: its outer vertical rules.
        int tableLeft = canvas.width;
        int tableRight = 0;
        for (const auto& line : canvas.lines) {
            // Rules that start above the bottom of the box belong to the box itself and would
            // widen the table's measured edges.
            if (!line.Vertical() || line.y1 < box.y2) continue;
            tableLeft = std::min(tableLeft, line.x1);
            tableRight = std::max(tableRight, line.x1);
        }
        ASSERT_LT(tableLeft, tableRight);
        EXPECT_GE(tableLeft, box.x1);
        EXPECT_LE(tableRight, box.x2);
        // The midpoints may differ by up to two character widths, so a placement that is not
        // centred to the pixel still passes.
        EXPECT_LE(std::abs((box.x1 + box.x2) / 2 - (tableLeft + tableRight) / 2), 2 * cw) << "centred over the table";
    }
}

}  // namespace
}  // namespace orvenda
