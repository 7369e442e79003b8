// Damaged record files, made here from a valid one, replayed through the open and every read.
// The buffers are exactly as large as the header promises, so the sanitizer build sees any
// read or write out of bounds.

#include <climits>
#include <functional>
#include <optional>
#include <random>

#include "core/store/tests/RecordFileFixture.h"
#include "testing/DamagedFiles.h"
#include "testing/SampleSize.h"

namespace qv {
namespace {

using test::kTempFolder;
using test::Le16;
using test::Le32;
using test::Pattern;

constexpr int kLength = 16;  // text(5) + int16 + double
constexpr int kRecords = 6;

class RecordFileDamageTest : public test::RecordFileFixture {
protected:
    // The bytes of a valid file with three fields and six records.
    std::string ValidFile(int typeCode) {
        FieldDescriptor fields[3];
        fields[0].SetName("NAME");
        fields[0].Type = kFieldText;
        fields[0].Width = 5;
        fields[1].SetName("NUM");
        fields[1].Type = kFieldInt16;
        fields[2].SetName("VAL");
        fields[2].Type = kFieldDouble;
        {
            r_open file("VALID.DAT", kModeCreate, kRecordVersion, typeCode, kLength, kTempFolder);
            EXPECT_EQ(file.WriteFields(3, fields), 1);
            file.SetTitle("VALID");
            for (int n = 1; n <= kRecords; ++n) {
                EXPECT_EQ(file.WriteRecord(n, Pattern(kLength, n).data()), kLength);
            }
        }
        return Raw(kTempFolder, "VALID.DAT");
    }

    // Opens the bytes read-only and for update; `opens` (for reading) is checked when given. A
    // file `cut` inside its records opens for reading only; an open refused writes nothing.
    void Replay(const std::string& bytes, std::optional<bool> opens, bool cut = false) {
        for (int access : {kAccessRead, kAccessUpdate}) {
            PutRaw(kTempFolder, "CASE.DAT", bytes);
            r_open file("CASE.DAT", kTempFolder, access);
            if (opens) {
                EXPECT_EQ(file.IsOpen(), *opens && (access == kAccessRead || !cut)) << "access " << access;
            }
            if (file.IsOpen()) {
                if (opens) {
                    EXPECT_EQ(file.HoldsItsRecords(), !cut);
                }
                Exercise(file, access == kAccessUpdate);
            } else {
                EXPECT_EQ(file.RecordLength(), 0);
                EXPECT_EQ(file.RecordCount(), 0);
                file.Close();
                EXPECT_EQ(Raw(kTempFolder, "CASE.DAT"), bytes) << "access " << access;
            }
        }
    }

    // Every operation on a damaged file, inside and outside its records: what it answers is
    // not asked here (the reads' results are discarded), only that it stays inside the file.
    static void Exercise(r_open& file, bool update) {
        const RecordFileHeader& h = file.Header();
        ASSERT_GT(h.RecordLength, 0);
        ASSERT_GE(h.RecordCount, 0);
        ASSERT_GE(h.FieldCount, 0);
        ASSERT_EQ(h.DataOffset, kRecordHeaderSize + kFieldDescriptorSize * h.FieldCount);
        const int length = file.RecordLength();
        const std::int32_t count = file.RecordCount();
        std::vector<std::int32_t> numbers = {INT_MIN, -1, 0, 1, 2, count, INT_MAX};
        if (count < INT_MAX) {
            numbers.push_back(count + 1);
        }
        for (std::int32_t n : numbers) {
            std::vector<std::uint8_t> record(length);
            (void)file.ReadRecord(n, record.data());
            std::vector<std::uint8_t> many(static_cast<std::size_t>(length) * 8);
            (void)file.ReadRecords(n, many.data(), 8);
            const struct {
                int from, to;
            } parts[] = {{1, length}, {length, length}, {1, 1}, {std::max(1, length - 6), length}};
            for (const auto& p : parts) {
                std::vector<std::uint8_t> part(p.to - p.from + 1);
                (void)file.ReadPart(static_cast<std::uint16_t>(p.from), static_cast<std::uint16_t>(p.to),
                              part.data(), n);
            }
        }
        // Fields: every field with bytes lies in the record, so reading it from a record
        // buffer stays inside it.
        std::vector<FieldDescriptor> fields(static_cast<std::size_t>(file.FieldCount()));
        if (!fields.empty()) {
            EXPECT_EQ(file.ReadFields(fields.data()), file.FieldCount());
        }
        std::vector<std::uint8_t> record(length);
        (void)file.ReadRecord(1, record.data());
        unsigned sum = 0;
        for (const FieldDescriptor& f : fields) {
            const int bytes = FieldByteCount(f.Type, f.Width);
            if (bytes == 0) {
                continue;
            }
            ASSERT_GE(f.First, 1);
            ASSERT_LE(f.First + bytes - 1, length);
            for (int i = 0; i < bytes; ++i) {
                sum += record[f.First - 1 + i];
            }
        }
        (void)sum;
        FieldDescriptor field;
        for (int k : {-1, 0, 1, file.FieldCount(), file.FieldCount() + 1}) {
            (void)file.ReadField(k, field);
        }
        std::string title;
        (void)file.GetTitle(title);
        EXPECT_LE(title.size(), 30u);
        for (int n = 0; n <= 6; ++n) {
            file.GetUserInt(n);
        }
        if (update) {
            // Moves on a file shorter than its count fail on the first short read.
            file.DeleteRecord(1);
            file.InsertRecord(1);
        }
    }
};

std::string Put(std::string bytes, std::size_t offset, const std::string& value) {
    if (bytes.size() < offset + value.size()) {
        bytes.resize(offset + value.size());
    }
    bytes.replace(offset, value.size(), value);
    return bytes;
}

// Offsets of descriptor k (from 1) and its first and last byte.
constexpr std::size_t Descriptor(int k) { return 96 + 32 * (k - 1); }

TEST_F(RecordFileDamageTest, CorpusOfDamagedHeaders) {
    const std::string valid = ValidFile(kTypePlain);
    ASSERT_EQ(valid.size(), 96u + 96 + kRecords * kLength);
    const std::string bare = [&] {
        // No fields: header then records.
        std::string b = Put(valid, 19, Le16(0));
        b = Put(b, 21, Le32(96));
        return b.erase(96, 96);
    }();
    const struct {
        const char* name;
        std::string bytes;
        std::optional<bool> opens;
        bool cut = false;
    } corpus[] = {
        {"valid", valid, true},
        {"valid without fields", bare, true},
        {"empty file", "", false},
        {"1 byte", valid.substr(0, 1), false},
        {"12 bytes", valid.substr(0, 12), false},
        {"95 bytes", valid.substr(0, 95), false},
        {"header only", valid.substr(0, 96), false},
        {"descriptors cut", valid.substr(0, 96 + 40), false},
        {"no records behind a count of 6", valid.substr(0, 96 + 96), true, true},
        {"half a record", valid.substr(0, 96 + 96 + 8), true, true},
        {"record length 0", Put(valid, 17, Le16(0)), false},
        {"record length 1 under fields", Put(valid, 17, Le16(1)), false},
        {"record length 65535 without fields", Put(bare, 17, Le16(65535)), true, true},
        {"record length 1 without fields", Put(bare, 17, Le16(1)), true},
        {"second record length differs", Put(valid, 68, Le32(-7)), true},
        {"record count -1", Put(valid, 13, Le32(-1)), false},
        {"record count INT_MIN", Put(valid, 13, Le32(INT_MIN)), false},
        {"record count INT_MAX", Put(valid, 13, Le32(INT_MAX)), true, true},
        {"record count 1000000", Put(valid, 13, Le32(1000000)), true, true},
        {"huge count, long records", Put(Put(bare, 13, Le32(INT_MAX)), 17, Le16(65535)), true, true},
        {"field count -1", Put(valid, 19, Le16(-1)), false},
        {"field count -1, offset 64", Put(Put(valid, 19, Le16(-1)), 21, Le32(64)), false},
        {"field count 32767, offset matching", Put(Put(valid, 19, Le16(32767)), 21, Le32(96 + 32 * 32767)), false},
        {"field count 4, offset matching", Put(Put(valid, 19, Le16(4)), 21, Le32(96 + 128)), std::nullopt},
        {"field count 2, offset matching", Put(Put(valid, 19, Le16(2)), 21, Le32(96 + 64)), true},
        {"data offset + 1", Put(valid, 21, Le32(96 + 96 + 1)), false},
        {"data offset 0", Put(valid, 21, Le32(0)), false},
        {"data offset -1", Put(valid, 21, Le32(-1)), false},
        {"data offset INT_MAX", Put(valid, 21, Le32(INT_MAX)), false},
        {"last byte past the record", Put(valid, Descriptor(3) + 18, Le16(kLength + 1)), false},
        {"first byte 0", Put(valid, Descriptor(1) + 16, Le16(0)), false},
        {"first byte after last", Put(valid, Descriptor(2) + 16, Le16(9)), false},
        {"double shorter than 8 bytes", Put(valid, Descriptor(3) + 18, Le16(9)), false},
        {"first byte 65535", Put(valid, Descriptor(3) + 16, Le16(65535)), false},
        {"text wider than the record", Put(valid, Descriptor(1) + 12, Le16(400)), false},
        {"unknown type, positions anywhere",
         Put(Put(Put(valid, Descriptor(2) + 11, std::string(1, '\x63')), Descriptor(2) + 16, Le16(0)),
             Descriptor(2) + 18, Le16(60000)),
         true},
        {"text of negative width", Put(valid, Descriptor(1) + 12, Le16(-1)), true},
        {"file type 0", Put(valid, 0, Le16(0)), true},
        {"file type -5", Put(valid, 0, Le16(-5)), true},
        {"flagged over plain records", Put(valid, 0, Le16(2)), true, true},
        {"file type 32767", Put(valid, 0, Le16(32767)), true, true},
        {"signature damaged", Put(valid, 2, std::string(10, '\xFF')), false},
        {"one byte of the signature changed", Put(valid, 11, "b"), false},
        {"signature in lower case", Put(valid, 2, "kvldatalib"), false},
        {"title without terminator", Put(valid, 27, std::string(30, 'T')), true},
        {"version without terminator", Put(valid, 57, std::string(11, 'V')), true},
        {"negative key outside DATA", Put(valid, 72, Le32(-123456789)), true},
        {"key INT_MIN outside DATA", Put(valid, 72, Le32(INT_MIN)), true},
    };
    for (const auto& c : corpus) {
        SCOPED_TRACE(c.name);
        Replay(c.bytes, c.opens, c.cut);
    }
    // Flagged files from the same header damage.
    const std::string flagged = ValidFile(20);
    const struct {
        std::string bytes;
        bool cut;
    } flaggedCases[] = {{flagged, false},
                        {Put(flagged, 13, Le32(1000000)), true},
                        {flagged.substr(0, 96 + 96 + 5), true},
                        {Put(flagged, 0, Le16(1)), false}};
    for (const auto& c : flaggedCases) {
        Replay(c.bytes, true, c.cut);
    }
}

// A file cut short behind a count of six (a copy interrupted, a floppy read short) keeps the
// count its header gives, so the readers that take a file whole see that records are missing
// and refuse it with their message; what the file does not hold is never read as a record: a
// block read gives the whole records there are, a record past them fails and reads as zeros,
// and a read-only open leaves the file as it was.
TEST_F(RecordFileDamageTest, RecordsPastTheEndOfAFileCutShortAreNeverRead) {
    const std::string valid = ValidFile(kTypePlain);
    const std::size_t data = 96 + 96;
    const struct {
        const char* name;
        std::size_t size;
        std::int32_t whole;
    } cases[] = {
        {"no records", data, 0},
        {"three records", data + 3 * kLength, 3},
        {"three and a half", data + 3 * kLength + kLength / 2, 3},
        {"all six", valid.size(), kRecords},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cut = valid.substr(0, c.size);
        PutRaw(kTempFolder, "CUT.DAT", cut);
        {
            r_open file("CUT.DAT", kTempFolder, kAccessRead);
            ASSERT_TRUE(file.IsOpen());
            EXPECT_EQ(file.RecordCount(), kRecords);
            std::vector<std::uint8_t> many(static_cast<std::size_t>(kLength) * kRecords, 0xEE);
            EXPECT_EQ(file.ReadRecords(1, many.data(), kRecords), c.whole);
            for (std::int32_t n = 1; n <= kRecords; ++n) {
                std::vector<std::uint8_t> record(kLength, 0xEE);
                const bool there = n <= c.whole;
                EXPECT_EQ(file.ReadRecord(n, record.data()), there ? kLength : 0) << n;
                EXPECT_EQ(record, there ? Pattern(kLength, n) : std::vector<std::uint8_t>(kLength, 0)) << n;
                const std::size_t at = static_cast<std::size_t>(n - 1) * kLength;
                EXPECT_EQ(std::vector<std::uint8_t>(many.begin() + at, many.begin() + at + kLength), record) << n;
            }
        }
        EXPECT_EQ(Raw(kTempFolder, "CUT.DAT"), cut) << "a read-only open writes nothing";
        // Every open that may write refuses the cut file, as a cut header, and leaves it as it is.
        const bool whole = c.whole == kRecords;
        for (int access : {kAccessUpdate, kAccessUpdateShared}) {
            r_open file("CUT.DAT", kTempFolder, access);
            EXPECT_EQ(file.IsOpen(), whole) << "access " << access;
        }
        r_open always;
        EXPECT_EQ(always.OpenFile("CUT.DAT", kModeOpenAlways, "", kTypePlain, kLength, kTempFolder) > 0, whole);
        always.Close();
        EXPECT_EQ(Raw(kTempFolder, "CUT.DAT"), cut);
    }
}

// Records appended and not yet counted in the header (the writer still has the file open, or
// was stopped before its close) leave a file longer than its count: sound, and open for writing.
TEST_F(RecordFileDamageTest, AFileLongerThanItsCountOpensForWriting) {
    PutRaw(kTempFolder, "LONG.DAT", ValidFile(kTypePlain));
    r_open writer("LONG.DAT", kTempFolder, kAccessUpdateShared);
    ASSERT_TRUE(writer.IsOpen());
    ASSERT_EQ(writer.WriteRecord(kRecords + 1, Pattern(kLength, 7).data()), kLength);
    r_open other("LONG.DAT", kTempFolder, kAccessUpdateShared);
    ASSERT_TRUE(other.IsOpen());
    EXPECT_EQ(other.RecordCount(), kRecords);
    EXPECT_EQ(other.RecordsOnDisk(), kRecords + 1);
    EXPECT_TRUE(other.HoldsItsRecords());
}

TEST_F(RecordFileDamageTest, DamagedFilesOnDisk) {
    for (const test::DamagedFile& file : test::DamagedFiles("record-file")) {
        SCOPED_TRACE(file.name);
        // opens-: for reading and writing; cut-: for reading only; refused-: not at all.
        Replay(file.bytes, !file.name.starts_with("refused-"), file.name.starts_with("cut-"));
    }
}

TEST_F(RecordFileDamageTest, SeededMutationsNeverBreakTheReads) {
    const std::string bases[] = {ValidFile(kTypePlain), ValidFile(30)};
    const struct {
        std::size_t offset;
        int width;
    } headerFields[] = {{0, 2}, {13, 4}, {17, 2}, {19, 2}, {21, 4}, {25, 2}, {68, 4}, {72, 4},
                        {Descriptor(1) + 12, 2}, {Descriptor(2) + 16, 2}, {Descriptor(3) + 18, 2}};
    const std::int64_t extremes[] = {0, 1, -1, 2, 16, 96, 192, 32767, -32768, 65535, INT_MAX, INT_MIN};
    std::mt19937 random(20240607);
    int opened = 0;
    const int rounds = test::SampleSize({.deep = 3000, .everyday = 3000, .sanitized = 1000});
    for (int round = 0; round < rounds; ++round) {
        std::string bytes = bases[round % 2];
        switch (random() % 4) {
        case 0: {  // flip bits in the header, descriptors and first records
            const std::size_t span = std::min<std::size_t>(bytes.size(), 96 + 96 + 2 * kLength);
            for (unsigned flips = 1 + random() % 4; flips > 0; --flips) {
                bytes[random() % span] ^= static_cast<char>(1u << (random() % 8));
            }
            break;
        }
        case 1: {  // an extreme or random value in a header or descriptor field
            const auto& field = headerFields[random() % std::size(headerFields)];
            const std::int64_t value =
                random() % 2 ? extremes[random() % std::size(extremes)] : static_cast<std::int32_t>(random());
            bytes = Put(bytes, field.offset, field.width == 2 ? Le16(static_cast<int>(value)) : Le32(value));
            break;
        }
        case 2:  // truncated anywhere
            bytes.resize(random() % (bytes.size() + 1));
            break;
        default:  // a random byte in a descriptor's type, width or positions
            bytes[Descriptor(1 + random() % 3) + 11 + random() % 9] = static_cast<char>(random());
            break;
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        Replay(bytes, std::nullopt);
        if (HasFatalFailure()) {
            return;
        }
        r_open probe("CASE.DAT", kTempFolder, kAccessRead);
        opened += probe.IsOpen();
    }
    // The loop reaches both sides of the check.
    EXPECT_GT(opened, rounds / 10);
    EXPECT_LT(opened, rounds - rounds / 30);
}

}  // namespace
}  // namespace qv
