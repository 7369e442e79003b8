/*
 * Translates Qt key and mouse events into the codes, characters and flags that the handlers take.
 * A key press goes through in two steps: PassKeyDown offers the code from KeyCode, and
 * PassKeyPress offers the characters from KeyChars one at a time. In both, a handler consumes the
 * input by setting its reference to 0. ShiftState builds the modifier set for the first step and
 * can add held mouse buttons.
 */
#include "platform/ui/Keys.h"

#include <QtGui/QKeyEvent>

#include "platform/ui/QtText.h"

namespace qv::ui {

Word KeyCode(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    // Must come before the plain digit test, since Qt gives both kinds of digit the same key
    // value: keypad 5 becomes 96 + 5 = 101, the 5 of the main row '5' (53).
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) return Word(VK_NUMPAD0 + (key - Qt::Key_0));
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return Word('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return Word('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return Word(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // Qt reports the symbol typed, while a virtual-key code names the physical key. Shifted
    // symbols therefore map back to their key on a US keyboard: "*" off the keypad is the 8 key,
    // "+" the "=" key and "?" the "/" key.
    case Qt::Key_Asterisk: return keypad ? Word(VK_MULTIPLY) : Word('8');
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    default: return 0;
    }
}

std::string KeyChars(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    const int key = event.key();
    // Ctrl+A gives 1 and Ctrl+Z 26. With Alt held as well the event's own text counts, because
    // AltGr can arrive as Ctrl+Alt and type a real character.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        return std::string(1, static_cast<char>(key - Qt::Key_A + 1));
    }
    const QString text = event.text();
    if (!text.isEmpty()) {
        std::string gb;
        // Text with a character that GB2312 cannot hold types nothing at all; FromQString would
        // throw here, in the middle of event handling.
        return TryFromQString(text, gb) ? gb : std::string();
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return "\r";
    case Qt::Key_Escape: return "\x1b";
    case Qt::Key_Tab: return "\t";
    case Qt::Key_Backspace: return "\b";
    default: return {};
    }
}

bool IsTabPress(const QEvent& event) {
    // The type is tested first because the cast below is valid only for a key event.
    if (event.type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

bool PassKeyDown(const QKeyEvent& event, const std::function<void(Word& key, TShiftState shift)>& keyDown) {
    Word key = KeyCode(event);
    // Without this return a key that has no code would look consumed, since 0 is also the
    // handler's sign for that.
    if (key == 0) return false;
    // The handler works on a local copy: clearing it consumes the key, but changing it to another
    // code has no effect beyond the handler.
    keyDown(key, ShiftState(event.modifiers()));
    return key == 0;
}

bool PassKeyPress(std::string& chars, const std::function<void(char& key)>& keyPress) {
    for (char& c : chars) {
        // The handler sees bytes, so a two-byte GB2312 character takes two calls. The first byte
        // cleared ends the loop: later ones are not offered, and `chars` keeps the 0 in its place.
        keyPress(c);
        if (c == 0) return true;
    }
    return false;
}

// ssDouble is not set here, as neither argument tells of a double click; a caller that needs it
// adds it.
TShiftState ShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState s;
    if (modifiers & Qt::ShiftModifier) s << ssShift;
    if (modifiers & Qt::AltModifier) s << ssAlt;
    if (modifiers & Qt::ControlModifier) s << ssCtrl;
    if (buttons & Qt::LeftButton) s << ssLeft;
    if (buttons & Qt::RightButton) s << ssRight;
    if (buttons & Qt::MiddleButton) s << ssMiddle;
    return s;
}

TMouseButton MouseButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

}  // namespace qv::ui
