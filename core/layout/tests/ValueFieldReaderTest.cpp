// Value fields resolved once read the same bits as the general field reader, for every kind of
// field, width, sign, scale and place in the record.

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/layout/FieldValue.h"
#include "core/layout/ValueFieldReader.h"
#include "platform/text/RecordBytes.h"

namespace qv {
namespace {

// First and Last are byte positions counted from 1 with Last included, so a scaled field at 1 to 4
// covers the record's first four bytes, and First 0 stands for unset.
FieldDescriptor Field(std::uint8_t type, int decimals, int first, int last) {
    FieldDescriptor field;
    field.Type = type;
    field.Decimals = static_cast<std::int16_t>(decimals);
    field.First = static_cast<std::uint16_t>(first);
    field.Last = static_cast<std::uint16_t>(last);
    return field;
}

// Doubles are compared as bit patterns because == would hide what some cases look for: -0.0 equals
// 0.0, and a NaN does not equal even itself.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

TEST(ValueFieldReaderTest, EveryFieldReadsTheSameBitsAsTheGeneralReader) {
    constexpr std::size_t kLength = 80;
    struct Case {
        const char* what;
        FieldDescriptor field;
        std::int32_t scaled;  // stored at the field's first byte for a scaled field
        double number;        // stored there for every other field
    };
    // The fields that get a stored value do not overlap, so no later store spoils an earlier one.
    // The last six, whose bounds are unusable or whose 4 or 8 bytes would pass byte 80, receive
    // none.
    const Case cases[] = {
        {"scaled, 2 decimals", Field(kFieldScaled32, 2, 1, 4), 12345, 0},
        {"scaled, negative, unaligned", Field(kFieldScaled32, 2, 6, 9), -98765, 0},
        {"scaled, no decimals", Field(kFieldScaled32, 0, 10, 13), -7, 0},
        {"scaled, negative decimals stay undivided", Field(kFieldScaled32, -1, 14, 17), 130, 0},
        {"scaled, 7 decimals (division not exact)", Field(kFieldScaled32, 7, 18, 21), 1234567, 0},
        {"scaled, more decimals than the power table", Field(kFieldScaled32, 25, 22, 25), 3, 0},
        {"scaled, most negative", Field(kFieldScaled32, 3, 26, 29), std::numeric_limits<std::int32_t>::min(), 0},
        {"scaled, blank", Field(kFieldScaled32, 2, 30, 33), 0, 0},
        {"double, unaligned", Field(kFieldDouble, 2, 35, 42), 0, -1.005},
        {"double, negative zero", Field(kFieldDouble, 0, 43, 50), 0, -0.0},
        {"double, not a number", Field(kFieldDouble, 2, 51, 58), 0, std::numeric_limits<double>::quiet_NaN()},
        {"text field read as a double", Field(kFieldText, 0, 59, 66), 0, 1e300},
        {"double, blank", Field(kFieldDouble, 2, 67, 74), 0, 0.0},
        {"two bytes: a double would pass the end", Field(kFieldInt16, 0, 79, 80), 0, 0},
        {"last byte past the record", Field(kFieldScaled32, 2, 78, 81), 0, 0},
        {"scaled field's 4 bytes pass the record", Field(kFieldScaled32, 2, 78, 78), 0, 0},
        {"first byte unset", Field(kFieldDouble, 2, 0, 8), 0, 0},
        {"last before first", Field(kFieldDouble, 2, 9, 8), 0, 0},
        {"double's 8 bytes pass the end", Field(kFieldDouble, 2, 75, 80), 0, 0},
    };
    std::vector<FieldDescriptor> fields;
    // Bytes between and past the fields are not zero, so a misplaced read shows.
    std::vector<std::uint8_t> record(kLength);
    for (std::size_t b = 0; b < record.size(); ++b) record[b] = static_cast<std::uint8_t>(0x11 * (b % 7 + 1));
    for (const Case& c : cases) {
        fields.push_back(c.field);
        const bool scaled = c.field.Type == kFieldScaled32;
        // Skips the cases with nowhere to store. The test for First below 1 has to come before the
        // sum: with First 0 the unsigned 0 - 1 + 8 wraps to 7 and would pass as inside the record.
        // A scaled field at 78 gives 77 + 4 = 81, past 80, so it is skipped.
        if (c.field.First < 1 || c.field.Last < c.field.First || c.field.First - 1U + (scaled ? 4 : 8) > kLength) continue;
        std::uint8_t* at = record.data() + c.field.First - 1;
        if (scaled) {
            le::PutInt32(at, c.scaled);
        } else {
            le::PutDouble(at, c.number);
        }
    }

    const ValueFieldReader reader(fields, kLength);
    ASSERT_EQ(reader.Count(), fields.size());
    std::vector<double> sums(fields.size(), 0.0);
    std::vector<double> expected(fields.size(), 0.0);
    reader.AddTo(sums.data(), record, fields);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const double general = FieldValueAt(fields[i], record);
        EXPECT_EQ(Bits(reader.Value(i, record.data())), Bits(general));
        // The expected sum is formed by an addition too, not taken from the field itself: 0.0 +
        // -0.0 gives 0.0, whose bits differ from those of the negative zero that was read.
        expected[i] += general;
        EXPECT_EQ(Bits(sums[i]), Bits(expected[i]));
    }
    // Two readers could agree and both be wrong, so one value is checked against a known number:
    // 12345 with 2 decimals is 123.45.
    EXPECT_EQ(FieldValueAt(fields[0], record), 123.45) << "the fixture stores its values";
}

TEST(ValueFieldReaderTest, ARecordOfAnotherLengthIsReadByTheGeneralReader) {
    // Resolved for 16-byte records, the second field lies outside them; a 24-byte record holds it.
    const std::vector<FieldDescriptor> fields = {Field(kFieldScaled32, 2, 1, 4), Field(kFieldDouble, 2, 13, 20)};
    const ValueFieldReader reader(fields, 16);
    std::vector<std::uint8_t> longer(24, 0);
    le::PutInt32(longer.data(), 250);
    le::PutDouble(longer.data() + 12, 7.5);
    std::vector<double> sums(2, 0.0);
    reader.AddTo(sums.data(), longer, fields);
    EXPECT_EQ(sums[0], 2.5);
    EXPECT_EQ(sums[1], 7.5);

    // The span covers the first 16 bytes of the same buffer, and sums is not reset, so 250 with 2
    // decimals is added a second time: 2.5 + 2.5 = 5.0. The second field needs bytes 13 to 20 and
    // leaves its 7.5 unchanged.
    const std::span<const std::uint8_t> shorter(longer.data(), 16);
    reader.AddTo(sums.data(), shorter, fields);
    EXPECT_EQ(sums[0], 5.0);
    EXPECT_EQ(sums[1], 7.5) << "outside a 16-byte record the field adds nothing";
}

}  // namespace
}  // namespace qv
