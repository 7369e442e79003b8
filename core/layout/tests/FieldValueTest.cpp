// Field values: the system's rounding, scaled integers, and values that do not fit.

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/layout/FieldValue.h"
#include "platform/text/RecordBytes.h"

namespace qv {
namespace {

// Z1 (text, 3), a scaled field with `decimals`, a double with `decimals`, another text.
std::vector<FieldDescriptor> Layout(int decimals) {
    // Positions count from 1 and both ends belong to the field, so the next field starts at Last +
    // 1. A text takes one byte more than its width, which puts the fields at bytes 1..4, 5..8,
    // 9..16 and 17..19; the scaled field therefore begins at offset 4 of the record's data.
    std::vector<FieldDescriptor> fields(4);
    const int types[] = {kFieldText, kFieldScaled32, kFieldDouble, kFieldText};
    const int widths[] = {3, 12, 12, 2};
    std::uint16_t position = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i].Type = static_cast<std::uint8_t>(types[i]);
        fields[i].Width = static_cast<std::int16_t>(widths[i]);
        fields[i].Decimals = static_cast<std::int16_t>(i == 1 || i == 2 ? decimals : 0);
        fields[i].First = static_cast<std::uint16_t>(position + 1);
        position = static_cast<std::uint16_t>(position + FieldByteCount(types[i], widths[i]));
        fields[i].Last = position;
    }
    return fields;  // 4 + 4 + 8 + 3 = 19 bytes
}

// Field numbers count from 1, so these two name fields[1] and fields[2], the ones Layout gives
// decimals.
constexpr int kScaled = 2;
constexpr int kDouble = 3;

TEST(FieldValueTest, ValuesAreRoundedHalfUpAsTheSystemRoundsThem) {
    struct Case {
        int field;
        int decimals;
        double value;
        double stored;       // as GetFieldValue gives it back
        std::int32_t raw;    // the scaled integer (scaled fields only)
    };
    // The rule is floor(value * 10^d + 0.5001) / 10^d. For 1.005 with 2 decimals, 100.4999... +
    // 0.5001 passes 101 and gives 1.01. For -2.5 with 0 decimals, -1.9999 has the floor -2. For
    // 125 with -1, 12.5 + 0.5001 has the floor 13, and 13 / 0.1 is 130.
    const Case cases[] = {
        {kDouble, 2, 1.005, 1.01, 0},        // 1.005 is 1.00499999... in binary
        {kDouble, 2, 2.675, 2.68, 0},
        {kScaled, 0, -2.5, -2.0, -2},        // halves go up, also below zero
        {kScaled, 0, -2.6, -3.0, -3},
        {kScaled, 2, 1.005, 1.01, 101},
        {kScaled, 2, 123.45, 123.45, 12345},
        {kScaled, 3, -0.0005, 0.0, 0},
        {kDouble, 0, 2.4999, 3.0, 0},        // the formula as it stands: 0.4999 + 0.5001 reaches 1
        {kDouble, 0, 2.4998, 2.0, 0},
        {kScaled, -1, 125.0, 130.0, 130},    // negative decimals round to tens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.decimals << " " << c.value);
        const auto fields = Layout(c.decimals);
        // A known fill in every byte lets the checks below see a write that runs over either end
        // of the field.
        std::vector<std::uint8_t> record(19, 0xAA);
        ASSERT_EQ(SetFieldValue(c.field, c.value, fields, record), 1);
        EXPECT_DOUBLE_EQ(GetFieldValue(c.field, fields, record), c.stored);
        if (c.field == kScaled) {
            // The raw integer is checked too, because a store and a read that err the same way
            // would still agree with each other.
            EXPECT_EQ(le::GetInt32(record.data() + 4), c.raw);
        }
        EXPECT_EQ(record[3], 0xAA) << "the field before is untouched";
        EXPECT_EQ(record[16], 0xAA) << "the field after is untouched";
    }
}

TEST(FieldValueTest, StoredValuesAreTheSameAsWithPowersComputedEachTime) {
    // The stored bytes as they were when every store computed 10^d with pow, over generated
    // values and every decimals a field may carry.
    const auto byPow = [](double value, int d) {
        const double scale = std::pow(10.0, d);
        return std::floor(value * scale + 0.5001) / scale;
    };
    // A fixed seed gives the same values on every run; the unsigned product below wraps, which is
    // well defined.
    std::uint64_t seed = 20040301;
    for (int d = -3; d <= 25; ++d) {
        // Compared exactly and not within a tolerance, since a difference in the last bit could
        // move a floor across an integer.
        EXPECT_EQ(PowerOfTen(d), std::pow(10.0, d)) << d;
        for (int i = 0; i < 2000; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // The shift leaves 44 bits, so the signed cast cannot turn negative. Values run from 0
            // to 1999999999 before the division by 10^0 to 10^6.
            const double value = static_cast<double>(static_cast<std::int64_t>(seed >> 20) % 2000000000) /
                                 PowerOfTen(static_cast<int>(seed % 7));
            const double expected = byPow(value, d);
            EXPECT_EQ(RoundToDecimals(value, d), expected) << value << " " << d;
            const auto fields = Layout(d);
            std::vector<std::uint8_t> record(19, 0);
            // A scaled store rounds twice: first to the field's decimals, then to an integer after
            // scaling. 1.005 with d = 2 becomes 1.01 and then 101. With d of 0 or less nothing is
            // scaled, and the field holds the rounded value itself.
            const double scaled = std::floor((d > 0 ? expected * std::pow(10.0, d) : expected) + 0.5001);
            // The range is tested while the number is still a double, because casting one outside
            // int32 is undefined.
            const bool fits = std::isfinite(scaled) && scaled >= std::numeric_limits<std::int32_t>::min() &&
                              scaled <= std::numeric_limits<std::int32_t>::max();
            ASSERT_EQ(SetFieldValue(kScaled, value, fields, record), fits ? 1 : 0) << value << " " << d;
            if (fits) {
                EXPECT_EQ(le::GetInt32(record.data() + 4), static_cast<std::int32_t>(scaled)) << value << " " << d;
            }
        }
    }
}

TEST(FieldValueTest, AScaledFieldHolding12345WithTwoDecimalsReads123_45) {
    const auto fields = Layout(2);
    std::vector<std::uint8_t> record(19, 0);
    // Put straight into the bytes, so the read is tested without SetFieldValue: 12345 / 10^2 is
    // 123.45.
    le::PutInt32(record.data() + 4, 12345);
    EXPECT_DOUBLE_EQ(GetFieldValue(kScaled, fields, record), 123.45);
}

TEST(FieldValueTest, ValuesThatDoNotFitAreRefusedNotWrapped) {
    struct Case {
        int field;
        int decimals;
        double value;
        int result;
    };
    // Doubles hold both limits exactly, so max + 1 is 2147483648 with no integer overflow.
    const double max = std::numeric_limits<std::int32_t>::max();
    const double min = std::numeric_limits<std::int32_t>::min();
    // 21474836.47 with 2 decimals scales to 2147483647, the largest int32, and 21474836.48 to one
    // more. 5000 with 6 decimals would need 5000000000.
    const Case cases[] = {
        {kScaled, 0, max, 1},
        {kScaled, 0, max + 1, 0},
        {kScaled, 0, min, 1},
        {kScaled, 0, min - 1, 0},
        {kScaled, 2, 21474836.47, 1},
        {kScaled, 2, 21474836.48, 0},
        {kScaled, 6, 5000.0, 0},
        {kScaled, 0, std::nan(""), 0},
        {kDouble, 2, std::numeric_limits<double>::infinity(), 0},
        {kDouble, 6, 1e305, 0},  // overflows when scaled for rounding
        {1, 0, 1.0, 0},          // a 4-byte text field cannot hold a double
        {0, 0, 1.0, 0},
        {5, 0, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.decimals << " " << c.value);
        const auto fields = Layout(c.decimals);
        std::vector<std::uint8_t> record(19, 0x55);
        const std::vector<std::uint8_t> before = record;
        EXPECT_EQ(SetFieldValue(c.field, c.value, fields, record), c.result);
        // A refused value must leave the whole record as it was, not only the field.
        if (c.result == 0) {
            EXPECT_EQ(record, before);
        }
    }
}

TEST(FieldValueTest, FieldsOutsideTheRecordReadAsZero) {
    const auto fields = Layout(0);
    // Ten bytes hold the text and the scaled field, but the double needs bytes 9..16, so it reads
    // as 0 and refuses a store.
    std::vector<std::uint8_t> shortRecord(10, 0x11);
    EXPECT_EQ(GetFieldValue(kDouble, fields, shortRecord), 0.0);
    EXPECT_EQ(SetFieldValue(kDouble, 1.0, fields, shortRecord), 0);
    EXPECT_EQ(GetFieldValue(9, fields, shortRecord), 0.0);
    EXPECT_NE(GetFieldValue(kScaled, fields, shortRecord), 0.0) << "bytes 5..8 lie inside";
}

}  // namespace
}  // namespace qv
