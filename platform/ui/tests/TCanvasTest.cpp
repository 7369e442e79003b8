/*
 * Checks colours, fonts and drawing pixel by pixel. Most tests paint on a small white image
 * through CanvasImage, call Done to finish painting, and then compare single pixels or the number
 * of changed ones. The exact counts catch strokes that are a pixel too long as well as missing
 * ones. Drawing needs a canvas between Begin and End; measuring text does not.
 */
#include "platform/ui/TCanvas.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <QtGui/QFontInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>

#include "platform/text/Gb2312.h"

namespace qv::ui {
namespace {

// A white image painted through a canvas.
class CanvasImage {
public:
    // The order matters: the image is filled before a painter is active on it, and the painter
    // must be active before the canvas is given it.
    explicit CanvasImage(int w = 40, int h = 30) : image_(w, h, QImage::Format_RGB32) {
        image_.fill(Qt::white);
        painter_.begin(&image_);
        canvas.Begin(painter_, {0, 0, w, h});
    }
    // Ends the canvas before the painter it draws with, then hands out the image. The reference is
    // good only as long as this object lives, and nothing may be drawn after the call.
    const QImage& Done() {
        canvas.End();
        painter_.end();
        return image_;
    }
    TCanvas canvas;

private:
    // Declared before the painter so that it is destroyed after it; a QPainter must not outlive
    // the image it paints on.
    QImage image_;
    QPainter painter_;
};

QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Counts the pixels that differ from the background, so a single total shows both missing and
// surplus drawing.
int CountNot(const QImage& image, QColor background) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) != background;
    }
    return n;
}

TEST(TColorTest, FixedColoursAreBgrAndSystemColoursTakeTheClassicScheme) {
    EXPECT_EQ(ToQColor(clNavy), QColor(0, 0, 128));
    EXPECT_EQ(ToQColor(RgbColor(1, 2, 3)), QColor(1, 2, 3));
    // Red sits in the lowest byte and blue in the third: 0x00C08040 is red 0x40, green 0x80, blue
    // 0xC0.
    EXPECT_EQ(ToQColor(0x00C08040), QColor(0x40, 0x80, 0xC0));
    EXPECT_EQ(ColorToRGB(clBtnFace), clSilver);
    EXPECT_EQ(ColorToRGB(clBtnShadow), clGray);
    EXPECT_EQ(ColorToRGB(clHighlight), clNavy);
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(FromQColor(QColor(0, 0, 128)), clNavy);
}

TEST(TFontTest, HeightAndSizeConvertAtNinetySixPixelsPerInch) {
    TFont f;
    // A negative height is the character height in pixels. The size in points is height * 72 / 96,
    // so 11 pixels make 8.25, shown as 8.
    EXPECT_EQ(f.Height, -11);
    EXPECT_EQ(f.Size(), 8);
    f.SetSize(10);
    // 10 * 96 / 72 is 13.33, hence 13 pixels; back again, 9.75 rounds to 10.
    EXPECT_EQ(f.Height, -13);
    f.Height = -13;
    EXPECT_EQ(f.Size(), 10);
    f.Height = -14;
    EXPECT_EQ(f.Size(), 11);  // 10.5 rounds away from zero
    EXPECT_EQ(MulDiv(-13, 72, 96), -10);
    // Halves round away from zero on both sides: 3.5 gives 4 and -3.5 gives -4.
    EXPECT_EQ(MulDiv(7, 1, 2), 4);
    EXPECT_EQ(MulDiv(-7, 1, 2), -4);
    const QFont q = MakeFont("宋体", -14, fsBold).ToQFont();
    EXPECT_EQ(q.pixelSize(), 14);
    EXPECT_TRUE(q.bold());
}

TEST(TFontTest, ChineseFamiliesResolveToAFontWithChineseGlyphs) {
    for (const char* family : {"宋体", "MS Sans Serif"}) {
        SCOPED_TRACE(family);
        const QFont font = MakeFont(family, -14).ToQFont();
        // A raw font is one physical font without Qt's fallback for single characters, so a
        // missing glyph shows up here even if drawn text would look right.
        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid());
        for (QChar c : QString::fromUtf8("请等待终止")) EXPECT_TRUE(raw.supportsCharacter(c)) << QFontInfo(font).family().toStdString();
    }
}

TEST(TCanvasTest, LinesLeaveOutTheirLastPoint) {
    CanvasImage img;
    img.canvas.Pen.Color = clBlack;
    img.canvas.MoveTo(2, 5);
    img.canvas.LineTo(10, 5);   // x 2..9
    img.canvas.MoveTo(20, 2);
    img.canvas.LineTo(20, 8);   // y 2..7
    img.canvas.MoveTo(30, 20);
    img.canvas.LineTo(26, 16);  // (30,20) .. (27,17)
    // The pen rests on the end point although that pixel is not drawn, so a following line begins
    // there without a gap or a doubled pixel.
    EXPECT_EQ(img.canvas.PenPos(), Point(26, 16));
    const QImage& i = img.Done();
    EXPECT_EQ(At(i, 2, 5), QColor(Qt::black));
    EXPECT_EQ(At(i, 9, 5), QColor(Qt::black));
    EXPECT_EQ(At(i, 10, 5), QColor(Qt::white));
    EXPECT_EQ(At(i, 1, 5), QColor(Qt::white));
    EXPECT_EQ(At(i, 20, 7), QColor(Qt::black));
    EXPECT_EQ(At(i, 20, 8), QColor(Qt::white));
    EXPECT_EQ(At(i, 30, 20), QColor(Qt::black));
    EXPECT_EQ(At(i, 27, 17), QColor(Qt::black));
    EXPECT_EQ(At(i, 26, 16), QColor(Qt::white));
    // 8 across, 6 down and 4 on the diagonal.
    EXPECT_EQ(CountNot(i, Qt::white), 8 + 6 + 4);
}

TEST(TCanvasTest, PolyPolylineDrawsEachLineApartAndChecksItsCounts) {
    CanvasImage img;
    img.canvas.Pen.Color = clRed;
    // The counts split the five points into a line of two and one of three. The second turns at
    // (0,13): 3 pixels down, then 5 across starting with the corner, so no pixel is counted twice.
    img.canvas.PolyPolyline({{0, 0}, {5, 0}, {0, 10}, {0, 13}, {5, 13}}, {2, 3});
    // The count asks for three points where only two are given.
    EXPECT_THROW(img.canvas.PolyPolyline({{0, 0}, {5, 0}}, {3}), std::out_of_range);
    const QImage& i = img.Done();
    EXPECT_EQ(CountNot(i, Qt::white), 5 + 3 + 5);
    EXPECT_EQ(At(i, 0, 13), QColor(Qt::red));
    EXPECT_EQ(At(i, 0, 5), QColor(Qt::white));  // no line between the two
}

TEST(TCanvasTest, RectangleOutlinesInsideTheRightAndBottomEdges) {
    CanvasImage img;
    img.canvas.Pen.Color = clBlack;
    img.canvas.Brush.Color = clYellow;
    // Covers x 2 to 11 and y 3 to 8, outline included: 10 * 6 pixels. The FillRect below adds 3 *
    // 2 without an outline.
    img.canvas.Rectangle(2, 3, 12, 9);
    img.canvas.Brush.Color = clBlue;
    img.canvas.FillRect(Rect(20, 20, 23, 22));
    const QImage& i = img.Done();
    EXPECT_EQ(At(i, 2, 3), QColor(Qt::black));
    EXPECT_EQ(At(i, 11, 8), QColor(Qt::black));
    EXPECT_EQ(At(i, 12, 8), QColor(Qt::white));
    EXPECT_EQ(At(i, 11, 9), QColor(Qt::white));
    EXPECT_EQ(At(i, 5, 5), QColor(Qt::yellow));
    EXPECT_EQ(CountNot(i, Qt::white), 10 * 6 + 3 * 2);
}

TEST(TCanvasTest, TextOutIsOpaqueUnlessTheBrushIsClear) {
    for (TBrushStyle style : {bsSolid, bsClear}) {
        CanvasImage img(80, 30);
        img.canvas.Font = MakeFont("宋体", -14, 0, clBlack);
        img.canvas.Brush.Color = clSilver;
        img.canvas.Brush.Style = style;
        const int w = img.canvas.TextWidth(Gb("请等待"));
        const int h = img.canvas.TextHeight(Gb("请等待"));
        EXPECT_GT(w, 30);
        EXPECT_GE(h, 14);
        img.canvas.TextOut(2, 2, Gb("请等待"));
        const QImage& i = img.Done();
        int silver = 0;
        int dark = 0;
        for (int y = 0; y < i.height(); ++y) {
            for (int x = 0; x < i.width(); ++x) {
                silver += At(i, x, y) == QColor(192, 192, 192);
                // The threshold takes in the dark cores of the strokes and leaves out silver,
                // whose grey value is 192.
                dark += qGray(i.pixel(x, y)) < 100;
            }
        }
        EXPECT_GT(dark, 40);
        if (style == bsSolid) {
            // With a solid brush the cells behind the text are filled, so a good part of the
            // measured box must stay silver between the strokes.
            EXPECT_GT(silver, w * h / 4);
            EXPECT_EQ(At(i, 2, 2), QColor(192, 192, 192));
        } else {
            EXPECT_EQ(silver, 0);
        }
    }
}

TEST(TCanvasTest, TextRectFillsAndClipsToItsRectangle) {
    CanvasImage img(80, 30);
    img.canvas.Font = MakeFont("宋体", -14, 0, clBlack);
    img.canvas.Brush.Color = clSilver;
    // Seven characters about 14 pixels wide need some 98 pixels, far more than the 18 left of the
    // rectangle, so the text must be cut off.
    img.canvas.TextRect(Rect(10, 5, 30, 25), 12, 7, Gb("很长的文字在此"));
    const QImage& i = img.Done();
    for (int y = 0; y < i.height(); ++y) {
        for (int x = 0; x < i.width(); ++x) {
            if (!Rect(10, 5, 30, 25).Contains({x, y})) {
                // An assertion, so that the first stray pixel ends the test instead of reporting
                // every one.
                ASSERT_EQ(At(i, x, y), QColor(Qt::white)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(At(i, 10, 5), QColor(192, 192, 192));
}

TEST(TCanvasTest, DrawEdgeRaisedInnerIsWhiteAboveAndGreyBelow) {
    CanvasImage img;
    TRect r = Rect(5, 5, 15, 12);
    // Without BF_ADJUST the rectangle is left as it was, so both calls work on the same edges.
    img.canvas.DrawEdge(r, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
    img.canvas.DrawEdge(r, BDR_RAISEDINNER, BF_TOPLEFT);
    TRect adjusted = Rect(20, 5, 30, 12);
    // A sunken edge is two lines thick, so BF_ADJUST moves each side in by 2: left 20 to 22, top 5
    // to 7, right 30 to 28, bottom 12 to 10.
    img.canvas.DrawEdge(adjusted, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    const QImage& i = img.Done();
    const QColor grey(128, 128, 128);
    EXPECT_EQ(At(i, 10, 5), QColor(Qt::white));  // top
    EXPECT_EQ(At(i, 5, 8), QColor(Qt::white));   // left
    EXPECT_EQ(At(i, 14, 8), grey);               // right
    EXPECT_EQ(At(i, 10, 11), grey);              // bottom
    EXPECT_EQ(At(i, 14, 5), QColor(Qt::white));  // top-left drawn last owns the corners
    EXPECT_EQ(At(i, 10, 8), QColor(Qt::white));  // inside untouched
    EXPECT_EQ(r, Rect(5, 5, 15, 12));
    EXPECT_EQ(adjusted, Rect(22, 7, 28, 10));
    EXPECT_EQ(At(i, 20, 8), grey);                  // sunken outer: shadow at the left
    EXPECT_EQ(At(i, 21, 8), QColor(Qt::black));     // sunken inner: dark shadow inside it
}

TEST(TCanvasTest, FocusRectAndXorPenUndoThemselves) {
    CanvasImage img;
    img.canvas.Brush.Color = clTeal;
    img.canvas.FillRect(Rect(0, 0, 40, 30));
    img.canvas.DrawFocusRect(Rect(3, 3, 20, 15));
    img.canvas.Pen.Mode = pmXor;
    img.canvas.Pen.Color = clWhite;
    img.canvas.MoveTo(0, 20);
    img.canvas.LineTo(40, 20);
    QImage once = img.Done().copy();
    // Makes sure that one pass leaves a mark; otherwise the check for zero below would pass with
    // nothing drawn.
    EXPECT_GT(CountNot(once, QColor(0, 128, 128)), 20);

    CanvasImage twice;
    twice.canvas.Brush.Color = clTeal;
    twice.canvas.FillRect(Rect(0, 0, 40, 30));
    // XOR with white turns teal (0,128,128) into (255,127,127), and a second time back into teal.
    // In the second round the pen is still in pmXor when the focus rectangle is drawn, and it must
    // cancel the first one all the same.
    for (int n = 0; n < 2; ++n) {
        twice.canvas.DrawFocusRect(Rect(3, 3, 20, 15));
        twice.canvas.Pen.Mode = pmXor;
        twice.canvas.Pen.Color = clWhite;
        twice.canvas.MoveTo(0, 20);
        twice.canvas.LineTo(40, 20);
    }
    EXPECT_EQ(CountNot(twice.Done(), QColor(0, 128, 128)), 0);
}

TEST(TCanvasTest, DrawingOutsidePaintIsAnErrorButMeasuringIsNot) {
    // Begin is never called, so there is no painter: measuring works from the font alone, while
    // drawing throws.
    TCanvas canvas;
    canvas.Font = MakeFont("Arial", -13, fsBold);
    EXPECT_GT(canvas.TextWidth("100%"), 20);
    EXPECT_THROW(canvas.FillRect(Rect(0, 0, 5, 5)), std::logic_error);
    EXPECT_THROW(canvas.TextOut(0, 0, "x"), std::logic_error);
}

}  // namespace
}  // namespace qv::ui
