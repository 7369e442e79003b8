/*
 * Turns Qt events on a scroll area into calls to the control's own handlers, such as KeyDown,
 * MouseDown, Scroll and TimerTick. These run inside Guarded, so an exception ends in the exception
 * box instead of passing through Qt; one from Paint is held back until the paint is over. Drawing,
 * mouse positions and client size refer to the viewport, the area inside the frame and scroll
 * bars. The bars only propose a position, and the control accepts it by calling SetScrollPos.
 */
#include "platform/ui/TCustomControl.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include "platform/ui/TApplication.h"

namespace qv::ui {
namespace {

Qt::CursorShape ToQtCursor(TCursor cursor) {
    switch (cursor) {
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace

TCustomControl::TCustomControl(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer clears the area before painting, so Paint has to cover the whole clip rectangle
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    canvas_.Font = font_;
    canvas_.Brush.Color = color_;
    for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        QScrollBar* bar = Bar(kind);
        // Without tracking the value holds still during a drag: sliderMoved reports the movement
        // as scTrack, and the release arrives in BarAction as SliderMove.
        bar->setTracking(false);
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, kind](int action) { BarAction(kind, action); });
        connect(bar, &QAbstractSlider::sliderMoved, this,
                [this, kind](int pos) { Guarded([&] { Scroll(kind, scTrack, pos); }); });
    }
    ApplyScrollBarPolicy();
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::SetColor(TColor color) {
    color_ = color;
    canvas_.Brush.Color = color;
    Invalidate();
}

void TCustomControl::SetFont(const TFont& font) {
    font_ = font;
    canvas_.Font = font;
    setFont(font.ToQFont());
    Invalidate();
}

void TCustomControl::SetBorderStyle(TBorderStyle style) {
    setFrameStyle(style == bsSingleBorder ? (QFrame::WinPanel | QFrame::Sunken) : QFrame::NoFrame);
}

void TCustomControl::SetCursor(TCursor cursor) { viewport()->setCursor(ToQtCursor(cursor)); }

int TCustomControl::ClientWidth() const { return viewport()->width(); }
int TCustomControl::ClientHeight() const { return viewport()->height(); }

void TCustomControl::Invalidate() { viewport()->update(); }
void TCustomControl::InvalidateRect(const TRect& r) {
    viewport()->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
}
// repaint() paints before it returns, while update() in Invalidate waits for the event loop and
// merges requests.
void TCustomControl::Update() { viewport()->repaint(); }
void TCustomControl::Repaint() { viewport()->repaint(); }

QScrollBar* TCustomControl::Bar(TScrollBarKind bar) const {
    return bar == sbHorizontal ? horizontalScrollBar() : verticalScrollBar();
}

void TCustomControl::ApplyScrollBarPolicy() {
    const bool h = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    const bool v = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TCustomControl::SetScrollBars(TScrollStyle style) {
    scrollBars_ = style;
    ApplyScrollBarPolicy();
}

void TCustomControl::SetScrollRange(TScrollBarKind bar, int min, int max) { Bar(bar)->setRange(min, max); }
// setValue clamps to the range and triggers no action, so a control can call this from Scroll
// without Scroll being called again.
void TCustomControl::SetScrollPos(TScrollBarKind bar, int pos) { Bar(bar)->setValue(pos); }
int TCustomControl::ScrollPos(TScrollBarKind bar) const { return Bar(bar)->value(); }

// The bar has computed where the person wants it; it stays where it is unless the control
// moves it from Scroll.
void TCustomControl::BarAction(TScrollBarKind bar, int action) {
    TScrollCode code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
    case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
    case QAbstractSlider::SliderToMinimum: code = scTop; break;
    case QAbstractSlider::SliderToMaximum: code = scBottom; break;
    case QAbstractSlider::SliderMove: code = scPosition; break;
    default: return;
    }
    QScrollBar* b = Bar(bar);
    const int proposed = b->sliderPosition();
    // Qt takes the slider position as the new value once this handler returns, so it is put back
    // first. With value 40 and page step 10, `proposed` is 50, the bar returns to 40 and Scroll
    // gets scPageDown with 50. scEndScroll then carries 50 if the control moved the bar there, or
    // 40 if it left it alone.
    b->setSliderPosition(b->value());
    Guarded([&] {
        Scroll(bar, code, proposed);
        Scroll(bar, scEndScroll, b->value());
    });
}

void TCustomControl::StartTimer(int id, int ms) {
    // Starting an id that is already running replaces its timer, so an id has one Qt timer at
    // most.
    StopTimer(id);
    timers_[id] = startTimer(ms);
}

void TCustomControl::StopTimer(int id) {
    if (auto it = timers_.find(id); it != timers_.end()) {
        killTimer(it->second);
        timers_.erase(it);
    }
}

void TCustomControl::timerEvent(QTimerEvent* event) {
    for (const auto& [id, qtId] : timers_) {
        if (qtId == event->timerId()) {
            // The tick may stop or restart this timer, which erases the entry `id` refers to; so
            // the id is copied first, and the loop is left without touching its iterator again.
            const int ours = id;
            Guarded([&] { TimerTick(ours); });
            return;
        }
    }
    QAbstractScrollArea::timerEvent(event);
}

bool TCustomControl::event(QEvent* event) {
    // The base class would use Tab to move the focus before keyPressEvent saw it.
    if (IsTabPress(*event) && WantTabs()) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool TCustomControl::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        Guarded([this] { Resize(); });
        // False lets the viewport go on with the event; the scroll area's own resize handling is
        // bypassed.
        return false;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TCustomControl::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect r = event->rect();
    // QRect::right() is the last column inside, TRect's Right the first one outside: a width of
    // 100 from 0 gives 99, passed on as 100.
    canvas_.Begin(painter, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    try {
        Paint();
    } catch (...) {
        // Shown once the paint is over, not from inside it.
        QTimer::singleShot(0, qApp, [error = std::current_exception()] {
            // The timer hangs on qApp, not on the control, so the error is still shown if the
            // control is gone by then.
            Guarded([&] { std::rethrow_exception(error); });
        });
    }
    // Reached after a failure as well, so the canvas does not keep a pointer to the local painter.
    canvas_.End();
}

void TCustomControl::keyPressEvent(QKeyEvent* event) {
    bool consumed = false;
    Guarded([&] {
        // A key that KeyDown consumes yields no characters. Otherwise TakeTypedChars is offered
        // the whole text first, and KeyPress gets its turn when that returns false.
        consumed = PassKeyDown(*event, [this](Word& key, TShiftState shift) { KeyDown(key, shift); });
        if (consumed) return;
        std::string chars = KeyChars(*event);
        consumed = (!chars.empty() && TakeTypedChars(chars)) || PassKeyPress(chars, [this](char& c) { KeyPress(c); });
    });
    // Enter and Esc left alone go on to the form (its default and cancel buttons).
    const int k = event->key();
    const bool dialogKey = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape;
    // Other keys are accepted even when no handler used them, so they do not travel on to the
    // parent.
    event->setAccepted(consumed || !dialogKey);
}

void TCustomControl::keyReleaseEvent(QKeyEvent* event) {
    Guarded([&] {
        Word key = KeyCode(*event);
        if (key != 0) KeyUp(key, ShiftState(event->modifiers()));
    });
}

void TCustomControl::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Guarded([&] {
        MouseDown(MouseButton(event->button()), ShiftState(event->modifiers(), event->buttons()), p.x(), p.y());
    });
}

void TCustomControl::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Guarded([&] {
        // Qt sends a double click in place of the second press, so MouseDown runs for both presses
        // and ssDouble marks the second.
        MouseDown(MouseButton(event->button()), ShiftState(event->modifiers(), event->buttons()) << ssDouble, p.x(),
                  p.y());
    });
}

void TCustomControl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Guarded([&] { MouseMove(ShiftState(event->modifiers(), event->buttons()), p.x(), p.y()); });
}

void TCustomControl::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    Guarded([&] {
        MouseUp(MouseButton(event->button()), ShiftState(event->modifiers(), event->buttons()), p.x(), p.y());
    });
}

void TCustomControl::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    const QPoint p = event->position().toPoint();
    const TShiftState shift = ShiftState(event->modifiers(), event->buttons());
    bool handled = false;
    Guarded([&] {
        // A purely sideways turn has a vertical delta of 0 and calls neither handler; the event is
        // then ignored and offered to the parent.
        if (delta < 0) handled = DoMouseWheelDown(shift, {p.x(), p.y()});
        if (delta > 0) handled = DoMouseWheelUp(shift, {p.x(), p.y()});
    });
    event->setAccepted(handled);
}

void TCustomControl::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    Guarded([this] { DoEnter(); });
}

void TCustomControl::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    Guarded([this] { DoExit(); });
}

}  // namespace qv::ui
