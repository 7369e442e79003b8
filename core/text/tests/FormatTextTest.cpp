/*
 * Checks that printf-style formatting returns a string as long as its result needs, and that
 * percent signs inside an argument are copied, not read as conversions.
 */
#include "core/text/FormatText.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FormatTextTest, FormatsBeyondAnyFixedBuffer) {
    const std::string word(5000, 'x');
    const std::string text = FormatText("<%s|%d>", word.c_str(), 42);
    EXPECT_EQ(text.size(), word.size() + 5);
    EXPECT_EQ(text, "<" + word + "|42>");
}

TEST(FormatTextTest, PercentInAnArgumentIsNotExpanded) {
    EXPECT_EQ(FormatText("%s", "%s%n%d"), "%s%n%d");
    EXPECT_EQ(FormatText("%-6s|", "ab"), "ab    |");
    EXPECT_EQ(FormatText("%s", ""), "");
}

}  // namespace
}  // namespace qv
