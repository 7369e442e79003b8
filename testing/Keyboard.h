#pragma once
// Typing on a live form as a person does: keys go to whatever control has the keyboard, not to a
// control the test picks, so a form that opens without the keyboard where the work is fails.

#include <string>
#include <string_view>
#include <vector>

#include <QtCore/Qt>

class QWidget;

namespace qv::test {

// The control that has the keyboard on `form`: the application's focus when it is on the form,
// else the control the form gives it when it becomes active. Fails the test and throws
// ScriptError when no control of the form would take keys.
QWidget& KeyboardFocus(QWidget& form);
// Each ASCII character (upper case with Shift), or one key, goes to the control that has the
// keyboard at that moment (an editor that a first key opened takes the next), and what the key
// posted is done before the next, as between a person's keys.
void TypeOnForm(QWidget& form, std::string_view ascii);
void PressOnForm(QWidget& form, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

class ScriptedDialogs;

// What a person met pressing Escape on a form after typing: the messages shown from the first key
// on (UTF-8, blanks that pad them trimmed) and whether the form closed.
struct EscapeOutcome {
    std::vector<std::string> messages;
    bool closed = false;
};
// Types `ascii` on `form` and presses Escape once, ScriptedDialogs answering the next message
// `answer` (mrNone: none is expected). The keys come as the window system gives them, shortcut
// check and all.
EscapeOutcome EscapeAfterTyping(ScriptedDialogs& dialogs, QWidget& form, std::string_view ascii, int answer);

}  // namespace qv::test
