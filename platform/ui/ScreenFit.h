#pragma once
// Forms that show as much of a table as the screen holds take the whole screen.

#include <QtCore/QMargins>

class QWidget;

namespace qv::ui {

// The window frame assumed around a form before one is measured: a usual title bar and border
// at `pixelsPerInch`.
QMargins UsualFrame(int pixelsPerInch);

// Makes `form` as large as the screen's work area less its window frame and places it at the
// area's top-left, so that all of it shows. The frame is measured on a window already on screen,
// else taken as a usual title bar and border. False, leaving the form as it is, when the work
// area is not taller than `minHeight`.
bool FillScreen(QWidget& form, int minHeight);

}  // namespace qv::ui
