#include "platform/ui/ScreenFit.h"

#include <algorithm>

#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace qv::ui {

QMargins UsualFrame(int pixelsPerInch) {
    return {4 * pixelsPerInch / 96, 26 * pixelsPerInch / 96, 4 * pixelsPerInch / 96, 4 * pixelsPerInch / 96};
}

int CaptionRoom(int frameWidth, int pixelsPerInch) {
    const int title = UsualFrame(pixelsPerInch).top();
    const int margin = 8 * pixelsPerInch / 96;
    return frameWidth - 4 * title - 2 * margin;
}

int CaptionWidth(const QString& caption) {
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption);
}

int ClientWidthForCaption(const QString& caption, int pixelsPerInch) {
    const QMargins frame = UsualFrame(pixelsPerInch);
    const int borders = frame.left() + frame.right();
    // CaptionRoom is the frame width less a fixed part.
    return CaptionWidth(caption) + (borders - CaptionRoom(borders, pixelsPerInch)) - borders;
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
