#include "programs/EndAfterFirstPaint.h"

#include <cstdio>
#include <cstdlib>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace qv {
namespace {

class FirstPaintWatch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->isWindow()) {
                seen_ = true;
                // Queued, so the paint this event starts reaches the screen first. The forms
                // are not torn down: a user's first window is what is timed, not the ending.
                QTimer::singleShot(0, [] {
                    std::fflush(nullptr);
                    std::_Exit(0);
                });
            }
        }
        return false;
    }

private:
    bool seen_ = false;
};

}  // namespace

void EndAfterFirstPaintWhenAsked() {
    if (std::getenv("QV_END_AFTER_FIRST_PAINT") == nullptr) return;
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaintWatch(app));
}

}  // namespace qv
