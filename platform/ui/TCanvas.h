#pragma once
// The drawing surface of a custom-painted control (and of printed pages): brush, pen and font
// as plain settings applied to each call, over a QPainter that is active only while painting.
// Lines leave out their last point and rectangles their right and bottom edges, so geometry
// computed for the forms' 96-pixel layout lands on the same pixels.

#include <string_view>
#include <vector>

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>

#include "platform/ui/Geometry.h"
#include "platform/ui/TColor.h"
#include "platform/ui/TFont.h"

class QPainter;

namespace qv::ui {

enum TBrushStyle { bsSolid, bsClear };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
// pmNot inverts the pixels under the line, pmXor combines the pen colour by exclusive or:
// drawing the same line twice restores the picture.
enum TPenMode { pmCopy, pmNot, pmXor };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

// Edge kinds and sides of DrawEdge.
enum : unsigned {
    BDR_RAISEDOUTER = 0x1,
    BDR_SUNKENOUTER = 0x2,
    BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
};
enum : unsigned {
    BF_LEFT = 0x1,
    BF_TOP = 0x2,
    BF_RIGHT = 0x4,
    BF_BOTTOM = 0x8,
    BF_TOPLEFT = BF_LEFT | BF_TOP,
    BF_BOTTOMRIGHT = BF_RIGHT | BF_BOTTOM,
    BF_RECT = BF_TOPLEFT | BF_BOTTOMRIGHT,
    BF_MIDDLE = 0x800,  // fill the inside with the button face colour
    BF_ADJUST = 0x2000,  // shrink the rectangle by the edges drawn
};

class TCanvas {
public:
    TFont Font;
    TBrush Brush;
    TPen Pen;

    // Draws on `painter` until End(); `clip` is the area being repainted.
    void Begin(QPainter& painter, const TRect& clip);
    void End();
    bool Drawing() const { return painter_ != nullptr; }
    QPainter* Painter() const { return painter_; }
    const TRect& ClipRect() const { return clip_; }

    void FillRect(const TRect& r);
    // Outline in the pen (right and bottom edge lines at Right - 1, Bottom - 1), inside in the brush.
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }
    void Polyline(const std::vector<TPoint>& points);
    // `counts[i]` points of `points` make the i-th line.
    void PolyPolyline(const std::vector<TPoint>& points, const std::vector<int>& counts);

    // Text with its top-left corner at (x, y), on the brush colour unless the brush is clear.
    void TextOut(int x, int y, std::string_view gbText);
    // As TextOut, clipped to `r`, which is first filled with the brush unless it is clear.
    void TextRect(const TRect& r, int x, int y, std::string_view gbText);
    int TextWidth(std::string_view gbText);
    int TextHeight(std::string_view gbText);

    void DrawEdge(TRect& r, unsigned edge, unsigned flags);
    // The dotted focus frame; drawing it twice removes it.
    void DrawFocusRect(const TRect& r);

private:
    const QFontMetrics& Metrics();
    void ApplyPen();
    void DrawSegment(TPoint from, TPoint to);
    void DrawText(int x, int y, std::string_view gbText, const TRect* clip);
    QPainter& Active();

    QPainter* painter_ = nullptr;
    TRect clip_;
    TPoint penPos_;
    TFont metricsFont_;
    QFont qfont_;
    QFontMetrics metrics_{QFont()};
    bool metricsValid_ = false;
};

}  // namespace qv::ui
