/*
 * Checks how a retrieval's settings travel in the .JTJ file beside its result. The first tests
 * work on the bare byte image: Sample() is encoded, its bytes are read at fixed offsets, then
 * damaged and decoded again, and the decoder must refuse or return terminated texts. The fixture
 * test goes through the DATA folder of the current task, where the settings file is found from the
 * result's name.
 */
#include "tables/retrieval/ResultSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/context/TaskContext.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "testing/MachineRoot.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

// The texts are short enough for their arrays, zero included. The four bytes of UnitsKept all
// differ, so a swapped or shifted byte order shows up in the comparison.
ConditionRecord Sample() {
    ConditionRecord r;
    std::strcpy(r.Condition.data(), "A(1,1)>0");
    std::strcpy(r.SortExpression.data(), "Z1");
    std::strcpy(r.Direction.data(), "J");
    std::strcpy(r.ResultName.data(), "RESULT.04C");
    r.UnitsKept = 0x01020304;
    std::strcpy(r.Comment.data(), "NOTE");
    return r;
}

TEST(ResultSettingsLayoutTest, FieldsStandWhereTheSettingsFileHasThem) {
    std::uint8_t image[ConditionRecord::kSize];
    EncodeResultSettings(Sample(), image);
    EXPECT_STREQ(reinterpret_cast<char*>(image), "A(1,1)>0");
    EXPECT_STREQ(reinterpret_cast<char*>(image + 1024), "Z1");
    EXPECT_STREQ(reinterpret_cast<char*>(image + 1536), "J");
    // Ten characters go in as RESULT.04C, but the image holds the stem without its extension,
    // which is why decoding gives back RESULT too.
    EXPECT_STREQ(reinterpret_cast<char*>(image + 1538), "RESULT");
    // The number starts at an odd offset, right after the 13 bytes of the stem (1538 + 13 = 1551),
    // so it is read bytewise rather than through an int pointer.
    EXPECT_EQ(le::GetInt32(image + 1551), 0x01020304);
    EXPECT_STREQ(reinterpret_cast<char*>(image + 1555), "NOTE");

    const std::optional<ConditionRecord> back = DecodeResultSettings(image);
    ASSERT_TRUE(back.has_value());
    EXPECT_STREQ(back->ResultName.data(), "RESULT");
    EXPECT_EQ(back->UnitsKept, 0x01020304);
    EXPECT_STREQ(back->Comment.data(), "NOTE");
}

TEST(ResultSettingsLayoutTest, DamagedImagesAreRefused) {
    struct Case {
        const char* what;
        std::size_t from;
        std::size_t to;
        std::uint8_t fill;
    };
    // The first five cases fill a whole field so that no zero is left in it; the direction is
    // filled with S, a valid letter, so the missing zero alone must refuse it. The last case
    // changes one byte and keeps the zero, so there the letter X is the reason.
    for (const Case& c : {Case{"condition", 0, 1024, 'A'}, Case{"sort", 1024, 1536, 'B'},
                          Case{"direction", 1536, 1538, 'S'}, Case{"stem", 1538, 1551, 'C'},
                          Case{"comment", 1555, 1655, 'D'}, Case{"direction letter", 1536, 1537, 'X'}}) {
        SCOPED_TRACE(c.what);
        std::uint8_t image[ConditionRecord::kSize];
        EncodeResultSettings(Sample(), image);
        std::memset(image + c.from, c.fill, c.to - c.from);
        EXPECT_FALSE(DecodeResultSettings(image).has_value());
    }
}

TEST(ResultSettingsLayoutTest, RandomDamageNeverReadsPastTheImage) {
    std::mt19937 random(20);
    for (int round = 0; round < 2000; ++round) {
        std::uint8_t image[ConditionRecord::kSize];
        EncodeResultSettings(Sample(), image);
        // Between 1 and 40 random writes hit the image, depending on the round; two may land on
        // the same byte.
        for (int k = 0; k < 1 + round % 40; ++k) {
            image[random() % ConditionRecord::kSize] = static_cast<std::uint8_t>(random());
        }
        if (const std::optional<ConditionRecord> r = DecodeResultSettings(image)) {
            // strnlen returns the full array size when it finds no zero, so a smaller value proves
            // that the text ends inside its array.
            EXPECT_LT(::strnlen(r->ResultName.data(), r->ResultName.size()), r->ResultName.size());
            EXPECT_LT(::strnlen(r->Comment.data(), r->Comment.size()), r->Comment.size());
        }
    }
}

class ResultSettingsFileTest : public test::MachineRootTest {
protected:
    void SetUp() override { test::MakeUnitTaskCurrent(3); }
};

TEST_F(ResultSettingsFileTest, WrittenSettingsReadBackAndForeignFilesAreIgnored) {
    const std::string& data = Context().DataFolder;
    ASSERT_TRUE(WriteResultSettings(data, "RESULT.04C", Sample()));
    std::optional<ConditionRecord> read = ReadResultSettings(data, "RESULT.04C");
    ASSERT_TRUE(read.has_value());
    EXPECT_STREQ(read->Condition.data(), "A(1,1)>0");
    EXPECT_STREQ(read->Direction.data(), "J");

    // Another record length, or texts without their zero: nothing is offered.
    test::WriteRecordBytes(data, "SHORT.JTJ", 100, {std::vector<std::uint8_t>(100, 0)});
    // The lookup swaps the extension: SHORT.04C leads to the SHORT.JTJ written above.
    EXPECT_FALSE(ReadResultSettings(data, "SHORT.04C").has_value());
    test::WriteRecordBytes(data, "FULL.JTJ", ConditionRecord::kSize,
                           {std::vector<std::uint8_t>(ConditionRecord::kSize, 'Q')});
    EXPECT_FALSE(ReadResultSettings(data, "FULL.04C").has_value());
    EXPECT_FALSE(ReadResultSettings(data, "NONE.04C").has_value());
}

}  // namespace
}  // namespace qv
