#include "core/shell/Pictures.h"

#include <array>
#include <cstdint>
#include <utility>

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

// The backdrop of both pictures: the gradient, with a few soft rings over it.
QImage Background(QSize size, QColor top, QColor bottom) {
    QImage image = DiagonalGradient(size, top, bottom);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = image.rect();
    p.setPen(QPen(QColor(255, 255, 255, 28), r.width() / 90.0 + 1));
    for (int i = 1; i <= 6; ++i) {
        const int radius = r.width() * i / 7;
        p.drawEllipse(QPoint(r.right() - r.width() / 5, r.bottom() - r.height() / 6), radius, radius);
    }
    return image;
}

}  // namespace

QImage DiagonalGradient(QSize size, QColor top, QColor bottom) {
    QImage image(size, QImage::Format_RGB32);
    const double w = size.width() - 1, h = size.height() - 1;
    const double length = w * w + h * h;
    const int from[3] = {top.red(), top.green(), top.blue()};
    const int by[3] = {bottom.red() - from[0], bottom.green() - from[1], bottom.blue() - from[2]};
    // Along a line the shade grows by the same step from pixel to pixel: each channel is carried
    // in 16.16 fixed point and stepped, as a division a pixel cost more than the rest of the start.
    constexpr double kOne = 65536;
    const double step = length > 0 ? w / length : 0;
    std::int32_t delta[3];
    for (int c = 0; c < 3; ++c) delta[c] = static_cast<std::int32_t>(by[c] * step * kOne);
    for (int y = 0; y < size.height(); ++y) {
        const double t = length > 0 ? y * h / length : 0;
        std::int32_t value[3];
        for (int c = 0; c < 3; ++c) value[c] = static_cast<std::int32_t>((from[c] + by[c] * t + 0.5) * kOne);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            line[x] = qRgb(value[0] >> 16, value[1] >> 16, value[2] >> 16);
            for (int c = 0; c < 3; ++c) value[c] += delta[c];
        }
    }
    return image;
}

QFont PictureFont(int pixels, bool bold) {
    QFont font = ui::MakeFont("宋体", -pixels, bold ? ui::TFontStyles{ui::fsBold} : ui::TFontStyles{0}).ToQFont();
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QPixmap MainPicture() {
    QImage picture = Background(QSize(1024, 640), QColor(0x0B, 0x2A, 0x55), QColor(0x2C, 0x7F, 0x9E));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(255, 255, 255, 235));
    p.setFont(PictureFont(72, true));
    p.drawText(QRect(0, 170, 1024, 110), Qt::AlignHCenter | Qt::AlignVCenter, QString::fromUtf8("岫枢分户管理系统"));
    p.setPen(QColor(255, 255, 255, 170));
    p.setFont(PictureFont(30, false));
    p.drawText(QRect(0, 300, 1024, 50), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("radodirav"));
    p.fillRect(QRect(312, 370, 400, 3), QColor(255, 255, 255, 120));
    p.end();
    return QPixmap::fromImage(std::move(picture));
}

QPixmap AboutPicture() {
    QImage picture = Background(QSize(137, 236), QColor(0x0B, 0x2A, 0x55), QColor(0x2C, 0x7F, 0x9E));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(255, 255, 255, 235));
    p.setFont(PictureFont(40, true));
    p.drawText(QRect(0, 40, 137, 60), Qt::AlignCenter, QString::fromUtf8("岫"));
    p.drawText(QRect(0, 100, 137, 60), Qt::AlignCenter, QString::fromUtf8("枢"));
    p.end();
    return QPixmap::fromImage(std::move(picture));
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
