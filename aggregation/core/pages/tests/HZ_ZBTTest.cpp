// The aggregation and single tables' vertical header page: its grid by kind and type, every
// check and its message, what a save stores (the row count in BT.HZB or BT.DBB, an empty header
// deleting its file), the renumbering, the status blocks, the limits of a header file and random
// rows.

#include "aggregation/core/pages/HZ_ZBT.h"

#include <random>

#include <gmock/gmock.h>

#include "aggregation/core/pages/HZ_HBT.h"
#include "aggregation/core/pages/tests/HzPageFixture.h"
#include "core/blocks/BlockFile.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using test::kPara;
using test::kSing;
using test::Rows;

// The members are destroyed in reverse order, so `page` goes before `cells`. Keep `cells` declared
// first: after ShowInGrid the page works on those cells without being handed them again.
class HZ_ZBTTest : public test::HzPageFixture {
protected:
    // Always table 2, which is why the files below end in B or 002. The rows are typed after
    // ShowInGrid, so what a later Check or Save sees comes from the cells and not from what Load
    // read. Each call replaces the page but reuses the same cells.
    HZ_ZBT& Page(int kind, const TableParamRecord& table, const Rows& rows) {
        page = std::make_unique<HZ_ZBT>(kind);
        page->Load(2, table);
        page->ShowInGrid(96, cells);
        Type(cells, rows);
        return *page;
    }

    static std::vector<HeaderRowItem> Header(std::string_view folder, std::string_view name) {
        return ReadItems<HeaderRowItem>(folder, name, kHeaderRowItemLength);
    }

    // Row 0 holds the headings. They are turned into UTF-8 so that they compare with this source's
    // literals.
    std::vector<std::string> Headings() const {
        std::vector<std::string> headings;
        for (int col = 0; col < cells.ColCount(); ++col) headings.push_back(text::ToUtf8(cells.Cell(col, 0)));
        return headings;
    }

    MemoryCells cells;
    std::unique_ptr<HZ_ZBT> page;
};

// Type F turns the third and fourth columns from row number and decimals into level and child
// count. Kind 50 adds a fifth column to the plain form.
TEST_F(HZ_ZBTTest, SingleTablesHaveAPrintAttributeColumn) {
    Page(40, Defined('Y'), {});
    EXPECT_THAT(Headings(), ElementsAre("序号", "行项目文字", "行号", "小数位"));
    Page(40, Defined('Y', 'F'), {});
    EXPECT_THAT(Headings(), ElementsAre("序号", "行项目文字", "层次", "子行数"));
    Page(50, Defined('Y'), {});
    EXPECT_THAT(Headings(), ElementsAre("序号", "行项目文字", "行号", "小数位", "打印属性"));
    EXPECT_EQ(cells.MaxRow(), kMaxAggHeaderItems);
}

// For type F, a level may go only one deeper than the row above, and a child count must match the
// rows that follow. In "F children met" row 1 claims 2, rows 2 and 3 at level 2 supply them, and
// row 4 at level 1 ends the group. In a plain table the number 0 marks a text row, so its decimals
// of 9 pass.
TEST_F(HZ_ZBTTest, ChecksStopAtTheFirstBadRowWithItsMessage) {
    struct Case {
        const char* what;
        int kind;
        char structure, type;
        // The cells of a row from column 1 on: caption, number or level, decimals or child count,
        // and for kind 50 the print attribute.
        Rows rows;
        // What Check returns: the 1-based row at fault, or 0 when all is well. A missing parallel
        // or page sign belongs to no single row and gives 1.
        int result;
        const char* message;
    };
    const Case cases[] = {
        {"F level 3 after a leaf of level 1", 40, 'Y', 'F', {{"a", "1", "0"}, {"b", "3", "0"}}, 2, "第(2)行层次错"},
        {"F first row deeper", 40, 'Y', 'F', {{"a", "2", "0"}}, 1, "第(1)行层次错"},
        {"F children missing", 40, 'Y', 'F', {{"a", "1", "2"}, {"b", "2", "0"}}, 1, "第(1)行子行数错"},
        {"F children met", 40, 'Y', 'F', {{"a", "1", "2"}, {"b", "2", "0"}, {"c", "2", "0"}, {"d", "1", "0"}}, 0, nullptr},
        {"F level 21", 40, 'Y', 'F', {{"a", "1", "0"}, {"b", "21", "0"}}, 2, "第(2)行层次错"},
        {"no row number", 40, 'Y', 0, {{"a", "1", "0"}, {"b", "", "2"}}, 2, "第(2)行行号错"},
        {"decimals 5", 40, 'Y', 0, {{"a", "1", "5"}}, 1, "第(1)行小数位错"},
        {"text rows are not checked", 40, 'Y', 0, {{"a", "0", "9"}}, 0, nullptr},
        {"print attribute 4", 50, 'Y', 0, {{"a", "1", "0", "4"}}, 1, "第(1)行精度错"},
        {"print attribute 3", 50, 'Y', 0, {{"a", "1", "0", "3"}}, 0, nullptr},
        {"decimals before print attribute", 50, 'Y', 0, {{"a", "1", "5", "4"}}, 1, "第(1)行小数位错"},
        {"B without a parallel row", 40, 'B', 0, {{"a", "1", "0"}, {"b", "2", "0"}}, 1, "并列表没有并列符(#),请增加"},
        {"B with one", 40, 'B', 0, {{"a", "1", "0"}, {"#b", "2", "0"}}, 0, nullptr},
        {"K without a page row", 50, 'K', 0, {{"a", "1", "0"}, {"b", "2", "0"}}, 1, "(K)类表没有并列符(#)或换页符(@)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page(c.kind, Defined(c.structure, c.type), c.rows);
        EXPECT_EQ(page->Check(), c.result);
        // A case without a message must stay silent. Expecting exactly one message in the others
        // relies on Said() not giving back those taken in earlier rounds.
        if (c.message != nullptr) {
            EXPECT_THAT(Said(), ElementsAre(c.message));
        } else {
            EXPECT_THAT(Said(), ElementsAre());
        }
    }
}

// Saving normalizes what was typed: the "!" leaves the caption while "@" stays, and " a 2" becomes
// "A2". The text row with number 0 is written to the file but not counted, so three rows give a
// count of 2. The print attribute ends up in Lev, which stays 0 for kind 40.
TEST_F(HZ_ZBTTest, SavedRowsAndTheRowCountInTheDirectory) {
    struct Case {
        const char* what;
        int kind;
        char type;
        Rows rows;
        // Kind 40 names its file by the year's two digits and the table letter, with an F after
        // the stem for type F. Kind 50 uses the table number in three digits.
        std::string folder, name;
        std::vector<std::string> captions, numbers;
        std::vector<int> levs;
        int count;
    };
    const Case cases[] = {
        {"aggregation rows", 40, 0, {{"!甲", "1", "2"}, {"@!乙", " a 2", "0"}, {"丙", "0", "0"}}, std::string(kPara), "HZBZBT.04B",
         {"甲", "@乙", "丙"}, {"1", "A2", "0"}, {0, 0, 0}, 2},
        {"F rows count one", 40, 'F', {{"甲", "1", "1"}, {"乙", "2", "0"}}, std::string(kPara), "HZBZBTF.04B", {"甲", "乙"},
         {"1", "2"}, {0, 0}, 1},
        {"single-table rows keep their print attribute", 50, 0, {{"甲", "1", "0", "3"}, {"乙", "2", "1", "0"}},
         std::string(kSing), "DBBZBT.002", {"甲", "乙"}, {"1", "2"}, {3, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page(c.kind, Defined('Y', c.type), c.rows);
        ASSERT_EQ(page->Save(false), 0);
        EXPECT_THAT(Said(), ElementsAre());
        const auto items = Header(c.folder, c.name);
        std::vector<std::string> captions, numbers;
        std::vector<int> levs;
        for (const auto& item : items) {
            captions.push_back(text::ToUtf8(item.Caption));
            numbers.push_back(item.Number);
            levs.push_back(item.Lev);
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(levs, c.levs);
        EXPECT_EQ(StoredTable(c.kind, 2).Rows, c.count);
        r_open file(c.name, c.folder, kAccessRead);
        EXPECT_EQ(file.FieldCount(), 4);
    }
}

// The old file and the count of 5 are set up first, so a Save that did nothing would fail both
// checks. The structure letter must survive for 'Y' and 'N' alike.
TEST_F(HZ_ZBTTest, AnEmptyHeaderDeletesItsFileAndStoresNoRows) {
    for (const char structure : {'Y', 'N'}) {
        SCOPED_TRACE(structure);
        WriteItems(kPara, "HZBZBT.04B", kHeaderRowItemLength, std::vector<HeaderRowItem>{Row("1", 0, 0)});
        TableParamRecord table = Defined(structure);
        table.Rows = 5;
        Page(40, table, {{"", "", ""}});
        ASSERT_EQ(page->Save(false), 0);
        EXPECT_FALSE(Exists(kPara, "HZBZBT.04B"));
        const TableParamRecord stored = StoredTable(40, 2);
        EXPECT_EQ(stored.Rows, 0);
        EXPECT_EQ(stored.Structure, structure);
    }
}

// Row 1 keeps its 5 and the numbered rows below count on from it: "b" gets 6, the text row "c"
// keeps 0, the empty row stays blank, and "d" gets 7.
TEST_F(HZ_ZBTTest, RenumberingSkipsTextAndEmptyRows) {
    Page(50, Defined('Y'), {{"a", "5", "", ""}, {"b", "9", "", ""}, {"c", "0", "", ""}, {"", "", "", ""}, {"d", "1", "", ""}});
    cells.SetRow(1);
    EXPECT_TRUE(page->RenumberRows());
    std::vector<std::string> numbers;
    for (int row = 1; row <= 5; ++row) numbers.push_back(cells.Cell(2, row));
    EXPECT_THAT(numbers, ElementsAre("5", "6", "0", "", "7"));
}

// The page sign splits the five rows into 3 and 2, with the sizes from out[2] on. The parallel
// sign splits only the current page, "a" against "#b" and "c", with the sizes 1 and 2 from out[1]
// on.
TEST_F(HZ_ZBTTest, MeasureBlocksCountsRowsOfPagesAndParallelBlocks) {
    Page(40, Defined('K'), {{"a", "1", ""}, {"#b", "2", ""}, {"c", "3", ""}, {"@d", "4", ""}, {"e", "5", ""}});
    std::array<int, 10> out{};
    // Row 3 lies on the first page but in its second parallel block, hence 1 and then 2 in out[0].
    cells.SetRow(3);
    EXPECT_EQ(page->MeasureBlocks('@', out), 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 2);
    EXPECT_EQ(page->MeasureBlocks('#', out), 2);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 2);
}

// 1000 rows is the last size accepted; 1001 gives 0 and a message.
TEST_F(HZ_ZBTTest, LoadRefusesMoreThanAThousandRowsAndOtherRecords) {
    WriteItems(kPara, "HZBZBT.04B", kHeaderRowItemLength, std::vector<HeaderRowItem>(1000, Row("1", 0, 0)));
    HZ_ZBT zbt(40);
    EXPECT_EQ(zbt.Load(2, Defined('Y')), 1000);
    WriteItems(kPara, "HZBZBT.04B", kHeaderRowItemLength, std::vector<HeaderRowItem>(1001, Row("1", 0, 0)));
    EXPECT_EQ(zbt.Load(2, Defined('Y')), 0);
    // Two records are far below the limit, so this refusal comes from the column records' form and
    // not from their number.
    WriteItems(kPara, "HZBZBT.04B", kHeaderColumnItemLength, std::vector<HeaderColumnItem>(2, Column('F')));
    EXPECT_EQ(zbt.Load(2, Defined('Y')), 0);
    EXPECT_THAT(Said(), ElementsAre(std::string("(") + std::string(kPara) + "HZBZBT.04B)文件已损坏",
                                    std::string("(") + std::string(kPara) + "HZBZBT.04B)文件已损坏"));
}

// The fixed seed makes a failing round repeatable. Kind alternates and type F comes every third
// round, so each pairing of the two recurs within six rounds.
TEST_F(HZ_ZBTTest, RandomRowsCheckWithoutHarm) {
    std::mt19937 random(50);
    for (int round = 0; round < 300; ++round) {
        const int kind = round % 2 == 0 ? 40 : 50;
        const char type = round % 3 == 0 ? 'F' : 0;
        const char structures[] = {'Y', 'N', 'B', 'K'};
        Page(kind, Defined(structures[random() % 4], type), {});
        Rows rows(random() % 25);
        for (auto& row : rows) {
            const char* captions[] = {"a", "#b", "@c", "!d", "", "@!e"};
            // Levels or numbers run from -5 to 24 and the next cell from -50 to 149, past the
            // valid range on both sides. The cast comes before the subtraction because the
            // generator's values are unsigned and would wrap.
            row = {captions[random() % 6], std::to_string(static_cast<int>(random() % 30) - 5),
                   std::to_string(static_cast<int>(random() % 200) - 50)};
            if (kind == 50) row.push_back(std::to_string(random() % 6));
        }
        Type(cells, rows);
        const int bad = page->Check();
        EXPECT_GE(bad, 0);
        // One more than the typed rows is allowed because a fault of the whole table returns 1
        // even when no row was typed.
        EXPECT_LE(bad, static_cast<int>(rows.size()) + 1);
        messages.Clear();
    }
}

}  // namespace
}  // namespace qv
