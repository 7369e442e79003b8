#pragma once
// For the print benchmarks: what a print draws, recorded once through a page canvas, and the
// same texts and lines drawn straight with QPainter onto a PDF of the shared printer's page and
// resolution, the plain code a print's time is set beside.

#include <string>
#include <string_view>
#include <vector>

#include <QtCore/QString>

#include "platform/print/PageCanvas.h"

namespace qv::test {

struct PrintedPages {
    struct Text {
        int page, x, y, height;
        QString text;
    };
    struct Line {
        int page, x1, y1, x2, y2, pen;
    };
    std::vector<Text> texts;
    std::vector<Line> lines;
    int pages = 0;
};

// A canvas that keeps every text and line drawn on it, with its page.
class PageRecorder : public print::PageCanvas {
public:
    explicit PageRecorder(PrintedPages& pages) : pages_(pages) {}
    void BeginDoc() override;
    void NewPage() override;
    void TextOut(int x, int y, std::string_view text) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;

private:
    PrintedPages& pages_;
    int x_ = 0;
    int y_ = 0;
};

// Draws the recorded pages into the PDF at `path` (a body font of the recorded heights).
void DrawStraight(const PrintedPages& pages, const std::string& path);

}  // namespace qv::test
