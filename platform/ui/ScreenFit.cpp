#include "platform/ui/ScreenFit.h"

#include <algorithm>

#include <QtCore/QMargins>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace qv::ui {

QMargins UsualFrame(int pixelsPerInch) {
    return {4 * pixelsPerInch / 96, 26 * pixelsPerInch / 96, 4 * pixelsPerInch / 96, 4 * pixelsPerInch / 96};
}

QMargins FrameToAllow(const std::vector<ShownFrame>& shown, const QMargins& usual) {
    QMargins frame = usual;
    for (const ShownFrame& window : shown) {
        // A maximized window has no borders and a full-screen one no title: neither tells the
        // frame of a window of the usual kind.
        if (window.fillsScreen) continue;
        frame = QMargins(std::max(frame.left(), window.frame.left()), std::max(frame.top(), window.frame.top()),
                         std::max(frame.right(), window.frame.right()), std::max(frame.bottom(), window.frame.bottom()));
    }
    return frame;
}

bool FillScreen(QWidget& form, int minHeight) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return false;
    const QRect area = screen->availableGeometry();
    if (area.height() <= minHeight) return false;
    std::vector<ShownFrame> shown;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window == &form || !window->isVisible()) continue;
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        if (outer == inner) continue;
        shown.push_back({QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                                  outer.bottom() - inner.bottom()),
                         (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0});
    }
    const QMargins frame = FrameToAllow(shown, UsualFrame(static_cast<int>(screen->logicalDotsPerInch())));
    form.resize(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    form.move(area.topLeft());
    return true;
}

}  // namespace qv::ui
