/*
 * Checks over a table of texts that TrimTrailingZeros, editing in place, drops the closing zeros
 * of the decimals, and the point when none remain, but leaves "100" whole.
 */
#include "aggregation/core/context/NumberText.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(NumberTextTest, TrailingZerosOfTheDecimalsGo) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"12.5000", "12.5"}, {"3.0000", "3"},   {"0.0000", "0"},     {"-3.0000", "-3"}, {"10.0500", "10.05"},
        {"100", "100"},      {"100.", "100"},   {"1.2345", "1.2345"}, {"", ""},          {"0", "0"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        TrimTrailingZeros(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

}  // namespace
}  // namespace qv
