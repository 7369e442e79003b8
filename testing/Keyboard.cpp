#include "testing/Keyboard.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "platform/text/Gb2312.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {

QWidget& KeyboardFocus(QWidget& form) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || (focus != &form && !form.isAncestorOf(focus))) focus = form.focusWidget();
    if (focus == nullptr || !focus->isVisible() || !focus->isEnabled()) {
        ADD_FAILURE() << "no control of the form has the keyboard";
        throw ScriptError("no keyboard focus");
    }
    return *focus;
}

void PressOnForm(QWidget& form, int qtKey, Qt::KeyboardModifiers modifiers) {
    SendKey(KeyboardFocus(form), qtKey, modifiers);
    // What the key posted (a grid's step to the next cell) is done before a person's next key.
    QCoreApplication::sendPostedEvents();
}

void TypeOnForm(QWidget& form, std::string_view ascii) {
    for (const char c : ascii) {
        const bool upper = c >= 'A' && c <= 'Z';
        const int key = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : static_cast<unsigned char>(c);
        PressOnForm(form, key, upper ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

EscapeOutcome EscapeAfterTyping(ScriptedDialogs& dialogs, QWidget& form, std::string_view ascii, int answer) {
    const std::size_t before = dialogs.Messages().size();
    // Every key through the window system's way in (its shortcut check first), each in the same
    // memory as the window system hands a key over, to whatever control has the keyboard then.
    const std::string keys = std::string(ascii) + '\x1b';
    for (std::size_t i = 0; i < keys.size() && form.isVisible(); ++i) {
        const char c = keys[i];
        const bool last = i + 1 == keys.size();
        if (last && answer != ui::mrNone) dialogs.Answer(answer);
        const int key = last ? Qt::Key_Escape : c == '\r' ? Qt::Key_Return : (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
        const bool upper = c >= 'A' && c <= 'Z';
        QTest::keyClick(&KeyboardFocus(form), static_cast<Qt::Key>(key), upper ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendPostedEvents();
    }
    EscapeOutcome outcome;
    outcome.closed = !form.isVisible();
    for (std::size_t i = before; i < dialogs.Messages().size(); ++i) {
        outcome.messages.push_back(text::ToUtf8(dialogs.Messages()[i].Trimmed()));
    }
    return outcome;
}

}  // namespace qv::test
