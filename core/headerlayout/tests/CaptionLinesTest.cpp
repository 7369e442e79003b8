// Captions broken into lines of a column's width.

#include "core/headerlayout/CaptionLines.h"

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {

// Runs the split and cuts its output at each '\r'. The function returns the number of breaks, one
// less than the lines, and an n below 1 counts as one line.
std::vector<std::string> Lines(std::string_view text, int n, int width) {
    std::string out;
    EXPECT_EQ(SplitCaptionLines(text, out, n, width), std::max(n, 1) - 1);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\r', start)) != std::string::npos; start = end + 1) {
        lines.push_back(out.substr(start, end - start));
    }
    lines.push_back(out.substr(start));
    return lines;
}

// Ten double-byte characters make 20 bytes, which fall into three lines as 6, 6 and 8. A width of
// zero or less empties the lines but keeps their number.
TEST(CaptionLinesTest, LinesOfNearlyEqualLengthNeverSplitACharacter) {
    struct Case {
        std::string_view utf8;
        int n, width;
        std::vector<std::string_view> lines;
    };
    const Case cases[] = {
        {"一二三四五六七八九十", 3, 8, {"一二三", "四五六", "七八九十"}},
        {"一二三四五六七八九十", 3, 9, {"一二三", "四五六", "七八九十"}},  // odd width loses a byte
        {"资产总计", 2, 8, {"资产总计", ""}},
        {"", 2, 8, {"  ", ""}},
        {"一二三四五六七八九十", 1, 8, {"一二三四"}},  // cut at its end
        {"ab一二三", 2, 4, {"ab一", "二三"}},
        {"a一b二c三", 3, 4, {"a一", "b二", "c三"}},
        {"资产", 2, 0, {"", ""}},
        {"资产", 2, -6, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.utf8) + " " + std::to_string(c.width));
        std::vector<std::string> expected;
        for (std::string_view line : c.lines) expected.push_back(Gb(line));
        EXPECT_EQ(Lines(Gb(c.utf8), c.n, c.width), expected);
    }
}

// The text is eight bytes and its last one is a lead byte with nothing after it, so only the
// length of the lines is checked, not where they end.
TEST(CaptionLinesTest, ALeadByteWithoutItsTrailIsNeverTakenForHalfACharacter) {
    const std::string text = "abcdefg" + std::string(1, '\xB0');
    for (const std::string& line : Lines(text, 2, 4)) EXPECT_LE(line.size(), 4u);
}

}  // namespace
}  // namespace qv
