/*
 * Paints a percentage bar and decides how much of it to redraw. The NumDone and NumTodo setters
 * turn their ratio into a percentage and hand it to SetProgress, which repaints the caption box
 * and the track through Paint with partialPaint_ set. A paint without that flag measures the
 * caption, may resize the control and draws the panel before calling the same two helpers. Both
 * helpers rely on captionWidth_, so a full paint has to come before a partial one.
 */
#include "controls/small/TpsiProgressBar.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace qv {

using namespace ui;

namespace {

int Clamp100(int n) { return std::clamp(n, 0, 100); }

}  // namespace

// Works on absolute values and puts the sign back at the end. Doubling the remainder finds an
// exact half without floating point: 5 / 2 gives q = 2 and twice = 2, and the even 2 stays; 7 / 2
// gives q = 3, which is odd and becomes 4. d must not be 0.
int RoundHalfEven(long long n, long long d) {
    const bool negative = (n < 0) != (d < 0);
    n = std::llabs(n);
    d = std::llabs(d);
    long long q = n / d;
    const long long twice = 2 * (n % d);
    if (twice > d || (twice == d && (q % 2) != 0)) ++q;
    return static_cast<int>(negative ? -q : q);
}

TpsiProgressBar::TpsiProgressBar(QWidget* parent) : TCustomControl(parent) {
    fontCaption_.Name = "Arial";
    fontCaption_.SetSize(8);
    fontCaption_.Color = clBlack;
    fontCaption_.Style = fsBold;
    fontCaption_.Pitch = fpDefault;
    Canvas().Font = fontCaption_;
    SetCursor(crHourGlass);
    resize(261, 21);
}

void TpsiProgressBar::Changed() {
    if (isVisible()) Invalidate();
}

void TpsiProgressBar::SetColor3DHighlight(TColor color) {
    color3DHighlight_ = color;
    Changed();
}
void TpsiProgressBar::SetColor3DShadow(TColor color) {
    color3DShadow_ = color;
    Changed();
}
void TpsiProgressBar::SetColorBack(TColor color) {
    colorBack_ = color;
    Changed();
}
void TpsiProgressBar::SetColorBar(TColor color) {
    colorBar_ = color;
    Changed();
}

void TpsiProgressBar::SetFontCaption(const TFont& font) {
    fontCaption_.Color = font.Color;
    fontCaption_.Height = font.Height;
    fontCaption_.Name = font.Name;
    fontCaption_.Pitch = font.Pitch;
    fontCaption_.Style = font.Style;
    Changed();
}

void TpsiProgressBar::SetNumDone(int n) {
    numDone_ = Clamp100(n);
    // While numTodo_ is 0 the percentage stays as it was, which also avoids a division by zero. 1
    // done of 3 gives 33.
    if (numTodo_ > 0) SetProgress(RoundHalfEven(100LL * numDone_, numTodo_));
}

void TpsiProgressBar::SetNumTodo(int n) {
    numTodo_ = Clamp100(n);
    if (numTodo_ > 0) SetProgress(RoundHalfEven(100LL * numDone_, numTodo_));
}

void TpsiProgressBar::SetProgress(int percent) {
    // Paint compares the two values to see whether the bar stepped back and old blocks must go.
    previousProgress_ = progress_;
    progress_ = Clamp100(percent);
    if (parentWidget() == nullptr || !isVisible()) return;
    // Before the first full paint there is no caption box to draw into: paint it all.
    partialPaint_ = captionWidth_ > 0;
    Repaint();
    // Later paints, such as the one after a colour change, must draw the whole control again.
    partialPaint_ = false;
}

void TpsiProgressBar::Paint() {
    TCanvas& c = Canvas();
    c.Font = fontCaption_;
    // A font given in points has a negative height: the bar is the character height plus 10.
    const int h = 10 + std::abs(fontCaption_.Height);
    int w = width();
    if (partialPaint_) {
        PaintCaption(w, h);
        PaintTrack(w, h, progress_ == 0 || progress_ < previousProgress_);
        return;
    }
    captionWidth_ = c.TextWidth("100%") + 11;
    // Leaves at least two bar heights beside the caption for the track. The drawing below uses
    // these local sizes, not the ones the control had on entry.
    w = std::max(w, captionWidth_ + 2 * h);
    if (w != width() || h != height()) resize(w, h);

    c.Brush.Color = colorBack_;
    c.Brush.Style = bsSolid;
    c.Pen.Color = color3DShadow_;
    c.Pen.Width = 1;
    c.Rectangle(0, 0, w, h);
    c.Pen.Color = color3DHighlight_;
    c.MoveTo(0, 0);
    c.LineTo(0, h);
    c.MoveTo(0, 0);
    c.LineTo(w, 0);
    PaintCaption(w, h);
    PaintTrack(w, h, true);
}

void TpsiProgressBar::PaintCaption(int w, int h) {
    TCanvas& c = Canvas();
    const int cw = captionWidth_;
    c.Brush.Color = colorBack_;
    c.Brush.Style = bsSolid;
    c.Pen.Color = colorBack_;
    c.Rectangle(2, 2, cw, h - 3);
    const std::string text = std::to_string(progress_) + "%";
    c.Font = fontCaption_;
    // Right-aligned, so the percent sign keeps its place while the number gains digits.
    c.TextOut(cw - c.TextWidth(text) - 3, 3, text);
    c.Pen.Color = color3DShadow_;
    c.MoveTo(2, 2);
    c.LineTo(cw, 2);
    c.MoveTo(2, 2);
    c.LineTo(2, h - 3);
    c.Pen.Color = color3DHighlight_;
    c.MoveTo(cw, h - 3);
    c.LineTo(cw, 2);
    c.MoveTo(cw, h - 3);
    c.LineTo(2, h - 3);
}

// The blocks; on a full paint, a reset or a step back the old blocks are cleared first, else
// the new ones are drawn over them.
void TpsiProgressBar::PaintTrack(int w, int h, bool clear) {
    TCanvas& c = Canvas();
    const int cw = captionWidth_;
    if (clear) {
        c.Brush.Color = colorBack_;
        c.Brush.Style = bsSolid;
        c.Pen.Color = colorBack_;
        c.Rectangle(cw + 3, 2, w - 2, h - 2);
    }
    c.Pen.Color = color3DShadow_;
    c.MoveTo(cw + 3, 2);
    c.LineTo(w - 3, 2);
    c.MoveTo(cw + 3, 2);
    c.LineTo(cw + 3, h - 3);
    c.Pen.Color = color3DHighlight_;
    c.MoveTo(w - 3, h - 3);
    c.LineTo(w - 3, 2);
    c.MoveTo(w - 3, h - 3);
    c.LineTo(cw + 3, h - 3);

    // A block is about two thirds of h - 9 wide, with gaps of 2. For w = 261, h = 21 and cw = 45:
    // b = 8, a = 207 and n = 203 / 10 = 20 blocks, of which 50 percent fills k = 10.
    const int b = RoundHalfEven(2LL * (h - 9), 3);
    const int a = w - cw - 9;
    if (b + 2 <= 0) return;
    const int n = (a - 4) / (b + 2);
    if (n <= 0) return;
    const int k = std::min(RoundHalfEven(1LL * progress_ * n, 100), n);
    if (k <= 0) return;
    // Centres the row of n blocks rather than the k drawn, so blocks keep their places as the
    // progress grows. In the example above the row is 198 wide and x starts at 4 + 50 = 54.
    int x = (a - ((b + 2) * n - 2)) / 2 + cw + 5;
    c.Brush.Color = colorBar_;
    c.Brush.Style = bsSolid;
    c.Pen.Color = colorBar_;
    c.Pen.Width = 1;
    for (int i = 0; i < k; ++i, x += b + 2) c.Rectangle(x, 4, x + b, h - 4);
}

}  // namespace qv
