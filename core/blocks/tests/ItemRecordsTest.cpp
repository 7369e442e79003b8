#include "core/blocks/ItemRecords.h"

#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using UnitBytes = std::array<std::uint8_t, kRunningUnitRecordLength>;

TEST(RunningUnitRecordTest, NameCodeAndOrderSitAtTheirOffsets) {
    const RunningUnitRecord unit{Gb("第一分厂[停产]"), "A01", 3};
    UnitBytes bytes;
    bytes.fill(0xEE);
    unit.Encode(bytes.data());
    const std::string name = Gb("第一分厂[停产]");
    EXPECT_EQ(std::memcmp(bytes.data(), name.data(), name.size()), 0);
    for (std::size_t i = name.size(); i < 41; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(std::memcmp(bytes.data() + 41, "A01\0\0\0\0\0\0", 9), 0);
    // The order is a little-endian 16-bit number after the code, not part of it.
    EXPECT_EQ(bytes[50], 3);
    EXPECT_EQ(bytes[51], 0);
    EXPECT_EQ(RunningUnitRecord::Decode(bytes.data()), unit);
}

TEST(RunningUnitRecordTest, OverlongTextsAreCutAndNeverRunIntoTheNextField) {
    // A code of ten characters keeps eight and its terminator; the order beside it survives.
    const RunningUnitRecord unit{std::string(50, 'N'), "1234567890", -2};
    UnitBytes bytes{};
    unit.Encode(bytes.data());
    const RunningUnitRecord back = RunningUnitRecord::Decode(bytes.data());
    EXPECT_EQ(back.Name, std::string(40, 'N'));
    EXPECT_EQ(back.Code, "12345678");
    EXPECT_EQ(back.CombinationOrder, -2);

    // A record from outside without any terminator reads each field within its own bytes.
    UnitBytes raw;
    raw.fill('X');
    raw[50] = 0x01;
    raw[51] = 0x01;
    const RunningUnitRecord damaged = RunningUnitRecord::Decode(raw.data());
    EXPECT_EQ(damaged.Name, std::string(40, 'X'));
    EXPECT_EQ(damaged.Code, std::string(8, 'X'));
    EXPECT_EQ(damaged.CombinationOrder, 0x0101);
}

}  // namespace
}  // namespace qv
