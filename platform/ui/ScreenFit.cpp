#include "platform/ui/ScreenFit.h"

#include <algorithm>

#include <QtCore/QEvent>
#include <QtCore/QMargins>
#include <QtCore/QObject>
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

namespace {

constexpr char kFrameKeeperName[] = "qv_frame_keeper";

// Keeps a screen-filling form's frame on the work area while the window manager frames and places
// it: a frame thicker than allowed for, or a place lower than asked, would put its bottom off the
// screen. Once the person works in the form, where the window is is theirs.
class FrameKeeper : public QObject {
public:
    explicit FrameKeeper(QWidget& form) : QObject(&form), form_(form) {
        setObjectName(QString::fromLatin1(kFrameKeeperName));
        form.installEventFilter(this);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            if (const auto* widget = qobject_cast<const QWidget*>(watched);
                widget != nullptr && widget->window() == &form_) {
                Stop();
            }
            break;
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            if (watched == &form_) Keep();
            break;
        default: break;
        }
        return false;
    }

private:
    void Stop() {
        stopped_ = true;
        deleteLater();
    }

    void Keep() {
        if (stopped_ || keeping_ || !form_.isVisible() || form_.screen() == nullptr) return;
        const QRect area = form_.screen()->availableGeometry();
        const QRect outer = form_.frameGeometry();
        if (area.contains(outer)) return;
        // A window manager that will not have the window where it is asked is left to it.
        if (++fits_ > kMostFits) {
            Stop();
            return;
        }
        const QRect inner = form_.geometry();
        // The window stays where the manager put it when that is on the work area (below a panel
        // of its own, say) and gives up what would run off it.
        const int x = std::clamp(outer.x(), area.left(), area.left() + area.width() / 2);
        const int y = std::clamp(outer.y(), area.top(), area.top() + area.height() / 2);
        const int width = std::min(outer.width(), area.right() + 1 - x) - (outer.width() - inner.width());
        const int height = std::min(outer.height(), area.bottom() + 1 - y) - (outer.height() - inner.height());
        keeping_ = true;
        form_.resize(width, height);
        form_.move(x, y);  // where the frame goes
        keeping_ = false;
    }

    static constexpr int kMostFits = 4;
    QWidget& form_;
    bool keeping_ = false;
    bool stopped_ = false;
    int fits_ = 0;
};

}  // namespace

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
    const QString keeper = QString::fromLatin1(kFrameKeeperName);
    if (form.findChild<QObject*>(keeper, Qt::FindDirectChildrenOnly) == nullptr) new FrameKeeper(form);
    return true;
}

}  // namespace qv::ui
