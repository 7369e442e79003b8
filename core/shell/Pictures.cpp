#include "core/shell/Pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "platform/ui/TFont.h"

namespace qv::orvenda {
namespace {

struct Glyph {
    const char* character;  // UTF-8
    QColor tile;
};

// Tiles coloured by menu: databases, code libraries, data use, load and unload, settings.
const QColor kDatabase(0x1F, 0x5F, 0xA8), kCode(0x2E, 0x8B, 0x57), kUse(0xB8, 0x6B, 0x0B), kLoad(0x7A, 0x3E, 0x9D),
    kSettings(0xA3, 0x2A, 0x2A);

const std::array<Glyph, 17> kGlyphs = {{
    {"录", kDatabase}, {"管", kDatabase}, {"建", kDatabase}, {"改", kCode}, {"并", kCode}, {"提", kCode},
    {"检", kUse}, {"印", kUse}, {"测", kUse}, {"简", kUse}, {"统", kUse},
    {"参", kLoad}, {"库", kLoad}, {"析", kLoad},
    {"任", kSettings}, {"表", kSettings}, {"企", kSettings},
}};

const QColor kTop(0x0B, 0x2A, 0x55), kBottom(0x2C, 0x7F, 0x9E);
// The rings' white, as opaque as this over the backdrop where a pixel lies wholly on one.
constexpr double kRingAlpha = 28 / 255.0;

// The rings on a plan: their centre, radii and half the width of their line.
struct Rings {
    double cx, cy, halfWidth;
    double radius[6];
};

Rings RingsOn(QSize plan) {
    Rings rings;
    rings.cx = plan.width() - 1 - plan.width() / 5;
    rings.cy = plan.height() - 1 - plan.height() / 6;
    rings.halfWidth = (plan.width() / 90.0 + 1) / 2;
    for (int i = 1; i <= 6; ++i) rings.radius[i - 1] = plan.width() * i / 7;
    return rings;
}

// Lays the rings over line `y` of a picture `size` large (pixels `from` to `to`), `line` being
// that line's first pixel. Only the pixels near a ring are visited: each ring's band is solved
// for on the line. A pixel's share of a ring is how much of it lies within the ring's line,
// measured across the line at the size shown (the plan stretched unevenly makes the rings
// ellipses, their line wider along the longer side).
void LayRings(const Rings& rings, double sx, double sy, int y, int from, int to, QRgb* line) {
    const double dy = (y + 0.5) / sy - rings.cy;
    const double margin = 1 / std::min(sx, sy);  // a pixel, on the plan
    for (const double radius : rings.radius) {
        const double outer = radius + rings.halfWidth + margin;
        const double outerSq = outer * outer - dy * dy;
        if (outerSq <= 0) continue;
        const double reach = std::sqrt(outerSq);
        int left = std::max(from, static_cast<int>(std::floor((rings.cx - reach) * sx - 0.5)));
        int right = std::min(to, static_cast<int>(std::ceil((rings.cx + reach) * sx - 0.5)));
        // Within the inner edge of the band nothing is touched: the band is two runs there.
        int skipFrom = right + 1, skipTo = right;
        const double inner = radius - rings.halfWidth - margin;
        const double innerSq = inner > 0 ? inner * inner - dy * dy : 0;
        if (innerSq > 0) {
            const double hole = std::sqrt(innerSq);
            skipFrom = static_cast<int>(std::ceil((rings.cx - hole) * sx - 0.5)) + 1;
            skipTo = static_cast<int>(std::floor((rings.cx + hole) * sx - 0.5)) - 1;
        }
        for (int x = left; x <= right; ++x) {
            if (x >= skipFrom && x <= skipTo) x = skipTo + 1;
            if (x > right) break;
            const double dx = (x + 0.5) / sx - rings.cx;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d == 0) continue;
            const double across = d / std::sqrt(dx * dx / (sx * sx) + dy * dy / (sy * sy));
            const double share = std::clamp(0.5 - (std::abs(d - radius) - rings.halfWidth) * across, 0.0, 1.0);
            if (share <= 0) continue;
            const double a = kRingAlpha * share;
            const QRgb p = line[x];
            const auto lift = [a](int c) { return c + static_cast<int>((255 - c) * a + 0.5); };
            line[x] = qRgb(lift(qRed(p)), lift(qGreen(p)), lift(qBlue(p)));
        }
    }
}

}  // namespace

void PaintBackdrop(const PlannedPicture& picture, QImage& target, QPoint at, QSize size, QRect part) {
    part &= QRect(QPoint(0, 0), size);
    part &= target.rect().translated(-at);
    if (part.isEmpty()) return;
    // The shade is the plan's, stretched: the lines of one shade run square to the plan's
    // diagonal, not to the picture's. A pixel takes the shade of the point of the plan it shows.
    const double w = picture.plan.width() - 1, h = picture.plan.height() - 1;
    const double length = w * w + h * h;
    const int from[3] = {picture.top.red(), picture.top.green(), picture.top.blue()};
    const int by[3] = {picture.bottom.red() - from[0], picture.bottom.green() - from[1],
                       picture.bottom.blue() - from[2]};
    const double sx = static_cast<double>(size.width()) / picture.plan.width();
    const double sy = static_cast<double>(size.height()) / picture.plan.height();
    const auto onPlan = [](int pixel, double scale, double last) { return std::clamp((pixel + 0.5) / scale - 0.5, 0.0, last); };
    // Along a line the shade grows by the same step from pixel to pixel: each channel is carried
    // in 16.16 fixed point and stepped, as a division a pixel cost more than the rest of the start.
    constexpr double kOne = 65536;
    const double step = length > 0 ? w / (sx * length) : 0;
    std::int32_t delta[3];
    for (int c = 0; c < 3; ++c) delta[c] = static_cast<std::int32_t>(by[c] * step * kOne);
    const Rings rings = RingsOn(picture.plan);
    uchar* bits = target.bits();
    for (int y = part.top(); y <= part.bottom(); ++y) {
        // Stepped from the line's first pixel, whatever part is painted: a part painted again
        // matches what is around it to the last bit.
        const double t = length > 0 ? (onPlan(y, sy, h) * h + onPlan(0, sx, w) * w) / length : 0;
        std::int32_t value[3];
        for (int c = 0; c < 3; ++c) {
            value[c] = static_cast<std::int32_t>((from[c] + by[c] * t + 0.5) * kOne) + part.left() * delta[c];
        }
        auto* line = reinterpret_cast<QRgb*>(bits + (at.y() + y) * target.bytesPerLine()) + at.x();
        for (int x = part.left(); x <= part.right(); ++x) {
            line[x] = qRgb(value[0] >> 16, value[1] >> 16, value[2] >> 16);
            for (int c = 0; c < 3; ++c) value[c] += delta[c];
        }
        if (picture.rings) LayRings(rings, sx, sy, y, part.left(), part.right(), line);
    }
}

QImage PaintPicture(const PlannedPicture& picture, QSize shown) {
    if (shown.isEmpty()) return {};
    QImage image(shown, QImage::Format_RGB32);
    PaintBackdrop(picture, image, QPoint(0, 0), shown, image.rect());
    if (picture.draw != nullptr) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(static_cast<double>(shown.width()) / picture.plan.width(),
                static_cast<double>(shown.height()) / picture.plan.height());
        picture.draw(p);
    }
    return image;
}

QImage DiagonalGradient(QSize size, QColor top, QColor bottom) {
    return PaintPicture(PlannedPicture{size, top, bottom, false, nullptr}, size);
}

QFont PictureFont(int pixels, bool bold) {
    QFont font = ui::MakeFont("宋体", -pixels, bold ? ui::TFontStyles{ui::fsBold} : ui::TFontStyles{0}).ToQFont();
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

const PlannedPicture kMainPicture{{1024, 640}, kTop, kBottom, true, [](QPainter& p) {
    p.setPen(QColor(255, 255, 255, 235));
    p.setFont(PictureFont(72, true));
    p.drawText(QRect(0, 170, 1024, 110), Qt::AlignHCenter | Qt::AlignVCenter, QString::fromUtf8("岫枢分户管理系统"));
    p.setPen(QColor(255, 255, 255, 170));
    p.setFont(PictureFont(30, false));
    p.drawText(QRect(0, 300, 1024, 50), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("radodirav"));
    p.fillRect(QRect(312, 370, 400, 3), QColor(255, 255, 255, 120));
}};

QPixmap AboutPicture() {
    const PlannedPicture about{{137, 236}, kTop, kBottom, true, [](QPainter& p) {
        p.setPen(QColor(255, 255, 255, 235));
        p.setFont(PictureFont(40, true));
        p.drawText(QRect(0, 40, 137, 60), Qt::AlignCenter, QString::fromUtf8("岫"));
        p.drawText(QRect(0, 100, 137, 60), Qt::AlignCenter, QString::fromUtf8("枢"));
    }};
    return QPixmap::fromImage(PaintPicture(about, about.plan));
}

QIcon SpeedButtonGlyph(int n) {
    if (n < 1 || n > static_cast<int>(kGlyphs.size())) return {};
    const Glyph& glyph = kGlyphs[static_cast<std::size_t>(n - 1)];
    return CharacterTile(glyph.character, glyph.tile);
}

QIcon CharacterTile(const char* character, const QColor& colour) {
    QPixmap tile(16, 16);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.fillPath(path, colour);
    p.setPen(Qt::white);
    p.setFont(PictureFont(12, true));
    p.drawText(tile.rect(), Qt::AlignCenter, QString::fromUtf8(character));
    return QIcon(tile);
}

}  // namespace qv::orvenda
