#pragma once
// A font as the forms describe it: a GB2312 family name and a height in pixels at the 96 pixels
// per inch the forms are laid out for.

#include <string>
#include <string_view>

#include <QtGui/QFont>

#include "platform/ui/TColor.h"

namespace qv::ui {

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

// The resolution forms are designed for.
inline constexpr int kPixelsPerInch = 96;

struct TFont {
    std::string Name = "MS Sans Serif";  // GB2312
    // Negative: the character height in pixels; positive: the cell height (taken as the
    // character height here); 0: the default height.
    int Height = -11;
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    TFontPitch Pitch = fpDefault;

    // Size in points: -Height * 72 / 96, rounded.
    int Size() const;
    void SetSize(int points);

    QFont ToQFont() const;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// A font from a UTF-8 family name (Chinese names are written in UTF-8 in the source).
TFont MakeFont(std::string_view utf8Name, int height, TFontStyles style = 0, TColor color = clWindowText);
// The TFont that shows `font` in `color` (the reverse of ToQFont, for the font dialog).
TFont FromQFont(const QFont& font, TColor color);

// Windows' MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c);

// Maps the families the forms name ("宋体", "MS Sans Serif", "Arial", ...) to fonts installed
// here, with a CJK font behind each so Chinese text never shows as boxes.
void InstallFontSubstitutions();

}  // namespace qv::ui
