#pragma once
// Small pieces that many forms build the same way: the screen resolution the grids rescale by,
// a push button wired to a guarded handler, and the image that marks the current tab.

#include <functional>
#include <string_view>

#include <QtCore/QRect>
#include <QtGui/QPixmap>

class QPushButton;
class QWidget;

namespace qv::ui {

// The primary screen's logical pixels per inch (96 without a screen).
int ScreenPixelsPerInch();

// A button named `name` with the GB2312 caption, placed at `where`, never the default button;
// a click runs `handler` inside Guarded.
QPushButton* AddButton(QWidget* parent, const char* name, std::string_view gbCaption, const QRect& where,
                       std::function<void()> handler);

// Image 1 (current) and 0 (any other) of a tab control's image list.
QPixmap TabMarkImage(bool current);

}  // namespace qv::ui
