/*
 * Pins the byte layout of ConditionRecord: one test encodes known fields and looks them up in the
 * image, the other decodes an arbitrary image and encodes it again. Offsets are written out as
 * numbers, so a changed constant in the record fails here.
 */
#include "core/conditions/ConditionRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace qv {
namespace {

// Copies no terminator; the zero after the text comes from the record's zeroed arrays. The text
// must not be longer than the field.
template <std::size_t N>
void Put(std::array<char, N>& field, const std::string& text) {
    std::copy(text.begin(), text.end(), field.begin());
}

std::string At(const std::array<std::uint8_t, ConditionRecord::kSize>& image, std::size_t offset, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(image.data()) + offset, n);
}

TEST(ConditionRecordTest, FieldsLieWhereTheFileHasThem) {
    ConditionRecord r;
    Put(r.Condition, "A1>100");
    Put(r.SortExpression, "A2");
    Put(r.Direction, "J");
    Put(r.ResultName, "RESULT1");
    r.UnitsKept = -2;
    Put(r.Comment, "NOTE");
    std::array<std::uint8_t, ConditionRecord::kSize> image{};
    // Filled with a value other than zero, so the check of byte 1655 passes only if Encode wrote
    // the comment to its end.
    image.fill(0xEE);
    r.Encode(image.data());
    EXPECT_EQ(At(image, 0, 7), std::string("A1>100\0", 7));
    EXPECT_EQ(At(image, 1024, 3), std::string("A2\0", 3));
    EXPECT_EQ(At(image, 1536, 2), std::string("J\0", 2));
    EXPECT_EQ(At(image, 1538, 8), std::string("RESULT1\0", 8));
    EXPECT_EQ(At(image, 1552, 4), "\xFE\xFF\xFF\xFF");  // little-endian
    EXPECT_EQ(At(image, 1556, 5), std::string("NOTE\0", 5));
    EXPECT_EQ(image[1655], 0);  // every byte is written
}

TEST(ConditionRecordTest, AnImageReadAndWrittenAgainIsTheSameByteForByte) {
    std::array<std::uint8_t, ConditionRecord::kSize> image{};
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const ConditionRecord r = ConditionRecord::Decode(image.data());
    // Byte 1552 is (1552 * 7 + 3) mod 256 = 0x73, and each next byte is 7 more: 7A, 81, 88.
    EXPECT_EQ(r.UnitsKept, static_cast<std::int32_t>(0x88817A73u));  // bytes 1552..1555, little-endian
    std::array<std::uint8_t, ConditionRecord::kSize> again{};
    r.Encode(again.data());
    EXPECT_EQ(again, image);
}

}  // namespace
}  // namespace qv
