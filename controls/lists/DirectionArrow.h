#pragma once
// The 方向 button of the grid editors: each click turns the grid's walking direction after an
// entry one step (right, down, left, up, right again) and shows the new direction as an arrow
// on the button (the glyphs RIGHT, DOWN, LEFT and UP, drawn here so no picture files ship).

#include <QtGui/QIcon>

#include "controls/lists/TKvlAutoStringGrid.h"

class QAbstractButton;

namespace qv {

// The direction after `direction`; any other direction than the four stays as it is.
T_NextCell TurnedDirection(T_NextCell direction);
QIcon DirectionGlyph(T_NextCell direction);
// Turns the grid's NextCellEdit and puts its glyph on `arrow`.
void TurnDirection(TKvlAutoStringGrid& grid, QAbstractButton& arrow);

}  // namespace qv
