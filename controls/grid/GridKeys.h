#pragma once
// The characters a key event types into a grid or its editor, as GB2312 bytes: what the layer's
// KeyChars gives, with Ctrl+letter always taken as its control character (Ctrl+V is 22), whatever
// text the event carries, so that Ctrl+C never types a "c".

#include <string>

#include "platform/ui/Keys.h"

class QKeyEvent;

namespace qv {

// F2 opens the editor (the layer names F1 and F12 only).
inline constexpr ui::Word VK_F2 = ui::VK_F1 + 1;

std::string TypedChars(const QKeyEvent& event);

}  // namespace qv
