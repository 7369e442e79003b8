#pragma once
// The dialog seam as tests run it. A test registers a script per form class that drives the live
// form (sets its controls, clicks its buttons) from inside the form's real modal loop; it queues
// the answers of message boxes and common dialogs; and it reads back every message shown. A form
// or box nobody scripted fails the test at once and gives mrCancel, so nothing hangs; a form
// script that never ran or an answer never taken fails it when the ScriptedDialogs goes, so a
// test cannot pass without the form it drives.
//
//   test::ScriptedDialogs dialogs;
//   dialogs.OnForm("TPICK_RW", [](ui::TForm& f) { test::Click(f, "OK"); });
//   dialogs.AnswerKey(Qt::Key_Escape);
//   ... EXPECT_EQ(dialogs.Messages()[0].text, Gb("..."));
//
// The test main (qv_add_ui_tests) installs one with no scripts, so a test that does not make
// its own still fails on any dialog instead of waiting for a person.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include "platform/ui/DialogSeam.h"
#include "platform/ui/TFont.h"
#include "platform/ui/TForm.h"
#include "testing/MessageScript.h"

namespace qv::test {

enum class DialogKind { Open, Save, Font, Print, PrinterSetup };

struct ShownDialog {
    DialogKind kind;
    std::string title;  // GB2312; the open and save dialogs' own title
    std::string filter;  // the open and save dialogs' filter, GB2312
    std::string folder;  // the folder they start in
    std::string fileName;  // the name they propose
};

class ScriptedDialogs : public ui::DialogSeam {
public:
    using FormScript = std::function<void(ui::TForm&)>;

    ScriptedDialogs();   // installs itself as the seam
    // Puts the previous seam back; form scripts that never ran and answers left unused fail the test.
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Every modal show of a form of this class (unqualified name, "TSTEP") runs `script` once the
    // form is up. The form must be closed when the script returns (and posted events are done).
    // The script must run at least once before it is replaced or the ScriptedDialogs goes.
    void OnForm(const std::string& className, FormScript script);
    // The same for a form that may not be shown at all (a run with a read failing may refuse to
    // open it): a script that never ran is no failure.
    void OnFormIfShown(const std::string& className, FormScript script);
    // Every modal show of a form of a class with no script of its own runs `script` (for runs that
    // go through whatever forms a command opens, as the command sweep does).
    void OnEveryOtherForm(FormScript script) { otherForms_ = std::move(script); }
    // Class names of the forms shown modally, in order.
    const std::vector<std::string>& Forms() const { return forms_; }

    // The next message box is answered by the button that gives `modalResult`...
    void Answer(int modalResult);
    // ... or by a key pressed on it (Qt::Key_Escape, Qt::Key_Return, Qt::Key_Y with Alt, ...).
    void AnswerKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // ... or first runs `action` (as a person changes something before answering: swaps the
    // disk in a drive) and is then answered by the button that gives `modalResult`.
    void AnswerAfter(std::function<void()> action, int modalResult);
    const std::vector<ShownMessage>& Messages() const { return messages_; }
    // Every message shown while no answer is queued is answered by `modalResult` (for replays of
    // damaged files, where how many notices a file gives is not the point); mrNone ends it.
    void AnswerEveryMessage(int modalResult) { everyMessage_ = modalResult; }
    // Every message shown while no answer is queued is closed as Esc closes it (No, Cancel or OK:
    // a run that must not confirm what it asks), and every common dialog with no answer queued is
    // cancelled.
    void CloseEveryUnansweredBox() { closeEveryBox_ = true; }
    // The same with the box's going-on answer: Yes where it asks, OK where it tells (for sweeps of
    // a command that asks before it goes on and says a fault in a box of OK).
    void AnswerEveryMessageGoingOn() { everyMessage_ = kGoingOn; }
    // The same by a key pressed on each box: Qt::Key_Escape closes a notice and says no to a
    // question, for runs where either may come (0 ends it).
    void AnswerEveryMessageByKey(int qtKey) { everyMessageKey_ = qtKey; }

    // The next open or save dialog chooses `gbPath` (nullopt: cancel), an open dialog with its
    // read-only box ticked when `readOnly` (a dialog that offers none fails the test).
    void AnswerFile(std::optional<std::string> gbPath, bool readOnly = false);
    // The same for a dialog that may not be shown (a run with a read failing may stop before it):
    // an answer never taken is no failure.
    void AnswerFileIfAsked(std::optional<std::string> gbPath);
    // The next font dialog chooses `font` (nullopt: cancel).
    void AnswerFont(std::optional<ui::TFont> font);
    // The next print dialog confirms with these pages and copies (nullopt: cancel).
    void AnswerPrint(std::optional<ui::PrintRange> range);
    // Every print dialog shown while no answer is queued confirms all pages, one copy (for runs
    // that go through whatever a command prints, as the command sweep does); `confirmed`, when
    // given, is called with the dialog's printer first (to choose where its pages go).
    void AcceptEveryPrint(std::function<void(QPrinter&)> confirmed = {}) {
        acceptEveryPrint_ = true;
        printConfirmed_ = std::move(confirmed);
    }
    // The next printer set-up dialog: with `ok`, `change` (when given) first changes the printer
    // as a person does in the dialog (orientation, paper, output file).
    void AnswerPrinterSetup(bool ok, std::function<void(QPrinter&)> change = {});
    const std::vector<ShownDialog>& Dialogs() const { return dialogs_; }

    // The help topics asked for, in order. Asking for help shows nothing here.
    const std::vector<ui::HelpRequest>& HelpRequests() const { return helpRequests_; }

    int RunForm(ui::TForm& form) override;
    int RunMessage(const ui::MessageSpec& message) override;
    std::optional<std::string> RunFileDialog(ui::FileDialogKind kind, const ui::FileDialogSpec& spec) override;
    bool RunFontDialog(ui::TFont& font) override;
    bool RunPrintDialog(QPrinter& printer, ui::PrintRange& range) override;
    bool RunPrinterSetup(QPrinter& printer) override;
    bool ShowHelp(const ui::HelpRequest& request) override;

private:
    struct MessageAnswer {
        int result = ui::mrNone;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> action;
    };
    template <class T>
    bool Take(std::deque<T>& queue, T& out, DialogKind kind, const std::string& title);

    ui::DialogSeam* previous_;
    struct Script {
        FormScript run;
        bool ran = false;
        bool mayNotRun = false;
    };
    std::map<std::string, Script> scripts_;
    std::vector<std::string> scriptsNeverRun_;  // replaced before they ran
    std::vector<std::string> forms_;
    std::deque<MessageAnswer> messageAnswers_;
    static constexpr int kGoingOn = -1;
    int everyMessage_ = ui::mrNone;
    bool closeEveryBox_ = false;
    FormScript otherForms_;
    int everyMessageKey_ = 0;
    std::vector<ShownMessage> messages_;
    struct FileAnswer {
        std::optional<std::string> path;
        bool readOnly = false;
        bool mayGoUnused = false;
    };
    std::deque<FileAnswer> fileAnswers_;
    std::deque<std::optional<ui::TFont>> fontAnswers_;
    std::deque<std::optional<ui::PrintRange>> printAnswers_;
    bool acceptEveryPrint_ = false;
    std::function<void(QPrinter&)> printConfirmed_;
    struct PrinterSetupAnswer {
        bool ok = false;
        std::function<void(QPrinter&)> change;
    };
    std::deque<PrinterSetupAnswer> printerSetupAnswers_;
    std::vector<ShownDialog> dialogs_;
    std::vector<ui::HelpRequest> helpRequests_;
};

// Driving a live form from its script. Each fails the test and throws ScriptError when the
// control is missing or could not be used by a person (hidden or disabled).
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The control named `name` on `form` (its objectName), as a W.
QWidget& FindControl(QWidget& form, std::string_view name);
template <class W>
W& Find(QWidget& form, std::string_view name) {
    if (auto* w = dynamic_cast<W*>(&FindControl(form, name))) return *w;
    ADD_FAILURE() << "control " << name << " is not of the kind the script expects";
    throw ScriptError("control of another kind: " + std::string(name));
}

// The tabs of the tab control named `name` that show image `image` (1 is the current-tab mark).
template <class Tabs>
std::vector<int> TabsShowing(QWidget& form, std::string_view name, int image) {
    const Tabs& tabs = Find<Tabs>(form, name);
    std::vector<int> shown;
    for (int tab = 0; tab < tabs.TabCount(); ++tab) {
        if (tabs.GetImage(tab) == image) shown.push_back(tab);
    }
    return shown;
}

// Clicks a button (push, check or radio button) as a person would.
void Click(QWidget& form, std::string_view buttonName);
// Sets a check box or radio button, clicking it when it is not in that state already.
void Check(QWidget& form, std::string_view name, bool on);
// Types `gbText` in place of the text of a line edit, text edit or editable combo box.
void SetText(QWidget& form, std::string_view name, std::string_view gbText);
// Chooses the item with text `gbText` in a combo box or list box.
void Choose(QWidget& form, std::string_view name, std::string_view gbText);
// The text of a label, button, line edit, text edit or combo box (GB2312).
std::string Text(QWidget& form, std::string_view name);

// A key press and release, or a left click at the centre, delivered now to `target` through the
// application (its filters and exception box), as a person's input is.
void SendKey(QWidget& target, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void SendClick(QWidget& target);
// A key press and release or a left click queued for `target`: they arrive when the event loop
// next runs, the way a person's input does during a long operation.
void PostKey(QWidget& target, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void PostClick(QWidget& target);

// Closes a form that a run showed, as a person leaves it who does not save: one that asks first
// is answered Cancel, then No; one that still stays is left all the same.
void LeaveForm(ScriptedDialogs& run, ui::TForm& form);

// Runs `action` and returns the test failures it raised, without failing the test for them:
// for tests of the checks themselves (an unscripted dialog must fail the test).
std::vector<std::string> CaptureFailures(const std::function<void()>& action);

}  // namespace qv::test
