#pragma once
// A painted progress bar: a raised panel with a sunken box on the left showing the percentage
// ("n%") and a sunken track on the right filled with separate blocks.

#include "platform/ui/TCustomControl.h"

namespace qv {

class TpsiProgressBar : public ui::TCustomControl {
public:
    explicit TpsiProgressBar(QWidget* parent = nullptr);

    ui::TColor Color3DHighlight() const { return color3DHighlight_; }
    ui::TColor Color3DShadow() const { return color3DShadow_; }
    ui::TColor ColorBack() const { return colorBack_; }
    ui::TColor ColorBar() const { return colorBar_; }
    const ui::TFont& FontCaption() const { return fontCaption_; }
    int NumDone() const { return numDone_; }
    int NumTodo() const { return numTodo_; }
    int Progress() const { return progress_; }

    void SetColor3DHighlight(ui::TColor color);
    void SetColor3DShadow(ui::TColor color);
    void SetColorBack(ui::TColor color);
    void SetColorBar(ui::TColor color);
    void SetFontCaption(const ui::TFont& font);
    // Each kept within 0..100. With something to do, NumDone / NumTodo sets the percentage.
    void SetNumDone(int n);
    void SetNumTodo(int n);
    // Repaints the caption box and the track at once when the bar is showing on a form.
    void SetProgress(int percent);

    // Width of the caption box in pixels; 0 until the first full paint.
    int CaptionWidth() const { return captionWidth_; }

protected:
    void Paint() override;

private:
    void Changed();
    void PaintCaption(int w, int h);
    void PaintTrack(int w, int h, bool clear);

    ui::TColor color3DHighlight_ = ui::clWhite;
    ui::TColor color3DShadow_ = ui::clGray;
    ui::TColor colorBack_ = ui::clSilver;
    ui::TColor colorBar_ = ui::clNavy;
    ui::TFont fontCaption_;
    int numDone_ = 0;
    int numTodo_ = 0;
    int progress_ = 0;
    int previousProgress_ = 0;
    int captionWidth_ = 0;
    bool partialPaint_ = false;
};

// n / d rounded to the nearest integer, halves to the even neighbour (d > 0).
int RoundHalfEven(long long n, long long d);

}  // namespace qv
