#pragma once
// What every message box of the program shares: its title and the padding of its text.

#include <string>
#include <string_view>

namespace qv {

// "提示信息", in GB2312.
const std::string& MessageTitle();

// The text padded on the right with blanks to at least 50 bytes, which keeps short messages
// from making a narrow box.
std::string PadMessage(std::string_view text);

}  // namespace qv
