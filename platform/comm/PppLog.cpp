/*
 * Turns the piped log into lines and recognises the one that reports the local address.
 * PppLogReader keeps an unfinished line in line_ between Feed calls, so Finish must follow the
 * last one.
 */
#include "platform/comm/PppLog.h"

namespace qv::comm {

void PppLogReader::Feed(std::string_view bytes, std::vector<std::string>& lines) {
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            EndLine(lines);
        } else if (c < 0x20 || c >= 0x7F) {
            continue;  // CR, tabs, other control bytes, and bytes of no text pppd writes
        } else if (line_.size() < kMaxLine) {
            line_ += ch;
        }
    }
}

void PppLogReader::Finish(std::vector<std::string>& lines) {
    if (!line_.empty()) EndLine(lines);
}

// Empty lines are not reported. The clear is needed because a moved-from string has no specified
// content.
void PppLogReader::EndLine(std::vector<std::string>& lines) {
    if (!line_.empty()) lines.push_back(std::move(line_));
    line_.clear();
}

// Any number of blanks may follow "local", but something must follow "IP address ".
bool IsLocalAddressLine(std::string_view line) {
    constexpr std::string_view kLocal = "local";
    constexpr std::string_view kAddress = "IP address ";
    if (line.substr(0, kLocal.size()) != kLocal) return false;
    std::size_t pos = kLocal.size();
    if (pos >= line.size() || line[pos] != ' ') return false;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    return line.substr(pos, kAddress.size()) == kAddress && line.size() > pos + kAddress.size();
}

}  // namespace qv::comm
