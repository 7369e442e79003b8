#include "platform/ui/ScreenFit.h"

#include <QtCore/QMargins>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace qv::ui {

QMargins UsualFrame(int pixelsPerInch) {
    return {4 * pixelsPerInch / 96, 26 * pixelsPerInch / 96, 4 * pixelsPerInch / 96, 4 * pixelsPerInch / 96};
}

bool FillScreen(QWidget& form, int minHeight) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return false;
    const QRect area = screen->availableGeometry();
    if (area.height() <= minHeight) return false;
    // The window manager's frame as it stands around a window it shows now.
    const int ppi = static_cast<int>(screen->logicalDotsPerInch());
    QMargins frame = UsualFrame(ppi);
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window == &form || !window->isVisible()) continue;
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        if (outer == inner) continue;
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
        break;
    }
    form.resize(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    form.move(area.topLeft());
    return true;
}

}  // namespace qv::ui
