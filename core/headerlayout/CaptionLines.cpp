#include "core/headerlayout/CaptionLines.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {

constexpr char kLineBreak = '\r';

// The text in exactly `count` lines of at most `width` bytes, filled from the last line, each
// taking about an equal share (rounded up to whole characters) of what is left; nullopt when
// character boundaries leave the first line too long.
std::optional<std::vector<std::string_view>> Fill(std::string_view text, int count, int width) {
    std::vector<std::string_view> lines(static_cast<std::size_t>(count));
    std::size_t rest = text.size();
    for (int left = count; left > 1; --left) {
        std::size_t share = (rest + static_cast<std::size_t>(left) - 1) / static_cast<std::size_t>(left);
        share += share % 2;
        share = std::min({share, static_cast<std::size_t>(width), rest});
        std::size_t start = rest - share;
        if (!text::IsCharBoundary(text, start)) ++start;
        lines[static_cast<std::size_t>(left - 1)] = text.substr(start, rest - start);
        rest = start;
    }
    if (rest > static_cast<std::size_t>(width)) return std::nullopt;
    lines[0] = text.substr(0, rest);
    return lines;
}

}  // namespace

int SplitCaptionLines(std::string_view caption, std::string& out, int lines, int width) {
    out.clear();
    if (lines < 1) lines = 1;
    width -= width % 2;
    std::vector<std::string_view> filled;
    std::string text(caption.empty() ? std::string_view("  ") : caption);
    if (width >= 2) {
        std::size_t needed = (text.size() - 1) / static_cast<std::size_t>(width) + 1;
        if (needed > static_cast<std::size_t>(lines)) {
            text = text::CutAt(text, static_cast<std::size_t>(lines) * static_cast<std::size_t>(width));
            needed = static_cast<std::size_t>(lines);
        }
        for (int count = static_cast<int>(needed);;) {
            if (auto result = Fill(text, count, width)) {
                filled = std::move(*result);
                break;
            }
            if (count < lines) {
                ++count;
            } else {
                text = text::CutAt(text, text.size() - 1);
            }
        }
    }
    for (int i = 0; i < lines; ++i) {
        if (i > 0) out += kLineBreak;
        if (i < static_cast<int>(filled.size())) out += filled[static_cast<std::size_t>(i)];
    }
    return lines - 1;
}

}  // namespace qv
