/*
 * Steps a grid's NextCellEdit through right, down, left and up, and draws the arrow that goes with
 * it. TurnDirection changes the grid first and then the button's icon; a direction outside the
 * four leaves both as they are.
 */
#include "controls/lists/DirectionArrow.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>

namespace qv {

T_NextCell TurnedDirection(T_NextCell direction) {
    switch (direction) {
    case nc_rightdown: return nc_downright;
    case nc_downright: return nc_leftup;
    case nc_leftup: return nc_upleft;
    case nc_upleft: return nc_rightdown;
    default: return direction;
    }
}

QIcon DirectionGlyph(T_NextCell direction) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    int angle = 0;                                // RIGHT
    if (direction == nc_downright) angle = 90;    // DOWN
    if (direction == nc_leftup) angle = 180;      // LEFT
    if (direction == nc_upleft) angle = 270;      // UP
    p.translate(8, 8);
    p.rotate(angle);
    // One arrow pointing right serves all four directions. The origin now lies at (8, 8), the
    // middle of the pixmap, and positive angles turn clockwise, so 90 points down.
    const QPointF head[] = {{6, 0}, {0, -6}, {0, 6}};
    p.drawPolygon(head, 3);
    p.drawRect(QRectF(-6, -2, 6, 4));
    return QIcon(pixmap);
}

void TurnDirection(TKvlAutoStringGrid& grid, QAbstractButton& arrow) {
    const T_NextCell next = TurnedDirection(grid.NextCellEdit);
    if (next == grid.NextCellEdit) return;
    grid.NextCellEdit = next;
    arrow.setIcon(DirectionGlyph(next));
}

}  // namespace qv
