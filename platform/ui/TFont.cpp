/*
 * Converts between the forms' pixel-height fonts and Qt's QFont, with MulDiv doing the rounding in
 * both directions between points and pixels. ToQFont and FromQFont mirror each other for the style
 * bits. InstallFontSubstitutions fills Qt's global substitution table, which Qt consults when a
 * family that ToQFont asked for is not installed.
 */
#include "platform/ui/TFont.h"

#include <cstdlib>

#include <QtCore/QStringList>

#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"

namespace qv::ui {

// The product is taken in 64 bits so it cannot overflow, and the sign is put back after rounding
// the magnitudes. c must not be zero. For 10 points, 10 * 96 / 72 gives (1920 + 72) / 144 = 13, so
// SetSize stores -13.
int MulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    const long long q = (std::llabs(p) * 2 + std::llabs(c)) / (2 * std::llabs(c));
    return static_cast<int>((p < 0) != (c < 0) ? -q : q);
}

int TFont::Size() const { return -MulDiv(Height, 72, kPixelsPerInch); }

void TFont::SetSize(int points) { Height = -MulDiv(points, kPixelsPerInch, 72); }

QFont TFont::ToQFont() const {
    QFont f(ToQString(Name));
    f.setPixelSize(Height < 0 ? -Height : (Height > 0 ? Height : 11));
    f.setBold((Style & fsBold) != 0);
    f.setItalic((Style & fsItalic) != 0);
    f.setUnderline((Style & fsUnderline) != 0);
    f.setStrikeOut((Style & fsStrikeOut) != 0);
    if (Pitch == fpFixed) {
        f.setFixedPitch(true);
        f.setStyleHint(QFont::TypeWriter);
    }
    return f;
}

TFont MakeFont(std::string_view utf8Name, int height, TFontStyles style, TColor color) {
    TFont f;
    f.Name = Gb(utf8Name);
    f.Height = height;
    f.Style = style;
    f.Color = color;
    return f;
}

TFont FromQFont(const QFont& font, TColor color) {
    TFont f;
    std::string name;
    // A family name that does not convert falls back to the default family.
    f.Name = TryFromQString(font.family(), name) ? name : std::string("MS Sans Serif");
    // Qt reports -1 here for a font sized in points, which then goes through SetSize.
    if (font.pixelSize() > 0) {
        f.Height = -font.pixelSize();
    } else {
        f.SetSize(qRound(font.pointSizeF()));
    }
    f.Color = color;
    f.Style = (font.bold() ? fsBold : 0u) | (font.italic() ? fsItalic : 0u) |
              (font.underline() ? fsUnderline : 0u) | (font.strikeOut() ? fsStrikeOut : 0u);
    f.Pitch = font.fixedPitch() ? fpFixed : fpDefault;
    return f;
}

void InstallFontSubstitutions() {
    const QStringList cjk = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Droid Sans Fallback"};
    for (const char* name : {"宋体", "新宋体", "黑体", "楷体_GB2312", "仿宋_GB2312", "SimSun", "NSimSun",
                             "SimHei", "MS Sans Serif", "MS Shell Dlg", "System"}) {
        QFont::insertSubstitutions(QString::fromUtf8(name), cjk);
    }
    QFont::insertSubstitutions("Arial", QStringList{"Liberation Sans", "DejaVu Sans"} + cjk);
    QFont::insertSubstitutions("Times New Roman", QStringList{"Liberation Serif", "DejaVu Serif"} + cjk);
    QFont::insertSubstitutions("Courier New", QStringList{"Liberation Mono", "DejaVu Sans Mono"} + cjk);
}

}  // namespace qv::ui
