// The aggregation program's block read: whole records only, not held to the header's count,
// scrambled files read plain, and the signature check.

#include "aggregation/core/store/RecordBlock.h"

#include <vector>

#include "core/store/tests/RecordFileFixture.h"

namespace qv {
namespace {

using test::kDataFolder;
using test::kTempFolder;
using test::Pattern;

constexpr int kLength = 24;
constexpr std::size_t kCountOffset = 13;
constexpr std::size_t kHeaderSize = 96;

class RecordBlockTest : public test::RecordFileFixture {
protected:
    // Reads k records from `first` into a buffer with one spare record of 0xEE after them;
    // returns what the read said, and the buffer in `out`.
    std::int32_t Block(std::string_view folder, std::int32_t first, std::int32_t k, std::vector<std::uint8_t>& out) {
        r_open file("V.DAT", folder, kAccessRead);
        out.assign(static_cast<std::size_t>(std::max(k, 0) + 1) * kLength, 0xEE);
        return RecordFileReadBlock(file, first, out.data(), k);
    }
    static std::vector<std::uint8_t> Slot(const std::vector<std::uint8_t>& buffer, int index) {
        return {buffer.begin() + index * kLength, buffer.begin() + (index + 1) * kLength};
    }
};

TEST_F(RecordBlockTest, ReadsWholeRecordsWhateverTheCount) {
    MakeFile(kTempFolder, "V.DAT", kLength, 5);
    const std::vector<std::uint8_t> zero(kLength, 0);
    const std::vector<std::uint8_t> spare(kLength, 0xEE);
    // The header says 3 records; 5 lie in the file, and half of a sixth.
    Patch(kTempFolder, "V.DAT", kCountOffset, test::Le32(3));
    std::string raw = Raw(kTempFolder, "V.DAT");
    raw.append(kLength / 2, 'x');
    PutRaw(kTempFolder, "V.DAT", raw);

    const struct {
        const char* what;
        std::int32_t first, k, read;
        int firstPattern;  // the pattern of the first record read
    } cases[] = {
        {"within the count", 1, 3, 3, 1},
        {"past the count", 2, 4, 4, 2},
        {"past the end of the file", 4, 4, 2, 4},
        {"beginning after the count", 5, 1, 1, 5},
        {"beginning at the half record", 6, 2, 0, 0},
        {"beginning after the end", 9, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> buffer;
        EXPECT_EQ(Block(kTempFolder, c.first, c.k, buffer), c.read);
        for (int i = 0; i < c.read; ++i) EXPECT_EQ(Slot(buffer, i), Pattern(kLength, c.firstPattern + i));
        for (int i = c.read; i < c.k; ++i) EXPECT_EQ(Slot(buffer, i), zero) << "no half record is passed on";
        EXPECT_EQ(Slot(buffer, c.k), spare) << "nothing past k records is written";
    }
}

TEST_F(RecordBlockTest, RefusedReadsGiveNothing) {
    MakeFile(kTempFolder, "V.DAT", kLength, 3);
    std::vector<std::uint8_t> buffer;
    EXPECT_EQ(Block(kTempFolder, 0, 2, buffer), 0);
    EXPECT_EQ(Block(kTempFolder, 1, 0, buffer), 0);
    EXPECT_EQ(Block(kTempFolder, -5, 2, buffer), 0);

    r_open closed;
    std::uint8_t bytes[kLength];
    EXPECT_EQ(RecordFileReadBlock(closed, 1, bytes, 1), 0);

    MakeFile(kTempFolder, "F.DAT", kLength, 3, 20);  // records with marks
    r_open flagged("F.DAT", kTempFolder, kAccessRead);
    ASSERT_TRUE(flagged.IsOpen());
    EXPECT_EQ(RecordFileReadBlock(flagged, 1, bytes, 1), 0);
}

TEST_F(RecordBlockTest, ScrambledRecordsArriveReadable) {
    MakeFile(kDataFolder, "V.DAT", kLength, 3);
    ASSERT_NE(Raw(kDataFolder, "V.DAT").substr(kHeaderSize, kLength),
              std::string(reinterpret_cast<const char*>(Pattern(kLength, 1).data()), kLength));
    std::vector<std::uint8_t> buffer;
    EXPECT_EQ(Block(kDataFolder, 1, 3, buffer), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Slot(buffer, i), Pattern(kLength, i + 1));
}

// The signature is judged where the file is opened: a block is never read from a file without it.
TEST_F(RecordBlockTest, AFileWithoutTheSignatureGivesNoBlock) {
    MakeFile(kTempFolder, "V.DAT", kLength, 1);
    Patch(kTempFolder, "V.DAT", 2, "KVLDATALIX");
    r_open other;
    EXPECT_EQ(other.Open("V.DAT", kTempFolder, kAccessRead), 0) << "the store refuses it";
    std::vector<std::uint8_t> buffer(kLength);
    EXPECT_EQ(RecordFileReadBlock(other, 1, buffer.data(), 1), 0);
}

}  // namespace
}  // namespace qv
