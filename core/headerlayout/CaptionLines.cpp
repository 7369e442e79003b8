#include "core/headerlayout/CaptionLines.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {

constexpr char kLineBreak = '\r';

struct Filled {
    std::vector<std::string_view> Lines;
    std::size_t Left = 0;  // bytes in front of the first line that found no room
    int Shortened = 0;     // lines that gave a half character back to the line before
};

// `text` in `count` lines filled from its end by the header rule. `carried` is the count of
// lines shortened in the previous try, which lets the target shrink sooner.
Filled FillFromEnd(std::string_view text, int count, int carried) {
    Filled filled;
    filled.Lines.resize(static_cast<std::size_t>(count));
    const std::size_t length = text.size();
    std::size_t target = length / static_cast<std::size_t>(count);
    target += target % 2;
    if (target * static_cast<std::size_t>(count) < length) target += 2;
    std::size_t rest = length;
    int carry = carried;
    for (int i = count - 1; i >= 0; --i) {
        std::size_t start = rest - std::min(target, rest);
        // A line may not begin with the second half of a character: that byte goes back.
        if (start < rest && !text::IsCharBoundary(text, start)) {
            ++start;
            ++filled.Shortened;
            if (carry > 0) --carry;
        }
        filled.Lines[static_cast<std::size_t>(i)] = text.substr(start, rest - start);
        rest = start;
        const std::size_t wanted = target * static_cast<std::size_t>(i);
        if (rest > 0 && wanted > rest && wanted % rest >= static_cast<std::size_t>(2 * i + carry) && target >= 2) {
            target -= 2;
        }
    }
    filled.Left = rest;
    return filled;
}

// The text in exactly `count` lines of at most `width` bytes, filled from the last line, each
// taking about an equal share (rounded up to whole characters) of what is left; nullopt when
// character boundaries leave the first line too long.
std::optional<std::vector<std::string_view>> FillEqualShares(std::string_view text, int count, int width) {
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

using Lines = std::vector<std::string>;

Lines Owned(const std::vector<std::string_view>& views) { return Lines(views.begin(), views.end()); }

std::size_t Bytes(const Lines& lines) {
    std::size_t total = 0;
    for (const std::string& line : lines) total += line.size();
    return total;
}

// `text` (already cut to the lines) by the header rule: a text that does not fit takes one
// more line, or at the last line loses bytes at its end, at least one a try.
Lines ByRule(std::string text, int used, int lines) {
    for (int carried = 0;;) {
        Filled tried = FillFromEnd(text, used, carried);
        if (tried.Left == 0) return Owned(tried.Lines);
        if (used < lines) {
            ++used;
            carried = tried.Shortened;
        } else {
            const std::size_t drop = static_cast<std::size_t>(std::max(tried.Shortened, 1));
            text = text::CutAt(text, text.size() - std::min(drop, text.size()));
        }
    }
}

// The same by equal shares: one more line, or at the last line one byte less a try.
Lines ByEqualShares(std::string text, int used, int lines, int width) {
    for (;;) {
        if (auto filled = FillEqualShares(text, used, width)) return Owned(*filled);
        if (used < lines) {
            ++used;
        } else {
            text = text::CutAt(text, text.size() - 1);
        }
    }
}

}  // namespace

int SplitCaptionLines(std::string_view caption, std::string& out, int lines, int width, CaptionCount count) {
    out.clear();
    if (lines < 1) lines = 1;
    if (width > 0) width -= width % 2;
    Lines filled;
    std::string text(caption.empty() ? std::string_view("  ") : caption);
    if (width >= 2) {
        const auto perLine = static_cast<std::size_t>(width);
        int used = static_cast<int>((text.size() + perLine - 1) / perLine);
        if (used > lines) {
            text = text::CutAt(text, static_cast<std::size_t>(lines) * perLine);
            used = lines;
        }
        // The rule was made for double-byte captions, where both fills agree. Where single-byte
        // characters are mixed in, its half-character steps can leave room unused and cut
        // off text that fits: there the equal shares keep the whole caption.
        filled = ByRule(text, used, lines);
        Lines shares = ByEqualShares(text, used, lines, width);
        if (Bytes(shares) > Bytes(filled)) filled = std::move(shares);
    }
    for (int i = 0; i < lines; ++i) {
        if (i > 0) out += kLineBreak;
        if (i < static_cast<int>(filled.size())) out += filled[static_cast<std::size_t>(i)];
    }
    if (count == CaptionCount::LengthPlusOne) return out.empty() ? 0 : static_cast<int>(out.size()) + 1;
    return lines - 1;
}

}  // namespace qv
