// Title macros: the year and period in digits and in Chinese numerals.

#include <gtest/gtest.h>

#include "core/layout/TitleMacros.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

TEST(TitleMacrosTest, MacrosExpand) {
    struct Case {
        const char* templ;  // UTF-8
        const char* year;
        int period;
        const char* expected;  // UTF-8
    };
    const Case cases[] = {
        {"&1年&4月报", "2004", 11, "2004年十一月报"},
        {"&2年", "2004", 0, "二００四年"},
        {"&2", "1999", 0, "一九九九"},
        {"&3", "2004", 0, ""},
        {"&4", "2004", 0, ""},
        {"第&3期", "2004", 5, "第05期"},
        {"&4", "2004", 10, "十"},
        {"&4", "2004", 12, "十二"},
        {"&4", "2004", 13, ""},
        {"a&xb&", "2004", 1, "ab"},
        {"&中国", "2004", 1, "国"},  // the whole character goes with the &
        {"无宏", "2004", 1, "无宏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        std::string out = "old";
        const int length = ExpandTitleMacros(Gb(c.templ), out, c.year, c.period);
        EXPECT_EQ(text::ToUtf8(out), c.expected);
        EXPECT_EQ(length, static_cast<int>(out.size())) << "bytes, two per numeral";
    }
}

}  // namespace
}  // namespace qv
