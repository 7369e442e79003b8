#pragma once
// The geometry of printed pages: the body font's line height and character width fitted to the
// page width, the margins, and the small steps the preview's shift buttons take. Shared by the
// report-table pages and the single-unit sheet.

#include <functional>
#include <vector>

#include "platform/print/PrintCanvas.h"

namespace qv {

// Lengths in the canvas's device pixels.
struct PageGeometry {
    int pageWidth = 0;
    int pageHeight = 0;
    int lineHeight = 0;  // h, even
    int charWidth = 0;   // cw = h / 2
    int leftEdge = 0;
    int topEdge = 0;
    int y = 0;
    int widest = 2;      // the widest column page (or sheet) in characters
    int rowGap = 0;
    int gapAdjust = 0;   // PYmin / PYmax
    std::vector<int> boundaries;  // of the page being drawn, relative to the left edge

    // n 24ths of a line height, never 0 for n > 0 while h is above 12.
    int Scale(int n) const;
    // 横向缩小 and 横向放大: the character width one step narrower (while it is wide enough) or
    // wider; the line height follows at twice the character width.
    void NarrowCharacters();
    void WidenCharacters();
    // 左移 and 右移 by `step` pixels, never left of the page's edge.
    void ShiftLeft(int step);
    void ShiftRight(int step);
    // 上移 and 下移 by one line, the top edge never above one line.
    void ShiftUp();
    void ShiftDown();
    // 纵向缩小: the adjustment one step smaller, unless `gap` with the adjustment is none already;
    // false when nothing changed.
    bool NarrowGap(int gap);
    // 纵向放大: the adjustment one step larger, then `redraw`; when the drawing drops an
    // adjustment that no longer fits the page, the one from before the step is kept.
    void WidenGap(const std::function<void()>& redraw);
};

// What fixes the geometry of a print job besides the page and the font.
struct PageFit {
    int widthChars = 2;          // the widest thing printed, in characters
    int leftBlankCharacters = 0; // 0: an automatic margin of at most 6 characters
    int topBlankRows = 2;
};

// The print-job set-up: opens a document on the canvas to learn the page, titles the job
// "分户系统打印模块", takes the body font, narrows the characters until the width fits the page
// and widens them (a little) while there is room, then places the left and top edges. y starts
// at the top edge and the row-gap adjustment at 0. The set-up page is discarded.
void FitPageGeometry(qv::print::PrintCanvas& canvas, const qv::print::PrintFont& bodyFont, const PageFit& fit,
                     PageGeometry& g);

}  // namespace qv

// Orvenda's forms name the shared layout as their own.
namespace orvenda {
using qv::PageGeometry;
using qv::PageFit;
using qv::FitPageGeometry;
}  // namespace orvenda
