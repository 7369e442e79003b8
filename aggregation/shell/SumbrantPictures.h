#pragma once
// The pictures of Sumbrant's main window and the glyphs of its tool buttons, painted here
// rather than shipped as image files.

#include <QtGui/QIcon>

#include "core/shell/Pictures.h"

namespace qv::sumbrant {

// The main window's picture.
extern const orvenda::PlannedPicture kMainPicture;
// The glyph of tool button SpeedButton`n` (1 to 17): a tile in its menu's colour with one
// character naming the command; nothing for a number without a button.
QIcon SpeedButtonGlyph(int n);

}  // namespace qv::sumbrant
