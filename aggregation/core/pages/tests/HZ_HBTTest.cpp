// The aggregation and single tables' horizontal header page on windowless cells: its grid,
// every check and its message, what a save stores (the items as the checks left them, the
// column count in BT.HZB or BT.DBB), the work block, the limits of a header file, the attribute
// key filter, the status blocks, a failing disk and damaged files.

#include "aggregation/core/pages/HZ_HBT.h"

#include <random>

#include <gmock/gmock.h>

#include "aggregation/core/pages/tests/HzPageFixture.h"
#include "core/blocks/BlockFile.h"
#include "testing/DamagedFiles.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using test::kPara;
using test::kSing;
using test::Rows;

class HZ_HBTTest : public test::HzPageFixture {
protected:
    // A page of `kind` for table 2, shown in `cells`, with `rows` typed.
    HZ_HBT& Page(int kind, const TableParamRecord& table, const Rows& rows) {
        // Replaces the page of the previous case, so no items or record carry over when a loop
        // calls this repeatedly.
        page = std::make_unique<HZ_HBT>(kind);
        page->Load(2, table);
        page->ShowInGrid(96, cells);
        // Typing has to follow ShowInGrid, which lays out the cells and sets their row count.
        Type(cells, rows);
        return *page;
    }

    // Reads the file without HZ_HBT::Load, whose changes to Dec and Layer would hide what was
    // really stored.
    static std::vector<HeaderColumnItem> Header(std::string_view folder, std::string_view name) {
        return ReadItems<HeaderColumnItem>(folder, name, kHeaderColumnItemLength);
    }

    // One letter per item in file order, so "WLFL" checks both the count and the attributes of
    // four items.
    static std::string Attribs(const std::vector<HeaderColumnItem>& items) {
        std::string letters;
        for (const HeaderColumnItem& item : items) letters += item.Attrib;
        return letters;
    }

    // Declared before the page, and so destroyed after it: the page is bound to these cells and
    // must not outlive them.
    MemoryCells cells;
    std::unique_ptr<HZ_HBT> page;
};

// The expected count of six is the sequence number plus the five typed columns. The row limit of
// 1000 is the item limit that ShowInGrid hands to LayOut.
TEST_F(HZ_HBTTest, TheGridFollowsTheTableType) {
    Page(40, Defined('Y'), {});
    ASSERT_EQ(cells.ColCount(), 6);
    std::vector<std::string> headings;
    for (int col = 0; col < 6; ++col) headings.push_back(text::ToUtf8(cells.Cell(col, 0)));
    EXPECT_THAT(headings, ElementsAre("序号", "栏目文字", "层次", "小数位", "属性", "栏宽"));
    EXPECT_EQ(cells.MaxRow(), 1000);
    // Showing a second page in the same cells must replace the headings; column 3 is the one that
    // differs by type.
    Page(40, Defined('Y', 'C'), {});
    EXPECT_EQ(text::ToUtf8(cells.Cell(3, 0)), "子行数");
}

TEST_F(HZ_HBTTest, ChecksStopAtTheFirstBadRowWithItsMessage) {
    struct Case {
        const char* what;
        int kind;
        char structure, type;
        Rows rows;
        // The row the check stops at, counted from 1, or 0 when the header passes.
        int result;
        // Null when the check must stay silent.
        const char* message;
    };
    // Level faults are reported at the row that breaks the tree. A head at level 1 followed by
    // level 3 is blamed itself, as row 2, but a level 3 below the value column at level 2 is
    // blamed as row 4. A type C parent claiming two children with one present is blamed as row 2.
    // Group faults concern the whole header and return 1. The blank header loses its one row in
    // ReadGrid and then fails the rule that kind 40 begins with W. The count of 200 must reach the
    // check intact and fails because no child rows follow.
    const Case cases[] = {
        {"aggregation table starting with X", 40, 'Y', 0, {{"a", "1", "", "X", "10"}, {"b", "1", "", "F", "8"}}, 1, "第(1)行属性错"},
        {"empty aggregation header", 40, 'Y', 0, {{"", "", "", "", ""}}, 1, "第(1)行属性错"},
        {"letter of no column", 40, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "1", "", "Q", "10"}}, 2, "第(2)行属性错"},
        {"C is not an aggregation column", 40, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "1", "", "C", "10"}}, 2, "第(2)行属性错"},
        {"C is a single-table column", 50, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "1", "", "C", "10"}}, 0, nullptr},
        {"single table without labels", 50, 'Y', 0, {{"a", "1", "", "F", "10"}, {"b", "1", "", "N", "10"}}, 0, nullptr},
        {"single table: a label after values", 50, 'Y', 0, {{"a", "1", "", "F", "10"}, {"b", "1", "", "W", "10"}}, 2, "第(2)行属性错"},
        {"single table: a row label after values", 50, 'Y', 0, {{"a", "1", "", "F", "10"}, {"b", "1", "", "H", "10"}}, 2, "第(2)行属性错"},
        {"no attribute", 40, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "1", "", "", "10"}}, 2, "第(2)行属性错"},
        {"level 0", 40, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "0", "", "F", "8"}}, 2, "第(2)行属性/层次/错"},
        {"decimals 7", 40, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "1", "7", "F", "8"}}, 2, "第(2)行小数位错"},
        {"width 0 is no fault here", 40, 'Y', 0, {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "0"}}, 0, nullptr},
        {"head as last row", 40, 'Y', 0, {{"a", "1", "", "W", "10"}, {"g", "1", "", "Z", ""}}, 2, "第(2)行属性/层次/错"},
        {"head skips a level", 40, 'Y', 0,
         {{"a", "1", "", "W", "10"}, {"g", "1", "", "Z", ""}, {"b", "3", "", "F", "8"}}, 2, "第(2)行属性/层次/错"},
        {"deeper after a leaf", 40, 'Y', 0,
         {{"a", "1", "", "W", "10"}, {"g", "1", "", "Z", ""}, {"b", "2", "", "F", "8"}, {"c", "3", "", "F", "8"}}, 4,
         "第(4)行属性/层次/错"},
        {"N with a second group", 40, 'N', 0,
         {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "8"}, {"c", "1", "", "W", "10"}, {"d", "1", "", "F", "8"}}, 1,
         "非并列表有并列符(#),请去掉"},
        {"B with one group", 40, 'B', 0, {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "8"}}, 1,
         "并列表没有并列符(#)或并列符加错,请修改"},
        {"K with one group", 50, 'K', 0, {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "8"}}, 1,
         "并列表没有并列符(#)或并列符加错,请修改"},
        {"C child count 200 is not wrapped", 40, 'Y', 'C', {{"a", "1", "", "W", "10"}, {"b", "1", "200", "F", "8"}}, 2, "第(2)行层次错"},
        {"C wrong child count", 40, 'Y', 'C',
         {{"a", "1", "", "W", "10"}, {"b", "1", "2", "F", "8"}, {"c", "2", "", "F", "8"}}, 2, "第(2)行层次错"},
        {"C label after data", 40, 'Y', 'C', {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "8"}, {"c", "1", "", "L", "4"}},
         3, "第(3)行属性错"},
        {"C deeper than open", 40, 'Y', 'C', {{"a", "1", "", "W", "10"}, {"b", "2", "", "F", "8"}}, 2, "第(2)行层次错"},
        {"C children met", 40, 'Y', 'C',
         {{"a", "1", "", "W", "10"}, {"b", "1", "2", "F", "8"}, {"c", "2", "", "F", "8"}, {"d", "2", "", "N", "8"}}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page(c.kind, Defined(c.structure, c.type), c.rows);
        EXPECT_EQ(page->Check(), c.result);
        if (c.message != nullptr) {
            // A match on one element also proves that checking stopped after one message.
            EXPECT_THAT(Said(), ElementsAre(c.message));
        } else {
            EXPECT_THAT(Said(), ElementsAre());
        }
    }
}

// Each case types rows that the checks rewrite, saves them, and compares the stored file field by
// field with the expected result.
TEST_F(HZ_HBTTest, SavedItemsAreThoseTheChecksLeft) {
    struct Case {
        const char* what;
        int kind;
        char structure, type;
        Rows rows;
        std::string name;
        std::string attribs;
        std::vector<int> widths;
        std::vector<std::string> captions;
        // The stored Dec values, which for type C are child counts.
        std::vector<int> decimals;
        // Expected both in the page's record and in the directory.
        int columns;
    };
    // In the first case the 3 decimals typed for a W are dropped, widths 7 and 9 become 8 and 10,
    // and the mark before the third caption is gone. The B case has groups with 1 and 2 value
    // columns, so 2 is stored, and its second group gains a #. The C case has three value items
    // yet stores one column. In the single table both F and C count as data, giving 2.
    const Case cases[] = {
        {"W W becomes W L, 7 becomes 8, H is L", 40, 'Y', 0,
         {{"项目", "1", "3", "W", "20"}, {"行次", "1", "", "W", "7"}, {"!金额", "1", "2", "F", "9"}, {"x", "1", "", "H", "4"}},
         "HZBHBT.04B", "WLFL", {20, 8, 10, 4}, {"项目", "行次", "金额", "x"}, {0, 0, 2, 0}, 1},
        {"B marks the second group", 40, 'B', 0,
         {{"a", "1", "", "W", "10"}, {"b", "1", "", "F", "8"}, {"c", "1", "", "W", "10"}, {"d", "1", "", "F", "8"}, {"e", "1", "", "N", "8"}},
         "HZBHBT.04B", "WFWFN", {10, 8, 10, 8, 8}, {"a", "b", "#c", "d", "e"}, {0, 0, 0, 0, 0}, 2},
        {"C keeps child counts and counts one column", 40, 'Y', 'C',
         {{"@a", "1", "", "W", "10"}, {"b", "1", "2", "F", "8"}, {"c", "2", "", "F", "8"}, {"d", "2", "", "N", "8"}},
         "HZBHBTC.04B", "WFFN", {10, 8, 8, 8}, {"a", "b", "c", "d"}, {0, 2, 0, 0}, 1},
        {"single table in SING", 50, 'Y', 0, {{"a", "1", "", "F", "10"}, {"b", "1", "", "C", "8"}}, "DBBHBT.002", "FC",
         {10, 8}, {"a", "b"}, {0, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page(c.kind, Defined(c.structure, c.type), c.rows);
        // An assertion, because the comparisons below mean nothing if no header was written.
        ASSERT_EQ(page->Save(false), 0);
        EXPECT_THAT(Said(), ElementsAre());
        const auto items = Header(FolderOf(c.kind), c.name);
        EXPECT_EQ(Attribs(items), c.attribs);
        std::vector<int> widths, decimals;
        std::vector<std::string> captions;
        for (const auto& item : items) {
            widths.push_back(item.Width);
            decimals.push_back(item.Dec);
            captions.push_back(text::ToUtf8(item.Caption));
        }
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(decimals, c.decimals);
        // Save must update the page's own record as well as the directory entry; a page that kept
        // the old count would disagree with the disk.
        EXPECT_EQ(page->Record().Columns, c.columns);
        EXPECT_EQ(StoredTable(c.kind, 2).Columns, c.columns);
        // The header file carries no descriptors.
        r_open file(c.name, FolderOf(c.kind), kAccessRead);
        EXPECT_EQ(file.FieldCount(), 0);
        EXPECT_EQ(file.RecordLength(), kHeaderColumnItemLength);
    }
}

// Covers the full round trip. The second W is stored as L by the checks and must come back as H,
// and decimals left blank come back as "0".
TEST_F(HZ_HBTTest, AReloadedHeaderShowsTheRowLabelAsH) {
    Page(40, Defined('Y'), {{"项目", "1", "", "W", "20"}, {"行次", "1", "", "W", "4"}, {"金额", "1", "2", "F", "10"}});
    ASSERT_EQ(page->Save(false), 0);
    MemoryCells again;
    HZ_HBT reloaded(40);
    // A new page given the record the save left behind, so nothing is taken over from the first
    // page's items.
    EXPECT_EQ(reloaded.Load(2, page->Record()), 3);
    reloaded.ShowInGrid(96, again);
    EXPECT_EQ(Read(again, 5), (Rows{{"项目", "1", "0", "W", "20"}, {"行次", "1", "0", "H", "4"}, {"金额", "1", "2", "F", "10"}}));
}

TEST_F(HZ_HBTTest, TheWorkBlockCarriesDescriptorsAndItsKind) {
    // A header beginning with N would fail Check for kind 40, so this save succeeding shows that
    // the work block is written unchecked.
    Page(40, Defined('Y'), {{"甲", "1", "0", "N", "10"}, {"乙", "1", "2", "F", "9"}});
    // The results are reversed in this mode: 1 means written, 0 means nothing was.
    EXPECT_EQ(page->Save(true), 1);
    EXPECT_THAT(Said(), ElementsAre());
    r_open block(kWorkBlockName, test::kTempFolder, kAccessRead);
    ASSERT_TRUE(block.IsOpen());
    EXPECT_EQ(block.GetUserInt(kBlockKindUserInt), kBlockColumns);
    EXPECT_EQ(block.GetUserInt(kTextPositionUserInt), 1);
    EXPECT_EQ(block.FieldCount(), 5);
    // Closed before the same file is opened again and then removed.
    block.Close();
    EXPECT_EQ(Attribs(Header(test::kTempFolder, kWorkBlockName)), "NF");
    // Removed so that the last expectation tests the empty save and not the block left by the
    // first one.
    std::filesystem::remove(machine.Host("C:\\QV3\\TEMP\\LSWJ"));
    // With no items ShowInGrid sets one row, the heading, so the rows typed earlier are no longer
    // read.
    Page(40, Defined('Y'), {});
    EXPECT_EQ(page->Save(true), 0);
    EXPECT_FALSE(Exists(test::kTempFolder, "LSWJ"));
}

TEST_F(HZ_HBTTest, LoadTakesAThousandItemsAndRefusesMore) {
    // Exactly the limit. All items are F, which kind 40 would refuse in a check, but loading does
    // not judge attributes.
    WriteItems(kPara, "HZBHBT.04B", kHeaderColumnItemLength, std::vector<HeaderColumnItem>(1000, Column('F')));
    HZ_HBT hbt(40);
    EXPECT_EQ(hbt.Load(2, Defined('Y')), 1000);
    hbt.ShowInGrid(96, cells);
    // 1000 items and the heading row.
    EXPECT_EQ(cells.RowCount(), 1001);
    EXPECT_THAT(Said(), ElementsAre());

    // One item over the limit, far over it, and a short file whose record length is wrong: count
    // and format are refused separately.
    const struct {
        const char* what;
        std::size_t count;
        int length;
    } refused[] = {{"1001 items", 1001, kHeaderColumnItemLength}, {"2000 items", 2000, kHeaderColumnItemLength}, {"47-byte records", 3, 47}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        WriteItems(kPara, "HZBHBT.04B", c.length, std::vector<HeaderColumnItem>(c.count, Column('F')));
        // Compared after the load to show that a refused file is left byte for byte as it was.
        const std::string before = machine.ReadFile(std::string(kPara) + "HZBHBT.04B");
        EXPECT_EQ(hbt.Load(2, Defined('Y')), 0);
        EXPECT_THAT(Said(), ElementsAre(std::string("(") + std::string(kPara) + "HZBHBT.04B)文件已损坏"));
        EXPECT_EQ(machine.ReadFile(std::string(kPara) + "HZBHBT.04B"), before);
    }
    // No structure: nothing is read.
    EXPECT_EQ(hbt.Load(2, Defined(0)), 0);
    // The file with 47-byte records is still on disk and would have brought the message again, so
    // silence shows that a table without structure does not get as far as reading it.
    EXPECT_THAT(Said(), ElementsAre());
}

TEST_F(HZ_HBTTest, TheAttributeKeyFilterTakesTheKindsLetters) {
    struct Case {
        int kind, col;
        char key;
        bool accepted;
        char after;
    };
    // The letter C separates the kinds: refused for 40, taken for 50. Backspace passes because it
    // is no letter, and a p in column 1 passes unchanged because the filter acts on column 4
    // alone. L is refused even though it is stored, since the user types H for it.
    const Case cases[] = {
        {40, 4, 'p', false, 'P'}, {40, 4, 'c', false, 'C'}, {50, 4, 'c', true, 'C'}, {40, 4, 'h', true, 'H'},
        {40, 4, 'w', true, 'W'},  {40, 4, '\b', true, '\b'}, {40, 1, 'p', true, 'p'},  {50, 4, 'l', false, 'L'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + std::to_string(c.kind));
        Page(c.kind, Defined('Y'), {});
        // Set after Page, because showing the grid restores a position of its own.
        cells.SetCol(c.col);
        char key = c.key;
        EXPECT_EQ(page->FilterAttributeKey(key), c.accepted);
        // Checked for refused keys too, which come back upper-cased.
        EXPECT_EQ(key, c.after);
    }
}

TEST_F(HZ_HBTTest, MeasureBlocksCountsDataColumnsAndWidthsAroundTheCurrentRow) {
    // The @ marks split the seven rows into rows 1 to 3, 4 to 6 and 7. The head in row 5 adds
    // neither a column nor a width.
    Page(40, Defined('Y'),
         {{"a", "1", "", "W", "10"}, {"b", "1", "", "H", "4"}, {"c", "1", "", "F", "8"}, {"@d", "1", "", "F", "6"},
          {"g", "1", "", "Z", ""}, {"e", "2", "", "N", "6"}, {"@f", "1", "", "F", "4"}});
    std::array<int, 10> out{};
    cells.SetRow(5);
    EXPECT_EQ(page->MeasureBlocks('@', out), 3);
    // The current row 5 lies in block 2. The next three figures are the data columns before, in
    // and after it: c, then d and e, then f. The widths follow in the same order, each column
    // counting its width plus 2: 10, 4 and 8 give 12 + 6 + 10.
    EXPECT_EQ(out, (std::array<int, 10>{2, 1, 2, 1, 12 + 6 + 10, 8 + 8, 6, 0, 0, 0}));
    EXPECT_EQ(page->MeasureBlocks('#', out), 1);
    // No caption carries a #, so everything is one block: it is number 1, holds 4 data columns and
    // is 50 wide, with zeros for the missing neighbours.
    EXPECT_EQ(out, (std::array<int, 10>{1, 0, 4, 0, 0, 12 + 6 + 10 + 8 + 8 + 6, 0, 0, 0, 0}));
}

// Fails each kind of file operation at each of its first twelve occurrences during a save. Either
// the save completes and both files are new, or it reports 1 and both are old; a new header beside
// an old column count must not occur.
TEST_F(HZ_HBTTest, AFailingDiskKeepsTheOldFiles) {
    WriteItems(kPara, "HZBHBT.04B", kHeaderColumnItemLength, std::vector<HeaderColumnItem>{Column('W'), Column('F')});
    WriteItems(kPara, kAggregationTableDirectory, kTableParamLength, std::vector<TableParamRecord>{Table(1, 1), Table(1, 1)});
    const std::string oldHeader = machine.ReadFile(std::string(kPara) + "HZBHBT.04B");
    const std::string oldDirectory = machine.ReadFile(std::string(kPara) + "BT.HZB");
    const Rows rows = {{"项目", "1", "", "W", "20"}, {"一", "1", "2", "F", "10"}, {"二", "1", "", "F", "10"}, {"三", "1", "", "N", "10"}};
    int failures = 0;
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename, files::FileOp::Read}) {
        for (int nth = 1; nth <= 12; ++nth) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " #" + std::to_string(nth));
            // Both files are put back on each pass, since a pass that succeeded has replaced them.
            machine.WriteFile(std::string(kPara) + "HZBHBT.04B", oldHeader);
            machine.WriteFile(std::string(kPara) + "BT.HZB", oldDirectory);
            Page(40, Defined('Y'), rows);
            // Armed after Page, so the reads made while loading do not use up the count.
            files::FaultInjector::FailNth(op, nth);
            const int result = page->Save(false);
            // Cleared before the checks below, which read the files themselves and must not meet
            // the injected failure.
            files::FaultInjector::Clear();
            // Reached when the save needs fewer than nth operations of this kind, so the failure
            // never strikes.
            if (result == 0) {
                EXPECT_THAT(Said(), ElementsAre());
                EXPECT_EQ(Header(kPara, "HZBHBT.04B").size(), 4u);
                // Two F and one N make three data columns; the old directory entry said 1.
                EXPECT_EQ(StoredTable(40, 2).Columns, 3);
            } else {
                ++failures;
                EXPECT_EQ(result, 1);
                // A read of the directory that failed is said as a read, not as a write.
                EXPECT_THAT(Said(), ElementsAre(::testing::HasSubstr(op == files::FileOp::Read ? "读文件错!" : "写文件错!")));
                EXPECT_EQ(machine.ReadFile(std::string(kPara) + "HZBHBT.04B"), oldHeader);
                EXPECT_EQ(machine.ReadFile(std::string(kPara) + "BT.HZB"), oldDirectory);
            }
            // Holds after success and failure alike: no temporary file may stay behind in the
            // folder.
            EXPECT_THAT(Names(kPara), ElementsAre("BT.HZB", "HZBHBT.04B"));
        }
    }
    // Without this the test would pass even if no injected failure ever reached the save.
    EXPECT_GT(failures, 4);
}

// Random items on disk and random cells typed: loading and checking never read or write out of
// bounds, and a check either passes or names a row of the header.
TEST_F(HZ_HBTTest, RandomHeadersLoadAndCheckWithoutHarm) {
    // The fixed seed lets a failing run be repeated.
    std::mt19937 random(40);
    // Q belongs to no column and H is a form used in the grid, so invalid letters occur among the
    // valid ones.
    const std::string letters = "ZWNFLXCHQ";
    for (int round = 0; round < 200; ++round) {
        std::vector<HeaderColumnItem> items(random() % 30);
        for (HeaderColumnItem& item : items) {
            // Lengths run from 0 to 40 and the characters from '!' to 'z', which takes in the mark
            // characters.
            item.Caption = std::string(random() % 41, static_cast<char>('!' + random() % 90));
            item.Layer = static_cast<std::int16_t>(random());
            item.Dec = static_cast<std::int16_t>(random());
            item.Attrib = letters[random() % letters.size()];
            item.Width = static_cast<std::int16_t>(random());
        }
        // The same items go to all three files, so whichever kind and type the round picks finds
        // them.
        WriteItems(kPara, "HZBHBTC.04B", kHeaderColumnItemLength, items);
        WriteItems(kPara, "HZBHBT.04B", kHeaderColumnItemLength, items);
        WriteItems(kSing, "DBBHBT.002", kHeaderColumnItemLength, items);
        const char types[] = {0, 'C'};
        const char structures[] = {'Y', 'N', 'B', 'K'};
        const int kind = round % 2 == 0 ? 40 : 50;
        HZ_HBT hbt(kind);
        EXPECT_EQ(hbt.Load(2, Defined(structures[random() % 4], types[random() % 2])), static_cast<int>(items.size()));
        hbt.ShowInGrid(96, cells);
        const int bad = hbt.Check();
        EXPECT_GE(bad, 0);
        // The extra 1 is for an empty header, which kind 40 reports as row 1 although there are 0
        // items.
        EXPECT_LE(bad, static_cast<int>(items.size()) + 1);
        messages.Clear();
    }
    // The file of the last random round serves as the base for the damaged copies.
    const std::string valid = machine.ReadFile(std::string(kPara) + "HZBHBT.04B");
    for (int round = 0; round < 200; ++round) {
        machine.WriteFile(std::string(kPara) + "HZBHBT.04B", test::DamagedCopy(valid, 128, random));
        HZ_HBT hbt(40);
        // Damage may leave a readable file with fewer items or one that is refused with 0, so just
        // the upper limit can be expected.
        EXPECT_LE(hbt.Load(2, Defined('Y')), kMaxAggHeaderItems);
        hbt.ShowInGrid(96, cells);
        // The result is ignored on purpose; the point is that showing and checking whatever was
        // loaded runs to its end.
        hbt.Check();
        messages.Clear();
    }
}

}  // namespace
}  // namespace qv
