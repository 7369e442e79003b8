// The painted grid: regions, lines, colours and the multi-level header, checked at chosen
// pixels of a rendered picture. One picture is kept for a person to look at.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include "controls/grid/TKvlDrawGrid.h"
#include "controls/grid/TKvlStringGrid.h"
#include "core/headerlayout/HeaderCaptions.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TFont.h"

namespace qv {
namespace {

using ui::TColor;

std::string Merge(int first, int last, const char* utf8 = "") {
    char mark[16];
    std::snprintf(mark, sizeof mark, "%cZ%04d%04d", 1, first, last);
    return mark + Gb(utf8);
}

QColor Rgb(TColor c) { return ui::ToQColor(c); }

// Pixels darker than the lightest grey of the scheme: text and black lines.
int DarkPixels(const QImage& image, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) n += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    }
    return n;
}

QImage Render(QWidget& grid) {
    grid.show();
    return grid.findChild<QWidget*>("qt_scrollarea_viewport")->grab().toImage();
}

// Saves the picture for a person to look at; returns where.
QString Keep(const QImage& image, const char* name) {
    const char* dir = std::getenv("QV_TEST_ARTIFACTS");
    const QString path = QString::fromStdString((std::filesystem::path(dir != nullptr ? dir : ".") / name).string());
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

const TColor kYellowRow = ui::RgbColor(255, 255, 160);
const TColor kBlueRow = ui::RgbColor(200, 230, 255);
const TColor kPinkCell = ui::RgbColor(255, 180, 180);

// Six columns of 70 pixels (lines at 70, 141, 212, 283, 354, 425); a header row three levels
// high (levels at 0, 25 and 50, lines at 24, 49 and 74); data rows of 24 from 75 on.
class PaintedHeaderTest : public ::testing::Test {
protected:
    PaintedHeaderTest() {
        grid.SetFont(ui::MakeFont("宋体", -12));
        grid.SetColCount(6);
        grid.SetRowCount(8);
        grid.SetDefaultColWidth(70);
        grid.SetRowHeights(0, 3 * 24 + 2);
        grid.SetCells(0, 0, Gb("\r序号\r"));
        grid.SetCells(1, 0, Merge(1, 3, "本年数") + "\f" + Merge(1, 2, "上半年") + "\f" + Gb("一季"));
        grid.SetCells(2, 0, Merge(1, 3) + "\f" + Merge(1, 2) + "\f" + Gb("二季"));
        grid.SetCells(3, 0, Merge(1, 3) + "\f" + Gb("下半年\r"));
        grid.SetCells(4, 0, "A\r\rB");
        grid.SetCells(5, 0, Gb("备注"));
        for (int r = 1; r < 8; ++r) {
            grid.SetCells(0, r, std::to_string(r));
            for (int c = 1; c < 4; ++c) grid.SetCells(c, r, std::to_string(r * 1000 + c));
        }
        for (int c = 1; c < 4; ++c) grid.SetAlignCol(c, myRight);
        grid.SetColorRow(2, kYellowRow);
        grid.SetColorRow(4, kBlueRow);
        grid.SetColorCell(3, 5, kPinkCell);
        grid.SetRow(7);
        grid.SetCol(5);
        grid.resize(6 * 71 + 4 + 20, 75 + 7 * 25 + 4 + 20);
        image = Render(grid);
    }
    TKvlStringGrid grid;
    QImage image;
};

TEST_F(PaintedHeaderTest, TheKeptPictureShowsTheLowestHeadersAndEveryRowNumber) {
    const QImage kept(Keep(image, "grid-three-level-header.png"));
    ASSERT_EQ(kept.size(), image.size());
    EXPECT_EQ(kept.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
    // The lowest level of the split header shows "一季" and "二季", between the lines.
    for (const int left : {71, 142}) EXPECT_GT(DarkPixels(kept, left + 3, 52, left + 67, 72), 10) << left;
    // Every data row shows its number in the fixed column.
    for (int r = 1; r < 8; ++r) {
        const int top = 75 + (r - 1) * 25;
        EXPECT_GT(DarkPixels(kept, 3, top + 2, 67, top + 22), 3) << "row " << r;
    }
}

TEST_F(PaintedHeaderTest, LevelLinesDivideTheFirstRowExceptInsideMergedCells) {
    const QColor black(0, 0, 0);
    const QColor face = Rgb(ui::clSilver);
    EXPECT_EQ(image.pixelColor(390, 24), black) << "level line under a one-level cell";
    EXPECT_EQ(image.pixelColor(390, 49), black);
    EXPECT_EQ(image.pixelColor(100, 49), black) << "under the merged second level";
    EXPECT_EQ(image.pixelColor(141, 12), face) << "no column line inside the merge over three columns";
    EXPECT_EQ(image.pixelColor(141, 27), face) << "nor inside the merge over two";
    EXPECT_EQ(image.pixelColor(141, 62), black) << "the third level is split";
    EXPECT_EQ(image.pixelColor(216, 49), face) << "a cell two levels high";
    EXPECT_EQ(image.pixelColor(5, 49), face) << "a cell three levels high";
    EXPECT_EQ(image.pixelColor(390, 62), face) << "a level the column does not describe";
    EXPECT_EQ(image.pixelColor(212, 12), face);
    EXPECT_EQ(image.pixelColor(283, 12), black) << "the merge ends at column 3";
}

TEST_F(PaintedHeaderTest, HeaderTextsAreCentredInTheirCellsAndEveryLineShows) {
    // "本年数" over columns 1 to 3 (71..282): its centre is near 177.
    EXPECT_GT(DarkPixels(image, 150, 3, 205, 22), 10);
    EXPECT_EQ(DarkPixels(image, 72, 3, 120, 22), 0);
    // "A", an empty line and "B": both letters, one in each half of the 74-pixel cell.
    EXPECT_GT(DarkPixels(image, 286, 8, 352, 36), 0);
    EXPECT_GT(DarkPixels(image, 286, 44, 352, 66), 0) << "the line after the empty one is drawn";
}

TEST_F(PaintedHeaderTest, RowCellAndFixedColoursAndDataLines) {
    EXPECT_EQ(image.pixelColor(73, 102), Rgb(kYellowRow));
    EXPECT_EQ(image.pixelColor(73, 152), Rgb(kBlueRow));
    EXPECT_EQ(image.pixelColor(215, 177), Rgb(kPinkCell));
    EXPECT_EQ(image.pixelColor(73, 127), Rgb(ui::clWhite));
    EXPECT_EQ(image.pixelColor(60, 102), Rgb(ui::clSilver)) << "a fixed cell of a coloured row keeps the fixed colour";
    EXPECT_EQ(image.pixelColor(141, 110), Rgb(ui::clSilver)) << "data lines are silver";
    EXPECT_EQ(image.pixelColor(100, 99), Rgb(ui::clSilver));
    EXPECT_EQ(image.pixelColor(70, 110), QColor(0, 0, 0)) << "fixed lines are black";
    EXPECT_EQ(image.pixelColor(0, 110), Rgb(ui::clWhite)) << "raised edge of a fixed cell";
    EXPECT_EQ(image.pixelColor(69, 110), Rgb(ui::clGray));
}

TEST_F(PaintedHeaderTest, DataTextsFollowTheColumnAlignment) {
    // Row 3, column 1 (71..140, 125..148) holds "3001", right-aligned.
    EXPECT_GT(DarkPixels(image, 105, 127, 139, 147), 10);
    EXPECT_EQ(DarkPixels(image, 72, 127, 100, 147), 0);
    EXPECT_EQ(image.pixelColor(440, 100), Rgb(ui::clWhite)) << "right of the last column: the control colour";
}

TEST(GridPaintTest, RowsContinueEmptyBelowTheLastOneAndOnlyRealRowsAreDrawn) {
    TKvlDrawGrid grid;
    int lastRowDrawn = -1;
    grid.OnDrawCell = [&](int, int row, const ui::TRect&, TGridDrawState) { lastRowDrawn = std::max(lastRowDrawn, row); };
    // A coloured column and a coloured last row mark the rows that hold something, not the
    // empty space below them.
    grid.SetColorCol(2, kYellowRow);
    grid.SetColorRow(4, kBlueRow);
    grid.resize(340, 20 * 25 + 4);
    const QImage image = Render(grid);
    EXPECT_EQ(lastRowDrawn, 4);
    EXPECT_EQ(image.pixelColor(100, 8 * 25 + 24), Rgb(ui::clSilver)) << "a line between two empty rows";
    EXPECT_EQ(image.pixelColor(100, 8 * 25 + 10), Rgb(ui::clWhite));
    EXPECT_EQ(image.pixelColor(20, 8 * 25 + 10), Rgb(ui::clSilver)) << "the fixed column goes on too";
    EXPECT_EQ(image.pixelColor(150, 2 * 25 + 10), Rgb(kYellowRow)) << "the coloured column in a row";
    EXPECT_EQ(image.pixelColor(100, 4 * 25 + 10), Rgb(kBlueRow)) << "the coloured last row";
    EXPECT_EQ(image.pixelColor(150, 8 * 25 + 10), Rgb(ui::clWhite)) << "the coloured column below the rows";
    EXPECT_EQ(image.pixelColor(100, 5 * 25 + 10), Rgb(ui::clWhite)) << "the last row's colour below it";
}

TEST(GridPaintTest, AGridThatEndsWithItsRowsLeavesTheSpaceBelowBlank) {
    TKvlDrawGrid grid;
    grid.SetRowsPastEnd(false);
    int lastRowDrawn = -1;
    grid.OnDrawCell = [&](int, int row, const ui::TRect&, TGridDrawState) { lastRowDrawn = std::max(lastRowDrawn, row); };
    grid.resize(340, 20 * 25 + 4);
    const QImage image = Render(grid);
    EXPECT_EQ(lastRowDrawn, 4);
    EXPECT_EQ(image.pixelColor(100, 4 * 25 + 24), Rgb(ui::clSilver)) << "the line under the last row";
    for (const int y : {5 * 25 + 10, 8 * 25 + 24, 19 * 25}) {
        EXPECT_EQ(image.pixelColor(100, y), Rgb(ui::clWhite)) << y;
        EXPECT_EQ(image.pixelColor(20, y), Rgb(ui::clWhite)) << "no fixed column below the rows either, " << y;
        EXPECT_EQ(image.pixelColor(64, y), Rgb(ui::clWhite)) << "nor column lines, " << y;
    }
}

TEST(GridPaintTest, LockedColumnsArePaintedLikeData) {
    TKvlStringGrid grid;
    grid.SetColCount(8);
    grid.SetFixedCols(3);
    grid.SetMinFixedCols(1);
    grid.SetRow(4);
    grid.resize(500, 200);
    const QImage image = Render(grid);
    EXPECT_EQ(image.pixelColor(90, 40), Rgb(ui::clWhite)) << "column 1 of a data row";
    EXPECT_EQ(image.pixelColor(129, 40), Rgb(ui::clSilver)) << "with data lines";
    EXPECT_EQ(image.pixelColor(30, 40), Rgb(ui::clSilver)) << "column 0 stays fixed";
    EXPECT_EQ(image.pixelColor(64, 40), QColor(0, 0, 0));
}

TEST(GridPaintTest, CellTextsBreakIntoLinesAndFixedRowsAreCentred) {
    TKvlStringGrid grid;
    grid.SetFont(ui::MakeFont("宋体", -12));
    grid.SetDefaultRowHeight(60);
    grid.SetDefaultColWidth(100);
    grid.SetAlignCol(1, myRight);
    grid.SetCells(1, 0, "Head");
    grid.SetCells(1, 1, "a\r\nb");
    grid.SetRow(2);
    grid.resize(420, 340);
    const QImage image = Render(grid);
    // Row 1 spans 61..120 in column 1 (101..200); the first line is centred as if alone.
    const int lineTop = 61 + (60 - QFontMetrics(ui::MakeFont("宋体", -12).ToQFont()).height()) / 2;
    EXPECT_GT(DarkPixels(image, 150, lineTop, 200, lineTop + 14), 0);
    EXPECT_GT(DarkPixels(image, 150, lineTop + 14, 200, 120), 0) << "b below a";
    EXPECT_EQ(DarkPixels(image, 101, 61, 150, 120), 0) << "right-aligned";
    // The header cell of the right-aligned column is centred.
    EXPECT_GT(DarkPixels(image, 130, 10, 170, 50), 0);
    EXPECT_EQ(DarkPixels(image, 175, 10, 198, 50), 0);
}

// Both programs' forms of a multi-level header: a span's later columns hold the marker with the
// head's line breaks, or the marker alone. The grid takes a span's lines from its first column,
// so both paint the same picture.
TEST(GridPaintTest, BothFormsOfASpannedHeadPaintTheSamePicture) {
    auto item = [](const char* utf8, char attrib, int level, int width) {
        HeaderColumnItem i;
        i.Caption = Gb(utf8);
        i.Attrib = attrib;
        i.Layer = static_cast<std::int16_t>(level);
        i.Width = static_cast<std::int16_t>(width);
        return i;
    };
    // The head of two lines spans three columns over a head of one line spanning two.
    const std::vector<HeaderColumnItem> header{item("项目", 'W', 1, 10), item("本年累计数合计", 'Z', 1, 0),
                                               item("上半年", 'Z', 2, 0),  item("一月", 'N', 3, 4),
                                               item("二月", 'N', 3, 4),    item("下半年", 'N', 2, 4)};
    auto paint = [&header](SpanFollowers followers, std::vector<HeaderCellText>& captions) {
        std::vector<HeaderColumnItem> items = header;
        const int lines = LayoutHeaderLevels(items, captions, 0, followers);
        TKvlStringGrid grid;
        grid.SetFont(ui::MakeFont("宋体", -12));
        grid.SetColCount(5);
        grid.SetRowCount(3);
        grid.SetDefaultColWidth(70);
        grid.SetRowHeights(0, lines * 25 - 1);
        for (int c = 0; c < static_cast<int>(captions.size()); ++c) grid.SetCells(c, 0, captions[c]);
        grid.resize(5 * 71 + 24, lines * 25 + 2 * 25 + 24);
        return Render(grid);
    };
    std::vector<HeaderCellText> perUnit;
    std::vector<HeaderCellText> aggregation;
    const QImage withBreaks = paint(SpanFollowers::MarkerAndLineBreaks, perUnit);
    const QImage markerAlone = paint(SpanFollowers::MarkerAlone, aggregation);
    ASSERT_EQ(perUnit.size(), 4u);
    EXPECT_EQ(perUnit[1], aggregation[1]);
    EXPECT_NE(perUnit[2], aggregation[2]);  // the span's later columns: the forms differ
    EXPECT_NE(perUnit[3], aggregation[3]);
    Keep(markerAlone, "grid-spanned-head-marker-alone.png");
    EXPECT_EQ(withBreaks.convertToFormat(QImage::Format_RGB32), markerAlone.convertToFormat(QImage::Format_RGB32));
    // The two-line head shows in the band of its two lines across the three columns.
    EXPECT_GT(DarkPixels(markerAlone, 75, 2, 280, 47), 20);
}

}  // namespace
}  // namespace qv
