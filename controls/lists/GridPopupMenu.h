#pragma once
// The pop-up menu of a grid, built at its first right-button release: named after the grid
// (grid name + "PoPupMenu"), each item grid name + its suffix; "-" makes a separator. The
// shortcuts are shown only; the grid's own key handling carries them out.

#include <functional>
#include <string>
#include <vector>

#include <QtGui/QKeySequence>

class QAction;
class QMenu;
class QWidget;

namespace qv {

struct GridMenuItem {
    const char* caption;  // UTF-8 literal; "-" for a separator
    const char* suffix;
    std::function<void()> action;  // runs through the application's exception box
    QKeySequence shortcut = {};
};

QMenu* BuildGridMenu(QWidget& grid, const std::vector<GridMenuItem>& items);
// The item of `menu` with this suffix.
QAction* GridMenuAction(QMenu& menu, const QWidget& grid, const char* suffix);
// Shows the menu at a point of the grid's client area and returns at once.
void PopupGridMenu(QMenu& menu, QWidget& client, int x, int y);

}  // namespace qv
