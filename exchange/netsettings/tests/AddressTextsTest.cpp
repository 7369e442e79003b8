/*
 * Checks three text rules for network addresses: reading a dotted IP address, dropping blanks, and
 * accepting a mail address. They are plain calls without files or shared state, and the two tables
 * print the text of a row that fails.
 */
#include <gtest/gtest.h>

#include "exchange/netsettings/AddressTexts.h"
#include "platform/comm/IpAddress.h"
#include "platform/text/Gb2312.h"

namespace qv::exchange {
namespace {

// A group is one to three decimal digits worth 0 to 255, with nothing around the four groups.
// "1.2.3.0004" is refused for its fourth digit although its value is 4.
TEST(ParseIpAddressTest, FourGroupsOfZeroTo255) {
    using Bytes = std::array<std::uint8_t, 4>;
    const struct {
        const char* text;
        std::optional<Bytes> want;
    } cases[] = {
        {"0.0.0.0", Bytes{0, 0, 0, 0}},
        {"202.96.0.133", Bytes{202, 96, 0, 133}},
        {"255.255.255.255", Bytes{255, 255, 255, 255}},
        {"010.001.2.3", Bytes{10, 1, 2, 3}},  // leading zeros are decimal, not octal
        {"300.1.1.1", std::nullopt},
        {"256.0.0.0", std::nullopt},
        {"1..2.3", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1.2.3.", std::nullopt},
        {".1.2.3", std::nullopt},
        {"1.2.3.0004", std::nullopt},
        {"1 .2.3.4", std::nullopt},
        {"-1.2.3.4", std::nullopt},
        {"a.b.c.d", std::nullopt},
        {"", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(comm::ParseIpAddress(c.text), c.want) << c.text;
}

TEST(RemoveBlanksTest, TheMaskedEditsTextBecomesTheStoredOne) {
    EXPECT_EQ(RemoveBlanks("0  .0  .0  .0  "), "0.0.0.0");
    EXPECT_EQ(RemoveBlanks(" a@b.cn "), "a@b.cn");
    // The blank goes from between two double-byte characters and their bytes stay whole.
    EXPECT_EQ(RemoveBlanks(Gb("北 京")), Gb("北京"));
}

TEST(IsMailAddressTest, OneAddressThatCanStandInAnEnvelope) {
    const struct {
        // A std::string and not a char pointer, so that the row built with length 7 keeps its zero
        // byte inside the text instead of ending at it.
        std::string text;
        bool ok;
    } cases[] = {
        {"unit@bj.cn", true},
        {"a.b-c_d@mail.tj.gov.cn", true},
        {"", false},
        {"unit", false},
        {"@bj.cn", false},
        {"unit@", false},
        {"a@b@c", false},
        {"a b@c.cn", false},
        {"a@c.cn,b@c.cn", false},
        {"<a@c.cn>", false},
        {"a@c.cn\r\nRCPT TO:<x@y>", false},
        {std::string("a@c\0.cn", 7), false},
        {"a@c.cn\t", false},
        {Gb("单位@bj.cn"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsMailAddress(c.text), c.ok) << c.text;
}

}  // namespace
}  // namespace qv::exchange
