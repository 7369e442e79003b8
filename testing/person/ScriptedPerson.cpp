/*
 * Drives the program from inside its own event loop: a timer calls Poll, which tries the current
 * script step and moves on once TryStep reports it done. A step that is not yet possible returns
 * false and is tried again at the next tick, until its time runs out and GiveUp ends the process.
 * The window step sets window_, on which the other steps except box act, so a script has to name a
 * window first. Progress and message boxes go to stderr through Say.
 */
#include "testing/person/ScriptedPerson.h"

#include <cstdio>
#include <cstdlib>

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

namespace qv::test {
namespace {

constexpr int kPollMs = 50;
constexpr qint64 kStepTimeoutMs = 20000;

void Say(const QString& text) {
    std::fprintf(stderr, "person: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

bool Usable(const QWidget* w) { return w != nullptr && w->isVisible() && w->isEnabled(); }

// Drops the & that marks a shortcut key, so a script can name a button by the caption a person
// sees.
QString Plain(QString caption) { return caption.remove(QLatin1Char('&')); }

}  // namespace

ScriptedPerson::ScriptedPerson(const QString& scriptFile, QObject* parent) : QObject(parent) {
    QFile file(scriptFile);
    // GiveUp does not return, so the lines below run only with an open file.
    if (!file.open(QIODevice::ReadOnly)) GiveUp(QStringLiteral("no script at ") + scriptFile);
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString step = line.trimmed();
        if (!step.isEmpty() && !step.startsWith(QLatin1Char('#'))) steps_ << step;
    }
    stepStarted_ = QDateTime::currentMSecsSinceEpoch();
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start(kPollMs);
}

void ScriptedPerson::Poll() {
    // Runs before the step, so a box's text is reported before a box step can press its button and
    // close it.
    NoteBoxes();
    if (next_ >= steps_.size()) {
        timer_.stop();
        return;
    }
    const QString& step = steps_[next_];
    if (TryStep(step.split(QLatin1Char(' '), Qt::SkipEmptyParts))) {
        Say(QStringLiteral("did ") + step);
        ++next_;
        // The time limit starts anew for each step and does not add up over the script.
        stepStarted_ = QDateTime::currentMSecsSinceEpoch();
    } else if (QDateTime::currentMSecsSinceEpoch() - stepStarted_ > kStepTimeoutMs) {
        GiveUp(QStringLiteral("could not ") + step);
    }
}

// The step arrives split at blanks with empty parts dropped, so a run of blanks inside a text
// becomes one. For "choose List two words", `name` is "List", `text` is "two words" and `rest` is
// "List two words"; verbs that take no object name use `rest`.
bool ScriptedPerson::TryStep(const QStringList& step) {
    const QString verb = step.value(0);
    const QString name = step.value(1);
    const QString rest = step.mid(1).join(QLatin1Char(' '));
    const QString text = step.mid(2).join(QLatin1Char(' '));
    if (verb == QLatin1String("window")) {
        window_ = FindWindow(rest);
        return window_ != nullptr;
    }
    if (verb == QLatin1String("box")) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return false;
        for (QAbstractButton* button : box->buttons()) {
            if (Plain(button->text()) == rest) {
                // The click is queued because it may open a modal dialog. Called directly, it
                // would not return until that dialog closed, and the following steps that should
                // answer the dialog could not run. The trigger and click steps queue for the same
                // reason.
                QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
                return true;
            }
        }
        return false;
    }
    if (verb == QLatin1String("see")) {
        // A window waiting in the notification area is hidden: its labels are read all the same.
        if (window_ == nullptr) GiveUp(QStringLiteral("no window for ") + step.join(' '));
        auto* label = Control<QLabel>(name);
        return label != nullptr && label->text().contains(text);
    }
    // A missing or hidden window ends the program at once, without waiting for the time limit.
    // window_ is a QPointer, so it also turns null when the window is destroyed.
    if (window_ == nullptr || !window_->isVisible()) GiveUp(QStringLiteral("no window for ") + step.join(' '));
    // Input goes to the top modal window only, as it does for a person.
    if (QApplication::activeModalWidget() != nullptr && QApplication::activeModalWidget() != window_) return false;
    if (verb == QLatin1String("trigger")) {
        auto* action = window_->findChild<QAction*>(name);
        if (action == nullptr || !action->isEnabled()) return false;
        // Choosing an item of an open pop-up menu closes the menu first.
        if (auto* menu = qobject_cast<QMenu*>(action->parent()); menu != nullptr && menu->isVisible()) menu->hide();
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        return true;
    }
    if (verb == QLatin1String("popup")) {
        auto* menu = window_->findChild<QMenu*>(name);
        return menu != nullptr && menu->isVisible();
    }
    if (verb == QLatin1String("click")) {
        auto* button = Control<QAbstractButton>(name);
        if (!Usable(button)) return false;
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        return true;
    }
    if (verb == QLatin1String("text")) {
        auto* edit = Control<QLineEdit>(name);
        if (!Usable(edit)) return false;
        edit->setFocus();
        edit->selectAll();
        // Replaces the selected text and, unlike setText, respects the edit's validator.
        edit->insert(text);
        return true;
    }
    if (verb == QLatin1String("choose")) {
        auto* combo = Control<QComboBox>(name);
        if (!Usable(combo)) return false;
        // An exact match wins; only without one is the first item taken whose trimmed text
        // matches.
        int index = combo->findText(text);
        // Items may begin with blanks, which a step cannot hold.
        for (int i = 0; index < 0 && i < combo->count(); ++i) {
            if (combo->itemText(i).trimmed() == text) index = i;
        }
        if (index < 0) return false;
        combo->setCurrentIndex(index);
        return true;
    }
    if (verb == QLatin1String("grab")) {
        if (!window_->grab().save(rest, "PNG")) GiveUp(QStringLiteral("cannot write ") + rest);
        return true;
    }
    // GiveUp is declared noreturn, so no return value is needed here.
    GiveUp(QStringLiteral("unknown step ") + step.join(' '));
}

// While a modal window is up only that one can match, even if another window bears the title,
// because input could not reach the other one.
QWidget* ScriptedPerson::FindWindow(const QString& title) const {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal->isVisible() && modal->windowTitle().contains(title) ? modal : nullptr;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle().contains(title)) return w;
    }
    return nullptr;
}

template <class W>
W* ScriptedPerson::Control(const QString& name) const {
    return window_->findChild<W*>(name);
}

void ScriptedPerson::NoteBoxes() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr || !box->isVisible() || boxesSeen_.contains(box)) continue;
        boxesSeen_.insert(box);
        // A later box may be created at the same address, so a destroyed box leaves the set;
        // otherwise the new one would pass as already reported.
        connect(box, &QObject::destroyed, this, [this, box] { boxesSeen_.remove(box); });
        Say(QStringLiteral("box ") + box->text());
    }
}

void ScriptedPerson::GiveUp(const QString& why) const {
    Say(why);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) Say(QStringLiteral("  window shown: ") + w->windowTitle());
    }
    // Ends the process without running destructors or leaving nested event loops, so it works even
    // while a dialog is open.
    std::_Exit(3);
}

}  // namespace qv::test
