// Column pages and groups of horizontal headers.

#include "core/headerlayout/ColumnPages.h"

#include <gtest/gtest.h>

#include "core/headerlayout/tests/HeaderItemBuilders.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using test::Col;

// Counting changes the items: a label that follows data columns gets '#' put in front of its
// caption. The first label opens group 1 without a mark.
TEST(ColumnPagesTest, ALabelAfterDataStartsAGroupAndIsMarked) {
    std::vector<HeaderColumnItem> items{Col('W', "项目"), Col('F'), Col('N'), Col('W', "项目"), Col('F')};
    EXPECT_EQ(CountPageColumnGroups(items, 1), 2);
    EXPECT_EQ(items[3].Caption, "#" + std::string("项目"));
    EXPECT_EQ(items[0].Caption, "项目");
    // Marked once: counting again finds the mark and adds none.
    EXPECT_EQ(CountPageColumnGroups(items, 1), 2);
    EXPECT_EQ(items[3].Caption, "#" + std::string("项目"));
    EXPECT_EQ(CountPageColumnGroups(items, 2), 0);
    // The groups hold two and one data columns, F N and F, so the largest has 2.
    EXPECT_EQ(CountMaxGroupDataColumns(items), 2);
}

// A caption has room for 40 bytes. The mark leaves 39, which would end in half a character, so 38
// bytes of the text are kept and the result is 39 long.
TEST(ColumnPagesTest, AFullCaptionKeepsItsMarkAndLosesAWholeCharacter) {
    const std::string full = Gb("一二三四五六七八九十一二三四五六七八九十");  // 40 bytes
    std::vector<HeaderColumnItem> items{Col('W'), Col('F'), Col('W', full), Col('F')};
    CountPageColumnGroups(items, 1);
    EXPECT_EQ(items[2].Caption, "#" + full.substr(0, 38));
    EXPECT_LE(items[2].Caption.size(), 40u);

    // The leading x shifts the characters by one byte: dropping y alone makes room for the mark,
    // and the result fills all 40 bytes.
    std::vector<HeaderColumnItem> odd{Col('W'), Col('F'), Col('W', "x" + full.substr(0, 38) + "y"), Col('F')};
    CountPageColumnGroups(odd, 1);
    EXPECT_EQ(odd[2].Caption, "#x" + full.substr(0, 38));
}

TEST(ColumnPagesTest, GroupsOfAPageShareColumnNumbersThatContinueOnTheNextPage) {
    // Page 1: two groups of 3 and 2 data columns; page 2: one group of 2 (X hidden, not counted).
    std::vector<HeaderColumnItem> items{Col('W'), Col('L'), Col('F'), Col('F'), Col('N'),
                                        Col('W', "#g"), Col('L'), Col('F'), Col('V'),
                                        Col('W', "@p"), Col('X'), Col('C'), Col('F')};
    EXPECT_EQ(CountColumnPages(items), 2);
    int first = 0, last = 0;
    // The page is as wide as its largest group, F F N, so 3 and not 5. Its items run up to the one
    // before the '@' label.
    EXPECT_EQ(MeasureColumnPage(items, 1, first, last), 3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 9);
    // A page that does not exist gives 0 and also resets the item range left by the call before.
    EXPECT_EQ(MeasureColumnPage(items, 3, first, last), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(LocateColumnGroup(items, 1, 2, first, last), 1);
    EXPECT_EQ(first, 6);
    EXPECT_EQ(last, 9);
    // Page 1 used the numbers 1 to 3, its largest group, so page 2 starts at 4 although the second
    // group of page 1 ended at 2.
    EXPECT_EQ(LocateColumnGroup(items, 2, 1, first, last), 4);
    EXPECT_EQ(LocateColumnGroup(items, 2, 2, first, last), 0);

    std::vector<ColumnPageLayout> layout;
    ASSERT_EQ(LayoutColumnPages(items, layout), 2);
    ASSERT_EQ(layout[0].Groups.size(), 2u);
    EXPECT_EQ(layout[0].Groups[1].FirstDataColumn, 1);
    EXPECT_EQ(layout[0].Groups[1].FirstItem, 6);
    ASSERT_EQ(layout[1].Groups.size(), 1u);
    EXPECT_EQ(layout[1].Groups[0].FirstDataColumn, 4);
    EXPECT_EQ(layout[1].Groups[0].LastItem, 13);
}

// No caption carries a mark at first; each label after data opens a group, so all twelve fall on
// one page.
TEST(ColumnPagesTest, AnyNumberOfGroupsIsLaidOut) {
    std::vector<HeaderColumnItem> items;
    for (int g = 0; g < 12; ++g) {
        items.push_back(Col('W'));
        // Group sizes run 1, 2, 3, 4 and start over, which makes 4 the largest.
        for (int c = 0; c <= g % 4; ++c) items.push_back(Col('F'));
    }
    std::vector<ColumnPageLayout> layout;
    ASSERT_EQ(LayoutColumnPages(items, layout), 1);
    EXPECT_EQ(layout[0].Groups.size(), 12u);
    EXPECT_EQ(layout[0].Groups.back().LastItem, static_cast<int>(items.size()));
    EXPECT_EQ(CountMaxGroupDataColumns(items), 4);
}

}  // namespace
}  // namespace qv
