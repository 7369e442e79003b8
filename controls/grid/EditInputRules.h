#pragma once
// What a cell's editing rules let into its text: the keystroke filter of its mask kind, its
// letter case and its maximum length in GB2312 bytes. Typed and pasted text pass the same rules.

#include <string>
#include <string_view>

#include "controls/grid/GridTypes.h"

namespace qv {

// True when a cell of kind `mask` accepts the typed byte. Control characters always pass; the
// bytes of a double-byte character (128..255) pass only in myNoCare cells.
bool MaskAccepts(TMyEditMask mask, unsigned char c);

// The part of an inserted text a cell keeps: characters the mask refuses and control characters
// are dropped (a double-byte character as a whole), letters take the cell's case, and the text
// is cut to `room` bytes without splitting a character (room < 0: no limit).
std::string FilterInsertion(std::string_view gb, TMyEditMask mask, TEditCharCase charCase, long room);

}  // namespace qv
