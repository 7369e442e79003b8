// The vertical header page on windowless cells: reading, every check and its message, the
// saved row header with the row count in the table directory, renumbering, block measures,
// the work block, damaged files and a failing disk.

#include "core/defpages/FH_ZBT.h"

#include <random>

#include <gmock/gmock.h>

#include "core/blocks/BlockFile.h"
#include "core/defpages/tests/HeaderPageFixture.h"
#include "core/headerlayout/PageKinds.h"
#include "testing/DamagedFiles.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using test::kAnal;
using test::kPara;
using test::Rows;

// Drives a vertical header page through a grid held in memory and compares what it returns, says
// and writes. A test builds a page with Page, which loads the table record, attaches the shared
// cells and types rows over them; it then checks, saves, renumbers or measures that page. Results
// are read back from the header file, the table directory and the collected messages, so a save is
// judged by the disk as well as by the page's own record. The last tests feed broken files and
// make single disk operations fail.
constexpr char kHeader[] = "FHBZBT.04B";

class FH_ZBTTest : public test::HeaderPageFixture {
protected:
    // Load comes first, then ShowInGrid, and the rows are typed last so that they land in cells
    // already attached to the page. Table number 2 is the entry the tests later read as
    // ReadTables()[1]. The returned reference dies with the next call, which replaces the page,
    // while the cells stay the same object.
    FH_ZBT& Page(int kind, const TableParamRecord& table, const Rows& rows) {
        page = std::make_unique<FH_ZBT>(kind);
        page->Load(2, table);
        page->ShowInGrid(96, cells);
        Type(cells, rows);
        return *page;
    }

    // Record numbers start at 1, so the loop runs up to and including RecordCount. One buffer
    // serves all the records, because Decode turns it into an item before the next read overwrites
    // it.
    static std::vector<HeaderRowItem> ReadHeader(std::string_view folder, std::string_view name) {
        r_open file(name, folder, kAccessRead);
        std::vector<HeaderRowItem> items;
        std::vector<std::uint8_t> bytes(kHeaderRowItemLength);
        for (int n = 1; n <= file.RecordCount(); ++n) {
            EXPECT_EQ(file.ReadRecord(n, bytes.data()), kHeaderRowItemLength);
            items.push_back(HeaderRowItem::Decode(bytes.data()));
        }
        return items;
    }

    // Declared before the page, so it is destroyed after the page that was shown in it.
    MemoryCells cells;
    std::unique_ptr<FH_ZBT> page;
};

TEST_F(FH_ZBTTest, ChecksStopAtTheFirstBadRowWithItsMessage) {
    struct Case {
        const char* what;
        int kind;
        char structure, type;
        // The cells of a row are text, number, decimals and precision, where type X has its
        // attribute in the last place. For type F the second and third cells are the level and the
        // number of children.
        Rows rows;
        // 0 when the rows pass, otherwise the row that failed; faults of the table as a whole,
        // such as a missing block mark, give 1.
        int result;
        const char* message;
    };
    // Several cases hold two faults to fix the order of the checks. In "number before the rest"
    // row 2 has no number, 5 decimals and precision 3, and only the number is reported; with a
    // good number the decimals are reported before the precision. A caption row, numbered 0,
    // passes even with 9 in both places.
    const Case cases[] = {
        {"caption row is not tested", 10, 'Y', 0, {{"标题", "0", "9", "9"}, {"一", "1", "2", "1"}}, 0, nullptr},
        {"base precision 3", 10, 'Y', 0, {{"一", "1", "2", "3"}}, 1, "第(1)行精度错"},
        {"estimation attribute 3", 30, 'Y', 'X', {{"一", "1", "2", "3"}}, 0, nullptr},
        {"estimation attribute 4", 30, 'Y', 'X', {{"一", "1", "2", "4"}}, 1, "第(1)行精度错"},
        {"decimals 5", 10, 'Y', 0, {{"一", "1", "5", "1"}}, 1, "第(1)行小数位错"},
        {"number before the rest", 10, 'Y', 0, {{"一", "1", "1", "1"}, {"二", "", "5", "3"}}, 2, "第(2)行行号错"},
        {"decimals before precision", 10, 'Y', 0, {{"二", "2", "5", "3"}}, 1, "第(1)行小数位错"},
        {"B without a block", 10, 'B', 0, {{"一", "1", "0", "1"}, {"@二", "2", "0", "1"}}, 1, "并列表没有并列符(#),请增加"},
        {"B with a block", 10, 'B', 0, {{"一", "1", "0", "1"}, {"#二", "2", "0", "1"}}, 0, nullptr},
        {"K without a page in block 1", 30, 'K', 'X', {{"一", "1", "0", "1"}, {"#二", "2", "0", "1"}}, 1,
         "(K)类表没有并列符(#)或换页符(@)"},
        {"K with a page", 30, 'K', 'X', {{"一", "1", "0", "1"}, {"@二", "2", "0", "1"}}, 0, nullptr},
        {"F levels and children", 30, 'Y', 'F', {{"a", "1", "2"}, {"b", "2", ""}, {"c", "2", ""}}, 0, nullptr},
        {"F too few children", 30, 'Y', 'F', {{"a", "1", "3"}, {"b", "2", ""}, {"c", "2", ""}}, 1, "第(1)行子行数错"},
        {"F first level 2", 30, 'Y', 'F', {{"a", "2", ""}}, 1, "第(1)行层次错"},
        {"F deeper than open", 30, 'Y', 'F', {{"a", "1", ""}, {"b", "2", ""}}, 2, "第(2)行层次错"},
        {"F level 21", 30, 'Y', 'F', {{"a", "1", ""}, {"b", "21", ""}}, 2, "第(2)行层次错"},
        {"U one row per group", 30, 'Y', 'U', {{"!a", "1", "", ""}, {"!b", "2", "", ""}, {"c", "0", "", ""}}, 1, "找不到口径行"},
        {"all empty B", 10, 'B', 0, {{"", "", "", ""}}, 1, "并列表没有并列符(#),请增加"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page(c.kind, Defined(c.structure, c.type), c.rows);
        EXPECT_EQ(page->Check(), c.result);
        if (c.message != nullptr) {
            // The exact match also proves that checking stops: a second message for a later fault
            // would fail the case.
            EXPECT_THAT(Said(), ElementsAre(c.message));
        } else {
            EXPECT_THAT(Said(), ElementsAre());
        }
    }
}

TEST_F(FH_ZBTTest, SavedRowsAndTheRowCount) {
    // Four rows are typed and three saved, since the empty last one is dropped. The caption is
    // stored but not counted, which leaves a row count of 2. Numbers are normalised on the way: "
    // 1 " becomes "1" and "2a" becomes "2A".
    Page(10, Defined('Y'), {{"标题", "0", "", ""}, {"一", " 1 ", "2", "0"}, {"二", "2a", "0", "2"}, {"", "", "", ""}});
    ASSERT_EQ(page->Save(false), 0);
    const auto items = ReadHeader(kPara, kHeader);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].Number, "1");
    EXPECT_EQ(items[1].Lev, 1);  // precision 0 is saved as 1
    EXPECT_EQ(items[2].Number, "2A");
    EXPECT_EQ(page->Record().Rows, 2);
    // The count must reach the directory on disk, not just the record the page holds.
    EXPECT_EQ(ReadTables()[1].Rows, 2);
    r_open file(kHeader, kPara, kAccessRead);
    EXPECT_EQ(file.FieldCount(), 4);
    EXPECT_EQ(file.GetUserInt(kBlockKindUserInt), 0);

    // Type F counts one row; type U keeps its criterion width.
    Page(30, Defined('Y', 'F'), {{"a", "1", "1"}, {"b", "2", ""}});
    ASSERT_EQ(page->Save(false), 0);
    EXPECT_EQ(ReadHeader(kAnal, "CSBZBTF.002").size(), 2u);
    // The file holds two items, yet the count is 1: for type F the row count does not follow the
    // number of records.
    EXPECT_EQ(page->Record().Rows, 1);
    Page(30, Defined('Y', 'U'), {{"!a", "1", "", ""}, {"b", "2", "", ""}, {"!c", "3", "", ""}});
    ASSERT_EQ(page->Save(false), 0);
    // The second "!" stands two rows after the first, and the width is 2; all three rows are
    // counted.
    EXPECT_EQ(page->Record().ValueB, 2);
    EXPECT_EQ(page->Record().Rows, 3);
}

TEST_F(FH_ZBTTest, AnEmptyHeaderOfStructureYDeletesTheFileAndWritesNoRows) {
    // A header has to exist beforehand, or its absence after the save would prove nothing.
    // Structure B refuses the same empty rows, as the last case of the check table shows.
    WriteRows('B', {Row("1", 0, 1)});
    WriteTables({Table(1, 1), Table(5, 1)});
    Page(10, Defined('Y'), {{"", "", "", ""}});
    ASSERT_EQ(page->Save(false), 0);
    EXPECT_FALSE(std::filesystem::exists(machine.Host(std::string(kPara) + kHeader)));
    EXPECT_EQ(ReadTables()[1].Rows, 0);
}

TEST_F(FH_ZBTTest, RenumberingSkipsCaptionRows) {
    Page(10, Defined('Y'), {{"a", "7", "", ""}, {"b", "", "", ""}, {"c", "0", "", ""}, {"d", "3", "", ""}, {"", "", "", ""}});
    // Counting starts from the number in the current row: 7 in row 1 gives 8 in row 2, row 3 keeps
    // its 0 without using up a number, and row 4 changes from 3 to 9. Row 5 has no text and stays
    // empty.
    cells.SetRow(1);
    EXPECT_TRUE(page->RenumberRows());
    EXPECT_EQ(cells.Cell(2, 2), "8");
    EXPECT_EQ(cells.Cell(2, 3), "0");
    EXPECT_EQ(cells.Cell(2, 4), "9");
    EXPECT_EQ(cells.Cell(2, 5), "");
    // From a caption row the count starts at 0, so the next row gets 1.
    cells.SetCell(2, 1, "0");
    EXPECT_TRUE(page->RenumberRows());
    EXPECT_EQ(cells.Cell(2, 2), "1");
}

TEST_F(FH_ZBTTest, MeasureBlocksByPagesAndByParallelBlocks) {
    Page(10, Defined('B'), {{"a", "1"}, {"b", "2"}, {"#c", "3"}, {"@d", "4"}, {"e", "5"}, {"#f", "6"}, {"g", "7"}, {"@h", "8"}});
    std::array<int, 10> out{};
    // The "@" marks split the eight rows into pages of 3, 4 and 1. Row 5 lies in the second, so
    // slot 0 holds 2 and the sizes follow from slot 1.
    cells.SetRow(5);
    EXPECT_EQ(page->MeasureBlocks('@', out), 3);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(out[2], 4);
    EXPECT_EQ(out[3], 1);
    // Row 6 is on the page of rows 4 to 7, which "#f" splits into two blocks of two rows, and the
    // row lies in the second. The array is not cleared in between, so the 3 and 4 left in slots 1
    // and 2 must be overwritten.
    cells.SetRow(6);
    EXPECT_EQ(page->MeasureBlocks('#', out), 2);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 2);
    EXPECT_EQ(out[4], 3);
    EXPECT_EQ(out[5], 4);
    EXPECT_EQ(out[7], 2);
}

TEST_F(FH_ZBTTest, TheWorkBlockIsARowBlock) {
    // This row has no number and 9 in both other cells, values a checked save would refuse. Saving
    // as a work block still writes it as typed, and 1 is the expected result here, not an error
    // row.
    Page(10, Defined('Y'), {{"一", "", "9", "9"}});
    EXPECT_EQ(page->Save(true), 1);
    r_open block(kWorkBlockName, test::kTempFolder, kAccessRead);
    EXPECT_EQ(block.GetUserInt(kBlockKindUserInt), kBlockRows);
    EXPECT_EQ(block.GetUserInt(kTextPositionUserInt), 1);
    EXPECT_EQ(block.FieldCount(), 4);
    EXPECT_EQ(ReadHeader(test::kTempFolder, kWorkBlockName)[0].Dec, 9);
}

TEST_F(FH_ZBTTest, LoadRefusesFilesItCannotTakeAndSurvivesDamage) {
    // One item more than the 500 a page accepts: the whole file is refused, not cut to fit.
    WriteItems(kPara, kHeader, kHeaderRowItemLength, std::vector<HeaderRowItem>(501, Row("1", 0, 1)));
    FH_ZBT zbt(10);
    EXPECT_EQ(zbt.Load(2, Defined('Y')), 0);
    EXPECT_THAT(Said(), ElementsAre(std::string("(") + std::string(kPara) + kHeader + ")文件已损坏"));
    WriteRows('B', {Row("1", 2, 1), Row("0", 0, 0)});
    const std::string valid = machine.ReadFile(std::string(kPara) + kHeader);
    // A fixed seed repeats the same random sequence on each run, so a failing round can be found
    // again.
    std::mt19937 random(27);
    MemoryCells damaged;
    for (int round = 0; round < 300; ++round) {
        machine.WriteFile(std::string(kPara) + kHeader, test::DamagedCopy(valid, 256, random));
        EXPECT_LE(zbt.Load(2, Defined('Y')), 500);
        zbt.ShowInGrid(96, damaged);
        // The result is ignored because damaged bytes may still decode to acceptable rows; the
        // call only has to return. The messages are cleared for the same reason, as their number
        // varies.
        zbt.Check();
        messages.Clear();
    }
    for (const test::DamagedFile& file : test::DamagedFiles("row-header")) {
        SCOPED_TRACE(file.name);
        machine.WriteFile(std::string(kPara) + kHeader, file.bytes);
        EXPECT_EQ(zbt.Load(2, Defined('Y')), 0);
        EXPECT_EQ(Said().size(), 1u);
        // A refused file must stay byte for byte as it was, so loading may not repair or delete
        // it.
        EXPECT_EQ(machine.ReadFile(std::string(kPara) + kHeader), file.bytes);
    }
}

TEST_F(FH_ZBTTest, AFailingDiskKeepsTheOldFiles) {
    WriteRows('B', {Row("1", 0, 1)});
    WriteTables({Table(1, 1), Table(1, 1)});
    const std::string oldHeader = machine.ReadFile(std::string(kPara) + kHeader);
    const std::string oldDirectory = machine.ReadFile(std::string(kPara) + "BT.FHB");
    int failures = 0;
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1; nth <= 10; ++nth) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " #" + std::to_string(nth));
            // Both files are restored before the fault is armed, so the setup's own writes are not
            // the ones that fail.
            machine.WriteFile(std::string(kPara) + kHeader, oldHeader);
            machine.WriteFile(std::string(kPara) + "BT.FHB", oldDirectory);
            Page(10, Defined('Y'), {{"一", "1", "", ""}, {"二", "2", "", ""}});
            files::FaultInjector::FailNth(op, nth);
            const int result = page->Save(false);
            // Disarmed before the results are read, so a fault not yet used up cannot hit the next
            // round's setup.
            files::FaultInjector::Clear();
            // Either outcome is allowed, since a save may need fewer than nth operations of this
            // kind. What is not allowed is a mixture: header and directory are both new or both
            // old.
            if (result == 0) {
                EXPECT_EQ(ReadHeader(kPara, kHeader).size(), 2u);
                EXPECT_EQ(ReadTables()[1].Rows, 2);
            } else {
                ++failures;
                EXPECT_THAT(Said(), ElementsAre(::testing::HasSubstr("写文件错!")));
                EXPECT_EQ(machine.ReadFile(std::string(kPara) + "BT.FHB"), oldDirectory);
                EXPECT_EQ(machine.ReadFile(std::string(kPara) + kHeader), oldHeader);
            }
            // Whatever the outcome, no temporary file may remain in the folder.
            EXPECT_THAT(Names(kPara), ElementsAre("BT.FHB", kHeader));
        }
    }
    // Without this the loop would also pass if no fault ever hit a save.
    EXPECT_GT(failures, 3);

    // Emptied: the header goes only when the directory's new row count is in place.
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE("emptied, rename #" + std::to_string(nth));
        machine.WriteFile(std::string(kPara) + kHeader, oldHeader);
        machine.WriteFile(std::string(kPara) + "BT.FHB", oldDirectory);
        Page(10, Defined('Y'), {{"", "", "", ""}});
        files::FaultInjector::FailNth(files::FileOp::Rename, nth);
        const int result = page->Save(false);
        files::FaultInjector::Clear();
        if (result == 0) {
            EXPECT_FALSE(std::filesystem::exists(machine.Host(std::string(kPara) + kHeader)));
            EXPECT_EQ(ReadTables()[1].Rows, 0);
        } else {
            EXPECT_THAT(Said(), ElementsAre(::testing::HasSubstr("写文件错!")));
            // A failed rename must leave the old header beside the old count.
            EXPECT_EQ(machine.ReadFile(std::string(kPara) + kHeader), oldHeader);
            EXPECT_EQ(machine.ReadFile(std::string(kPara) + "BT.FHB"), oldDirectory);
        }
    }
}

}  // namespace
}  // namespace qv
