#include "platform/ui/TColor.h"

#include <array>

namespace qv::ui {
namespace {

// The classic window scheme, by system colour index.
constexpr std::array<TColor, 25> kScheme = {
    clSilver,                 // scroll bar
    clTeal,                   // desktop
    clNavy,                   // active caption
    clGray,                   // inactive caption
    clSilver,                 // menu
    clWhite,                  // window
    clBlack,                  // window frame
    clBlack,                  // menu text
    clBlack,                  // window text
    clWhite,                  // caption text
    clSilver,                 // active border
    clSilver,                 // inactive border
    clGray,                   // application work space
    clNavy,                   // highlight
    clWhite,                  // highlight text
    clSilver,                 // button face
    clGray,                   // button shadow
    clGray,                   // grey text
    clBlack,                  // button text
    clSilver,                 // inactive caption text
    clWhite,                  // button highlight
    clBlack,                  // 3-D dark shadow
    clSilver,                 // 3-D light
    clBlack,                  // tool-tip text
    RgbColor(255, 255, 225),  // tool-tip background
};

}  // namespace

TColor ColorToRGB(TColor color) {
    if (color < 0) {
        const unsigned index = static_cast<unsigned>(color) & 0xFF;
        return index < kScheme.size() ? kScheme[index] : clBlack;
    }
    return color & 0xFFFFFF;
}

QColor ToQColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color) { return RgbColor(color.red(), color.green(), color.blue()); }

}  // namespace qv::ui
