/*
 * Stands in for the person at the screen: while an instance lives it is the installed ui seam, and
 * modal forms, message boxes and common dialogs come to its Run methods. A test queues answers and
 * form scripts first; each Run method records what was shown, takes its answer and, for forms and
 * messages, drives the real widget. The destructor puts the former seam back and reports what was
 * left unused. The free functions after the class are what scripts use to work controls by name,
 * and they end a script by throwing when a control cannot be used.
 */
#include "testing/ScriptedDialogs.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <memory>
#include <utility>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"

namespace qv::test {
namespace {

std::string Utf8(std::string_view gb) { return ui::ToQString(gb).toStdString(); }

const char* KindName(DialogKind kind) {
    switch (kind) {
    case DialogKind::Open: return "open";
    case DialogKind::Save: return "save";
    case DialogKind::Font: return "font";
    case DialogKind::Print: return "print";
    default: return "printer setup";
    }
}

// Records the failure before it throws, so the failure stands even where the exception is caught.
// It does not return, so callers go on without a further check.
[[noreturn]] void Fail(const std::string& what) {
    ADD_FAILURE() << what;
    throw ScriptError(what);
}

// Qt counts a control as hidden or disabled when a parent is, so the form must be on screen before
// its controls are worked.
void RequireUsable(const QWidget& w, std::string_view name) {
    if (!w.isVisible()) Fail("control " + std::string(name) + " is not visible");
    if (!w.isEnabled()) Fail("control " + std::string(name) + " is disabled");
}

}  // namespace

// The seam found here is put back by the destructor, so nested instances must end in the reverse
// order of their making.
ScriptedDialogs::ScriptedDialogs() : previous_(ui::InstallSeam(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    ui::InstallSeam(previous_);
    auto left = [](std::size_t n, const char* what) {
        if (n != 0) ADD_FAILURE() << n << " " << what << " answer(s) left unused";
    };
    left(messageAnswers_.size(), "message");
    // Answers queued by AnswerFileIfAsked may be left over; the others may not.
    left(static_cast<std::size_t>(std::count_if(fileAnswers_.begin(), fileAnswers_.end(),
                                                [](const FileAnswer& a) { return !a.mayGoUnused; })),
         "file dialog");
    left(fontAnswers_.size(), "font dialog");
    left(printAnswers_.size(), "print dialog");
    left(printerSetupAnswers_.size(), "printer setup");
    // Adds the scripts still in place to those OnForm noted when it replaced them unrun.
    for (const auto& [name, script] : scripts_) {
        if (!script.ran && !script.mayNotRun) scriptsNeverRun_.push_back(name);
    }
    for (const std::string& name : scriptsNeverRun_) {
        ADD_FAILURE() << "form " << name << " was scripted but never shown modally";
    }
}

// Sets the script for later shows of the form, in place of any before. A replaced script that was
// due but never ran is noted here, since the slot forgets it: two calls for one form followed by a
// single show run the second script and report the first.
void ScriptedDialogs::OnForm(const std::string& className, FormScript script) {
    Script& slot = scripts_[className];
    if (slot.run && !slot.ran && !slot.mayNotRun) scriptsNeverRun_.push_back(className);
    slot = {std::move(script), false, false};
}

void ScriptedDialogs::OnFormIfShown(const std::string& className, FormScript script) {
    OnForm(className, std::move(script));
    // Set after OnForm, which resets the flag.
    scripts_[className].mayNotRun = true;
}

// A key of 0 means that the button for the result is clicked.
void ScriptedDialogs::Answer(int modalResult) { messageAnswers_.push_back({modalResult, 0, {}, {}}); }

// The action runs while the box is open, before its button is clicked.
void ScriptedDialogs::AnswerAfter(std::function<void()> action, int modalResult) {
    messageAnswers_.push_back({modalResult, 0, {}, std::move(action)});
}

// The result stays mrNone because the key decides: RunMessage looks at the key first and records
// whatever the box then returns.
void ScriptedDialogs::AnswerKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    messageAnswers_.push_back({ui::mrNone, qtKey, modifiers, {}});
}

// No path stands for a cancelled dialog.
void ScriptedDialogs::AnswerFile(std::optional<std::string> gbPath, bool readOnly) {
    fileAnswers_.push_back({std::move(gbPath), readOnly, false});
}
void ScriptedDialogs::AnswerFileIfAsked(std::optional<std::string> gbPath) {
    fileAnswers_.push_back({std::move(gbPath), false, true});
}
void ScriptedDialogs::AnswerFont(std::optional<ui::TFont> font) { fontAnswers_.push_back(std::move(font)); }
void ScriptedDialogs::AnswerPrint(std::optional<ui::PrintRange> range) { printAnswers_.push_back(range); }
void ScriptedDialogs::AnswerPrinterSetup(bool ok, std::function<void(QPrinter&)> change) {
    printerSetupAnswers_.push_back({ok, std::move(change)});
}

// Shows the form for real and runs its script inside ExecForm. The script set for the class name
// comes first, then the one for other forms; with neither, the test fails and the form is not
// shown but taken as cancelled.
int ScriptedDialogs::RunForm(ui::TForm& form) {
    const std::string name = form.ClassName();
    forms_.push_back(name);
    // A form of the programs is registered so that the layout walk opens it too; the bare base
    // is only ever a test's stand-in.
    if (name != "TForm" && !ui::FormRegistered(name)) {
        ADD_FAILURE() << "form " << name << " is not registered: add QV_REGISTER_FORM(" << name
                      << ") to its source so the layout walk opens it";
    }
    const auto it = scripts_.find(name);
    if (it == scripts_.end() && !otherForms_) {
        ADD_FAILURE() << "form " << name << " shown modally with no script for it";
        return ui::mrCancel;
    }
    // Marked before the run, so a script that fails partway is not also reported as never run.
    if (it != scripts_.end()) it->second.ran = true;
    // A copy: the script may set another for the same form, which would replace the one it runs
    // in.
    const FormScript script = it != scripts_.end() ? it->second.run : otherForms_;
    // The check below belongs to this show only, not to a later one of the same form.
    auto showing = std::make_shared<bool>(true);
    const int result = ui::ExecForm(form, [&form, script, name, showing] {
        // A failing script becomes a test failure here rather than an exception passing through
        // ExecForm, and the check below is still posted, so a form it left open is hidden.
        try {
            script(form);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "script of " << name << " failed: " << e.what();
        }
        // Checked after what the script posted has run: the form must have closed by then.
        QPointer<ui::TForm> alive(&form);
        // The form may be gone when this runs, so it is reached through the guarded pointer, never
        // through the reference.
        QMetaObject::invokeMethod(
            &form,
            [alive, name, showing] {
                if (*showing && alive && alive->isVisible() && alive->InModalLoop()) {
                    ADD_FAILURE() << "form " << name << " still open after its script";
                    alive->hide();
                }
            },
            Qt::QueuedConnection);
    });
    *showing = false;
    return result;
}

// Takes the answer from the queue if there is one, else from the standing key, the standing result
// or closeEveryBox_, in that order. A standing answer is put in the queue and taken at once, so
// all go the same way below. With none of them the test fails and the box is not shown.
int ScriptedDialogs::RunMessage(const ui::MessageSpec& message) {
    // The place is kept because the answer's action may show further messages, after which the
    // last entry is no longer this one.
    const std::size_t index = messages_.size();
    // The result is that of a closed box until the real one is known at the end.
    messages_.push_back({message.text, message.title, message.buttons, message.icon, ClosedAnswer(message.buttons)});
    if (messageAnswers_.empty() && everyMessageKey_ != 0) {
        messageAnswers_.push_back({ui::mrNone, everyMessageKey_, {}, {}});
    } else if (messageAnswers_.empty() && everyMessage_ != ui::mrNone) {
        const bool asks = message.buttons == ui::MessageButtons::YesNo || message.buttons == ui::MessageButtons::YesNoCancel;
        // kGoingOn picks the answer that carries on: Yes where the box has Yes and No buttons,
        // else OK.
        const int result = everyMessage_ != kGoingOn ? everyMessage_ : asks ? ui::mrYes : ui::mrOk;
        messageAnswers_.push_back({result, 0, {}, {}});
    }
    if (messageAnswers_.empty() && closeEveryBox_) messageAnswers_.push_back({ClosedAnswer(message.buttons), 0, {}, {}});
    if (messageAnswers_.empty()) {
        ADD_FAILURE() << "message shown with no answer queued: [" << Utf8(message.title) << "] "
                      << Utf8(message.text);
        return ui::mrCancel;
    }
    // Copied and removed before the box opens, so a message shown from within it takes the next
    // answer and not this one again.
    const MessageAnswer answer = messageAnswers_.front();
    messageAnswers_.pop_front();
    const int result = ui::ExecMessage(message, [answer](QMessageBox& box) {
        if (answer.action) answer.action();
        if (answer.key != 0) {
            // A key goes where a person's would, to the control with the focus, or to the box
            // itself when none has it.
            QWidget* target = box.focusWidget() != nullptr ? box.focusWidget() : &box;
            SendKey(*target, answer.key, answer.modifiers);
        } else if (QAbstractButton* button = ui::MessageButtonFor(box, answer.result)) {
            button->click();
        } else {
            ADD_FAILURE() << "the message box has no button for the answer " << answer.result;
        }
        // An answer that did not close the box, such as a key it ignores, would leave it waiting;
        // rejecting it lets the run go on.
        if (box.isVisible()) {
            ADD_FAILURE() << "message box still open after its answer";
            box.reject();
        }
    });
    messages_[index].result = result;
    return result;
}

// Records the dialog, then moves the front answer into `out`. False means to treat the dialog as
// cancelled, `out` being untouched: quietly under closeEveryBox_, with a test failure otherwise.
// The record is made in either case, and callers may add to it as the last entry.
template <class T>
bool ScriptedDialogs::Take(std::deque<T>& queue, T& out, DialogKind kind, const std::string& title) {
    dialogs_.push_back({kind, title, {}, {}});
    if (queue.empty() && closeEveryBox_) return false;
    if (queue.empty()) {
        ADD_FAILURE() << KindName(kind) << " dialog shown with no answer queued";
        return false;
    }
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

std::optional<std::string> ScriptedDialogs::RunFileDialog(ui::FileDialogKind kind, const ui::FileDialogSpec& spec) {
    FileAnswer answer;
    const DialogKind k = kind == ui::FileDialogKind::Open ? DialogKind::Open : DialogKind::Save;
    if (!Take(fileAnswers_, answer, k, spec.title)) return std::nullopt;
    dialogs_.back().filter = spec.filter;
    dialogs_.back().folder = spec.folder;
    dialogs_.back().fileName = spec.fileName;
    // The caller's read-only flag is written only when a path was chosen, so a cancelled dialog
    // leaves it as it was. Asking for a tick fails the test on a Save dialog or one that passed no
    // flag.
    if (answer.readOnly) {
        if (spec.readOnly == nullptr || kind != ui::FileDialogKind::Open) {
            ADD_FAILURE() << "the read-only box was to be ticked on a dialog that offers none";
        } else if (answer.path) {
            *spec.readOnly = true;
        }
    } else if (spec.readOnly != nullptr && answer.path) {
        *spec.readOnly = false;
    }
    return answer.path;
}

// The caller's font changes only when a font was given; an empty answer is a cancel.
bool ScriptedDialogs::RunFontDialog(ui::TFont& font) {
    std::optional<ui::TFont> answer;
    if (!Take(fontAnswers_, answer, DialogKind::Font, {}) || !answer) return false;
    font = *answer;
    return true;
}

// A queued answer comes before acceptEveryPrint_. Without one, that setting accepts the whole
// range offered, in one copy: with pages 1 to 12 offered, 1 to 12 are printed. Only the chosen
// pages and copies are written back, the copies to the printer as well.
bool ScriptedDialogs::RunPrintDialog(QPrinter& printer, ui::PrintRange& range) {
    std::optional<ui::PrintRange> answer;
    if (printAnswers_.empty() && acceptEveryPrint_) {
        dialogs_.push_back({DialogKind::Print, {}, {}, {}, {}});
        answer = ui::PrintRange{range.minPage, range.maxPage, 0, 0, 1};
        // A copy: the call may set another, which would destroy the one it runs in.
        if (const auto confirmed = printConfirmed_) confirmed(printer);
    } else if (!Take(printAnswers_, answer, DialogKind::Print, {}) || !answer) {
        return false;
    }
    range.fromPage = answer->fromPage;
    range.toPage = answer->toPage;
    range.copies = answer->copies;
    printer.setCopyCount(answer->copies);
    return true;
}

bool ScriptedDialogs::RunPrinterSetup(QPrinter& printer) {
    PrinterSetupAnswer answer;
    // A refused setup returns before `change`, so the printer stays as it was.
    if (!Take(printerSetupAnswers_, answer, DialogKind::PrinterSetup, {}) || !answer.ok) return false;
    if (answer.change) answer.change(printer);
    return true;
}

bool ScriptedDialogs::ShowHelp(const ui::HelpRequest& request) {
    helpRequests_.push_back(request);
    return true;
}

// Searches the whole tree under the form by Qt object name, not just its direct children.
QWidget& FindControl(QWidget& form, std::string_view name) {
    QWidget* w = form.findChild<QWidget*>(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (w == nullptr) Fail("no control named " + std::string(name));
    return *w;
}

// The button's handler runs before this returns, so a form or message it opens needs its script or
// answer set beforehand.
void Click(QWidget& form, std::string_view buttonName) {
    auto& button = Find<QAbstractButton>(form, buttonName);
    RequireUsable(button, buttonName);
    button.click();
}

// Clicks rather than setting the state, so the handlers for a click run too; a control already in
// the wanted state is not touched. The second look catches a click that changes nothing, as when a
// checked radio button in an exclusive group is asked to go off.
void Check(QWidget& form, std::string_view name, bool on) {
    auto& button = Find<QAbstractButton>(form, name);
    RequireUsable(button, name);
    if (button.isChecked() != on) button.click();
    if (button.isChecked() != on) Fail("control " + std::string(name) + " did not change its state");
}

void SetText(QWidget& form, std::string_view name, std::string_view gbText) {
    QWidget& w = FindControl(form, name);
    RequireUsable(w, name);
    const QString text = ui::ToQString(gbText);
    if (auto* edit = qobject_cast<QLineEdit*>(&w)) {
        // Inserting over the full selection replaces the old text as typing does, under the
        // field's validator and length limit. An empty text clears the field.
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&w)) {
        plain->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(&w)) {
        rich->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(&w); combo != nullptr && combo->isEditable()) {
        combo->setEditText(text);
    } else {
        Fail("control " + std::string(name) + " takes no text");
    }
}

void Choose(QWidget& form, std::string_view name, std::string_view gbText) {
    QWidget& w = FindControl(form, name);
    RequireUsable(w, name);
    const QString text = ui::ToQString(gbText);
    // Only a whole item text matches. Setting the index signals a change of current item but not
    // Qt's activated signal, and choosing the item already current signals nothing.
    if (auto* combo = qobject_cast<QComboBox*>(&w)) {
        const int index = combo->findText(text);
        if (index < 0) Fail("no item " + Utf8(gbText) + " in " + std::string(name));
        combo->setCurrentIndex(index);
    } else if (auto* list = qobject_cast<QListWidget*>(&w)) {
        const auto items = list->findItems(text, Qt::MatchExactly);
        if (items.isEmpty()) Fail("no item " + Utf8(gbText) + " in " + std::string(name));
        list->setCurrentItem(items.front());
    } else {
        Fail("control " + std::string(name) + " has no items");
    }
}

// Works on hidden and disabled controls too, as it only reads. The text comes back in GB2312, with
// any & that marks a button's shortcut letter still in it.
std::string Text(QWidget& form, std::string_view name) {
    QWidget& w = FindControl(form, name);
    QString text;
    if (auto* label = qobject_cast<QLabel*>(&w)) {
        text = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
        text = button->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(&w)) {
        text = edit->text();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&w)) {
        text = plain->toPlainText();
    } else if (auto* rich = qobject_cast<QTextEdit*>(&w)) {
        text = rich->toPlainText();
    } else if (auto* combo = qobject_cast<QComboBox*>(&w)) {
        text = combo->currentText();
    } else {
        Fail("control " + std::string(name) + " shows no text");
    }
    return ui::FromQString(text);
}

namespace {

// The text a key event carries beside its code, which edit fields insert. Letter codes are those
// of the capitals, so Key_A gives "a" and with Shift "A"; a digit stays the same with Shift. With
// Ctrl or Alt there is none, except for the keys named above.
QString KeyText(int qtKey, Qt::KeyboardModifiers modifiers) {
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return "\r";
    case Qt::Key_Escape: return QString(QChar(27));
    case Qt::Key_Tab: return "\t";
    case Qt::Key_Backspace: return "\b";
    default: break;
    }
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return {};
    if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde) {
        const QChar c(qtKey);
        return (modifiers & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
    }
    return {};
}

}  // namespace

// Delivers both events before returning. The press may destroy the target, as when it closes a
// form, and then no release is sent.
void SendKey(QWidget& target, int qtKey, Qt::KeyboardModifiers modifiers) {
    const QString text = KeyText(qtKey, modifiers);
    QPointer<QWidget> alive(&target);
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(&target, &press);
    if (!alive) return;
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(&target, &release);
}

// Returns before the key is handled, so the script can end first. The events are made with new
// because Qt's queue owns and deletes them.
void PostKey(QWidget& target, int qtKey, Qt::KeyboardModifiers modifiers) {
    const QString text = KeyText(qtKey, modifiers);
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, qtKey, modifiers, text));
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyRelease, qtKey, modifiers, text));
}

namespace {

// A left press and release at the centre of `target`.
std::pair<QMouseEvent*, QMouseEvent*> LeftClick(QWidget& target) {
    // For a target 80 by 24 the point is (40, 12), which is then also given in screen coordinates.
    const QPointF local(target.width() / 2.0, target.height() / 2.0);
    const QPointF global = target.mapToGlobal(local);
    // The release names the left button as its cause but has no button still down. Both events
    // belong to the caller.
    return {new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier),
            new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier)};
}

}  // namespace

void SendClick(QWidget& target) {
    auto [press, release] = LeftClick(target);
    // sendEvent does not take the events over, so they are freed here, the release even when the
    // press destroyed the target and it was not sent.
    std::unique_ptr<QMouseEvent> p(press), r(release);
    QPointer<QWidget> alive(&target);
    QApplication::sendEvent(&target, p.get());
    if (alive) QApplication::sendEvent(&target, r.get());
}

// The queue takes over both events; the click happens once control is back in the event loop.
void PostClick(QWidget& target) {
    auto [press, release] = LeftClick(target);
    QCoreApplication::postEvent(&target, press);
    QCoreApplication::postEvent(&target, release);
}

// Gets the form off the screen in up to three tries, each made only if the one before left it
// there. The guarded pointer is needed because closing may destroy the form.
void LeaveForm(ScriptedDialogs& run, ui::TForm& form) {
    QPointer<ui::TForm> alive(&form);
    form.Close();
    // A form that asks before it closes was answered Cancel: asked again, it is answered No and
    // goes without saving anything.
    if (alive && alive->isVisible()) {
        // Holds for the one call below and is then set to mrNone, whatever standing answer there
        // was before. Answers still in the queue are used ahead of it.
        run.AnswerEveryMessage(ui::mrNo);
        // The call is virtual, so a form's own done runs and may ask; the qualified call at the
        // end goes past it.
        static_cast<QDialog*>(alive.data())->done(ui::mrCancel);
        run.AnswerEveryMessage(ui::mrNone);
    }
    // One that still stays (Cancel keeps a change open) is left as a person leaves it who does
    // not save: nothing is written.
    if (alive && alive->isVisible()) alive->QDialog::done(ui::mrCancel);
}

// Runs `action` with its test failures caught instead of reported, and returns their messages, so
// that a test can check that something fails. Failures from other threads are not caught. The
// reporter lives in its own block so that normal reporting is back before the results are read.
std::vector<std::string> CaptureFailures(const std::function<void()>& action) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        action();
    }
    std::vector<std::string> failures;
    for (int i = 0; i < results.size(); ++i) {
        // Results that are no failure, such as a success or a skip, are left out.
        if (results.GetTestPartResult(i).failed()) failures.emplace_back(results.GetTestPartResult(i).message());
    }
    return failures;
}

}  // namespace qv::test
