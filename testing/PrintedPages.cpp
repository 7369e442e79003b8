/*
 * Records the drawing calls of a print as page-numbered texts and lines, then replays them with
 * QPainter into a PDF. BeginDoc must come first, since it starts the page count at 1 that later
 * records carry.
 */
#include "testing/PrintedPages.h"

#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtPrintSupport/QPrinter>

#include "platform/print/SharedPrinter.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TFont.h"

namespace qv::test {

void PageRecorder::BeginDoc() {
    PageCanvas::BeginDoc();
    pages_.pages = 1;
}

void PageRecorder::NewPage() {
    PageCanvas::NewPage();
    ++pages_.pages;
}

void PageRecorder::TextOut(int x, int y, std::string_view text) {
    pages_.texts.push_back({pages_.pages, x, y, FontHeight(), ui::ToQString(text)});
}

void PageRecorder::MoveTo(int x, int y) {
    x_ = x;
    y_ = y;
}

// The end becomes the new position, so successive calls draw a connected path from one MoveTo.
void PageRecorder::LineTo(int x, int y) {
    pages_.lines.push_back({pages_.pages, x_, y_, x, y, PenWidth()});
    x_ = x;
    y_ = y;
}

void DrawStraight(const PrintedPages& pages, const std::string& path) {
    const QPrinter& printer = print::SharedPrinter();
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(printer.resolution());
    writer.setPageLayout(printer.pageLayout());
    QPainter painter(&writer);
    QFont font = ui::MakeFont("宋体", -13).ToQFont();
    // Both cursors only move forward, which relies on records lying in page order; one out of
    // order would stall its list.
    std::size_t t = 0;
    std::size_t l = 0;
    for (int page = 1; page <= pages.pages; ++page) {
        // The writer starts on its first page, so only later pages need a break.
        if (page > 1) writer.newPage();
        for (; l < pages.lines.size() && pages.lines[l].page == page; ++l) {
            const auto& line = pages.lines[l];
            painter.setPen(QPen(Qt::black, line.pen));
            painter.drawLine(line.x1, line.y1, line.x2, line.y2);
        }
        for (; t < pages.texts.size() && pages.texts[t].page == page; ++t) {
            const auto& text = pages.texts[t];
            font.setPixelSize(text.height);
            painter.setFont(font);
            // Recorded y is the text's top but drawText takes the baseline: y 100 with height 13
            // draws at 113.
            painter.drawText(text.x, text.y + text.height, text.text);
        }
    }
    painter.end();
}

}  // namespace qv::test
