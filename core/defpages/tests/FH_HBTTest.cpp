// The horizontal header page on windowless cells: what is read from the grid, every check and
// its message, the saved header file and the column count in the table directory, the work
// block, damaged header files, and a disk that fails while saving.

#include "core/defpages/FH_HBT.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include <gmock/gmock.h>

#include "core/blocks/BlockFile.h"
#include "core/defpages/FH_ZBT.h"
#include "core/defpages/tests/HeaderPageFixture.h"
#include "core/headerlayout/PageKinds.h"
#include "core/store/RecordFileFormat.h"
#include "platform/files/FileInfo.h"
#include "testing/CrashSweep.h"
#include "testing/DamagedFiles.h"
#include "testing/FolderBytes.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/OtherProgram.h"
#include "testing/ReadFaultSweep.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using test::kAnal;
using test::kJstj;
using test::kPara;
using test::Rows;

// The name that kind 10 gives the column header of table 2. The tests below find the same table's
// header under "JBBHBT.002" for kind 20 and "CSBHBT.002" for kind 30, so a test that changes kind
// has to change the name as well.
constexpr char kHeader[] = "FHBHBT.04B";

// Drives one page over a grid held in memory. Tests type rows through Page(), call the page
// directly, and then judge it by the messages said and by the records read back from disk.
class FH_HBTTest : public test::HeaderPageFixture {
protected:
    // A page of `kind` for table 2 of `table`, shown in `cells`, with `rows` typed.
    FH_HBT& Page(int kind, const TableParamRecord& table, const Rows& rows) {
        // The assignment destroys the page of an earlier call before Load runs. That matters
        // because a page holds its header file, and a leftover one would still hold it while the
        // new page loads.
        page = std::make_unique<FH_HBT>(kind);
        page->Load(2, table);
        // Showing comes before typing: it fills the cells from what was loaded, so rows typed
        // earlier would be overwritten.
        page->ShowInGrid(96, cells);
        Type(cells, rows);
        return *page;
    }

    // Decodes the records of a header file in order, independently of the page under test. It
    // serves for the work block too, whose records have the same layout.
    static std::vector<HeaderColumnItem> ReadHeader(std::string_view folder, std::string_view name) {
        r_open file(name, folder, kAccessRead);
        std::vector<HeaderColumnItem> items;
        std::vector<std::uint8_t> bytes(kHeaderColumnItemLength);
        // Records are numbered from 1, so the record with number n ends up at index n - 1 of the
        // result.
        for (int n = 1; n <= file.RecordCount(); ++n) {
            // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
            // that returns a value. After a short read the loop goes on and the test is still
            // marked failed.
            EXPECT_EQ(file.ReadRecord(n, bytes.data()), kHeaderColumnItemLength);
            items.push_back(HeaderColumnItem::Decode(bytes.data()));
        }
        return items;
    }

    // Joins the attribute letters in column order, so that a whole header compares as one string
    // such as "WLF".
    static std::string Attribs(const std::vector<HeaderColumnItem>& items) {
        std::string letters;
        for (const HeaderColumnItem& item : items) letters += item.Attrib;
        return letters;
    }

    // Declared before the page, so it is destroyed after it. The page keeps using this grid after
    // ShowInGrid, since ReadGrid takes no grid of its own.
    MemoryCells cells;
    std::unique_ptr<FH_HBT> page;
};

// Caption, level, decimals, attribute, width.
const Rows kLabelsAndTwo = {{"项目", "1", "", "W", "20"}, {"一", "1", "2", "F", "10"}, {"二", "1", "0", "N", "10"}};

TEST_F(FH_HBTTest, ChecksStopAtTheFirstBadRowWithItsMessage) {
    // The result is the number of the row at which the check stops, counted from 1, or 0 when the
    // rows pass. A null message means that nothing may be said.
    struct Case {
        const char* what;
        int kind;
        char structure, type;
        Rows rows;
        int result;
        const char* message;
    };
    // The row blamed depends on the rule. In "deeper after a leaf", c at level 3 follows the leaf
    // b at level 2, and row 4, c itself, is named. With a leaf at level 1 followed by level 2, the
    // ordinary check names row 1, the leaf, while type 'C' names row 2 for the same levels. "C
    // labels only" gives 3 for two rows, one past the last, because the data column is missing
    // there. For type 'C' the third field is the number of sub-columns, not decimals.
    const Case cases[] = {
        {"first row not a label", 10, 'Y', 0, {{"甲", "1", "0", "N", "10"}}, 1, "第(1)行属性错"},
        {"letter of no column", 10, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "1", "", "Q", "10"}}, 2, "第(2)行属性错"},
        {"simple tables have no W", 20, 'Y', 0, {{"a", "1", "", "C", "10"}, {"b", "1", "", "W", "10"}}, 0, nullptr},
        {"no attribute", 10, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "1", "", "", "10"}}, 2, "第(2)行属性错"},
        {"width 0", 10, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "0"}}, 2, "第(2)行栏宽错"},
        {"level 0", 10, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "0", "", "F", "8"}}, 2, "第(2)行属性/层次/错"},
        {"decimals 7", 10, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "1", "7", "F", "8"}}, 2, "第(2)行小数位错"},
        {"head as last row", 10, 'Y', 0, {{"a", "1", "", "W", "10"}, {"g", "1", "", "Z", ""}}, 2, "第(2)行属性/层次/错"},
        {"head skips a level", 10, 'Y', 0,
         {{"a", "1", "", "W", "10"}, {"g", "1", "", "Z", ""}, {"b", "3", "", "F", "8"}}, 2, "第(2)行属性/层次/错"},
        {"deeper after a leaf", 10, 'Y', 0,
         {{"a", "1", "", "W", "10"}, {"g", "1", "", "Z", ""}, {"b", "2", "", "F", "8"}, {"c", "3", "", "F", "8"}}, 4,
         "第(4)行属性/层次/错"},
        {"level-1 leaf then level 2", 10, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "2", "", "F", "8"}}, 1,
         "第(1)行属性/层次/错"},
        {"Y with a second group", 10, 'Y', 0,
         {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "8"}, {"c", "1", "", "W", "10"}, {"d", "1", "", "F", "8"}}, 1,
         "非并列表有并列符(#),请去掉"},
        {"B with one group", 10, 'B', 0, kLabelsAndTwo, 1, "并列表没有并列符(#)或并列符加错"},
        {"V without criterion", 30, 'Y', 'V', {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "8"}, {"!c", "1", "", "F", "8"}},
         1, "找不到口径行"},
        {"all rows empty", 10, 'Y', 0, {{"", "", "", "", ""}}, 1, "第(1)行属性错"},
        {"C sub-columns 200", 30, 'Y', 'C', {{"a", "1", "", "W", "10"}, {"b", "1", "200", "F", "8"}}, 2, "第(2)行层次错"},
        {"C sub-columns -1", 30, 'Y', 'C', {{"a", "1", "", "W", "10"}, {"b", "1", "-1", "F", "8"}}, 2, "第(2)行层次错"},
        {"C wrong child count", 30, 'Y', 'C',
         {{"a", "1", "", "W", "10"}, {"b", "1", "2", "F", "8"}, {"c", "2", "", "F", "8"}}, 2, "第(2)行层次错"},
        {"C label after data", 30, 'Y', 'C', {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "8"}, {"c", "1", "", "L", "4"}},
         3, "第(3)行属性错"},
        {"C labels only", 30, 'Y', 'C', {{"a", "1", "", "W", "10"}, {"b", "1", "", "H", "4"}}, 3, "第(3)行层次错"},
        {"C deeper than open", 30, 'Y', 'C', {{"a", "1", "", "W", "10"}, {"b", "2", "", "F", "8"}}, 2, "第(2)行层次错"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh page for each case, so neither rows nor state from the previous case can decide
        // this one.
        Page(c.kind, Defined(c.structure, c.type), c.rows);
        EXPECT_EQ(page->Check(), c.result);
        if (c.message != nullptr) {
            // Said() hands over the messages collected since its last call and empties the list,
            // so each case sees just its own. ElementsAre also rules out a second message after
            // the first bad row.
            EXPECT_THAT(Said(), ElementsAre(c.message));
        } else {
            EXPECT_THAT(Said(), ElementsAre());
        }
    }
}

TEST_F(FH_HBTTest, SavedItemsAreTidiedAsTheChecksLeaveThem) {
    // Empty attribs mark the one case whose save has to be refused; its remaining expectations are
    // not looked at.
    struct Case {
        const char* what;
        int kind;
        char structure, type;
        Rows rows;
        std::string attribs;
        std::vector<int> widths;
        std::vector<std::string> captions;
        int columns;
    };
    // Widths are rounded up to even numbers: 5 becomes 6 and 9 becomes 10. An empty caption is
    // stored as two blanks. The column count leaves out labels and the row number, so W, W, F
    // gives 1. In the 'B' case the groups hold one and two data columns and the count is 2, not
    // their sum of 3. Kind 20 counts its first column too, so C, F gives 2. Type 'C' counts b once
    // and not its sub-columns c and d, which gives 1.
    const Case cases[] = {
        {"second label becomes the row number", 10, 'Y', 0,
         {{"a", "1", "", "W", "20"}, {"b", "1", "", "W", "4"}, {"c", "1", "2", "F", "10"}}, "WLF", {20, 4, 10}, {"a", "b", "c"}, 1},
        {"odd widths grow, decimals only for values", 10, 'Y', 0,
         {{"a", "1", "3", "W", "5"}, {"", "1", "2", "F", "9"}}, "WF", {6, 10}, {"a", "  "}, 1},
        {"B marks the second group", 10, 'B', 0,
         {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "8"}, {"c", "1", "", "W", "10"}, {"d", "1", "", "F", "8"}, {"e", "1", "", "N", "8"}},
         "WFWFN", {10, 8, 10, 8, 8}, {"a", "b", "#c", "d", "e"}, 2},
        {"simple table stores C for W", 20, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "8"}}, "CF", {10, 8}, {"a", "b"}, 2},
        {"a width alone is a used row", 10, 'Y', 0,
         {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "8"}, {"", "", "", "", "6"}, {"", "", "", "", ""}}, "", {}, {}, 0},
        {"C counts one column", 30, 'Y', 'C',
         {{"a", "1", "", "W", "10"}, {"b", "1", "2", "F", "8"}, {"c", "2", "", "F", "8"}, {"d", "2", "", "N", "8"}}, "WFFN",
         {10, 8, 8, 8}, {"a", "b", "c", "d"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page(c.kind, Defined(c.structure, c.type), c.rows);
        // Save(false) writes the page's own header file and answers 0 on success, or the number of
        // the row that stopped it.
        const int result = page->Save(false);
        if (c.attribs.empty()) {
            // The width-only row is used: its missing attribute stops the save at that row.
            EXPECT_EQ(result, 3);
            EXPECT_THAT(Said(), ElementsAre("第(3)行属性错"));
            continue;
        }
        // Fatal, because the reads below make sense only after a successful save.
        ASSERT_EQ(result, 0);
        EXPECT_THAT(Said(), ElementsAre());
        const auto kind = static_cast<DefinitionPageKind>(c.kind);
        // The table's type takes part in the file name, so it has to be passed here as the page
        // itself was given it.
        const auto items = ReadHeader(PageFolder(kind), ColumnHeaderFileName(kind, 2, c.type));
        EXPECT_EQ(Attribs(items), c.attribs);
        std::vector<int> widths;
        std::vector<std::string> captions;
        for (const auto& item : items) {
            widths.push_back(item.Width);
            captions.push_back(item.Caption);
        }
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(captions, c.captions);
        // The page's own record has to carry the new count as well as the stored one, or a later
        // save from the same page would start from an old value.
        EXPECT_EQ(page->Record().Columns, c.columns);
        // Opened afresh from disk, so the count compared is what the save wrote and not what the
        // page remembers.
        r_open directory(PageTableDirectory(kind), PageFolder(kind), kAccessRead);
        TableParamRecord stored;
        ASSERT_EQ(ReadTableParams(directory, 2, stored), 1);
        EXPECT_EQ(stored.Columns, c.columns);
    }
}

TEST_F(FH_HBTTest, ReloadShowsTheRowNumberColumnAsHAndDecimalsAsTyped) {
    Page(10, Defined('Y'), {{"项目", "1", "", "W", "20"}, {"行次", "1", "", "W", "4"}, {"金额", "1", "2", "F", "10"}});
    ASSERT_EQ(page->Save(false), 0);
    // A second, empty grid, so that what is read below can come only from the saved file and not
    // from the cells typed into.
    MemoryCells again;
    FH_HBT reloaded(10);
    // Load answers with the number of columns read, here the three saved.
    EXPECT_EQ(reloaded.Load(2, page->Record()), 3);
    reloaded.ShowInGrid(96, again);
    // The second label was stored with the letter L, as the tidying test shows, and comes back as
    // H. Decimals left empty come back as "0", while the typed 2 on the value column survives.
    EXPECT_EQ(Read(again, 5), (Rows{{"项目", "1", "0", "W", "20"}, {"行次", "1", "0", "H", "4"}, {"金额", "1", "2", "F", "10"}}));
    EXPECT_EQ(again.ClipKind(), 0);
    EXPECT_EQ(again.ClipCol(), 1);
    // Cells are addressed column first, then row. Row 0 holds the headings, so this is the heading
    // of column 3.
    EXPECT_EQ(again.Cell(3, 0), Gb("小数位"));
}

TEST_F(FH_HBTTest, CriterionWidthOfTypeVGoesToTheDirectory) {
    // The '!' marks the criterion columns, b and d, with the plain column c between them. Type 'V'
    // requires such a mark; without one the check refuses the page.
    Page(30, Defined('Y', 'V'), {{"a", "1", "", "W", "10"}, {"!b", "1", "", "F", "8"}, {"c", "1", "", "F", "8"}, {"!d", "1", "", "F", "8"}});
    ASSERT_EQ(page->Save(false), 0);
    // The figure derived from the marked columns travels in ValueB of the table's record. For !b,
    // c, !d it is 2.
    EXPECT_EQ(page->Record().ValueB, 2);
    // Index 1 is the second row. Its '!' has to stay in the stored caption, because the mark is
    // what identifies a criterion column after a reload.
    EXPECT_EQ(ReadHeader(kAnal, "CSBHBT.002")[1].Caption, "!b");
}

// A criterion header copied into a type without criteria loses its '!'s but keeps its block
// break: "#!b" still starts a parallel block.
TEST_F(FH_HBTTest, BangMarksGoWhereTheTypeDoesNotUseThem) {
    Page(10, Defined('Y'), {{"!a", "1", "", "W", "10"}, {"#!b", "1", "", "F", "8"}});
    // Reading the grid also corrects it: the cells are rewritten along with the items, so the user
    // sees the captions that will be saved.
    page->ReadGrid();
    EXPECT_EQ(text::ToUtf8(cells.Cell(1, 1)), "a");
    EXPECT_EQ(text::ToUtf8(cells.Cell(1, 2)), "#b");
    EXPECT_EQ(page->Items()[1].Caption, "#b");
}

TEST_F(FH_HBTTest, AnEmptySimpleHeaderDeletesTheFileAndWritesNoColumns) {
    // A header has to exist first, otherwise its absence after the save would show nothing.
    WriteItems(kJstj, "JBBHBT.002", kHeaderColumnItemLength, std::vector<HeaderColumnItem>{Column('C')});
    Page(20, Defined('Y'), {{"", "", "", "", ""}});
    // An empty page is a valid save for kind 20. The same empty row on a kind 10 page is refused
    // at row 1 for its missing label.
    ASSERT_EQ(page->Save(false), 0);
    EXPECT_FALSE(std::filesystem::exists(machine.Host(std::string(kJstj) + "JBBHBT.002")));
    r_open directory("BT.JBB", kJstj, kAccessRead);
    TableParamRecord stored;
    ASSERT_EQ(ReadTableParams(directory, 2, stored), 1);
    // The record stays in the directory with a count of zero and keeps its structure letter, so
    // the table itself remains defined.
    EXPECT_EQ(stored.Columns, 0);
    EXPECT_EQ(stored.Structure, 'Y');
}

TEST_F(FH_HBTTest, TheWorkBlockCarriesDescriptorsAndItsKindWithoutChecking) {
    // The first row is a value column, which Check would refuse at row 1. The block is written all
    // the same, and that shows the check is skipped.
    Page(10, Defined('Y'), {{"甲", "1", "0", "N", "10"}, {"乙", "1", "2", "F", "9"}});
    // For the work block the answer is turned round: 1 means written and 0 means no block, whereas
    // Save(false) answers 0 on success.
    EXPECT_EQ(page->Save(true), 1);
    EXPECT_THAT(Said(), ElementsAre());
    r_open block(kWorkBlockName, test::kTempFolder, kAccessRead);
    ASSERT_TRUE(block.IsOpen());
    // The block carries its kind in a user integer of the file, so a reader can tell a block of
    // columns from other content under the same file name.
    EXPECT_EQ(block.GetUserInt(kBlockKindUserInt), kBlockColumns);
    EXPECT_EQ(block.GetUserInt(kTextPositionUserInt), 1);
    ASSERT_EQ(block.FieldCount(), 5);
    std::vector<FieldDescriptor> fields(5);
    ASSERT_EQ(block.ReadFields(fields.data()), 5);
    std::vector<std::string> names;
    // Each descriptor is flattened to name:type:width, so that one mismatch shows the whole field
    // in the failure text.
    for (const auto& f : fields) names.push_back(f.NameText() + ":" + std::to_string(f.Type) + ":" + std::to_string(f.Width));
    EXPECT_THAT(names, ElementsAre("HBT:1:40", "LAYER:4:2", "DEC:4:2", "ATTRIB:12:1", "WIDTH:4:2"));
    const auto items = ReadHeader(test::kTempFolder, kWorkBlockName);
    EXPECT_EQ(Attribs(items), "NF");
    // The odd width 9 stays as typed. Rounding it up to 10 belongs to the ordinary save, which
    // this path does not go through.
    EXPECT_EQ(items[1].Width, 9);
    // Nothing to write: 0, and no block.
    std::filesystem::remove(machine.Host("C:\\QV3\\TEMP\\LSWJ"));
    // No rows typed at all. The block written above was removed first, so one found afterwards
    // could come only from this save.
    Page(10, Defined('Y'), {});
    EXPECT_EQ(page->Save(true), 0);
    EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\QV3\\TEMP\\LSWJ")));
}

TEST_F(FH_HBTTest, LoadRefusesHeaderFilesItCannotTakeAndKeepsThem) {
    // One column more than the 500 a page accepts. The file itself is well formed, so it is the
    // count that gets it refused.
    std::vector<HeaderColumnItem> many(501, Column('F'));
    WriteItems(kPara, kHeader, kHeaderColumnItemLength, many);
    FH_HBT hbt(10);
    EXPECT_EQ(hbt.Load(2, Defined('Y')), 0);
    EXPECT_THAT(Said(), ElementsAre(std::string("(") + std::string(kPara) + kHeader + ")文件已损坏"));
    // Refusing is not deleting: the file has to stay on disk for whoever can still make use of it.
    EXPECT_TRUE(std::filesystem::exists(machine.Host(std::string(kPara) + kHeader)));

    // The right name but records of the length used for row headers. The length has to be checked
    // before decoding, or row items would be taken for columns.
    WriteItems(kPara, kHeader, kHeaderRowItemLength, std::vector<HeaderRowItem>{Row("1", 0, 1)});
    EXPECT_EQ(hbt.Load(2, Defined('Y')), 0);
    EXPECT_EQ(Said().size(), 1u);

    // A table without structure reads nothing; a missing file is an empty header.
    WriteItems(kPara, kHeader, kHeaderColumnItemLength, std::vector<HeaderColumnItem>{Column('W')});
    EXPECT_EQ(hbt.Load(2, Defined(0)), 0);
    EXPECT_EQ(hbt.Load(3, Defined('Y')), 0);
    // The same file that gave 0 for a table without structure now loads its one column, so the
    // earlier 0 came from the table and not from the file.
    EXPECT_EQ(hbt.Load(2, Defined('Y')), 1);
    EXPECT_THAT(Said(), ElementsAre());
}

// What the load tells of its file: a look-up, open or read that failed is a read fault, named
// as such (the file may be sound: never called damaged); a missing file is no header unless the
// record counts columns its file held.
TEST_F(FH_HBTTest, LoadTellsAFileThatDidNotReadFromDamageAndFromNone) {
    WriteItems(kPara, kHeader, kHeaderColumnItemLength, std::vector<HeaderColumnItem>{Column('W'), Column('F')});
    const std::string path = std::string(kPara) + kHeader;
    int failures = 0;
    for (const files::FileOp op : {files::FileOp::Info, files::FileOp::Open, files::FileOp::Read}) {
        // Fails the first, second, third operation of this kind and so on, until the load finishes
        // with fewer than nth of them. No fixed number has to be kept in step with the loader.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(op) << " " << nth);
            FH_HBT hbt(10);
            // Armed right before the load, so that the operations of the setup are not counted.
            files::FaultInjector::FailNth(op, nth);
            const int count = hbt.Load(2, Defined('Y'));
            // The count has to be taken before Clear. Reaching nth means the fault was really
            // delivered during this load.
            const bool fired = files::FaultInjector::Count(op) >= nth;
            files::FaultInjector::Clear();
            if (!fired) break;
            ++failures;
            EXPECT_EQ(count, 0);
            EXPECT_THAT(Said(), ElementsAre(path + "读文件错!"));
            EXPECT_EQ(hbt.FileRead().Path, path);
            // A failed read is told by a negative result. -ENOENT is kept apart from it, because
            // that value stands for a missing file whose columns the table still counts.
            EXPECT_LT(hbt.FileRead().Result, 0);
            EXPECT_NE(hbt.FileRead().Result, -ENOENT);
        }
    }
    // Guards against a sweep that passes because no fault ever fired.
    EXPECT_GE(failures, 3);

    FH_HBT hbt(10);
    EXPECT_EQ(hbt.Load(2, Defined('Y')), 2);
    // The result tells the outcomes apart: 1 for a file read in full, 0 for a damaged one, a
    // negative value for one that could not be read.
    EXPECT_EQ(hbt.FileRead().Result, 1);
    WriteItems(kPara, kHeader, kHeaderRowItemLength, std::vector<HeaderRowItem>{Row("1", 0, 1)});
    EXPECT_EQ(hbt.Load(2, Defined('Y')), 0);
    EXPECT_THAT(Said(), ElementsAre("(" + path + ")文件已损坏"));
    EXPECT_EQ(hbt.FileRead().Result, 0);

    std::filesystem::remove(machine.Host(path));
    EXPECT_EQ(hbt.Load(2, Defined('Y')), 0);
    // Missing counts as read without trouble here, because the record claims no columns. The same
    // absence turns into -ENOENT below, once the record counts two.
    EXPECT_EQ(hbt.FileRead().Result, 1);
    TableParamRecord counted = Defined('Y');
    counted.Columns = 2;
    EXPECT_EQ(hbt.Load(2, counted), 0);
    EXPECT_EQ(hbt.FileRead().Result, -ENOENT);
    EXPECT_THAT(Said(), ElementsAre());
}

// A header file shorter than the records its header counts is damaged, on either header page,
// never a read that failed; the page holds none of it.
TEST_F(FH_HBTTest, AHeaderFileCutShortOfItsRecordsIsSaidDamaged) {
    constexpr char kRowHeader[] = "FHBZBT.04B";
    WriteItems(kPara, kHeader, kHeaderColumnItemLength, std::vector<HeaderColumnItem>{Column('W'), Column('F')});
    WriteItems(kPara, kRowHeader, kHeaderRowItemLength, std::vector<HeaderRowItem>{Row("1", 0, 1), Row("2", 0, 1)});
    for (const char* name : {kHeader, kRowHeader}) {
        const auto host = machine.Host(std::string(kPara) + name);
        // Three bytes less cut into the last record, while the file's own header still counts two.
        std::filesystem::resize_file(host, std::filesystem::file_size(host) - 3);
    }
    // Shared by both header pages, which have to agree on the count, the message and the result
    // for the same damage.
    const auto expectDamaged = [&](const char* name, int count, const HeaderFileRead& read) {
        SCOPED_TRACE(name);
        EXPECT_EQ(count, 0);
        EXPECT_THAT(Said(), ElementsAre("(" + std::string(kPara) + name + ")文件已损坏"));
        EXPECT_EQ(read.Result, 0);
    };
    FH_HBT columns(10);
    // The load is a statement of its own. Inside one call together with FileRead() it might run
    // second, since C++ leaves the order of arguments open, and the result would then be from
    // before the load.
    const int columnCount = columns.Load(2, Defined('Y'));
    expectDamaged(kHeader, columnCount, columns.FileRead());
    FH_ZBT rows(10);
    const int rowCount = rows.Load(2, Defined('Y'));
    expectDamaged(kRowHeader, rowCount, rows.FileRead());
}

TEST_F(FH_HBTTest, DamagedHeaderFilesLoadWithoutHarm) {
    std::vector<HeaderColumnItem> items = {Column('W'), Column('F', 2), Column('N', -3)};
    WriteItems(kPara, kHeader, kHeaderColumnItemLength, items);
    const std::string valid = machine.ReadFile(std::string(kPara) + kHeader);
    // A fixed seed makes the sequence of damaged copies repeatable, so a failing round can be run
    // again.
    std::mt19937 random(14);
    for (int round = 0; round < 300; ++round) {
        machine.WriteFile(std::string(kPara) + kHeader, test::DamagedCopy(valid, 128, random));
        FH_HBT hbt(10);
        const int count = hbt.Load(2, Defined('Y'));
        // Some damaged copies may still load, so no exact count is expected; the limit of 500
        // columns has to hold for whatever the bytes claim.
        EXPECT_LE(count, 500);
        // Showing and checking are run for their effect on odd values that got through the load.
        // Their results do not matter, only that they come back.
        hbt.ShowInGrid(96, cells);
        hbt.Check();
        messages.Clear();
    }
    // Unlike the random copies, each file of this set has to be refused, with exactly one message
    // and its bytes left as they were.
    for (const test::DamagedFile& file : test::DamagedFiles("column-header")) {
        SCOPED_TRACE(file.name);
        machine.WriteFile(std::string(kPara) + kHeader, file.bytes);
        FH_HBT hbt(10);
        EXPECT_EQ(hbt.Load(2, Defined('Y')), 0);
        EXPECT_EQ(Said().size(), 1u);
        EXPECT_EQ(machine.ReadFile(std::string(kPara) + kHeader), file.bytes);
    }
}

TEST_F(FH_HBTTest, AFailingDiskKeepsTheOldFiles) {
    WriteItems(kPara, kHeader, kHeaderColumnItemLength, std::vector<HeaderColumnItem>{Column('W'), Column('F')});
    WriteTables({Table(1, 1), Table(1, 1)});
    const std::string oldHeader = machine.ReadFile(std::string(kPara) + kHeader);
    const std::string oldDirectory = machine.ReadFile(std::string(kPara) + "BT.FHB");
    // Four rows, three of them data columns. A finished save therefore has to show 4 records in
    // the header and a count of 3 in the directory.
    const Rows rows = {{"项目", "1", "", "W", "20"}, {"一", "1", "2", "F", "10"}, {"二", "1", "", "F", "10"}, {"三", "1", "", "N", "10"}};
    int failures = 0;
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename, files::FileOp::Read}) {
        // Twelve may be more than the save performs of a given kind. The fault then never fires
        // and the save succeeds, which is why both outcomes are accepted below.
        for (int nth = 1; nth <= 12; ++nth) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " #" + std::to_string(nth));
            // Both files go back to their old bytes before the page loads, so a round that
            // succeeded does not become the starting point of the next.
            machine.WriteFile(std::string(kPara) + kHeader, oldHeader);
            machine.WriteFile(std::string(kPara) + "BT.FHB", oldDirectory);
            Page(10, Defined('Y'), rows);
            files::FaultInjector::FailNth(op, nth);
            const int result = page->Save(false);
            // Cleared before the files are read back, or the test's own reads could meet the
            // fault.
            files::FaultInjector::Clear();
            const std::string header = machine.ReadFile(std::string(kPara) + kHeader);
            const std::string directory = machine.ReadFile(std::string(kPara) + "BT.FHB");
            if (result == 0) {
                EXPECT_THAT(Said(), ElementsAre());
                EXPECT_EQ(ReadHeader(kPara, kHeader).size(), 4u);
                EXPECT_EQ(ReadTables()[1].Columns, 3);
            } else {
                ++failures;
                EXPECT_EQ(result, 1);
                // A read of the directory that failed is said as a read, not as a write.
                EXPECT_THAT(Said(), ElementsAre(::testing::HasSubstr(op == files::FileOp::Read ? "读文件错!" : "写文件错!")));
                EXPECT_EQ(header, oldHeader);
                EXPECT_EQ(directory, oldDirectory);
                // The page's record also keeps the old count. If it moved on after a failed save,
                // the page and the directory would disagree.
                EXPECT_EQ(page->Record().Columns, 0);
            }
            // Exactly these two names: a temporary file left behind by a broken save would show up
            // here.
            EXPECT_THAT(Names(kPara), ElementsAre("BT.FHB", kHeader));
        }
    }
    EXPECT_GT(failures, 4);
}

// A save puts the header file and the directory's record in place together: a power cut at any
// step leaves both old or both new, a header removed with its directory made too.
TEST_F(FH_HBTTest, ASaveCutAtAnyStepLeavesTheHeaderAndTheDirectoryOldOrNew) {
    struct Case {
        const char* what;
        std::string folder;
        int kind;
        std::function<void()> before;
        Rows rows;
    };
    // The first case replaces two existing files, the second removes one and makes the other, so
    // the pair is tested both ways. The lambdas capture the fixture by reference and run later, in
    // the loop.
    const Case cases[] = {
        {"header and directory replaced", std::string(kPara), 10,
         [&] {
             WriteItems(kPara, kHeader, kHeaderColumnItemLength, std::vector<HeaderColumnItem>{Column('W'), Column('F')});
             WriteTables({Table(1, 1), Table(1, 1)});
         },
         {{"项目", "1", "", "W", "20"}, {"一", "1", "2", "F", "10"}, {"二", "1", "", "N", "10"}}},
        {"header removed, directory made", std::string(kJstj), 20,
         [&] { WriteItems(kJstj, "JBBHBT.002", kHeaderColumnItemLength, std::vector<HeaderColumnItem>{Column('C')}); },
         {{"", "", "", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        // Taken after the case's files are in place, since this is the state that reset restores
        // for each run of the sweep.
        const test::FolderImage image(machine.Host(c.folder));
        messages.AcceptNotices();
        test::CrashSweep sweep;
        sweep.reset = [&] { image.Restore(); };
        // The page goes with the run, and its hold of the header with it.
        sweep.run = [&] {
            (void)Page(c.kind, Defined('Y'), c.rows).Save(false);
            // Without this the page would live on in the fixture and still hold the header while
            // the folder is restored.
            page.reset();
        };
        sweep.files = [&] { return test::FolderBytes(machine, c.folder); };
        sweep.folders = {c.folder};
        const int cuts = test::RunCrashSweep(sweep);
        // A sweep with hardly a cut would pass without having tested much, so a minimum is asked
        // for.
        EXPECT_GT(cuts, 4);
        std::printf("header page save (%s): %d cut points\n", c.what, cuts);
    }
}

// The page holds its header file from its load to its save, and on after it for the next:
// another program's save meanwhile is refused, never lost under the page's; a header another
// program holds for writing is said to be in use, neither shown nor written over.
TEST_F(FH_HBTTest, TheHeaderIsHeldAgainstAnotherProgramFromTheLoadToTheSave) {
    WriteItems(kPara, kHeader, kHeaderColumnItemLength, std::vector<HeaderColumnItem>{Column('W'), Column('F')});
    WriteTables({Table(1, 1), Table(1, 1)});
    const std::string path = std::string(kPara) + kHeader;
    const std::filesystem::path host = machine.Host(path);
    const std::string marker = "<saved by another program>";
    FH_HBT& hbt = Page(10, Defined('Y'), kLabelsAndTwo);
    // The page has loaded and nothing has been saved yet, so the refusal comes from the hold taken
    // by the load.
    EXPECT_EQ(test::SaveAsAnotherProgram(host, marker), test::WriterSave::Refused);
    EXPECT_EQ(hbt.Save(false), 0);
    EXPECT_EQ(ReadHeader(kPara, kHeader).size(), 3u);
    EXPECT_EQ(test::SaveAsAnotherProgram(host, marker), test::WriterSave::Refused) << "held for the next save";
    // Destroying the page gives up the hold. The save tried next goes through, which shows that
    // the earlier refusals came from the page and not from the file.
    page.reset();
    EXPECT_EQ(test::SaveAsAnotherProgram(host, marker), test::WriterSave::Saved);
    (void)Said();

    const std::string before = machine.ReadFile(path);
    test::OtherProgram other([&] { (void)test::OpenAsWriter(host); });  // kept open until released
    // The load has to wait until the other program really has the file open, otherwise the two
    // would race.
    ASSERT_TRUE(other.WaitReady());
    FH_HBT held(10);
    EXPECT_EQ(held.Load(2, Defined('Y')), 0);
    EXPECT_THAT(Said(), ElementsAre(path + "正被其它程序使用,不能打开!")) << "nothing was to be written at a load";
    EXPECT_TRUE(HeaderFileRefused(held.FileRead().Result));
    other.Release();
    // Compared after the release: neither the refused load nor the page still alive has touched
    // the bytes.
    EXPECT_EQ(machine.ReadFile(path), before);
}

// A header save writes the table's record over its bytes as read: what lies after a text's end,
// and in the fields the save does not set, stays as another program or an older version left
// it; only the count the save sets changes.
TEST_F(FH_HBTTest, TheDirectoryRecordKeepsTheBytesTheSaveDoesNotSet) {
    struct Case {
        int kind;
        std::string_view folder;
        std::string_view directory;
    };
    // One case for each kind that keeps its tables in a directory of its own, as the record is
    // written by the same rule in all three.
    const Case cases[] = {{10, kPara, kBaseTableDirectory}, {20, kJstj, kSimpleTableDirectory}, {30, kAnal, kEstimationTableDirectory}};
    // Offset of the two-byte column count inside the stored record, the one place where the save
    // may differ.
    constexpr int kColumnsAt = 179;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::array<std::uint8_t, kTableParamLength> stored{};
        TableParamRecord table = Defined('Y');
        table.MoneyUnit = "M";
        table.Encode(stored.data());
        // The marks are copied without their ending zero. They fill bytes 2 to 18 and 156 to 171,
        // clear of the count at 179, so no change to the count can hide a lost mark.
        std::memcpy(stored.data() + 2, "<after the title>", 17);
        std::memcpy(stored.data() + 156, "<after the unit>", 16);
        {
            // The inner block closes the directory before the page is made and saves into it.
            r_open directory(c.directory, kModeCreate, kRecordVersion, kTypePlain, kTableParamLength, c.folder);
            ASSERT_EQ(WriteTableParams(directory, 1, Table(1, 1)), 1);
            ASSERT_EQ(directory.WriteRecord(2, stored.data()), kTableParamLength);
        }
        // The page gets the decoded record, in which the marks after the texts no longer appear.
        // They can survive only if the save starts from the stored bytes.
        FH_HBT& hbt = Page(c.kind, TableParamRecord::Decode(stored.data()), kLabelsAndTwo);
        hbt.SaveOverRecordAsShown();
        ASSERT_EQ(hbt.Save(false), 0);
        // The stored count began at zero, so a nonzero one shows that the save really changed the
        // record.
        ASSERT_NE(hbt.Record().Columns, 0);
        r_open directory(c.directory, c.folder, kAccessRead);
        std::array<std::uint8_t, kTableParamLength> now{};
        ASSERT_EQ(directory.ReadRecord(2, now.data()), kTableParamLength);
        EXPECT_EQ(TableParamRecord::Decode(now.data()), hbt.Record());
        std::array<std::uint8_t, kTableParamLength> kept = stored;
        // The expected record is the old one with just the two count bytes taken from the new. The
        // comparison after it then covers the remaining bytes of the record.
        std::memcpy(kept.data() + kColumnsAt, now.data() + kColumnsAt, 2);
        EXPECT_EQ(now, kept);
        page.reset();
    }
}

// A header another program removed between the page's load and its save (a delete that takes
// no hold) is said removed, and the page's save does not make it again.
TEST_F(FH_HBTTest, AHeaderAnotherProgramRemovedSinceTheLoadIsSaidRemovedAndNotMadeAgain) {
    WriteItems(kPara, kHeader, kHeaderColumnItemLength, std::vector<HeaderColumnItem>{Column('W'), Column('F')});
    WriteTables({Table(1, 1), Table(1, 1)});
    const std::string path = std::string(kPara) + kHeader;
    FH_HBT& hbt = Page(10, Defined('Y'), kLabelsAndTwo);
    // Done while the page is loaded and holds the file, so the removal falls between its load and
    // its save.
    ASSERT_EQ(test::ChangeInAnotherProgram(test::ChangeMeanwhile::Removed, path, machine.Host(path), ""),
              test::WriterSave::Saved);
    (void)Said();
    // The page still has valid rows to write, so a plain save would have created the file anew. It
    // has to notice that the file it loaded is gone.
    EXPECT_NE(hbt.Save(false), 0);
    EXPECT_THAT(Said(), ElementsAre("(" + path + ")显示后已被其它程序删除,没有存盘"));
    EXPECT_TRUE(files::LookUpPath(path).Missing()) << "not made again";
}

TEST_F(FH_HBTTest, AFailingDiskLeavesNoWorkBlock) {
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1; nth <= 6; ++nth) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " #" + std::to_string(nth));
            // Removed before each round, so a block from an earlier successful round cannot pass
            // for this one's. Removing a file that is not there is no error.
            std::filesystem::remove(machine.Host("C:\\QV3\\TEMP\\LSWJ"));
            Page(10, Defined('Y'), kLabelsAndTwo);
            files::FaultInjector::FailNth(op, nth);
            const int result = page->Save(true);
            files::FaultInjector::Clear();
            if (result == 1) {
                EXPECT_EQ(ReadHeader(test::kTempFolder, kWorkBlockName).size(), 3u);
            } else {
                // 0 is also the answer when there is nothing to write, so the message is what
                // tells a failed write apart.
                EXPECT_EQ(result, 0);
                EXPECT_THAT(Said(), ElementsAre(::testing::HasSubstr("LSWJ写文件错!")));
                // The folder has to be empty: neither half a block nor a temporary file may remain
                // for a later paste to pick up.
                EXPECT_THAT(Names(test::kTempFolder), ElementsAre());
            }
        }
    }
}

TEST_F(FH_HBTTest, APrintHeaderIsCheckedButGoesToNoFileOfItsOwn) {
    // Kind 77 does not restrict the attribute letter: this 'Q' would stop a kind 10 page at row 2.
    // The zero width further down is still refused.
    Page(77, Defined('Y'), {{"a", "1", "", "W", "10"}, {"b", "1", "", "Q", "8"}});
    EXPECT_EQ(page->Save(false), 0);
    EXPECT_THAT(Names(kPara), ElementsAre());
    Page(77, Defined('Y'), {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "0"}});
    EXPECT_EQ(page->Save(false), 2);
    EXPECT_THAT(Said(), ElementsAre("第(2)行栏宽错"));
}

TEST_F(FH_HBTTest, MeasureBlocksCountsDataColumnsAndWidthsAroundTheCurrentRow) {
    Page(10, Defined('Y'),
         {{"a", "1", "", "W", "10"}, {"b", "1", "", "H", "4"}, {"c", "1", "", "F", "8"}, {"@d", "1", "", "F", "6"},
          {"g", "1", "", "Z", ""}, {"e", "2", "", "N", "6"}, {"@f", "1", "", "F", "4"}});
    // Slots 1 to 3 receive the data columns of the block before the current row's block, of that
    // block and of the one after it; slots 4 to 6 receive their widths in the same order.
    std::array<int, 10> out{};
    // Row 5 is the head g. It lies in the block that @d opens at row 4, which makes the second of
    // the three blocks the current one.
    cells.SetRow(5);
    EXPECT_EQ(page->MeasureBlocks('@', out), 3);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 1);  // H does not count when the first row is a label
    EXPECT_EQ(out[2], 2);
    EXPECT_EQ(out[3], 1);
    // Each column adds 2 to its width: 10, 4 and 8 give 12, 6 and 10. H is left out of the count
    // of data columns but not out of the width. The head g adds nothing to the next sum.
    EXPECT_EQ(out[4], 12 + 6 + 10);
    EXPECT_EQ(out[5], 8 + 8);
    EXPECT_EQ(out[6], 6);
    // No caption carries '#', so the seven rows form one block. It is the current one, hence its
    // figures stand in slots 2 and 5: c, d, e and f count as 4, and the widths add up to 50.
    EXPECT_EQ(page->MeasureBlocks('#', out), 1);
    EXPECT_EQ(out[2], 4);
    EXPECT_EQ(out[5], 12 + 6 + 10 + 8 + 8 + 6);
}

TEST_F(FH_HBTTest, TheAttributeKeyFilterAcceptsTheKindsLetters) {
    struct Case {
        int kind, col;
        char key;
        bool accepted;
        char after;
    };
    // An accepted letter is turned into upper case and a refused one is left as it was. Backspace
    // passes, and so does each key outside column 4, as the 'q' in column 1 shows. Kind 20 refuses
    // a typed W here although its check accepts one.
    const Case cases[] = {
        {10, 4, 'w', true, 'W'}, {10, 4, 'C', false, 'C'}, {20, 4, 'W', false, 'W'}, {20, 4, 'c', true, 'C'},
        {30, 4, 'h', true, 'H'}, {10, 4, '\b', true, '\b'},  {10, 1, 'q', true, 'q'},  {77, 4, 'q', true, 'Q'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + std::to_string(c.kind));
        Page(c.kind, Defined('Y'), {});
        cells.SetCol(c.col);
        // The filter changes the key in place, so it works on a copy and the case table stays
        // constant.
        char key = c.key;
        EXPECT_EQ(page->FilterAttributeKey(key), c.accepted);
        EXPECT_EQ(key, c.after);
    }
}

TEST_F(FH_HBTTest, ThePositionSurvivesReadingAndShowingButNotLoading) {
    Page(10, Defined('Y'), kLabelsAndTwo);
    cells.SetRow(3);
    cells.SetCol(4);
    page->ReadGrid();
    // Showing again must not move the user: the row, the column and the mark are carried over.
    page->ShowInGrid(96, cells);
    EXPECT_EQ(cells.Row(), 3);
    EXPECT_EQ(cells.Col(), 4);
    EXPECT_TRUE(cells.Marked(3));
    // Loading starts the page anew, so the next show goes back to the first cell even though it is
    // the same table.
    page->Load(2, Defined('Y'));
    page->ShowInGrid(96, cells);
    EXPECT_EQ(cells.Row(), 1);
    EXPECT_EQ(cells.Col(), 1);
}

}  // namespace
}  // namespace qv
