/*
 * Checks a percentage bar from two sides: the arithmetic that turns to-do and done counts into a
 * percentage, and the pixels it paints, read back from images. Blocks reduces one image row to
 * runs of a given colour, and the painting tests count and measure those runs. Grabbing the widget
 * paints it afresh, so the last test shows a window and grabs the screen instead, to see what a
 * step back or forward leaves of the earlier painting.
 */
#include "controls/small/TpsiProgressBar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace qv {
namespace {

using ui::MakeFont;

TEST(TpsiProgressBarTest, RoundsHalvesToTheEvenNeighbour) {
    EXPECT_EQ(RoundHalfEven(75, 2), 38);   // 37.5
    EXPECT_EQ(RoundHalfEven(25, 2), 12);   // 12.5
    EXPECT_EQ(RoundHalfEven(125, 2), 62);  // 62.5
    EXPECT_EQ(RoundHalfEven(100, 3), 33);
    EXPECT_EQ(RoundHalfEven(200, 3), 67);
    // -2.5 lies between -3 and -2, and -2 is the even one; rounding away from zero would give -3.
    EXPECT_EQ(RoundHalfEven(-5, 2), -2);
}

TEST(TpsiProgressBarTest, NumbersDoneAndToDoGiveThePercentage) {
    struct Case {
        int todo;
        int done;
        int expectedDone;
        int expectedProgress;
    };
    const Case cases[] = {
        {8, 3, 3, 38},      // 37.5 -> 38
        {8, 1, 1, 12},      // 12.5 -> 12
        {8, 200, 100, 100}, // done kept within 0..100
        {3, 1, 1, 33},
        {100, 100, 100, 100},
        {84, 42, 42, 50},
        {8, -4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.todo << " " << c.done);
        TpsiProgressBar bar;
        bar.SetNumTodo(c.todo);
        bar.SetNumDone(c.done);
        EXPECT_EQ(bar.NumDone(), c.expectedDone);
        EXPECT_EQ(bar.Progress(), c.expectedProgress);
    }
}

TEST(TpsiProgressBarTest, NothingToDoLeavesThePercentageAlone) {
    TpsiProgressBar bar;
    bar.SetProgress(17);
    // With no to-do count set there is nothing to divide by, so 17 stays. The 5 is still
    // remembered: once a to-do count arrives, 200 cut to 100, the percentage becomes 5 of 100.
    bar.SetNumDone(5);
    EXPECT_EQ(bar.Progress(), 17);
    bar.SetNumTodo(200);
    EXPECT_EQ(bar.NumTodo(), 100);
    EXPECT_EQ(bar.Progress(), 5);
    bar.SetProgress(150);
    EXPECT_EQ(bar.Progress(), 100);
    bar.SetProgress(-1);
    EXPECT_EQ(bar.Progress(), 0);
}

// The navy runs along a row of the track: (start, width) of each block.
std::vector<std::pair<int, int>> Blocks(const QImage& image, int y, QColor bar = QColor(0, 0, 128)) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) != bar) continue;
        // A pixel extends the last run only when it directly follows it, that is when start plus
        // width equals x. Bar pixels at 4, 5, 6 and 9 give (4, 3) and (9, 1).
        if (!runs.empty() && runs.back().first + runs.back().second == x) {
            ++runs.back().second;
        } else {
            runs.push_back({x, 1});
        }
    }
    return runs;
}

TEST(TpsiProgressBarTest, AFreshBarShowsNavyBlocksOnASilverTrackUnderAWaitCursor) {
    TpsiProgressBar bar;  // its own size, colours and caption font
    bar.SetProgress(50);
    const QImage image = bar.grab().toImage();
    const int middle = image.height() / 2;
    const auto blocks = Blocks(image, middle);
    ASSERT_FALSE(blocks.empty());
    // The track starts right of the caption, so its middle lies near (width + caption) / 2, which
    // is less than the bound used here whatever font the caption takes.
    EXPECT_LT(blocks.back().first, image.width() / 2 + bar.CaptionWidth()) << "half the track, not all of it";
    EXPECT_EQ(image.pixelColor(image.width() - 6, middle), QColor(192, 192, 192));
    EXPECT_GT(bar.CaptionWidth(), 0) << "room for the percentage";
    EXPECT_EQ(bar.viewport()->cursor().shape(), Qt::WaitCursor);
}

TEST(TpsiProgressBarTest, PaintLaysTheBlocksOutCentredInTheTrack) {
    TpsiProgressBar bar;
    bar.SetFontCaption(MakeFont("Arial", -13, ui::fsBold, ui::clBlack));
    // The caption font is 13 high, so 23 is the height the bar takes by itself and the fixed rows
    // below hold. Row 11 is the middle one.
    bar.resize(332, 23);
    bar.SetProgress(100);
    QImage full = bar.grab().toImage();
    EXPECT_EQ(bar.height(), 23);  // the character height plus 10
    const int c = bar.CaptionWidth();
    EXPECT_GT(c, 20);
    const auto blocks = Blocks(full, 11);
    ASSERT_GT(blocks.size(), 10u);
    for (const auto& [x, w] : blocks) EXPECT_EQ(w, 9);
    // A pitch of 11 is a block of 9 and a gap of 2.
    for (std::size_t i = 1; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].first - blocks[i - 1].first, 11);
    // Blocks run from y 4 to H - 5, and the row of slotCount sits in the middle of the track.
    EXPECT_EQ(full.pixelColor(blocks[0].first, 4), QColor(0, 0, 128));
    EXPECT_EQ(full.pixelColor(blocks[0].first, 3), QColor(192, 192, 192));
    EXPECT_EQ(full.pixelColor(blocks[0].first, 18), QColor(0, 0, 128));
    EXPECT_EQ(full.pixelColor(blocks[0].first, 19), QColor(192, 192, 192));
    // The spare room left of the first block, counted from the track's left frame at c + 3,
    // against the room right of the last one, up to the right frame at 329. An odd spare width
    // cannot be halved, so the two may differ by one.
    const int left = blocks.front().first - (c + 3);
    const int right = (332 - 3) - (blocks.back().first + 9);
    EXPECT_LE(std::abs(left - right), 1);

    const int slotCount = static_cast<int>(blocks.size());
    bar.SetProgress(50);
    // The number of filled slots is rounded half to even like the percentage: 25 slots at 50
    // percent would be 12.5 and show 12.
    EXPECT_EQ(Blocks(bar.grab().toImage(), 11).size(), static_cast<std::size_t>(RoundHalfEven(50LL * slotCount, 100)));
    bar.SetProgress(0);
    EXPECT_TRUE(Blocks(bar.grab().toImage(), 11).empty());
}

TEST(TpsiProgressBarTest, FramesAndCaptionAreDrawn) {
    TpsiProgressBar bar;
    bar.SetFontCaption(MakeFont("Arial", -13, ui::fsBold, ui::clBlack));
    bar.resize(332, 23);
    bar.SetProgress(38);
    const QImage image = bar.grab().toImage();
    const int c = bar.CaptionWidth();
    const QColor white(255, 255, 255), grey(128, 128, 128);
    // A raised frame is white at the left and top and grey at the right and bottom; a sunken one
    // is the other way round. Columns 0 and 331 and rows 0 and 22 are the outer edges of the 332
    // by 23 bar.
    EXPECT_EQ(image.pixelColor(0, 10), white);     // raised panel
    EXPECT_EQ(image.pixelColor(100, 0), white);
    EXPECT_EQ(image.pixelColor(331, 10), grey);
    EXPECT_EQ(image.pixelColor(100, 22), grey);
    EXPECT_EQ(image.pixelColor(2, 10), grey);      // sunken caption box
    EXPECT_EQ(image.pixelColor(c, 10), white);
    EXPECT_EQ(image.pixelColor(c + 3, 10), grey);  // sunken track
    EXPECT_EQ(image.pixelColor(329, 10), white);
    // "38%" right-aligned in the box: dark pixels end three pixels short of its right edge.
    int rightmostDark = -1;
    int dark = 0;
    for (int y = 3; y < 20; ++y) {
        for (int x = 3; x < c; ++x) {
            // The limit of 80 takes in the black text but not the grey 128 of the frames or the
            // silver 192. Navy would pass as dark too, so the scan stops before c, ahead of the
            // track.
            if (qGray(image.pixel(x, y)) < 80) {
                ++dark;
                rightmostDark = std::max(rightmostDark, x);
            }
        }
    }
    EXPECT_GT(dark, 20);
    EXPECT_GE(rightmostDark, c - 6);
    EXPECT_LT(rightmostDark, c - 2);
}

TEST(TpsiProgressBarTest, NarrowBarWidensAndTakesItsHeightFromTheFont) {
    TpsiProgressBar bar;
    bar.resize(30, 40);
    bar.grab();
    const int h = 10 + 11;
    EXPECT_EQ(bar.height(), h);
    // The 30 by 40 asked for does not last: the height becomes 21, and a bar too narrow is widened
    // to its caption plus twice that height, here 42 more.
    EXPECT_EQ(bar.width(), bar.CaptionWidth() + 2 * h);
}

// What the bar shows on screen after it painted itself (not a fresh full paint).
QImage OnScreen(QWidget& window) {
    // The image is taken relative to the window, so a row of the bar is found at the bar's y
    // inside the form plus the row: 20 + 11 = 31.
    return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
}

TEST(TpsiProgressBarTest, StepBackClearsTheTrackAndStepForwardAddsBlocks) {
    QWidget form;
    form.resize(400, 60);
    auto* bar = new TpsiProgressBar(&form);
    bar->SetFontCaption(MakeFont("Arial", -13, ui::fsBold, ui::clBlack));
    bar->setGeometry(15, 20, 332, 23);
    form.show();
    // The form has to be shown and painted once before the blocks on screen can be counted.
    QCoreApplication::processEvents();
    ASSERT_GT(bar->CaptionWidth(), 0);
    const int y = 20 + 11;

    bar->SetProgress(100);
    // No events are processed between setting the progress and grabbing, so this holds only while
    // SetProgress paints at once.
    const std::size_t slotCount = Blocks(OnScreen(form), y).size();
    ASSERT_GT(slotCount, 10u);
    bar->SetProgress(40);
    EXPECT_EQ(Blocks(OnScreen(form), y).size(), static_cast<std::size_t>(RoundHalfEven(40LL * slotCount, 100)));
    bar->SetProgress(60);
    EXPECT_EQ(Blocks(OnScreen(form), y).size(), static_cast<std::size_t>(RoundHalfEven(60LL * slotCount, 100)));
    // A new colour may wait for the event loop to repaint, hence the processEvents. The blocks
    // already on screen must turn red as well, not just those added later.
    bar->SetColorBar(ui::clRed);
    QCoreApplication::processEvents();
    EXPECT_EQ(Blocks(OnScreen(form), y, QColor(255, 0, 0)).size(),
              static_cast<std::size_t>(RoundHalfEven(60LL * slotCount, 100)));
}

}  // namespace
}  // namespace qv
