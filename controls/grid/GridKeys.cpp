/*
 * Ctrl with a letter is computed from the key code, counting from 1 at A; with Alt also held, as
 * AltGr may report, the layer's characters stand.
 */
#include "controls/grid/GridKeys.h"

#include <QtGui/QKeyEvent>

#include "platform/ui/Keys.h"

namespace qv {

std::string TypedChars(const QKeyEvent& event) {
    std::string chars = ui::KeyChars(event);
    const Qt::KeyboardModifiers mods = event.modifiers();
    const int key = event.key();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        return std::string(1, static_cast<char>(key - Qt::Key_A + 1));
    }
    return chars;
}

}  // namespace qv
