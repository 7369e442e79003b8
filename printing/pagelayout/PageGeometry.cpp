/*
 * Fits the body font to the page and moves the fitted geometry by small steps. FitPageGeometry
 * must run first, since the steps are fractions of the line height it sets. Wherever the character
 * width changes, the line height is set to twice that width again.
 */
#include "printing/pagelayout/PageGeometry.h"

#include <algorithm>

#include "platform/text/Gb2312.h"

namespace qv {

int PageGeometry::Scale(int n) const {
    // Small results that round to 0 are tried doubled: at height 16, Scale(1) is 16 / 24 = 0, then
    // 32 / 24 = 1.
    const int scaled = n * lineHeight / 24;
    return scaled != 0 ? scaled : 2 * n * lineHeight / 24;
}

void PageGeometry::NarrowCharacters() {
    if (Scale(charWidth) > 6) charWidth = std::max(charWidth - std::max(Scale(1), 1), 1);
    lineHeight = 2 * charWidth;
}

void PageGeometry::WidenCharacters() {
    charWidth += std::max(Scale(1), 1);
    lineHeight = 2 * charWidth;
}

void PageGeometry::ShiftLeft(int step) { leftEdge = std::max(leftEdge - step, 0); }

void PageGeometry::ShiftRight(int step) { leftEdge += step; }

void PageGeometry::ShiftUp() { topEdge = std::max(topEdge - lineHeight, lineHeight); }

void PageGeometry::ShiftDown() { topEdge += lineHeight; }

bool PageGeometry::NarrowGap(int gap) {
    if (gap + gapAdjust <= 0) return false;
    gapAdjust -= Scale(2);
    return true;
}

void PageGeometry::WidenGap(const std::function<void()>& redraw) {
    const int before = gapAdjust;
    gapAdjust += std::max(Scale(2), 2);
    // The redraw signals a dropped adjustment by setting it to 0, so a step that itself lands on 0
    // must not be mistaken for one.
    const bool asked = gapAdjust != 0;
    redraw();
    if (asked && gapAdjust == 0) gapAdjust = before;
}

void FitPageGeometry(qv::print::PrintCanvas& canvas, const qv::print::PrintFont& bodyFont, const PageFit& fit,
                     PageGeometry& g) {
    canvas.BeginDoc();
    g.pageHeight = canvas.PageHeight();
    g.pageWidth = canvas.PageWidth();
    canvas.SetTitle(qv::Gb("分户系统打印模块"));
    canvas.SetFont(bodyFont);
    g.lineHeight = canvas.FontHeight();
    if (g.lineHeight % 2 != 0) {
        --g.lineHeight;
        canvas.SetFontHeight(g.lineHeight);
    }
    g.lineHeight = std::max(g.lineHeight, 2);
    int cw = g.lineHeight / 2;
    const int limit = g.Scale(1) + cw;
    const long long need = static_cast<long long>(std::max(fit.widthChars, 0)) + std::max(fit.leftBlankCharacters, 0) + 1;
    long long slack = g.pageWidth - need * cw;
    while (slack < 0 && cw > 1) {
        --cw;
        slack = g.pageWidth - need * cw;
    }
    // One pixel more per character costs `need` pixels. Page 1000, height 20, 80 characters: need
    // 81, cw 10, slack 190; cw grows to its limit 11, slack 109, and the margin is 109 / 11 / 2 =
    // 4 characters.
    while (need < slack && cw < limit) {
        ++cw;
        slack -= need;
    }
    g.charWidth = cw;
    g.lineHeight = 2 * cw;
    canvas.SetFontHeight(g.lineHeight);
    const int margin = static_cast<int>(std::min<long long>(std::max<long long>(slack, 0) / cw / 2, 6));
    g.leftEdge = (fit.leftBlankCharacters > 0 ? fit.leftBlankCharacters : margin) * cw;
    g.topEdge = g.lineHeight * fit.topBlankRows;
    g.y = g.topEdge;
    g.gapAdjust = 0;
    canvas.EndDoc();
    canvas.Clear();
}

}  // namespace qv
