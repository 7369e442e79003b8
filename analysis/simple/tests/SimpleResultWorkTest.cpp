// The simple-table editor's work without widgets, on results that generation wrote: the window
// shown and committed (an edit in the 40th row kept after scrolling, an empty last row cut; the
// window and the workbook read and written in blocks as each record reads alone, whatever the
// file's storage), the
// block commands, renumbering, a paste from a table of other columns, the clip file's rows over
// several records, the save that replaces the result only when written whole (and deletes it
// when no record is left), and damaged records and clip files read without reading or writing
// past a record.

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "analysis/simple/SimpleResultWork.h"
#include "analysis/simple/tests/SimpleTableFixture.h"
#include "core/clipfiles/ParaClipFile.h"
#include "core/helpers/PathHelpers.h"
#include "core/rowcol/THLYS.h"
#include "core/store/RecordFileFormat.h"
#include "platform/files/FileIo.h"
#include "platform/xlsx/XLSWrite.h"
#include "testing/SampleSize.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/XlsxCells.h"

namespace qv {
namespace {

using WorkRows = std::vector<std::vector<std::string>>;

// A grid of texts with a window into it, as the form's grid would hold it.
class ResultWorkCells : public ResultWindowCells {
public:
    int RowCount() const override { return rows; }
    int ColCount() const override { return cols; }
    int FixedRows() const override { return fixed; }
    int TopRow() const override { return top; }
    int LeftCol() const override { return left; }
    // A cell that was never set reads as empty, so a test fills only the cells it cares about. The
    // key is the column first, then the row.
    std::string Cell(int col, int row) const override {
        const auto at = texts.find({col, row});
        return at == texts.end() ? std::string() : at->second;
    }
    void SetCell(int col, int row, const std::string& text) override { texts[{col, row}] = text; }

    // Row 0 is the heading and column 0 holds the row numbers, so with top at 1 grid row n stands
    // for record n, and grid column c for the work's column c - 1.
    int rows = 2;
    int cols = 1;
    int fixed = 1;
    int top = 1;
    int left = 1;
    std::map<std::pair<int, int>, std::string> texts;
};

class SimpleResultWorkTest : public test::SimpleTableFixture {
protected:
    // Table 1 over the usual header produced from `units` units: "合    计" then the units.
    void Produce(int units, std::string_view stem = "QY") {
        // The table list, the header and the formula lines must all be in place before the run,
        // which reads them to make the result.
        WriteTables({SimpleTable()});
        WriteHeader(1);
        // The three lines fill the name, income and units. The row number column takes no line,
        // and the last column has none left, so it stays 0.00.
        WriteLines("JBBGETJG.001", {"[Z2]", "[#001]", "[#002]"});
        run.GenerateSimpleTables({1}, {WriteDatabase(stem, units)}, progress);
        // The items come before Open, because Open holds the file's record length against the
        // length they imply.
        work.SetItems(Header(1));
        ASSERT_EQ(work.Open(std::string(stem) + ".001"), SimpleResultWork::Opened::Yes);
        // The result has one record more than there are units, the total line first. The grid adds
        // its heading row and the row number column to that.
        cells.rows = cells.fixed + work.Count();
        cells.cols = static_cast<int>(work.Columns().size()) + 1;
    }
    static std::vector<HeaderColumnItem> Header(int table) {
        // Reads the header as the disk holds it, so a test can change an item and give the changed
        // list to another work object.
        r_open file(SimpleTableFileName(kSimpleHeaderStem, table), Context().JstjFolder, kAccessRead);
        std::vector<HeaderColumnItem> items;
        std::vector<std::uint8_t> bytes(kHeaderColumnItemLength);
        for (int i = 1; i <= file.RecordCount(); ++i) {
            EXPECT_EQ(file.ReadRecord(i, bytes.data()), kHeaderColumnItemLength);
            items.push_back(HeaderColumnItem::Decode(bytes.data()));
        }
        return items;
    }
    // The work copy's records as the grid shows them.
    WorkRows Shown() {
        // Record n becomes element n - 1, so Shown()[1] is record 2, the first unit. The texts are
        // turned into UTF-8 to compare with the literals here.
        WorkRows rows;
        for (int n = 1; n <= work.Count(); ++n) {
            const std::vector<std::uint8_t> record = work.Record(n);
            std::vector<std::string> row;
            for (int c = 0; c < static_cast<int>(work.Columns().size()); ++c) row.push_back(text::ToUtf8(work.Text(record, c)));
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& row : Shown()) names.push_back(row[0]);
        return names;
    }
    std::string Clip() const { return Context().TempFolder + "JBBJ.@@@"; }

    SimpleResultWork work;
    ResultWorkCells cells;
};

TEST_F(SimpleResultWorkTest, TheHeaderGivesTheColumnsAndTheRecordLength) {
    Produce(2);
    ASSERT_EQ(work.Columns().size(), 5U);
    std::string letters;
    for (const auto& c : work.Columns()) letters += c.Item.Attrib;
    EXPECT_EQ(letters, "CVFNF") << "W shown as C, L as V";
    // The name takes its ten bytes and a closing zero, the row number four, and the three numbers
    // eight each, 39 in all. The fields therefore start at offsets 0, 11, 15, 23 and 31, which the
    // tests that write raw bytes rely on.
    EXPECT_EQ(work.ImpliedLength(), 11 + 4 + 8 + 8 + 8);
    EXPECT_TRUE(work.HasRowNumbers());
    // Units 1 and 2 hold 11 and 21 in the income column and 12 and 22 in the next, hence 32 and 34
    // on the total line. The N column has no decimals, so it shows 34 and not 34.00.
    EXPECT_EQ(Shown(), (WorkRows{{"合    计", "0", "32.00", "34", "0.00"},
                             {"  单位1", "1", "11.00", "12", "0.00"},
                             {"  单位2", "2", "21.00", "22", "0.00"}}));
}

TEST_F(SimpleResultWorkTest, AResultOfAnotherRecordLengthOrNoneIsRefused) {
    Produce(2);
    // Both work objects use the same file name for their copy, so the first lets go of it before
    // the second opens one.
    work.Close();
    std::vector<HeaderColumnItem> changed = Header(1);
    // Two more bytes of name make the implied record 41 bytes long, against the 39 in the file.
    changed[0].Width = 12;  // the header changed after generation
    SimpleResultWork other;
    other.SetItems(changed);
    EXPECT_EQ(other.Check("QY.001"), SimpleResultWork::Opened::Mismatch);
    EXPECT_EQ(other.Open("QY.001"), SimpleResultWork::Opened::Mismatch);
    EXPECT_FALSE(FileExistsIn(kSimpleEditorCopy, Context().JstjFolder)) << "the copy of a misfit is deleted";
    EXPECT_TRUE(FileExistsIn("QY.001", Context().JstjFolder)) << "the result itself stays";
    EXPECT_EQ(other.Open("QZ.001"), SimpleResultWork::Opened::Missing);
}

TEST_F(SimpleResultWorkTest, AnEditInTheFortiethRowIsKeptAfterScrolling) {
    // Sixty units and the total line make 61 records, more than one window holds. Record 40 is
    // unit 39, because the total line is record 1.
    Produce(60);
    work.ShowWindow(cells);
    EXPECT_EQ(cells.Cell(0, 40), "40");
    EXPECT_EQ(text::ToUtf8(cells.Cell(1, 40)), "  单位39");
    EXPECT_EQ(cells.Cell(1, 41), "") << "the window ends after 40 rows";
    // Grid column 3 is the income, which shows two decimals.
    cells.SetCell(3, 40, "123.456");
    // Ten characters of two bytes each, twice what the name column holds.
    cells.SetCell(1, 40, Gb("改名字太长的一个名称"));
    // The commit comes before the window moves, since top decides which records the cells go back
    // to.
    work.CommitWindow(cells);
    // The window from row 21 still covers record 40. Going back to row 1 then fills the cells from
    // the records again, so what is checked next is what was stored and not what was typed.
    cells.top = 21;
    work.ShowWindow(cells);
    cells.top = 1;
    work.ShowWindow(cells);
    EXPECT_EQ(cells.Cell(3, 40), "123.46") << "the edit kept, shown with its decimals";
    EXPECT_EQ(text::ToUtf8(cells.Cell(1, 40)), "改名字太长") << "cut to its ten bytes on a character boundary";
    EXPECT_EQ(work.Count(), 61);
}

TEST_F(SimpleResultWorkTest, AnEmptyLastRowIsCutAndARowTypedPastTheEndIsAdded) {
    Produce(2);
    work.ShowWindow(cells);
    // Three records fill rows 1 to 3, so row 4 is past the end until the commit adds a record for
    // it. The commit returns the number of records afterwards.
    cells.rows += 1;  // the grid made a row at the end
    cells.SetCell(1, 4, Gb("新户"));
    cells.SetCell(3, 4, "5");
    EXPECT_EQ(work.CommitWindow(cells), 4);
    EXPECT_EQ(Names().back(), "新户");
    cells.SetCell(1, 4, "");
    // So small a value shows as 0.00 and counts as nothing, so it does not keep the row alive.
    cells.SetCell(3, 4, "0.000001");
    EXPECT_EQ(work.CommitWindow(cells), 3) << "the last row, all empty, goes";
    // The grid is brought back to its heading and three rows, so that row 3 is the last one and
    // can be cut in turn.
    cells.rows = 4;
    // A blank name and zeros in the number columns, the row number among them, also make an empty
    // row.
    cells.SetCell(1, 3, " ");
    for (int c = 2; c <= 5; ++c) cells.SetCell(c, 3, "0");
    EXPECT_EQ(work.CommitWindow(cells), 2);
}

TEST_F(SimpleResultWorkTest, BlockCommandsWorkOnTheRecords) {
    Produce(3);
    // The commands return the change in the number of records, positive for rows added and
    // negative for rows deleted. The empty record goes in before record 2.
    EXPECT_EQ(work.InsertRow(2), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"合    计", "", "  单位1", "  单位2", "  单位3"}));
    EXPECT_EQ(work.InsertRow(9), 0) << "past the last record: nothing";
    EXPECT_EQ(work.CopyRowAbove(1), 0) << "nothing above the first row";
    // Record 3 is copied in at place 4, and the records from there on move down by one.
    EXPECT_EQ(work.CopyRowAbove(4), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"合    计", "", "  单位1", "  单位1", "  单位2", "  单位3"}));
    EXPECT_EQ(work.CopyRowAbove(20), 1) << "past the end: the last record appended again";
    EXPECT_EQ(Names().back(), "  单位3");
    EXPECT_EQ(work.Count(), 7);
    // Of the seven records the empty one and both copies of unit 1 go, which leaves four.
    EXPECT_EQ(work.DeleteRows(2, 4), -3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"合    计", "  单位2", "  单位3", "  单位3"}));
    // Only records 3 and 4 are there to delete, so the answer is -2 and not the size of the block
    // asked for.
    EXPECT_EQ(work.DeleteRows(3, 99), -2) << "a block past the end takes what is there";
    EXPECT_EQ(work.Count(), 2);
    EXPECT_EQ(work.DeleteRows(5, 6), 0);
}

TEST_F(SimpleResultWorkTest, RenumberingGoesOnFromTheCurrentRowAcrossTotalRows) {
    Produce(8);
    std::vector<std::uint8_t> record = work.Record(4);
    // Record 4 carried number 3. Renumbering keeps the number of the row it starts from and counts
    // on from it, so records 4 to 9 become 5 to 10 while the three above keep theirs.
    work.Put(record, 1, "5");
    ASSERT_TRUE(work.Write(4, record));
    ASSERT_TRUE(work.Renumber(4));
    std::vector<std::string> numbers;
    for (const auto& row : Shown()) numbers.push_back(row[1]);
    EXPECT_EQ(numbers, (std::vector<std::string>{"0", "1", "2", "5", "6", "7", "8", "9", "10"}));
}

TEST_F(SimpleResultWorkTest, RowsCopiedFromAnotherTablePasteIntoTheColumnsInOrder) {
    Produce(2);
    // Another table: its name, a value and a note; its rows go into the first three columns.
    SimpleResultWork other;
    // The Z item takes no part in the record, so the three columns need 21 + 8 + 5 = 34 bytes.
    std::vector<HeaderColumnItem> items = {test::ColumnItem("户名", 1, 'C', 20), test::ColumnItem("组", 1, 'Z', 4),
                                           test::ColumnItem("值", 2, 'N', 8, 1), test::ColumnItem("附注", 2, 'C', 4)};
    other.SetItems(items);
    ASSERT_EQ(other.Columns().size(), 3U) << "a Z item heads columns, it has none";
    // Copied while the first result is still open. After the close below, the clip file is all
    // that carries the two rows over.
    ASSERT_TRUE(work.CopyToClip(2, 3, 1, 1, Clip()));
    work.Close();
    r_open created;
    // An empty result of the right record length, so that Open accepts it and the paste has no row
    // to go before.
    ASSERT_GT(created.Create("OTHER.002", kModeCreate, kRecordVersion, kTypePlain, other.ImpliedLength(), Context().JstjFolder), 0);
    created.Close();
    ASSERT_EQ(other.Open("OTHER.002"), SimpleResultWork::Opened::Yes);
    // Clip values go to columns by place, not by name: the name, the row number and the income
    // fill the three columns, and the remaining two have nowhere to go.
    EXPECT_EQ(other.Paste(1, Clip()), 2) << "into an empty result: appended";
    SimpleResultWork& pasted = other;
    ASSERT_EQ(pasted.Count(), 2);
    const std::vector<std::uint8_t> first = pasted.Record(1);
    EXPECT_EQ(text::ToUtf8(pasted.Text(first, 0)), "  单位1");
    EXPECT_EQ(pasted.Text(first, 1), "1.0") << "the row number read as a number of one decimal";
    // The value arrives as the text 11.00, five bytes, and loses its last one.
    EXPECT_EQ(pasted.Text(first, 2), "11.0") << "cut to the four bytes of the note";
}

TEST_F(SimpleResultWorkTest, ARowLongerThanOneClipRecordGoesOnInTheNext) {
    const std::string a(300, 'A');
    const std::string b(400, 'B');
    // The first row is 300 + 1 + 400 = 701 bytes. A clip record has room for 499 bytes of text, so
    // the row goes on with 202 bytes in a second record, and the short row takes a third.
    const std::string bytes = EncodeParaClipRows(1, 1, {a + "|" + b, "X|1"});
    ASSERT_EQ(bytes.size(), 30U + 3 * 500);
    // The header is three numbers padded to ten bytes each. The last one counts rows, not the
    // 500-byte records, so it is 2 here and not 3.
    EXPECT_EQ(bytes.substr(20, 10), "2         ");
    // The last byte of a record tells whether its row goes on: a line feed here means that the
    // next record belongs to the same row.
    EXPECT_EQ(bytes[30 + 499], '\n');
    machine.WriteFile(Clip(), bytes);
    ParaClipReader reader;
    ASSERT_TRUE(reader.Open(Clip(), true));
    EXPECT_EQ(reader.Rows(), 2);
    std::string row;
    // The reader joins the two records again without the mark between them.
    ASSERT_TRUE(reader.NextRow(row));
    EXPECT_EQ(row, a + "|" + b);
    ASSERT_TRUE(reader.NextRow(row));
    EXPECT_EQ(row, "X|1");
    EXPECT_FALSE(reader.NextRow(row));
}

TEST_F(SimpleResultWorkTest, DamagedClipFilesPasteWhatTheyHoldAndNoMore) {
    struct Case {
        const char* what;
        std::string bytes;
        int pasted;
    };
    // Builds one 500-byte clip record: the text, zeros up to the end, and in the last byte either
    // zero or the line feed that carries the row on.
    auto block = [](std::string text, char last = '\0') {
        text.resize(500, '\0');
        text[499] = last;
        return text;
    };
    // The pasted number is the smaller of the count in the header and the rows really there: 99
    // over two rows gives 2, and 1 over two rows gives 1. A negative count or a header cut short
    // gives none.
    const std::vector<Case> cases = {
        {"a count above the rows there", "1         1         99        " + block("X|1") + block("Y|2"), 2},
        {"a count below them", "1         1         1         " + block("X|1") + block("Y|2"), 1},
        {"a negative count", "1         1         -5        " + block("X|1"), 0},
        {"a row without separators fills the first column", "1         1         1         " + block("NOBAR"), 1},
        {"a row continued past the end", "1         1         1         " + block(std::string(499, 'Z'), '\n'), 1},
        {"a header cut short", "1   ", 0},
        {"a piece of a record", "1         1         2         " + std::string(200, 'Q'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh result of two records, the total line and one unit, hence
        // the 2 in the count below.
        Produce(1);
        machine.WriteFile(Clip(), c.bytes);
        EXPECT_EQ(work.Paste(1, Clip()), c.pasted);
        EXPECT_EQ(work.Count(), 2 + c.pasted);
        // However odd the clip's row was, each record must keep the full length of the result's
        // records.
        for (int n = 1; n <= work.Count(); ++n) EXPECT_EQ(work.Record(n).size(), static_cast<std::size_t>(work.ImpliedLength()));
        work.Discard();
    }
}

// A clip that does not read pastes nothing and is said with its name.
TEST_F(SimpleResultWorkTest, AClipThatDoesNotReadPastesNothing) {
    Produce(1);
    const int count = work.Count();
    // A link cannot be made over a name that exists, so a clip that may be there goes first.
    std::filesystem::remove(machine.Host(Clip()));
    // On Linux this file opens, but reading from its beginning fails since nothing is mapped
    // there. That gives a real read error behind a clip that is present.
    std::filesystem::create_symlink("/proc/self/mem", machine.Host(Clip()));
    messages.Clear();
    EXPECT_EQ(work.Paste(1, Clip()), 0);
    EXPECT_EQ(work.Count(), count);
    // Exactly one message, so the failed read is said once and not again for each row.
    EXPECT_EQ(Said(), std::vector<std::string>{Clip() + "读文件错!"});
}

TEST_F(SimpleResultWorkTest, FuzzedClipFilesNeverReadOrWritePastARecord) {
    std::mt19937 random(45);
    const int samples = test::SampleSize({.deep = 5000, .everyday = 300, .sanitized = 100});
    Produce(1);
    // One row that fits its record, one of 702 bytes that runs into a second record, and one of
    // separators only, so the edits also fall on a continued row and on empty values.
    const std::string good = EncodeParaClipRows(1, 1, {"A|1|2.5|3|4", std::string(700, 'C') + "|9", "|||"});
    for (int i = 0; i < samples; ++i) {
        std::string bytes = good;
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits; ++e) {
            // The edits overwrite a byte, cut the file, insert up to 599 equal bytes so that the
            // records after them no longer line up, or plant a line feed or a separator.
            switch (random() % 4) {
            case 0: bytes[random() % bytes.size()] = static_cast<char>(random()); break;
            case 1: bytes.resize(random() % (bytes.size() + 1)); break;
            case 2: bytes.insert(random() % (bytes.size() + 1), std::string(random() % 600, static_cast<char>(random()))); break;
            default: bytes[random() % bytes.size()] = random() % 2 ? '\n' : '|'; break;
            }
            // A cut may leave nothing, and the next edit takes a remainder by the size, which must
            // not be zero.
            if (bytes.empty()) bytes = "x";
        }
        machine.WriteFile(Clip(), bytes);
        const int before = work.Count();
        const int pasted = work.Paste(1 + static_cast<int>(random() % 3), Clip());
        ASSERT_GE(pasted, 0);
        // The number returned and the records really added must agree, even when the header's
        // count is damaged.
        ASSERT_EQ(work.Count(), before + pasted);
        ASSERT_EQ(work.File().RecordLength(), work.ImpliedLength());
        // Keeps the result small over thousands of pastes. Record 1 stays, so the next paste still
        // finds a row.
        if (work.Count() > 50) work.DeleteRows(2, work.Count());
    }
}

TEST_F(SimpleResultWorkTest, DamagedRecordsAreShownWithinTheirFields) {
    Produce(1);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(work.ImpliedLength()), 0);
    // Eleven bytes cover the whole name field together with the byte of its closing zero, so only
    // the column's width can end the text.
    std::memset(record.data(), 'N', 11);  // a text without its zero
    le::PutInt32(record.data() + 11, -7);
    le::PutDouble(record.data() + 15, std::nan(""));
    le::PutDouble(record.data() + 23, INFINITY);
    le::PutDouble(record.data() + 31, 1e300);
    ASSERT_TRUE(work.Write(1, record));
    const std::vector<std::uint8_t> read = work.Record(1);
    EXPECT_EQ(work.Text(read, 0), std::string(10, 'N')) << "read up to its width";
    EXPECT_EQ(work.Text(read, 1), "-7");
    EXPECT_EQ(work.Text(read, 2), "") << "not a number";
    // Infinity shows as empty, just as a value that is not a number does.
    EXPECT_EQ(work.Text(read, 3), "");
    // 1e300 has 301 digits before the point; with the point and two decimals that makes 304
    // characters. A number's text can thus be much longer than any width in the header.
    EXPECT_EQ(work.Text(read, 4).size(), 304U);
    EXPECT_FALSE(work.IsEmpty(read));
    const auto values = work.Values();
    ASSERT_TRUE(values);
    EXPECT_EQ((*values)[0][2], 0.0) << "a value that is not finite counts as 0 in a command";
    std::vector<std::uint8_t> put = read;
    // Texts that no field can hold as typed are put as something it can: infinity becomes 0, and a
    // number past 32 bits becomes the largest 32-bit integer.
    work.Put(put, 2, "inf");
    work.Put(put, 1, "99999999999999");
    EXPECT_EQ(le::GetDouble(put.data() + 15), 0.0);
    EXPECT_EQ(le::GetInt32(put.data() + 11), 2147483647);
}

TEST_F(SimpleResultWorkTest, RowAndColumnCommandsWorkOnTheValuesAndSortTheRecords) {
    Produce(3);
    THLYS thlys;
    thlys.SetSortAllowed(true);
    // Columns count from 1 in a command, so this sets the last column to the income divided by the
    // units.
    std::string command = "L5=3/4";
    std::string output;
    ASSERT_TRUE(thlys.PrepareOperation(command, output, 5, work.Count(), kRowColAssign));
    auto values = work.Values();
    ASSERT_TRUE(values);
    // The command works through pointers to the rows of values and changes them in place. The
    // vectors must not be resized until it has run, and nothing reaches the records before
    // PutValues.
    std::vector<double*> rows;
    for (auto& row : *values) rows.push_back(row.data());
    thlys.ExecuteOperation(rows, {}, work.ValueDecimals());
    ASSERT_TRUE(work.PutValues(*values));
    // Unit 1 gives 11 / 12 = 0.9167, shown as 0.92.
    EXPECT_EQ(Shown()[1][4], "0.92");
    EXPECT_EQ(Shown()[0][4], "0.95") << "63 / 66 on the total line";
    // Sorts records 2 to 4 on column 3, the largest value first: 31, 21, 11. The range leaves the
    // total line at the top.
    command = "MJ3{2~4}";
    ASSERT_TRUE(thlys.PrepareOperation(command, output, 5, work.Count(), kRowColAssign));
    // The sort moves whole records in the work copy, so the command's column is first turned into
    // a key on the record's bytes.
    const auto key = work.KeyOf(thlys.Target());
    ASSERT_TRUE(key);
    ASSERT_EQ(thlys.SortSelectedRows(work.File(), *key), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"合    计", "  单位3", "  单位2", "  单位1"}));
    // The result has five columns, so a sixth has no key.
    EXPECT_FALSE(work.KeyOf(6));
}

// The simple table editor's save: a power cut at any step leaves the result old or new. Each
// run opens the editor's copy DAT.$$$ (its own scratch file, not data) in the process it runs in.
TEST_F(SimpleResultWorkTest, ASaveCutAtAnyStepLeavesTheResultOldOrNew) {
    Produce(3);
    // Closed here because each run of the sweep opens the result for itself.
    work.Close();
    const std::string jstj = Context().JstjFolder;
    const std::string before = machine.ReadFile(jstj + "QY.001");
    test::CrashSweep sweep;
    // Each cut starts from the same old result, whatever the run before it left there.
    sweep.reset = [&] { machine.WriteFile(jstj + "QY.001", before); };
    sweep.run = [&] {
        if (work.Open("QY.001") != SimpleResultWork::Opened::Yes) return;
        std::vector<std::uint8_t> record = work.Record(2);
        work.Put(record, 2, "99");
        // The answer of the save is dropped on purpose: the sweep judges the files left behind,
        // not what the call returned.
        if (work.Write(2, record)) (void)work.Save("QY.001");
        work.Close();
    };
    sweep.files = [&] {
        std::map<std::string, std::string> files = test::FolderBytes(machine, jstj);
        files.erase(std::string(kSimpleEditorCopy));
        return files;
    };
    sweep.folders = {jstj};
    const int cuts = test::RunCrashSweep(sweep);
    // A sweep that found hardly a step to cut at would pass without proving anything.
    EXPECT_GT(cuts, 1);
    std::printf("simple table result save: %d cut points\n", cuts);
}

TEST_F(SimpleResultWorkTest, SavingReplacesTheResultOnlyWhenWhole) {
    Produce(3);
    std::vector<std::uint8_t> record = work.Record(2);
    work.Put(record, 2, "99");
    ASSERT_TRUE(work.Write(2, record));
    // The edit is already in the work copy, so the failing write falls in the save.
    files::FaultInjector::FailNth(files::FileOp::Write, 1, true);
    EXPECT_FALSE(work.Save("QY.001"));
    files::FaultInjector::Clear();
    // The disk still has 11.00 while the copy shows 99.00, so the same save can simply be tried
    // again.
    EXPECT_EQ(Result("QY.001")[1][2], "11.00") << "the result as it was";
    EXPECT_TRUE(work.IsOpen()) << "the edits are still in the copy";
    EXPECT_EQ(Shown()[1][2], "99.00");
    ASSERT_TRUE(work.Save("QY.001"));
    EXPECT_EQ(Result("QY.001")[1][2], "99.00");
    // All four records go. The copy stays open with none, and the save of it below counts as done
    // when it has deleted the result.
    EXPECT_EQ(work.DeleteRows(1, 4), -4);
    ASSERT_TRUE(work.Save("QY.001"));
    EXPECT_FALSE(FileExistsIn("QY.001", Context().JstjFolder)) << "no record left: the result goes";
    // An empty copy saved under a name with no result yet is also a success, and the copy stays
    // open.
    ASSERT_TRUE(work.Save("MMM.PRN"));
    EXPECT_TRUE(work.IsOpen());
}

// The window's records are read in one block before its cells go back into them. A block that
// did not read came back as zeros and was written back with the cells, every other field of its
// records lost; a window shown from such a block put its empty cells back too. Each read failing
// in turn now leaves the result as it was, the commit saying it wrote nothing, or as edited.
TEST_F(SimpleResultWorkTest, EachReadFailingInTurnLeavesTheResultAsItWasOrEdited) {
    Produce(60);
    const std::string result = Context().JstjFolder + "QY.001";
    const std::string old = machine.ReadFile(result);
    // One round of the editor: show the window, change two cells, commit. The old texts are
    // cleared first, so a window that fails to show cannot pass off the cells of the round before
    // as its own.
    const auto edit = [&] {
        cells.texts.clear();
        cells.top = 1;
        const bool shown = work.ShowWindow(cells);
        cells.SetCell(3, 10, "777");
        cells.SetCell(1, 20, Gb("改了"));
        work.CommitWindow(cells);
        return shown;
    };
    // The first round runs without a fault, and its saved result is the one each later round is
    // held against.
    ASSERT_TRUE(edit());
    ASSERT_FALSE(work.Unread());
    ASSERT_TRUE(work.Save("QY.001"));
    const auto edited = Result("QY.001");
    ASSERT_EQ(edited[9][2], "777.00");
    ASSERT_EQ(edited[19][0], "改了");
    // Record 20 is unit 19, whose income is 19 * 10 + 1 = 191.
    ASSERT_EQ(edited[19][2], "191.00") << "the record's other fields kept";

    bool someUnread = false;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        // An earlier round may have saved its edits, so the old result is put back before the next
        // one.
        machine.WriteFile(result, old);
        // Opened before the fault is set, so the reads of Open are not counted and read 1 is the
        // window's own.
        ASSERT_EQ(work.Open("QY.001"), SimpleResultWork::Opened::Yes);
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        const bool shown = edit();
        const bool unread = work.Unread();
        // The save is tried only when the commit did write; a refused commit leaves nothing worth
        // saving.
        const bool saved = !unread && work.Save("QY.001");
        // Taken before Clear, as the loop's end depends on how many reads this round made.
        const int done = files::FaultInjector::Count(files::FileOp::Read);
        files::FaultInjector::Clear();
        // Read 1 is the block for showing the window and read 2 the block for committing it. With
        // read 1 failing, the commit still refuses, though its own read would succeed. A later
        // read that fails belongs to the save, which then returns false without setting Unread.
        EXPECT_EQ(unread, !shown || nth == 2) << "a window not read whole is never committed";
        someUnread = someUnread || unread;
        if (saved) {
            EXPECT_EQ(Result("QY.001"), edited);
        } else {
            EXPECT_EQ(machine.ReadFile(result), old) << "the result as it was";
        }
        // Fewer reads than nth means that the fault was never met. Such a round must save, and
        // there is nothing further to try.
        if (done < nth) {
            EXPECT_TRUE(saved);
            break;
        }
    }
    // Shows that the sweep really reached the window's reads and did not pass on failing saves
    // alone.
    EXPECT_TRUE(someUnread);
}

// Every command that reads records before it writes: when they do not read, it writes nothing
// (no record of zeros, no empty rows), the copy stays byte for byte, and Unread() says so.
TEST_F(SimpleResultWorkTest, ACommandWhoseRecordsDoNotReadWritesNothing) {
    struct Case {
        const char* what;
        std::function<bool()> run;  // true when it did what it was asked
    };
    // The clip file and the workbook are the two outputs outside the copy; neither may be left
    // behind by a command that failed.
    const std::string clip = Clip();
    const std::string book = Context().TempFolder + "QY.xlsx";
    const std::vector<Case> cases{
        {"delete", [&] { return work.DeleteRows(2, 3) != 0; }},
        {"renumber", [&] { return work.Renumber(2); }},
        {"copy the row above", [&] { return work.CopyRowAbove(4) != 0; }},
        {"copy to the clip file", [&] { return work.CopyToClip(2, 4, 1, 1, clip); }},
        {"values back", [&] { return work.PutValues(std::vector<std::vector<double>>(9, std::vector<double>(5, 3.0))); }},
        {"values", [&] { return work.Values().has_value(); }},
        {"workbook",
         [&] {
             XLSWrite xls;
             xls.FileName = book;
             EXPECT_TRUE(xls.OpenFile());
             const SimpleResultWork::Workbook written = work.WriteWorkbook(xls, "T");
             // The two flags must be opposite here: either the workbook was written, or its
             // records did not read.
             EXPECT_EQ(written.Unread, !written.Written);
             return written.Written;
         }},
    };
    Produce(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result itself is never saved in this test, so opening it again gives each case the
        // same nine records, whatever the last command did to its copy.
        ASSERT_EQ(work.Open("QY.001"), SimpleResultWork::Opened::Yes);
        const std::string before = machine.ReadFile(work.CopyPath());
        // Set only after the copy has been opened and its bytes kept, so that the failure falls on
        // the command alone.
        files::FaultInjector::FailNth(files::FileOp::Read, 1, true);
        const bool done = c.run();
        files::FaultInjector::Clear();
        EXPECT_FALSE(done);
        EXPECT_TRUE(work.Unread());
        EXPECT_EQ(machine.ReadFile(work.CopyPath()), before);
        EXPECT_FALSE(std::filesystem::exists(machine.Host(clip)));
        EXPECT_FALSE(std::filesystem::exists(machine.Host(book)));
        // The same command with the fault gone must succeed. This proves that the failed read was
        // what stopped it, and that Unread is cleared by a command that reads whole.
        EXPECT_TRUE(c.run()) << "whole once the records read";
        EXPECT_FALSE(work.Unread());
        // The next case expects neither file to exist, so what the successful run wrote is
        // removed.
        std::filesystem::remove(machine.Host(clip));
        std::filesystem::remove(machine.Host(book));
    }
}

// A result that is there but damaged, or that does not read, is not called missing.
TEST_F(SimpleResultWorkTest, AResultThatIsThereButDoesNotOpenSaysWhy) {
    Produce(2);
    work.Close();
    const std::string result = Context().JstjFolder + "QY.001";
    EXPECT_EQ(work.Check("NONE.001"), SimpleResultWork::Opened::Missing);
    EXPECT_EQ(work.Open("NONE.001"), SimpleResultWork::Opened::Missing);
    // The fault goes on after the first failed read, so both Check and Open below meet it.
    files::FaultInjector::FailNth(files::FileOp::Read, 1, true);
    EXPECT_EQ(work.Check("QY.001"), SimpleResultWork::Opened::Unread);
    EXPECT_EQ(work.Open("QY.001"), SimpleResultWork::Opened::Unread);
    files::FaultInjector::Clear();
    EXPECT_FALSE(FileExistsIn(kSimpleEditorCopy, Context().JstjFolder));
    // A copy the full disk refuses is the copy's fault, not the result's.
    files::FaultInjector::DiskFullAfter(0);
    // The result reads well here and only the writing of its copy fails, which has an answer of
    // its own.
    EXPECT_EQ(work.Open("QY.001"), SimpleResultWork::Opened::CopyNotWritten);
    files::FaultInjector::Clear();
    EXPECT_FALSE(FileExistsIn(kSimpleEditorCopy, Context().JstjFolder));
    std::string bytes = machine.ReadFile(result);
    // With its header zeroed the file still reads without an error but is no record file, hence
    // Damaged and not Unread.
    std::fill_n(bytes.begin(), kRecordHeaderSize, '\0');  // no header
    machine.WriteFile(result, bytes);
    EXPECT_EQ(work.Check("QY.001"), SimpleResultWork::Opened::Damaged);
    EXPECT_EQ(work.Open("QY.001"), SimpleResultWork::Opened::Damaged);
    EXPECT_FALSE(FileExistsIn(kSimpleEditorCopy, Context().JstjFolder));
}

TEST_F(SimpleResultWorkTest, WorkbookRowsHoldTextsAndNumbers) {
    Produce(1);
    std::vector<std::uint8_t> record = work.Record(1);
    // The total line with its name emptied: the text becomes an empty cell, while the row number 0
    // beside it stays a number.
    work.Put(record, 0, "");
    const auto row = work.WorkbookRow(record);
    ASSERT_EQ(row.size(), 5U);
    EXPECT_TRUE(row[0].Empty);
    EXPECT_TRUE(row[1].IsNumber);
    // The numbers go to the workbook as values and not as texts, 11 and 12 being the sums over the
    // single unit.
    EXPECT_EQ(row[2].Number, 11.0);
    EXPECT_EQ(row[3].Number, 12.0);
}

// A result of 300 records (more than one block of the workbook's reads) stored plain, scrambled
// or with a mark byte before each record, with damaged and awkward fields: texts without their
// zero, values that are not finite, ties and negative zero at the shown decimals. The window
// shows, and the workbook holds, what each record shows read alone; committing the window
// writes its rows' records, as typed, and no other.
TEST_F(SimpleResultWorkTest, TheWindowAndTheWorkbookHoldWhatEachRecordShowsWhateverTheStorage) {
    struct Storage {
        const char* name;
        int typeCode;
        bool keyed;
    };
    const Storage storages[] = {{"plain", kTypePlain, false}, {"scrambled", kTypePlain, true}, {"marked", 20, false}};
    constexpr int kRecords = 300;
    WriteHeader(1);
    const std::vector<HeaderColumnItem> header = Header(1);
    for (const Storage& storage : storages) {
        SCOPED_TRACE(storage.name);
        work.Close();
        work.SetItems(header);
        const int length = work.ImpliedLength();
        {
            // The file lives in a block of its own, so it is closed before the work opens it.
            r_open result("QY.001", kModeCreate, "V1.0", storage.typeCode, length, Context().JstjFolder);
            ASSERT_TRUE(result.IsOpen());
            if (storage.keyed) {
                // The key is made before the first record is written, so that all 300 are stored
                // under it.
                ASSERT_EQ(result.NewKey(), 1);
            }
            for (int n = 1; n <= kRecords; ++n) {
                std::vector<std::uint8_t> record(static_cast<std::size_t>(length), 0);
                // Records 97, 194 and 291 get a name that fills its field and the byte for the
                // zero. The others take at most seven bytes, and the rest of the field stays zero.
                const std::string name = n % 97 == 0 ? std::string(11, 'N') : Gb("单位") + std::to_string(n);
                std::memcpy(record.data(), name.data(), std::min<std::size_t>(name.size(), 11));
                le::PutInt32(record.data() + 11, n);
                // Each fiftieth record holds a value that is not a number, and record 3 a negative
                // one too small for two decimals.
                le::PutDouble(record.data() + 15, n % 50 == 0 ? std::nan("") : n == 3 ? -0.001 : n / 7.0);
                le::PutDouble(record.data() + 23, n * 1000 + 0.5);  // a tie at no decimals
                le::PutDouble(record.data() + 31, n % 41 == 0 ? 1e300 : n * 0.25);
                ASSERT_GT(result.WriteRecord(n, record.data()), 0);
            }
        }
        ASSERT_EQ(work.Open("QY.001"), SimpleResultWork::Opened::Yes);
        ASSERT_EQ(work.Count(), kRecords);
        std::vector<std::vector<std::uint8_t>> before;
        // Both lists are read one record at a time, through Record and Text, and are the measure
        // for the block reads of the window and the workbook. Record n is element n - 1.
        std::vector<std::vector<std::string>> shown;
        for (int n = 1; n <= kRecords; ++n) {
            before.push_back(work.Record(n));
            std::vector<std::string> texts;
            for (int c = 0; c < 5; ++c) texts.push_back(work.Text(before.back(), c));
            shown.push_back(texts);
        }
        ASSERT_EQ(shown[2][2], "-0.00");
        // 1000.5 lies exactly between 1000 and 1001, and the even one is shown.
        ASSERT_EQ(shown[0][3], "1000") << "half way: to the even neighbour";

        cells = ResultWorkCells();
        cells.rows = 1 + kRecords;
        cells.cols = 6;
        // The first window, one from the middle, the last full one with rows 261 to 300, and one
        // from 290 that has only eleven rows left to show.
        for (const int top : {1, 129, 261, 290}) {
            cells.top = top;
            work.ShowWindow(cells);
            for (int row = top; row < std::min(top + 40, cells.rows); ++row) {
                EXPECT_EQ(cells.Cell(0, row), std::to_string(row));
                for (int c = 0; c < 5; ++c) ASSERT_EQ(cells.Cell(c + 1, row), shown[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c)]) << row;
            }
        }
        // The last window, an edit in its last row.
        cells.top = 261;
        work.ShowWindow(cells);
        // Record 300 held a value that is not a number in this field, so its cell was empty until
        // the edit.
        cells.SetCell(3, 300, "8.5");
        EXPECT_EQ(work.CommitWindow(cells), kRecords);
        for (int n = 1; n <= kRecords; ++n) {
            std::vector<std::uint8_t> expected = before[static_cast<std::size_t>(n - 1)];
            if (n >= 261) {
                // The bytes expected for the window's forty records are the old ones with each
                // cell's text put back on them. The 260 records above the window must not differ
                // in a single byte.
                for (int c = 0; c < 5; ++c) work.Put(expected, c, cells.Cell(c + 1, n));
            }
            ASSERT_EQ(work.Record(n), expected) << "record " << n;
        }
        EXPECT_EQ(le::GetDouble(work.Record(300).data() + 15), 8.5);

        XLSWrite book;
        book.FileName = Context().TempFolder + "JB.xlsx";
        book.SheetName = "S";
        ASSERT_TRUE(book.OpenFile());
        const SimpleResultWork::Workbook written = work.WriteWorkbook(book, "T");
        EXPECT_TRUE(written.Written);
        EXPECT_EQ(written.Records, kRecords);
        const test::XlsxBook read = test::ReadXlsxCells(machine.Host(book.FileName));
        // Only the workbook checks of this storage are skipped; the loop goes on with the next
        // one.
        if (!read.available) continue;  // openpyxl is not installed
        ASSERT_TRUE(read.opened) << read.error;
        const test::XlsxSheet& sheet = read.sheets.at(0);
        for (int n = 1; n <= kRecords; ++n) {
            const std::vector<std::uint8_t> record = work.Record(n);
            for (int c = 0; c < 5; ++c) {
                const std::string text = work.Text(record, c);
                // Record n is found at row n + 1, so record 300 is at 301, and the check after the
                // loop makes sure that nothing follows it at 302.
                const test::XlsxCell* cell = sheet.At(c, n + 1);
                // A field that shows nothing, such as a value that is not a number, has no cell at
                // all rather than an empty or zero one.
                if (text.empty()) {
                    EXPECT_EQ(cell, nullptr) << n << " " << c;
                    continue;
                }
                ASSERT_NE(cell, nullptr) << n << " " << c;
                if (c == 0) {
                    EXPECT_EQ(cell->kind, 's');
                    EXPECT_EQ(cell->text, text::ToUtf8(text)) << n;
                } else {
                    EXPECT_EQ(cell->kind, 'n');
                    // The cell holds the number as shown, not the one stored: 1000.5 in a column
                    // without decimals is 1000 in the workbook too.
                    EXPECT_EQ(cell->number, std::strtod(text.c_str(), nullptr)) << n << " " << c << " " << text;
                }
            }
        }
        EXPECT_EQ(sheet.At(0, kRecords + 2), nullptr);
    }
}

}  // namespace
}  // namespace qv
