// Damaged uploads: seeded damage to the value files and the upload text file. No crash (the
// sanitizer build sees any overrun), and the record is either whole from the upload or exactly
// as it was.

#include <random>

#include "tables/upload/UnitValueFile.h"
#include "tables/upload/UploadReader.h"
#include "tables/upload/tests/UploadFixture.h"

namespace qv {
namespace {

using test::kUpload;

class UploadFuzzTest : public test::UploadFixture {};

// Each round damages one of the two value files and reads it twice: alone through
// ReadUnitValueFile, then as part of the whole upload.
TEST_F(UploadFuzzTest, DamagedValueFiles) {
    WriteValues("U.03A", 4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    WriteValues("U.03C", 2, 2, {1, 2, 3, 4});
    const std::string validA = machine.ReadFile("C:\\UP\\U.03A");
    const std::string validC = machine.ReadFile("C:\\UP\\U.03C");
    const std::uint8_t nan[] = {0, 0, 0, 0, 0, 0, 0xF8, 0x7F};
    const std::int32_t absurd[] = {0, 1, -1, 3, 4, 5, 16000, 16001, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000)};
    // The fixed seed repeats the same rounds on each run of a build, so the round number in a
    // failure message leads back to the same damage.
    std::mt19937 random(4105);
    for (int round = 0; round < 600; ++round) {
        std::string bytes = random() % 2 ? validA : validC;
        auto* raw = reinterpret_cast<std::uint8_t*>(bytes.data());
        const auto pick = [&](std::size_t bound) { return static_cast<std::size_t>(random() % bound); };
        switch (random() % 5) {
        // Rows and columns are user integers 2 and 3, reached here by counting back in fours from
        // byte 96, where the values begin: offsets 88 and 84.
        case 0: le::PutInt32(raw + 96 - 4 * (2 + pick(2)), absurd[pick(std::size(absurd))]); break;
        case 1: bytes.resize(pick(bytes.size())); break;
        case 2: le::PutU16(raw + 17, static_cast<std::uint16_t>(absurd[pick(std::size(absurd))])); break;
        case 3: le::PutInt32(raw + 13, absurd[pick(std::size(absurd))]); break;
        default:
            // 104 is the 96 bytes before the values plus one whole value; anything shorter would
            // give pick a bound of 0, and a remainder by 0 is undefined.
            if (bytes.size() >= 104) std::memcpy(raw + 96 + 8 * pick((bytes.size() - 96) / 8), nan, 8);
        }
        // The target does not depend on which file the bytes came from, so the 2 x 2 file may also
        // be read as table A, a sound file of the wrong size.
        const bool isA = bytes.size() >= 100 && round % 2 == 0;
        machine.WriteFile(isA ? "C:\\UP\\U.03A" : "C:\\UP\\U.03C", bytes);
        UnitValues values;
        const ValueFileState state = ReadUnitValueFile(isA ? "U.03A" : "U.03C", kUpload, values);
        if (state == ValueFileState::Read) {
            EXPECT_EQ(values.Values.size(), static_cast<std::size_t>(values.Rows) * values.Columns) << round;
            EXPECT_LE(values.Values.size(), static_cast<std::size_t>(kMaxUploadValues)) << round;
        }
        // Taken anew in each round, because a round that ends in Read has changed the record.
        const std::vector<std::uint8_t> before = record;
        NoProgress none;
        const UploadRead read = ReadUploadIntoRecord(kUpload, "U.03Z", fields, record, none);
        if (read.Result != UploadReadResult::Read) {
            EXPECT_EQ(record, before) << round;
        }
        machine.WriteFile("C:\\UP\\U.03A", validA);
        machine.WriteFile("C:\\UP\\U.03C", validC);
    }
}

TEST_F(UploadFuzzTest, DamagedUploadTextFiles) {
    std::mt19937 random(4106);
    // The zero byte is built by count, since the literal "\0" would convert to an empty string.
    const std::string pieces[] = {"11010501", " ", "\r\n", "\n", std::string(5000, 'C'), Gb("某厂"), "\xB1",
                                  std::string(1, '\0'), "ab"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // Zero to five pieces are joined, so the empty file occurs too.
        for (int n = static_cast<int>(random() % 6); n > 0; --n) text += pieces[random() % std::size(pieces)];
        machine.WriteFile("C:\\UP\\U.03Z", text);
        std::string code;
        const bool same = UploadIsFromUnit(kUpload, "U.03Z", "11010501", code) == UploadSender::Unit;
        EXPECT_LE(code.size(), 49u) << round;
        if (same) EXPECT_EQ(text::UpperCase(code), "11010501") << round;
    }
}

}  // namespace
}  // namespace qv
