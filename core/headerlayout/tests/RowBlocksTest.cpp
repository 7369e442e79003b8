// Row blocks of vertical headers under each structure letter.

#include "core/headerlayout/RowBlocks.h"

#include <gtest/gtest.h>

#include "core/headerlayout/tests/HeaderItemBuilders.h"

namespace qv {
namespace {

using test::Row;

// Four numbered rows starting with nothing, '#', '@' and '#', and caption rows between them.
std::vector<HeaderRowItem> FourRows() {
    // Item numbers count from 1 and include the caption, data row numbers skip it: items 1, 2, 4
    // and 5 are data rows 1 to 4.
    return {Row("a"), Row("#b"), Row("title", "0"), Row("@c"), Row("#d")};
}

// firstRow is a data row number, whereas first and last are item numbers and so can take in
// captions.
struct Located {
    int firstRow, first, last;
    bool operator==(const Located&) const = default;
};

Located Locate(const std::vector<HeaderRowItem>& items, char structure, int n, int m) {
    // Zeroed first, so that outputs left unset for a block that does not exist still compare equal
    // to {0, 0, 0}.
    Located at{};
    at.firstRow = LocateRowSubBlock(items, structure, n, m, at.first, at.last);
    return at;
}

TEST(RowBlocksTest, PagesOfParallelBlocksNumberRowsPageByPage) {
    const auto items = FourRows();
    EXPECT_EQ(CountDataRows(items), 4);
    // Under 'B' an '@' opens a page and a '#' opens a parallel block within it, giving a | b,
    // title on page 1 and c | d on page 2.
    EXPECT_EQ(CountRowBlocks(items, 'B'), 2);
    EXPECT_EQ(CountSubBlocks(items, 'B', 1), 2);
    EXPECT_EQ(CountSubBlocks(items, 'B', 2), 2);
    EXPECT_EQ(CountSubBlocks(items, 'B', 3), 0);
    EXPECT_EQ(Locate(items, 'B', 1, 1), (Located{1, 1, 1}));
    // The caption stays with the block it follows, so one data row spans items 2 to 3.
    EXPECT_EQ(Locate(items, 'B', 1, 2), (Located{2, 2, 3}));
    EXPECT_EQ(Locate(items, 'B', 2, 1), (Located{3, 4, 4}));
    EXPECT_EQ(Locate(items, 'B', 2, 2), (Located{4, 5, 5}));
    EXPECT_EQ(Locate(items, 'B', 2, 3), (Located{0, 0, 0}));

    std::vector<RowBlockLayout> layout;
    // An assertion that stops the test, because the lines below index both pages.
    ASSERT_EQ(LayoutRowPages(items, 'B', layout), 2);
    EXPECT_EQ(layout[0].SubBlocks.size(), 2u);
    // MostItems is the size of the page's largest block with captions counted: here max(1, 2) = 2.
    EXPECT_EQ(layout[0].MostItems, 2);
    EXPECT_EQ(layout[1].MostItems, 1);
}

TEST(RowBlocksTest, ParallelBlocksOfPagesNumberRowsBlockByBlock) {
    const auto items = FourRows();
    // Under 'K' the marks swap roles: '#' opens a block and '@' a page inside it, giving a | b,
    // title, then c | d. The number of row pages is that of the longest block, here 2.
    EXPECT_EQ(CountRowBlocks(items, 'K'), 3);
    EXPECT_EQ(CountSubBlocks(items, 'K', 1), 1);
    EXPECT_EQ(CountSubBlocks(items, 'K', 2), 2);
    EXPECT_EQ(Locate(items, 'K', 1, 1), (Located{1, 1, 1}));
    EXPECT_EQ(Locate(items, 'K', 2, 1), (Located{2, 2, 3}));
    EXPECT_EQ(Locate(items, 'K', 2, 2), (Located{3, 4, 4}));
    EXPECT_EQ(Locate(items, 'K', 3, 1), (Located{4, 5, 5}));

    // Row page 2 holds only block 2's second page; the other blocks have none.
    std::vector<RowBlockLayout> layout;
    ASSERT_EQ(LayoutRowPages(items, 'K', layout), 2);
    ASSERT_EQ(layout[1].SubBlocks.size(), 3u);
    EXPECT_EQ(layout[1].SubBlocks[0].FirstDataRow, 0);
    EXPECT_EQ(layout[1].SubBlocks[1].FirstDataRow, 3);
    EXPECT_EQ(layout[1].SubBlocks[2].FirstItem, 0);
    EXPECT_EQ(layout[0].MostItems, 2);
    EXPECT_EQ(layout[1].MostItems, 1);
}

TEST(RowBlocksTest, PlainPagesIgnoreGroupMarksAndOtherLettersLayNothingOut) {
    const auto items = FourRows();
    std::vector<RowBlockLayout> layout;
    for (char structure : {'N', 'Y'}) {
        // Just the '@' splits here, so page 1 takes items 1 to 3 and page 2 items 4 to 5. The
        // layout still holds one sub-block for a page although CountSubBlocks reports 0.
        ASSERT_EQ(LayoutRowPages(items, structure, layout), 2);
        EXPECT_EQ(layout[0].SubBlocks.size(), 1u);
        EXPECT_EQ(layout[1].SubBlocks[0].FirstDataRow, 3);
        EXPECT_EQ(layout[1].SubBlocks[0].LastItem, 5);
        EXPECT_EQ(CountSubBlocks(items, structure, 1), 0);
    }
    EXPECT_EQ(LayoutRowPages(items, 0, layout), 0);
    // The vector still held two pages from the loop, so this also checks that old results are
    // dropped.
    EXPECT_TRUE(layout.empty());
    EXPECT_EQ(LayoutRowPages({}, 'B', layout), 0);
}

TEST(RowBlocksTest, AMarkOnTheFirstRowStartsNoEmptyBlock) {
    const std::vector<HeaderRowItem> items{Row("@a"), Row("b"), Row("@c")};
    // The leading '@' opens no page of its own: a and b form page 1, and c forms page 2.
    EXPECT_EQ(CountRowBlocks(items, 'Y'), 2);
    EXPECT_EQ(Locate(items, 'Y', 1, 1), (Located{1, 1, 2}));
}

}  // namespace
}  // namespace qv
