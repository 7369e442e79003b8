#pragma once
// Keys and mouse state as the key and mouse handlers receive them: virtual-key codes, the shift
// state set and the mouse button, converted from Qt's events.

#include <cstdint>
#include <functional>
#include <string>

#include <QtCore/Qt>

#include "platform/ui/FlagSet.h"

class QEvent;
class QKeyEvent;

namespace qv::ui {

using Word = std::uint16_t;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes ('A', '0').
enum : Word {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_NUMPAD0 = 96,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,
    VK_F2 = 113,
    VK_F7 = 118,
    VK_F12 = 123,
    VK_NUMLOCK = 144,
    VK_SCROLL = 145,
    VK_OEM_1 = 186,       // ;
    VK_OEM_PLUS = 187,    // =
    VK_OEM_COMMA = 188,   // ,
    VK_OEM_MINUS = 189,   // -
    VK_OEM_PERIOD = 190,  // .
    VK_OEM_2 = 191,       // /
    VK_OEM_3 = 192,       // `
    VK_OEM_4 = 219,       // [
    VK_OEM_5 = 220,       // backslash
    VK_OEM_6 = 221,       // ]
    VK_OEM_7 = 222,       // '
};

enum TShiftFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};

using TShiftState = FlagSet<TShiftFlag>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The virtual-key code of a Qt key event (0 for keys without one).
Word KeyCode(const QKeyEvent& event);
// The characters a key event types, as GB2312 bytes; Enter, Esc, Tab and Backspace give their
// control characters when the event carries no text, and Ctrl+letter (without Alt) gives its
// control character (Ctrl+V is 22) whatever text the event carries, so that Ctrl+C never types
// a "c". Empty for keys that type nothing.
std::string KeyChars(const QKeyEvent& event);
// Whether `event` is a press of Tab or Shift+Tab, which Qt spends on moving the focus unless a
// control asks for it.
bool IsTabPress(const QEvent& event);

// The two steps by which a key reaches a control's handlers. A handler that clears the key or a
// character consumes the key: it goes no further. Both return true when the key was consumed.
// First the key down, with the event's virtual-key code (nothing for keys without one).
bool PassKeyDown(const QKeyEvent& event, const std::function<void(Word& key, TShiftState shift)>& keyDown);
// Then each typed character in turn; `chars` keeps them as the handler left them.
bool PassKeyPress(std::string& chars, const std::function<void(char& key)>& keyPress);
TShiftState ShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
// mbLeft for buttons other than right and middle.
TMouseButton MouseButton(Qt::MouseButton button);

}  // namespace qv::ui
