/*
 * Builds a grid's menu from a list of items and finds its actions again by name. Both sides join
 * the grid's object name and the suffix, so the grid must keep its name once the menu is built.
 */
#include "controls/lists/GridPopupMenu.h"

#include <QtWidgets/QMenu>

#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

QMenu* BuildGridMenu(QWidget& grid, const std::vector<GridMenuItem>& items) {
    const QString name = grid.objectName();
    auto* menu = new QMenu(&grid);
    menu->setObjectName(name + "PoPupMenu");
    for (const GridMenuItem& item : items) {
        QAction* action = std::string_view(item.caption) == "-" ? menu->addSeparator()
                                                                 : menu->addAction(ui::ToQString(Gb(item.caption)));
        action->setObjectName(name + item.suffix);
        action->setShortcut(item.shortcut);
        action->setShortcutContext(Qt::WidgetShortcut);
        if (item.action) {
            // The callable is copied into the connection, so the item list may be gone by the time
            // of a click.
            QObject::connect(action, &QAction::triggered, menu, [run = item.action] { ui::Guarded(run); });
        }
    }
    return menu;
}

QAction* GridMenuAction(QMenu& menu, const QWidget& grid, const char* suffix) {
    // Gives null when no action has that name.
    return menu.findChild<QAction*>(grid.objectName() + suffix, Qt::FindDirectChildrenOnly);
}

void PopupGridMenu(QMenu& menu, QWidget& client, int x, int y) { menu.popup(client.mapToGlobal(QPoint(x, y))); }

}  // namespace qv
