/*
 * Paints with plain pen, brush and font settings over a borrowed QPainter. Begin lends the painter
 * and End drops it; drawing in between reaches it through Active, which throws when there is none.
 * Lines go through ApplyPen, which loads the pen and its raster mode, and then DrawSegment, which
 * picks the pixels. That mode stays on the painter, so fills and text set the normal one
 * themselves. Begin does not reset the settings or the pen position; they carry over between
 * paints.
 */
#include "platform/ui/TCanvas.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>

#include "platform/ui/QtText.h"

namespace qv::ui {
namespace {

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

int Sign(int v) { return (v > 0) - (v < 0); }

bool HasRasterOps(QPainter& p) {
    return p.paintEngine() != nullptr && p.paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
}

Qt::PenStyle ToQtStyle(TPenStyle style) {
    switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

}  // namespace

void TCanvas::Begin(QPainter& painter, const TRect& clip) {
    painter_ = &painter;
    clip_ = clip;
    painter_->setRenderHint(QPainter::Antialiasing, false);
}

void TCanvas::End() { painter_ = nullptr; }

QPainter& TCanvas::Active() {
    if (painter_ == nullptr) throw std::logic_error("canvas drawn on outside Paint");
    return *painter_;
}

const QFontMetrics& TCanvas::Metrics() {
    // Font is a public field that changes without notice, so the cache is checked against the font
    // it was made from. This also refreshes `qfont_`, which DrawText relies on.
    if (!metricsValid_ || !(Font == metricsFont_)) {
        metricsFont_ = Font;
        qfont_ = Font.ToQFont();
        metrics_ = QFontMetrics(qfont_);
        metricsValid_ = true;
    }
    return metrics_;
}

void TCanvas::ApplyPen() {
    QPainter& p = Active();
    QPen pen(ToQColor(Pen.Color));
    pen.setStyle(ToQtStyle(Pen.Style));
    if (Pen.Width > 1) {
        pen.setWidth(Pen.Width);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setWidth(1);
        // Cosmetic keeps the line one device pixel wide when the painter is scaled; widths of 0
        // and below come here too.
        pen.setCosmetic(true);
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    // On an engine without raster operations pmNot and pmXor draw as a plain copy.
    if (Pen.Mode != pmCopy && HasRasterOps(p)) {
        mode = Pen.Mode == pmNot ? QPainter::RasterOp_NotDestination : QPainter::RasterOp_SourceXorDestination;
    }
    p.setCompositionMode(mode);
}

void TCanvas::FillRect(const TRect& r) {
    QPainter& p = Active();
    if (Brush.Style == bsClear || r.IsEmpty()) return;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(ToQRect(r), ToQColor(Brush.Color));
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    const TRect r{left, top, right, bottom};
    if (r.IsEmpty()) return;
    FillRect(r);
    if (Pen.Style == psClear) return;
    ApplyPen();
    // drawRect's outline spans one pixel more than the width given: Rectangle(10, 10, 20, 15)
    // passes width 9 and marks columns 10 to 19. ApplyPen has cleared the brush, so the inside
    // filled above stays.
    Active().drawRect(QRect(left, top, r.Width() - 1, r.Height() - 1));
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
    ApplyPen();
    DrawSegment(penPos_, {x, y});
    penPos_ = {x, y};
}

// A line from `from` to `to` without its last point (a wide pen covers the whole length, with
// flat ends).
void TCanvas::DrawSegment(TPoint from, TPoint to) {
    QPainter& p = Active();
    if (from == to || Pen.Style == psClear) return;
    if (Pen.Width > 1) {
        p.drawLine(from.X, from.Y, to.X, to.Y);
        return;
    }
    const int dx = to.X - from.X;
    const int dy = to.Y - from.Y;
    if (dx == 0 || dy == 0) {
        // drawLine paints both ends, so it gets the last pixel wanted: from (2, 5) to (6, 5) it
        // runs to (5, 5). From (2, 5) to (3, 5) one pixel is left, drawn as a point.
        const TPoint last{to.X - Sign(dx), to.Y - Sign(dy)};
        if (last == from) {
            p.drawPoint(from.X, from.Y);
        } else {
            p.drawLine(from.X, from.Y, last.X, last.Y);
        }
        return;
    }
    // Slanted: Bresenham's points, stopping one step short of the end.
    const int adx = std::abs(dx);
    const int ady = std::abs(dy);
    const int steps = std::max(adx, ady);
    int x = from.X;
    int y = from.Y;
    // From (0, 0) to (4, 2) err starts at 2 and the points are (0, 0), (1, 0), (2, 1), (3, 1); (4,
    // 2) is reached but not stored. Both tests below use the same e2, so one step can move in x
    // and y together.
    int err = adx - ady;
    QPolygon points;
    points.reserve(steps);
    for (int i = 0; i < steps; ++i) {
        points << QPoint(x, y);
        const int e2 = 2 * err;
        if (e2 > -ady) {
            err -= ady;
            x += Sign(dx);
        }
        if (e2 < adx) {
            err += adx;
            y += Sign(dy);
        }
    }
    p.drawPoints(points);
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.size() < 2) return;
    ApplyPen();
    // A thin segment omits its end and the next one starts there, so a joint is painted once;
    // painted twice, pmXor or pmNot would erase it.
    for (std::size_t i = 1; i < points.size(); ++i) DrawSegment(points[i - 1], points[i]);
}

void TCanvas::PolyPolyline(const std::vector<TPoint>& points, const std::vector<int>& counts) {
    ApplyPen();
    std::size_t start = 0;
    for (int count : counts) {
        // The sign is tested first because a negative count would wrap in the cast. Counts {3, 2}
        // over five points draw 0-1, 1-2 and 3-4, with no line from 2 to 3; a count of 0 or 1
        // draws nothing.
        if (count < 0 || start + static_cast<std::size_t>(count) > points.size()) {
            throw std::out_of_range("PolyPolyline: counts exceed the points given");
        }
        for (int i = 1; i < count; ++i) DrawSegment(points[start + i - 1], points[start + i]);
        start += static_cast<std::size_t>(count);
    }
}

void TCanvas::DrawText(int x, int y, std::string_view gbText, const TRect* clip) {
    QPainter& p = Active();
    const QFontMetrics& fm = Metrics();
    const QString text = ToQString(gbText);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (clip != nullptr) {
        p.setClipRect(ToQRect(*clip), Qt::IntersectClip);
        if (Brush.Style != bsClear) p.fillRect(ToQRect(*clip), ToQColor(Brush.Color));
    } else if (Brush.Style != bsClear) {
        p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ToQColor(Brush.Color));
    }
    p.setFont(qfont_);
    p.setPen(ToQColor(Font.Color));
    // drawText wants the baseline, while y is the top of the text.
    p.drawText(x, y + fm.ascent(), text);
    p.restore();
}

void TCanvas::TextOut(int x, int y, std::string_view gbText) { DrawText(x, y, gbText, nullptr); }

void TCanvas::TextRect(const TRect& r, int x, int y, std::string_view gbText) { DrawText(x, y, gbText, &r); }

int TCanvas::TextWidth(std::string_view gbText) { return Metrics().horizontalAdvance(ToQString(gbText)); }

int TCanvas::TextHeight(std::string_view gbText) { return Metrics().height(); }

void TCanvas::DrawEdge(TRect& r, unsigned edge, unsigned flags) {
    QPainter& p = Active();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    TRect rest = r;
    // One line of the frame on each side asked for: the outer line first, then the inner one.
    auto frame = [&](TColor topLeft, TColor bottomRight) {
        // EDGE_RAISED with BF_RECT on (0, 0, 10, 10) draws its outer lines at 0 and 9, then the
        // inner ones at 1 and 8, and leaves (2, 2, 8, 8), which BF_ADJUST hands back. Right and
        // bottom come after left and top, so they own the corners they share.
        const TRect f = rest;
        if (f.IsEmpty()) return;
        auto line = [&](TColor c, int x0, int y0, int x1, int y1) {
            p.setPen(QPen(ToQColor(c), 1));
            p.drawLine(x0, y0, x1, y1);
        };
        if (flags & BF_LEFT) line(topLeft, f.Left, f.Top, f.Left, f.Bottom - 1);
        if (flags & BF_TOP) line(topLeft, f.Left, f.Top, f.Right - 1, f.Top);
        if (flags & BF_RIGHT) line(bottomRight, f.Right - 1, f.Top, f.Right - 1, f.Bottom - 1);
        if (flags & BF_BOTTOM) line(bottomRight, f.Left, f.Bottom - 1, f.Right - 1, f.Bottom - 1);
        if (flags & BF_LEFT) ++rest.Left;
        if (flags & BF_TOP) ++rest.Top;
        if (flags & BF_RIGHT) --rest.Right;
        if (flags & BF_BOTTOM) --rest.Bottom;
    };
    if (edge & BDR_RAISEDOUTER) {
        frame(cl3DLight, cl3DDkShadow);
    } else if (edge & BDR_SUNKENOUTER) {
        frame(clBtnShadow, clBtnHighlight);
    }
    if (edge & BDR_RAISEDINNER) {
        frame(clBtnHighlight, clBtnShadow);
    } else if (edge & BDR_SUNKENINNER) {
        frame(cl3DDkShadow, cl3DLight);
    }
    if ((flags & BF_MIDDLE) && !rest.IsEmpty()) p.fillRect(ToQRect(rest), ToQColor(clBtnFace));
    p.restore();
    if (flags & BF_ADJUST) r = rest;
}

void TCanvas::DrawFocusRect(const TRect& r) {
    QPainter& p = Active();
    if (r.IsEmpty()) return;
    // No pixel may be added twice, as exclusive or would cancel it; hence the tests for a frame
    // one pixel high or wide, and a side loop that skips the corners. For (0, 0, 4, 3) the dots
    // are (0, 0), (2, 0), (0, 2), (2, 2) and (3, 1), where x + y is even.
    QPolygon dots;
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0) dots << QPoint(x, y);
    };
    for (int x = r.Left; x < r.Right; ++x) {
        dot(x, r.Top);
        if (r.Bottom - 1 > r.Top) dot(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        dot(r.Left, y);
        if (r.Right - 1 > r.Left) dot(r.Right - 1, y);
    }
    p.save();
    if (HasRasterOps(p)) {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1));
    } else {
        p.setPen(QPen(Qt::black, 1));
    }
    p.drawPoints(dots);
    p.restore();
}

}  // namespace qv::ui
