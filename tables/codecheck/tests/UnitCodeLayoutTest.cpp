// Where the code fields stand: offsets, refused structures, texts cut on a character boundary
// without touching the bytes around the field, and the descriptors the evaluator reads.

#include "tables/codecheck/UnitCodeLayout.h"

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {

// Every field is named "F", so any other name a descriptor shows has to come from the layout and
// not from the record.
CodeStructureRecord Field(int width, int enumerable = 0) {
    CodeStructureRecord field;
    field.Name = "F";
    field.Width = static_cast<std::int16_t>(width);
    field.EnumerableDigits = static_cast<std::int16_t>(enumerable);
    return field;
}

TEST(UnitCodeLayoutTest, OffsetsAndStates) {
    const UnitCodeLayout layout({Field(6, 6), Field(20), Field(2, 2)});
    ASSERT_EQ(layout.State(), UnitCodeLayoutState::Ready);
    // Each field takes its width plus one terminating byte: 0, then 0+6+1 = 7, then 7+20+1 = 28,
    // and the code part ends at 28+2+1 = 31.
    EXPECT_EQ(layout.Offset(1), 0);
    EXPECT_EQ(layout.Offset(2), 7);
    EXPECT_EQ(layout.Offset(3), 28);
    EXPECT_EQ(layout.CodeBytes(), 31);

    struct Case {
        std::vector<CodeStructureRecord> fields;
        UnitCodeLayoutState state;
    };
    // 40 fields is the largest accepted count and 41 the first refused. Three widths of 32000 are
    // each valid alone, so that case is refused for the sum.
    const std::vector<Case> cases = {
        {{}, UnitCodeLayoutState::NoFields},
        {std::vector<CodeStructureRecord>(40, Field(1)), UnitCodeLayoutState::Ready},
        {std::vector<CodeStructureRecord>(41, Field(1)), UnitCodeLayoutState::TooManyFields},
        {{Field(6), Field(0)}, UnitCodeLayoutState::BadWidth},
        {{Field(6), Field(-5)}, UnitCodeLayoutState::BadWidth},
        {std::vector<CodeStructureRecord>(3, Field(32000)), UnitCodeLayoutState::TooLong},
    };
    for (const Case& c : cases) {
        const UnitCodeLayout refused(c.fields);
        EXPECT_EQ(refused.State(), c.state) << c.fields.size();
        if (c.state != UnitCodeLayoutState::Ready) {
            EXPECT_EQ(refused.CodeBytes(), 0);
        }
    }
}

TEST(UnitCodeLayoutTest, FullEnumerationComparesTheLowBytes) {
    // Only the low bytes of width and enumerable digits are compared: 0x102 and 0x202 differ but
    // both end in 02, so field 3 counts as fully enumerable.
    const UnitCodeLayout layout({Field(6, 6), Field(6, 2), Field(0x102, 0x202), Field(8, 0)});
    EXPECT_TRUE(layout.FullyEnumerable(1));
    EXPECT_FALSE(layout.FullyEnumerable(2));
    EXPECT_TRUE(layout.FullyEnumerable(3));
    EXPECT_FALSE(layout.FullyEnumerable(4));
}

TEST(UnitCodeLayoutTest, TextsStayInsideTheirFieldAndCutOnCharacterBoundaries) {
    const UnitCodeLayout layout({Field(4), Field(5)});
    // The code part is 4+1+5+1 = 11 bytes. The three 0xEE bytes behind it show whether a write
    // runs past the end.
    std::vector<std::uint8_t> record(layout.CodeBytes() + 3, 0xEE);
    layout.SetText(record, 1, "ABCDEFG");
    layout.SetText(record, 2, "A" + Gb("中文字"));  // 1 + 6 bytes into 5: the third character goes
    EXPECT_EQ(layout.Text(record, 1), "ABCD");
    EXPECT_EQ(layout.Text(record, 2), "A" + Gb("中文"));
    EXPECT_EQ(record[4], 0) << "the terminating byte";
    EXPECT_EQ(record[10], 0);
    EXPECT_EQ(record[11], 0xEE) << "the bytes behind the code part are kept";

    // A field without its zero is read to its width; a record too short gives nothing.
    std::vector<std::uint8_t> full(layout.CodeBytes(), 'X');
    EXPECT_EQ(layout.Text(full, 1), "XXXX");
    std::vector<std::uint8_t> shortRecord(3, 'Y');
    // Field 1 spans bytes 0 to 3 but the record has three, so the bytes present are returned.
    // Field 2 would start at 5, so reading gives an empty text and writing changes nothing.
    EXPECT_EQ(layout.Text(shortRecord, 1), "YYY");
    EXPECT_EQ(layout.Text(shortRecord, 2), "");
    layout.SetText(shortRecord, 2, "Q");
    EXPECT_EQ(shortRecord, std::vector<std::uint8_t>(3, 'Y'));
}

TEST(UnitCodeLayoutTest, DescriptorsAreTextFieldsAtTheOffsets) {
    const UnitCodeLayout layout({Field(6), Field(20)});
    const std::vector<FieldDescriptor> fields = layout.Descriptors();
    ASSERT_EQ(fields.size(), 2U);
    EXPECT_EQ(fields[1].NameText(), "Z2");
    EXPECT_EQ(fields[1].Type, kFieldText);
    EXPECT_EQ(fields[1].Width, 20);
    // First is the offset plus one, 7+1 = 8, and Last is First plus the width, 8+20 = 28.
    EXPECT_EQ(fields[1].First, 8);
    EXPECT_EQ(fields[1].Last, 28);
    EXPECT_TRUE(UnitCodeLayout({Field(6), Field(0)}).Descriptors().empty());
}

}  // namespace
}  // namespace qv
