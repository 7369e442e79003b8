#include "aggregation/shell/SumbrantPictures.h"

#include <array>

#include <QtGui/QPainter>

#include "core/shell/Pictures.h"

namespace qv::sumbrant {
namespace {

struct Glyph {
    const char* character;  // UTF-8; empty: no button of that number
    QColor tile;
};

// Tiles coloured by menu: data editing, data processing, printing, single tables, load and
// unload, settings.
const QColor kEdit(0x1F, 0x5F, 0xA8), kProcess(0x2E, 0x8B, 0x57), kPrint(0xB8, 0x6B, 0x0B),
    kSingle(0x8A, 0x6D, 0x1F), kLoad(0x7A, 0x3E, 0x9D), kSettings(0xA3, 0x2A, 0x2A);

const std::array<Glyph, 17> kGlyphs = {{
    {"汇", kEdit}, {"维", kEdit}, {"单", kSingle}, {"总", kProcess}, {"报", kProcess}, {"转", kProcess},
    {"传", kLoad}, {"印", kPrint}, {"明", kPrint}, {"序", kPrint}, {"", kLoad},
    {"参", kLoad}, {"数", kLoad}, {"装", kLoad},
    {"任", kSettings}, {"表", kSettings}, {"位", kSettings},
}};

// Stacked sheets, the sum of many, under the system's name.
void DrawMainPicture(QPainter& p) {
    p.setPen(QPen(QColor(255, 255, 255, 40), 3));
    for (int i = 0; i < 5; ++i) p.drawRect(QRect(640 + i * 24, 380 - i * 24, 220, 150));
    p.setPen(QColor(255, 255, 255, 235));
    p.setFont(orvenda::PictureFont(72, true));
    p.drawText(QRect(0, 170, 1024, 110), Qt::AlignHCenter | Qt::AlignVCenter, QString::fromUtf8("汇总报表管理系统"));
    p.fillRect(QRect(312, 310, 400, 3), QColor(255, 255, 255, 120));
}

}  // namespace

const orvenda::PlannedPicture kMainPicture{{1024, 640}, QColor(0x1B, 0x3A, 0x2A), QColor(0x3C, 0x8F, 0x6E), false,
                                           &DrawMainPicture};

QIcon SpeedButtonGlyph(int n) {
    if (n < 1 || n > static_cast<int>(kGlyphs.size())) return {};
    const Glyph& glyph = kGlyphs[static_cast<std::size_t>(n - 1)];
    if (*glyph.character == 0) return {};
    return orvenda::CharacterTile(glyph.character, glyph.tile);
}

}  // namespace qv::sumbrant
