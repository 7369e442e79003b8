#pragma once
// The pictures of the main window and the about box and the glyphs of the tool buttons,
// painted here rather than shipped as image files.

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

class QPainter;

namespace qv::orvenda {

// A picture drawn on a plan and painted at the size it is shown, looking as the plan's picture
// stretched over it. The backdrop (the gradient and the rings) is computed pixel by pixel at the
// size shown; the rest is drawn by `draw` on the plan's coordinates. The raster engine spreads
// a large antialiased fill over a pool of threads, and starting them took more of the programs'
// start than the fill itself: the rings are computed, not stroked.
struct PlannedPicture {
    QSize plan{1024, 640};
    QColor top, bottom;  // the gradient's top left and bottom right corners
    bool rings = false;  // six soft rings round a point low on the right
    void (*draw)(QPainter& painter) = nullptr;
};
// Fills `part` (in the picture's pixels) of `picture` painted `size` large with its backdrop,
// the picture's top left corner lying at `at` of `target`, an image of 32-bit pixels. What
// lies outside `target` is left out.
void PaintBackdrop(const PlannedPicture& picture, QImage& target, QPoint at, QSize size, QRect part);
// The whole picture `shown` pixels large; null when `shown` is empty.
QImage PaintPicture(const PlannedPicture& picture, QSize shown);
// Orvenda's main window's picture.
extern const PlannedPicture kMainPicture;
// The about box's picture (137 x 236).
QPixmap AboutPicture();
// The glyph of tool button SpeedButton`n` (1 to 17): a tile in its menu's colour with one
// character naming the command.
QIcon SpeedButtonGlyph(int n);
// A 16 x 16 rounded tile of `colour` with one white character (UTF-8), as the tool buttons of
// both programs show.
QIcon CharacterTile(const char* character, const QColor& colour);
// A picture's backdrop: `top` in the top left corner shading evenly into `bottom` in the bottom
// right.
QImage DiagonalGradient(QSize size, QColor top, QColor bottom);
// The font of the pictures' texts, `pixels` high.
QFont PictureFont(int pixels, bool bold);

}  // namespace qv::orvenda
