#pragma once
// The pictures of the main window and the about box and the glyphs of the tool buttons,
// painted here rather than shipped as image files.

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

namespace qv::orvenda {

// The main window's picture, stretched over the area under the tool bar.
QPixmap MainPicture();
// The about box's picture (137 x 236).
QPixmap AboutPicture();
// The glyph of tool button SpeedButton`n` (1 to 17): a tile in its menu's colour with one
// character naming the command.
QIcon SpeedButtonGlyph(int n);
// A 16 x 16 rounded tile of `colour` with one white character (UTF-8), as the tool buttons of
// both programs show.
QIcon CharacterTile(const char* character, const QColor& colour);
// A picture's backdrop: `top` in the top left corner shading evenly into `bottom` in the bottom
// right. Computed here rather than filled through QPainter: the raster engine spreads a fill
// this large over a pool of threads, and starting them took more of the programs' start than
// the fill itself.
QImage DiagonalGradient(QSize size, QColor top, QColor bottom);
// The font of the pictures' texts, `pixels` high.
QFont PictureFont(int pixels, bool bold);

}  // namespace qv::orvenda
