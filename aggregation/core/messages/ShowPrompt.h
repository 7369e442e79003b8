#pragma once
// The aggregation program's message box: a text made from a printf format and its arguments,
// padded with blanks to at least 50 bytes, in a modal box titled "提示信息". It is the shared
// coded message with code 0 or 1, so a box that shared code shows reads the same.
//
// A text that comes from a person or a file is always an argument ("%s"), never the format.

namespace qv {

// Kinds.
inline constexpr int kPromptPlain = 0;
inline constexpr int kPromptNoMemory = 1;  // "内存空间不够" follows the text

// Styles are MessageKind (core/messages/CodedMessage.h): 1 stop icon and OK, 2 information and
// OK, 3 question Yes/No, 4 question Yes/No/Cancel; any other value OK without an icon.
//
// Returns 'Y', 'N' or 'C' from a question box (style 4 closed with Esc or the close box gives
// 'C'), and the OK button's modal result (1) from the OK styles. Any kind but 1 acts as 0.
int ShowPrompt(int kind, int style, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace qv
