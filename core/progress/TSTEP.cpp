#include "core/progress/TSTEP.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/small/TpsiProgressBar.h"
#include "core/progress/FirstStepHook.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"

namespace qv {

using namespace ui;

// Sits in front of every other event filter while the window polls.
class TSTEP::InputGate : public QObject {
public:
    explicit InputGate(TSTEP& step) : step_(step) {}

    // The modal window in front when the look began.
    void Begin() { modalAtStart_ = QApplication::activeModalWidget(); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // Input reaches the window objects first and is passed on to their widgets: judge it there.
        if (receiver->isWindowType()) return false;
        // A box that something run meanwhile put up (a queued report showing a message) must be
        // answerable; the window that started the operation stays shut.
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != modalAtStart_) {
            if (receiver->isWidgetType() && static_cast<QWidget*>(receiver)->window() == modal) return false;
        }
        const bool onStop = receiver == step_.Exit && step_.stopShown_;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (onStop && (key == Qt::Key_Return || key == Qt::Key_Enter)) step_.stopRequest_ = 1;
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (onStop && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) step_.stopRequest_ = 1;
            return true;
        case QEvent::ShortcutOverride:
            event->accept();  // no menu shortcut fires either
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::HoverMove:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return true;
        case QEvent::Close: return event->spontaneous();  // a person closing a window
        default: return false;
        }
    }

private:
    TSTEP& step_;
    QWidget* modalAtStart_ = nullptr;
};

TSTEP::TSTEP(QWidget* parent) : TForm(parent), gate_(std::make_unique<InputGate>(*this)) {
    SetCaption(Gb("请等待"));
    SetBorderStyle(bsToolWindow, false);
    SetClientSize(361, 75);
    SetPosition(poScreenCenter);
    SetFont(TFont());

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->move(24, 8);
    Label1->setFont(MakeFont("宋体", -14, fsBold).ToQFont());
    QPalette black = Label1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(black);
    Label1->setText(ToQString(Gb("正在读取数据库及排序")));
    Label1->adjustSize();

    PBar = new TpsiProgressBar(this);
    PBar->setObjectName("PBar");
    PBar->setGeometry(15, 34, 332, 23);
    PBar->SetColor3DHighlight(clWhite);
    PBar->SetColor3DShadow(clGray);
    PBar->SetColorBack(clSilver);
    PBar->SetColorBar(clNavy);
    PBar->SetFontCaption(MakeFont("Arial", -13, fsBold, clBlack));

    Exit = new QPushButton(this);
    Exit->setObjectName("Exit");
    Exit->setGeometry(271, 6, 64, 24);
    Exit->setText(ToQString(Gb("终止")));
    Exit->setFont(MakeFont("宋体", -12).ToQFont());
    Exit->setFocus();
    SetButtonResult(Exit, mrCancel);
    SetCancelButton(Exit);
    // A click that arrives while some other loop runs (not through PollStop) stops as well.
    connect(Exit, &QPushButton::clicked, this, [this] {
        if (stopShown_) stopRequest_ = 1;
    });
}

namespace {

std::function<void()>& FirstStep() {
    static std::function<void()> hook;
    return hook;
}

// The window started last, until it counts its first step (only the hook asks).
const TSTEP* unstepped = nullptr;

void AtStep(const TSTEP* window) {
    if (window != unstepped) return;
    unstepped = nullptr;
    // A copy: the hook may set another, or none, while it runs.
    if (const std::function<void()> hook = FirstStep()) hook();
}

}  // namespace

void SetFirstStepHook(std::function<void()> hook) { FirstStep() = std::move(hook); }

TSTEP::~TSTEP() {
    if (unstepped == this) unstepped = nullptr;
}

void TSTEP::SetProgressText(std::string_view gbText) {
    Label1->setText(ToQString(gbText));
    Label1->adjustSize();
}

std::string TSTEP::ProgressText() const { return FromQString(Label1->text()); }

void TSTEP::StartProgress(std::string_view gbText, int total, bool showStop) {
    unstepped = this;
    stopRequest_ = 0;
    PBar->SetNumDone(0);
    PBar->SetProgress(0);
    stepCounter_ = 0;
    total_ = std::max(total, 0);
    stopShown_ = showStop;
    Label1->setText(ToQString(gbText));
    Label1->adjustSize();
    stepsPerUnit_ = (total_ - 1) / 100 + 1;
    PBar->SetNumTodo((total_ - 1) / stepsPerUnit_ + 1);
    Exit->setVisible(showStop);
    Show();
    if (showStop) Exit->setFocus();
    PollStop(true);
}

void TSTEP::StepProgress() {
    AtStep(this);
    const bool moved = ++stepCounter_ >= stepsPerUnit_;
    if (moved) {
        stepCounter_ = 0;
        PBar->SetNumDone(PBar->NumDone() + 1);
    }
    PollStop(moved);
}

void TSTEP::AdvanceProgress(int n) {
    if (n > 0) AtStep(this);
    stepCounter_ += n;
    const bool moved = stepCounter_ >= stepsPerUnit_;
    if (moved) {
        PBar->SetNumDone(PBar->NumDone() + stepCounter_ / stepsPerUnit_);
        stepCounter_ %= stepsPerUnit_;
    }
    PollStop(moved);
}

// Looking at the input costs a few microseconds, more than a step of a fast loop: it is done
// whenever the bar moves (at most a hundred times) and otherwise every few milliseconds, so a
// stop is seen as soon as a person could notice.
void TSTEP::PollStop(bool barMoved) {
    const auto now = std::chrono::steady_clock::now();
    if (!barMoved && now - lastPoll_ < kPollInterval) return;
    lastPoll_ = now;
    gate_->Begin();
    qApp->installEventFilter(gate_.get());
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(gate_.get());
}

void TSTEP::Start(std::string_view gbText, int total, bool canStop) { StartProgress(gbText, total, canStop); }

bool TSTEP::Step(int steps) {
    if (steps == 0) {
        PollStop(true);  // an explicit look for a stop (a sort between its steps) always looks
    } else if (steps == 1) {
        StepProgress();
    } else {
        AdvanceProgress(steps);
    }
    return !StopRequested();
}

void TSTEP::End() {
    PollStop(true);  // input that came after the last look is dropped too, not run afterwards
    hide();
}

QV_REGISTER_FORM(TSTEP)

}  // namespace qv
