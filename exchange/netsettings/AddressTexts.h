#pragma once
// The address texts of the network settings: e-mail addresses and the blanks of the masked
// address edits (dotted addresses: platform/comm/IpAddress.h).

#include <string>
#include <string_view>

namespace qv::exchange {

// The text with every blank (space) removed, as the masked address edits' texts are stored.
std::string RemoveBlanks(std::string_view gb);

// One mail address: one "@" with text on both sides, and no blank, control character, "<", ">"
// or ",", so the text can stand alone in an SMTP envelope and a mail header. Only ASCII: the
// envelope carries no other bytes, and a double-byte character may hold an "@".
bool IsMailAddress(std::string_view gb);

}  // namespace qv::exchange
