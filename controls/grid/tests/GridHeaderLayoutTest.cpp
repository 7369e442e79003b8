/*
 * Checks how header texts become painted cells. A cell's text is split into levels by form feeds
 * and into lines by carriage returns, and a mark in front of a level's text joins a range of
 * columns. ReadHeaderSegment reads one level of one column; LayoutHeader turns the columns shown
 * into rectangles with lines and an alignment, and HeaderLineTops places the lines inside a
 * rectangle. The fixture supplies the texts and sizes through callbacks, so every expected pixel
 * can be worked out by hand.
 */
#include "controls/grid/GridHeaderLayout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/headerlayout/HeaderCaptions.h"
#include "core/headerlayout/tests/ThreeLevelHeader.h"

namespace qv {
namespace {

using ::testing::ElementsAre;

// Builds the mark that joins columns first to last, followed by the text: Merge(1, 3, "Total")
// gives the character 1 and then "Z00010003Total". Each column of the range has to carry the mark
// for the same level.
std::string Merge(int first, int last, const std::string& text = {}) {
    char mark[16];
    std::snprintf(mark, sizeof mark, "%cZ%04d%04d", 1, first, last);
    return mark + text;
}

// A header of one fixed row three levels high over five columns 50 pixels wide, lines of 1.
class HeaderLayoutTest : public ::testing::Test {
protected:
    HeaderLayoutTest() {
        g.ColCount = 5;
        g.FixedRows = 1;
        g.DefaultRowHeight = 24;
        g.HorzLineWidth = 1;
        g.VertLineWidth = 1;
        g.ColWidth = [](int) { return 50; };
        // Three levels of 24 pixels and the two lines between them make 74, so the levels start at
        // 0, 25 and 50.
        g.RowHeight = [](int row) { return row == 0 ? 3 * 24 + 2 : 24; };
        // Reading through operator[] adds an empty text for a column that was not set, so a test
        // fills in only the columns it needs.
        g.Cells = [this](int col, int row) { return texts[{col, row}]; };
        // Ten pixels a character, whatever the font, makes it plain which texts are too wide for a
        // column of 50.
        g.TextWidth = [](std::string_view line) { return static_cast<int>(line.size()) * 10; };
    }
    std::vector<HeaderCell> Layout(int firstCol, int left) { return LayoutHeader(g, firstCol, 0, left, 300, 0); }
    // Looks a cell up by its first painted column and its top edge. The pointer leads into the
    // vector passed in and is good only as long as that vector; it is null when no cell starts
    // there, as with a column covered by a merge.
    const HeaderCell* Find(const std::vector<HeaderCell>& cells, int col, int top) {
        for (const HeaderCell& c : cells) {
            if (c.Col == col && c.Rect.Top == top) return &c;
        }
        return nullptr;
    }

    HeaderGeometry g;
    std::map<std::pair<int, int>, std::string> texts;
};

TEST_F(HeaderLayoutTest, SegmentsAreLevelsAndOneEmptyLevelFollowsTheLast) {
    texts[{0, 0}] = "A\fB";
    auto cells = [this](int c, int r) { return texts[{c, r}]; };
    EXPECT_THAT(ReadHeaderSegment(cells, 0, 0, 0)->Lines, ElementsAre("A"));
    EXPECT_THAT(ReadHeaderSegment(cells, 0, 0, 1)->Lines, ElementsAre("B"));
    EXPECT_THAT(ReadHeaderSegment(cells, 0, 0, 2)->Lines, ElementsAre(""));
    EXPECT_FALSE(ReadHeaderSegment(cells, 0, 0, 3).has_value());
}

TEST_F(HeaderLayoutTest, AMergedSegmentTakesItsTextFromTheFirstColumn) {
    texts[{1, 0}] = Merge(1, 3, "Total\rsum") + "\fX";
    // Column 2 repeats the mark, but its own text is just a line break, so the lines must come
    // from column 1. The second level has no mark, and there column 2 keeps its own Y.
    texts[{2, 0}] = Merge(1, 3, "\r") + "\fY";
    auto cells = [this](int c, int r) { return texts[{c, r}]; };
    const HeaderSegment seg = *ReadHeaderSegment(cells, 2, 0, 0);
    EXPECT_EQ(seg.First, 1);
    EXPECT_EQ(seg.Last, 3);
    EXPECT_THAT(seg.Lines, ElementsAre("Total", "sum"));
    EXPECT_THAT(ReadHeaderSegment(cells, 2, 0, 1)->Lines, ElementsAre("Y"));
    // A mark that does not cover its column is no merge; the mark is still not text.
    texts[{4, 0}] = Merge(1, 2, "Z");
    const HeaderSegment stray = *ReadHeaderSegment(cells, 4, 0, 0);
    EXPECT_EQ(stray.First, 4);
    EXPECT_THAT(stray.Lines, ElementsAre("Z"));
}

TEST_F(HeaderLayoutTest, ThreeLevelHeaderWithMergesAcrossColumnsAndDown) {
    // Line breaks also give a cell its height: two of them make three lines, and the cell covers
    // three levels.
    texts[{0, 0}] = "\rNo\r";                                  // one cell three levels high
    texts[{1, 0}] = Merge(1, 3, "Total") + "\f" + Merge(1, 2, "Now") + "\fa";
    texts[{2, 0}] = Merge(1, 3) + "\f" + Merge(1, 2) + "\fb";
    texts[{3, 0}] = Merge(1, 3) + "\fSum\r";                   // two levels high under the merge
    texts[{4, 0}] = "A\r\rB";
    const std::vector<HeaderCell> cells = Layout(0, 0);
    // Column 0, Total, Now, a, b, Sum and column 4 make seven; the columns inside a merge add
    // none.
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(Find(cells, 0, 0)->Rect, ui::Rect(0, 0, 50, 74));
    // Columns start every 51 pixels, 50 plus the line. Columns 1 to 3 therefore run from 51 to 3 *
    // 51 + 50 = 203, and columns 1 to 2 end at 152.
    EXPECT_EQ(Find(cells, 1, 0)->Rect, ui::Rect(51, 0, 203, 24));
    EXPECT_THAT(Find(cells, 1, 0)->Lines, ElementsAre("Total"));
    EXPECT_EQ(Find(cells, 1, 25)->Rect, ui::Rect(51, 25, 152, 49));
    EXPECT_THAT(Find(cells, 1, 25)->Lines, ElementsAre("Now"));
    EXPECT_EQ(Find(cells, 1, 50)->Rect, ui::Rect(51, 50, 101, 74));
    EXPECT_EQ(Find(cells, 2, 50)->Rect, ui::Rect(102, 50, 152, 74));
    EXPECT_THAT(Find(cells, 2, 50)->Lines, ElementsAre("b"));
    EXPECT_EQ(Find(cells, 3, 25)->Rect, ui::Rect(153, 25, 203, 74));
    EXPECT_EQ(Find(cells, 4, 0)->Rect, ui::Rect(204, 0, 254, 74));
    EXPECT_EQ(Find(cells, 2, 0), nullptr) << "covered by the merge";
}

TEST_F(HeaderLayoutTest, CaptionsLaidOutFromHeaderItemsPaintOneCellPerItem) {
    std::vector<HeaderColumnItem> items = test::ThreeLevelHeader();
    std::vector<HeaderCellText> captions;
    // Fills one caption per column, marks and separators included, and returns the number of
    // levels. Feeding the captions back into the layout checks that the writer and the reader of
    // this format agree.
    ASSERT_EQ(LayoutHeaderLevels(items, captions, 0), 3);
    for (int col = 0; col < 5; ++col) texts[{col, 0}] = captions[static_cast<std::size_t>(col)];
    const std::vector<HeaderCell> cells = Layout(0, 0);
    ASSERT_EQ(cells.size(), items.size());
    EXPECT_EQ(Find(cells, 0, 0)->Rect, ui::Rect(0, 0, 50, 74));
    EXPECT_THAT(Find(cells, 0, 0)->Lines, ElementsAre(Gb("项目"), "", ""));
    EXPECT_EQ(Find(cells, 1, 0)->Rect, ui::Rect(51, 0, 203, 24));
    EXPECT_THAT(Find(cells, 1, 0)->Lines, ElementsAre(Gb("本年累计")));
    EXPECT_EQ(Find(cells, 1, 25)->Rect, ui::Rect(51, 25, 152, 49));
    EXPECT_THAT(Find(cells, 1, 25)->Lines, ElementsAre(Gb("上半年")));
    EXPECT_THAT(Find(cells, 2, 50)->Lines, ElementsAre(Gb("二月")));
    EXPECT_EQ(Find(cells, 3, 25)->Rect, ui::Rect(153, 25, 203, 74));
    EXPECT_EQ(Find(cells, 4, 0)->Rect, ui::Rect(204, 0, 254, 74));
}

TEST_F(HeaderLayoutTest, AMergeScrolledPartlyOutIsPaintedFromTheFirstColumnShownCentred) {
    texts[{1, 0}] = Merge(1, 3, "Total amount");
    texts[{2, 0}] = Merge(1, 3);
    texts[{3, 0}] = Merge(1, 3);
    // Column 2 is the first one shown, at x = 51. What is left of the merge, columns 2 and 3,
    // reaches to 51 + 50 + 1 + 50 = 152, while the text needs 120 pixels and has only 101.
    const std::vector<HeaderCell> cells = Layout(2, 51);
    const HeaderCell* cell = Find(cells, 2, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Rect, ui::Rect(51, 0, 152, 24));
    EXPECT_THAT(cell->Lines, ElementsAre("Total amount"));
    EXPECT_EQ(cell->Align, myCenter) << "neither starts nor ends at the first column shown";
}

TEST_F(HeaderLayoutTest, TooWideTextsAlignToTheFirstColumnShown) {
    // 18 characters need 180 pixels, but two columns and their line give 101. The same merge is
    // left-aligned when column 1 is the first shown and right-aligned when only its last column,
    // 2, is in view.
    texts[{1, 0}] = Merge(1, 2, "Much too wide text");  // starts at the first column shown
    texts[{2, 0}] = Merge(1, 2);
    texts[{3, 0}] = "Also much too wide";                // neither
    EXPECT_EQ(Find(Layout(1, 0), 1, 0)->Align, myLeft);
    EXPECT_EQ(Find(Layout(1, 0), 3, 0)->Align, myCenter);
    EXPECT_EQ(Find(Layout(2, 0), 2, 0)->Align, myRight) << "a merge that ends at the first column shown";
    texts[{1, 0}] = Merge(1, 2, "Fits");
    EXPECT_EQ(Find(Layout(1, 0), 1, 0)->Align, myCenter);
}

TEST_F(HeaderLayoutTest, LinesAreSpacedEvenlyInTheCell) {
    // 74 pixels high (bottom 74), two lines of 13: gaps of 16.
    EXPECT_THAT(HeaderLineTops(ui::Rect(0, 0, 50, 74), 2, 13), ElementsAre(17, 46));
    EXPECT_THAT(HeaderLineTops(ui::Rect(0, 25, 50, 49), 1, 13), ElementsAre(32));
}

}  // namespace
}  // namespace qv
