#pragma once
// Reading a text page's editor: the rich edit can hold characters that GB2312 lacks, and such a
// text cannot be stored, so the page tells the user and keeps what it had.

#include <string>
#include <vector>

#include "core/defpages/PageLines.h"

namespace qv {

// The editor's lines into `lines`; false, with "文本中有不能存储的字符" shown and `lines`
// untouched, when a character cannot be stored.
bool ReadEditorLines(const PageLines& editor, std::vector<std::string>& lines);

}  // namespace qv
