/*
 * Supplies the shared box title, converted once at its first use, and pads by bytes, so a Chinese
 * character in GB2312 counts as two.
 */
#include "core/messages/MessageBoxText.h"

#include "platform/text/Gb2312.h"

namespace qv {

namespace {
constexpr std::size_t kMessageWidth = 50;
}

const std::string& MessageTitle() {
    static const std::string title = Gb("提示信息");
    return title;
}

std::string PadMessage(std::string_view text) {
    std::string padded(text);
    if (padded.size() < kMessageWidth) {
        padded.resize(kMessageWidth, ' ');
    }
    return padded;
}

}  // namespace qv
