#pragma once
// Colours as the forms give them: $00BBGGRR for a fixed colour, or a system colour (high bit
// set, the low byte naming the colour of the window scheme).

#include <cstdint>

#include <QtGui/QColor>

namespace qv::ui {

using TColor = std::int32_t;

constexpr TColor RgbColor(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

inline constexpr TColor clBlack = RgbColor(0, 0, 0);
inline constexpr TColor clMaroon = RgbColor(128, 0, 0);
inline constexpr TColor clGreen = RgbColor(0, 128, 0);
inline constexpr TColor clOlive = RgbColor(128, 128, 0);
inline constexpr TColor clNavy = RgbColor(0, 0, 128);
inline constexpr TColor clPurple = RgbColor(128, 0, 128);
inline constexpr TColor clTeal = RgbColor(0, 128, 128);
inline constexpr TColor clGray = RgbColor(128, 128, 128);
inline constexpr TColor clSilver = RgbColor(192, 192, 192);
inline constexpr TColor clRed = RgbColor(255, 0, 0);
inline constexpr TColor clLime = RgbColor(0, 255, 0);
inline constexpr TColor clYellow = RgbColor(255, 255, 0);
inline constexpr TColor clBlue = RgbColor(0, 0, 255);
inline constexpr TColor clFuchsia = RgbColor(255, 0, 255);
inline constexpr TColor clAqua = RgbColor(0, 255, 255);
inline constexpr TColor clWhite = RgbColor(255, 255, 255);

// System colours: 0x80000000 plus the index of the colour in the window scheme.
constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | unsigned(index)); }
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// The fixed $00BBGGRR value of a colour; system colours take the classic grey scheme, so that
// painted geometry and colours are the same on every machine.
TColor ColorToRGB(TColor color);
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

}  // namespace qv::ui
