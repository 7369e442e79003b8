// The page canvas: pages recorded and replayed into a PDF in order and with copies, the same pages
// printed straight without recording, fonts that keep their point size on the page, and the
// preview showing one page at a zoom.

#include "platform/print/PageCanvas.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtPrintSupport/QPrinter>

#include "platform/print/PagePreview.h"
#include "platform/print/PrintTarget.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/MachineRoot.h"
#include "testing/PdfText.h"

namespace qv::print {
namespace {

// The printer is given its file up front, so no print here opens a dialog. A second print in the
// same test replaces the PDF of the first. Each test gets a fixture of its own, so copies, fonts
// or an orientation set in one do not reach the next.
class PageCanvasTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MachineRootTest::SetUp();
        pdf = machine.Root() / "pages.pdf";
        qv::print::PrintIntoFile(printer, pdf);
    }

    // Three pages, each with its number as text.
    void DrawThreePages(PageCanvas& canvas) {
        canvas.BeginDoc();
        for (int page = 1; page <= 3; ++page) {
            // BeginDoc already opens page 1, so three pages take two calls of NewPage.
            if (page > 1) canvas.NewPage();
            // A negative size counts pixels at 96 per inch: -13 is 9.75 points, or 162.5 device
            // pixels at 1200 per inch.
            canvas.SetFont({Gb("宋体"), -13});
            canvas.TextOut(200, 200, Gb("第") + std::to_string(page) + Gb("页"));
            canvas.MoveTo(200, 400);
            canvas.LineTo(2000, 400);
        }
        canvas.EndDoc();
    }

    QPrinter printer{QPrinter::HighResolution};
    std::filesystem::path pdf;
};

TEST_F(PageCanvasTest, PrintsEveryRecordedPageInOrderOnceForEachCopy) {
    PageCanvas canvas(&printer);
    int changes = 0;
    canvas.SetOnChanged([&] { ++changes; });
    DrawThreePages(canvas);
    EXPECT_EQ(canvas.PageCount(), 3);
    // The listener is told once for the whole recording, not once for each page; Clear below
    // brings the count to 2.
    EXPECT_EQ(changes, 1);
    canvas.SetTitle(Gb("分户系统打印模块"));
    canvas.SetCopies(2);
    ASSERT_TRUE(canvas.Print());

    const auto pages = test::PdfPages(pdf);
    // Three pages in two copies make six. The assertion stops the test here on another count,
    // which keeps the loop inside the six entries of `expected`.
    ASSERT_EQ(pages.size(), 6U);
    const char* expected[] = {"第1页", "第2页", "第3页", "第1页", "第2页", "第3页"};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_NE(pages[i].find(expected[i]), std::string::npos) << i << ": " << pages[i];
    }

    canvas.Clear();
    EXPECT_EQ(canvas.PageCount(), 0);
    EXPECT_EQ(changes, 2);
}

TEST_F(PageCanvasTest, PrintingStraightGivesThePagesOfAReplayedPrint) {
    PageCanvas canvas(&printer);
    canvas.SetTitle(Gb("分户系统打印模块"));
    DrawThreePages(canvas);
    ASSERT_TRUE(canvas.Print());
    // Read before PrintDirect runs, because that print writes over the same file. Each page's text
    // has no space in it, so it comes back as one word.
    const std::vector<test::PdfWord> replayed = test::PdfWords(pdf);
    ASSERT_EQ(replayed.size(), 3U);

    int changes = 0;
    // Set only after the first recording, so that the count covers PrintDirect alone.
    canvas.SetOnChanged([&] { ++changes; });
    canvas.SetCopies(2);
    ASSERT_TRUE(canvas.PrintDirect([&] {
        DrawThreePages(canvas);
        return true;
    }));
    // The three pages recorded for the first print are dropped too: the count falls from 3 to 0.
    EXPECT_EQ(canvas.PageCount(), 0) << "nothing recorded";
    EXPECT_EQ(changes, 1);
    const std::vector<test::PdfWord> straight = test::PdfWords(pdf);
    ASSERT_EQ(straight.size(), 6U) << "both copies, collated";
    // The same words at the same places, within one device pixel (1/1200 inch, 0.06 points): the
    // replay places a baseline a fraction of a pixel apart.
    constexpr double kPixel = 72.0 / 1200;
    for (std::size_t i = 0; i < straight.size(); ++i) {
        // The second copy is held against the same three words: i = 4 compares with replayed[1]
        // and must stand on page 5.
        const test::PdfWord& a = replayed[i % 3];
        const test::PdfWord& b = straight[i];
        EXPECT_EQ(b.text, a.text);
        EXPECT_EQ(b.page, static_cast<int>(i) + 1);
        EXPECT_NEAR(b.xMin, a.xMin, kPixel);
        EXPECT_NEAR(b.yMin, a.yMin, kPixel);
        EXPECT_NEAR(b.xMax, a.xMax, kPixel);
        EXPECT_NEAR(b.yMax, a.yMax, kPixel);
    }

    // Recording goes on as before afterwards.
    canvas.SetCopies(1);
    DrawThreePages(canvas);
    EXPECT_EQ(canvas.PageCount(), 3);

    QPrinter nowhere;
    // The folder does not exist, so the file cannot be written. The callback returns true, so the
    // false result comes from the printer and not from a render that gave up.
    qv::print::PrintIntoFile(nowhere, machine.Root() / "missing" / "x.pdf");
    PageCanvas refused(&nowhere);
    EXPECT_FALSE(refused.PrintDirect([&] {
        DrawThreePages(refused);
        return true;
    }));
}

TEST_F(PageCanvasTest, FontsKeepTheirPointSizeAndWidthsMatchThePrintedText) {
    PageCanvas canvas(&printer);
    // The conversions to points below divide by 1200, so another resolution ends the test here.
    ASSERT_EQ(canvas.PixelsPerInch(), 1200);
    canvas.SetFont({Gb("宋体"), -24, true});
    EXPECT_EQ(canvas.FontHeight(), 300) << "24 pixels at 96 per inch are 18 points";
    // This height is in device pixels and is not scaled from 96 per inch: 100 of them are 6
    // points.
    canvas.SetFontHeight(100);
    EXPECT_EQ(canvas.FontHeight(), 100);

    const std::string word = "WIDTHCHECK";
    canvas.BeginDoc();
    // Measured with the font that TextOut uses on the next line; a font change between the two
    // would make the comparison below meaningless.
    const int width = canvas.TextWidth(word);
    canvas.TextOut(600, 1200, word);
    canvas.EndDoc();
    ASSERT_TRUE(canvas.Print());

    const auto words = test::PdfWords(pdf);
    ASSERT_EQ(words.size(), 1U);
    const double points = width * 72.0 / 1200.0;
    EXPECT_NEAR(words[0].xMax - words[0].xMin, points, points * 0.1) << "the text measured is the text printed";
    // The PDF measures from the edge of the paper and the canvas from the printable area, so the
    // left margin is added: 600 device pixels are 36 points beyond it.
    const double margin = printer.pageLayout().paintRectPoints().left();
    EXPECT_NEAR(words[0].xMin, margin + 600 * 72.0 / 1200.0, 3.0) << "device pixels from the printable page's corner";
}

TEST_F(PageCanvasTest, AFontWithoutAFamilyPrintsInTheDefaultOne) {
    PageCanvas canvas(&printer);
    canvas.BeginDoc();
    canvas.SetFont({"", -13});
    canvas.TextOut(100, 100, "NOFAMILY");
    canvas.EndDoc();
    ASSERT_TRUE(canvas.Print());
    EXPECT_NE(test::PdfText(pdf).find("NOFAMILY"), std::string::npos);
}

TEST_F(PageCanvasTest, PageSizeFollowsThePrinterOrientation) {
    PageCanvas canvas(&printer);
    printer.setPageOrientation(QPageLayout::Portrait);
    const int w = canvas.PageWidth();
    const int h = canvas.PageHeight();
    EXPECT_GT(h, w);
    // The canvas was made before this change, so its page size has to be read from the printer at
    // each call rather than kept from construction.
    printer.setPageOrientation(QPageLayout::Landscape);
    EXPECT_EQ(canvas.PageWidth(), h);
    EXPECT_EQ(canvas.PageHeight(), w);
}

TEST_F(PageCanvasTest, PrintReportsAPrinterThatCannotStart) {
    // Recording does not need the printer to start, so the missing folder shows only when Print is
    // called.
    qv::print::PrintIntoFile(printer, machine.Root() / "no-such-folder" / "x.pdf");
    PageCanvas canvas(&printer);
    DrawThreePages(canvas);
    EXPECT_FALSE(canvas.Print());
}

// Counts the pixels of the preview's viewport that are neither paper nor the background.
int InkIn(PagePreview& preview) {
    const QImage image = preview.viewport()->grab().toImage();
    // The corner stands for the background, which holds only while no drawn line reaches it.
    const QRgb background = image.pixel(1, 1);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Grey edges of a smoothed line count as ink as well, so the result serves to compare
            // pages and not as an exact area.
            if (p != background && qGray(p) < 250) ++ink;
        }
    }
    return ink;
}

TEST_F(PageCanvasTest, PreviewShowsTheChosenPageAtTheZoom) {
    PagePreview preview(nullptr, &printer);
    preview.resize(900, 1200);
    PageCanvas& canvas = preview.Canvas();
    canvas.BeginDoc();
    canvas.SetPenWidth(8);
    canvas.MoveTo(200, 200);
    canvas.LineTo(4000, 200);  // page 1: one line
    canvas.NewPage();
    for (int y = 200; y < 2000; y += 200) {  // page 2: nine lines
        canvas.MoveTo(200, y);
        canvas.LineTo(4000, y);
    }
    canvas.EndDoc();

    preview.SetPageNumber(1);
    const int one = InkIn(preview);
    preview.SetPageNumber(2);
    const int nine = InkIn(preview);
    EXPECT_GT(one, 0);
    // Nine equal lines should give about nine times the ink; asking for five leaves room for
    // rounding when thin lines are scaled down.
    EXPECT_GT(nine, one * 5);

    const double full = preview.Scale();
    preview.SetZoom(50);
    // The zoom is a percentage and starts at 100, so 50 halves the scale.
    EXPECT_DOUBLE_EQ(preview.Scale(), full / 2);
    EXPECT_LT(InkIn(preview), nine);
    // Only two pages are recorded; a number past the last must not fall back to showing page 2.
    preview.SetPageNumber(7);
    EXPECT_EQ(InkIn(preview), 0) << "a page that is not recorded shows blank";
}

}  // namespace
}  // namespace qv::print
