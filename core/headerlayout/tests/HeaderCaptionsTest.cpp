// Multi-level captions laid out for the grid.

#include "core/headerlayout/HeaderCaptions.h"

#include <gtest/gtest.h>

#include "core/headerlayout/tests/ThreeLevelHeader.h"

namespace qv {
namespace {

using test::Col;

// The header has three levels, so each column's text must come to three lines, however few levels
// lie above it.
TEST(HeaderCaptionsTest, EveryColumnStackIsAsHighAsTheHeader) {
    auto items = test::ThreeLevelHeader();
    std::vector<HeaderCellText> captions;
    ASSERT_EQ(LayoutHeaderLevels(items, captions, 1), 3);
    // A head is as wide as the columns under it: three of 8 give 24, two give 16.
    EXPECT_EQ(items[1].Width, 24);
    EXPECT_EQ(items[2].Width, 16);
    const std::string year = HeaderSpanMarker(2, 4);
    const std::string half = HeaderSpanMarker(2, 3);
    // The marker holds the first and last column of the span, four digits each.
    EXPECT_EQ(year, "\x01Z00020004");
    // '\f' parts levels and '\r' parts lines. Only the first column under a head carries its
    // caption; the others repeat the marker alone.
    const std::vector<HeaderCellText> expected{
        Gb("项目") + "\r\r",
        year + Gb("本年累计") + "\f" + half + Gb("上半年") + "\f" + Gb("一月"),
        year + "\f" + half + "\f" + Gb("二月"),
        year + "\f" + Gb("下半年") + "\r",
        Gb("合计") + "\r\r",
    };
    EXPECT_EQ(captions, expected);
}

TEST(HeaderCaptionsTest, LongCaptionsTakeUpToThreeLinesAndTheFirstColumnNumbersTheSpans) {
    std::vector<HeaderColumnItem> items{Col('Z', Gb("一二三四五六七八九十"), 1), Col('F', "a", 2, 4),
                                        Col('F', "b", 2, 4), Col('F', Gb("甲乙丙丁戊己庚辛"), 1, 4)};
    std::vector<HeaderCellText> captions;
    // The head: 20 bytes over 8 is 3 lines; the last column: 16 bytes over 4 is 4, kept to 3
    // and grown again to the header's height.
    ASSERT_EQ(LayoutHeaderLevels(items, captions, 10), 4);
    // Numbering starts at 10, the last argument, so the head covers columns 10 and 11.
    const std::string span = HeaderSpanMarker(10, 11);
    EXPECT_EQ(captions[0], span + Gb("一二三\r四五六\r七八九十") + "\fa");
    // Two empty breaks keep the head's three lines, so b stays level with a.
    EXPECT_EQ(captions[1], span + "\r\r\fb");
    EXPECT_EQ(captions[2], Gb("甲乙\r丙丁\r戊己\r庚辛"));
}

TEST(HeaderCaptionsTest, AnEmptyHeaderOrOneOfHeadsOnlyHasNoHeight) {
    std::vector<HeaderColumnItem> items;
    // The old entry must go even when there is nothing to lay out.
    std::vector<HeaderCellText> captions{"old"};
    EXPECT_EQ(LayoutHeaderLevels(items, captions, 1), 0);
    EXPECT_TRUE(captions.empty());
    items = {Col('Z', "h", 1)};
    EXPECT_EQ(LayoutHeaderLevels(items, captions, 1), 0);
}

}  // namespace
}  // namespace qv
