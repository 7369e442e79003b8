/*
 * Checks the record-file store through its public calls and through the bytes it leaves on disk. A
 * typical test creates a file with r_open, lets it close so that the header and records are
 * written, then reopens it or reads it raw and compares with Pattern records. The scramble tests
 * work in memory and hold RecordScramble to a slow reference form. State outside the objects
 * steers the rest: the folder and the current year decide keys, FaultInjector makes a chosen file
 * operation fail, and LimitVectorBytes sets the vector width, so tests that change the width
 * restore it.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <functional>
#include <random>
#include <thread>

#include "core/store/Scramble.h"
#include "core/store/tests/RecordFileFixture.h"

namespace qv {
namespace {

using files::FaultInjector;
using files::FileOp;
using test::kDataFolder;
using test::kTempFolder;
using test::Le16;
using test::Le32;
using test::Pattern;

class RecordFileTest : public test::RecordFileFixture {};

// Leaves First and Last unset because WriteFields works them out from the types and widths and
// stores them in the caller's array. Passing the result to WriteFields is therefore what completes
// a descriptor.
FieldDescriptor Field(std::string_view name, std::uint8_t type, int width, int decimals = 0) {
    FieldDescriptor f;
    f.SetName(name);
    f.Type = type;
    f.Width = static_cast<std::int16_t>(width);
    f.Decimals = static_cast<std::int16_t>(decimals);
    return f;
}

// ---- Format ----

TEST(RecordFileFormatTest, FieldByteCountFollowsTheType) {
    // Types 1 and 3 take one byte more than their width, so width 40 gives 41. Types 2, 4, 5, 6,
    // 11 and 14 have a fixed size whatever the width says. A negative width gives 0, not -3 + 1 =
    // -2, and unknown types also take no bytes, so a sum over fields cannot shrink.
    const struct {
        int type, width, bytes;
    } cases[] = {
        {1, 5, 6}, {2, 0, 1}, {3, 40, 41}, {1, -3, 0}, {4, 9, 2}, {5, 9, 4}, {6, 1, 8},
        {11, 7, 1}, {14, 0, 1}, {0, 5, 0}, {7, 5, 0}, {10, 5, 0}, {15, 5, 0}, {255, 5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldByteCount(c.type, c.width), c.bytes) << "type " << c.type << " width " << c.width;
    }
}

// Works on the 32-byte image alone, without a file. Encode must cut or pad the name to its place,
// and Decode must apply the same six-character limit, because an image may carry a longer name
// than SetName would have stored.
TEST(RecordFileFormatTest, DescriptorNameKeepsSixCharacters) {
    FieldDescriptor f;
    f.SetName("ABCDEFGHIJ");
    EXPECT_EQ(f.NameText(), "ABCDEF");
    std::uint8_t bytes[32];
    f.Type = 6;
    // As a signed 16-bit number 40000 would come back as -25536. Records may be up to 65535 bytes
    // long, so First and Last have to be read as unsigned values.
    f.First = 40000;  // positions beyond 32767 survive the round trip
    f.Last = 40007;
    f.Encode(bytes);
    // The name occupies the first 11 bytes, six characters and five zeros here, and the type
    // follows at byte 11.
    const std::uint8_t expected[] = {'A', 'B', 'C', 'D', 'E', 'F', 0, 0, 0, 0, 0, 6};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof expected));
    const FieldDescriptor back = FieldDescriptor::Decode(bytes);
    EXPECT_EQ(back.First, 40000);
    EXPECT_EQ(back.Last, 40007);
    // A stored name longer than six characters is cut on reading.
    std::memcpy(bytes, "LONGNAME12", 10);
    EXPECT_EQ(FieldDescriptor::Decode(bytes).NameText(), "LONGNA");
}

// Pins the disk layout byte by byte. The lengths add up as 5 + 1 for NAME, 2 for NUM and 8 for
// VAL, which is exactly the record length of 16. A change that moves any of these offsets makes
// existing files unreadable, even if reading and writing still agree with each other.
TEST_F(RecordFileTest, HeaderDescriptorsAndRecordsLieAtTheirOffsets) {
    FieldDescriptor fields[] = {Field("NAME", 1, 5), Field("NUM", 4, 2), Field("VAL", 6, 12, 2)};
    {
        r_open file("LAYOUT.DAT", kModeCreate, kRecordVersion, 20, 16, kTempFolder);
        ASSERT_TRUE(file.IsOpen());
        ASSERT_EQ(file.WriteFields(3, fields), 1);
        // WriteFields numbers positions from 1 and both ends are included: NAME covers 1 to 6, so
        // NUM covers 7 to 8 and VAL covers 9 to 16.
        EXPECT_EQ(fields[1].First, 7);
        EXPECT_EQ(fields[1].Last, 8);
        EXPECT_EQ(fields[2].First, 9);
        EXPECT_EQ(fields[2].Last, 16);
        ASSERT_EQ(file.SetTitle("TITLE"), 1);
        for (int n = 1; n <= 5; ++n) {
            ASSERT_EQ(file.SetUserInt(n, 100 + n), 1);
        }
        // Record 1 is skipped on purpose, so that the file holds a gap with mark 0 in front of a
        // record with mark 1.
        ASSERT_EQ(file.WriteRecord(2, Pattern(16, 2).data()), 16);
    }
    // The raw bytes are read after the block has ended, because the destructor closes the file and
    // the header on disk must carry the final count. The size is 96 for the header, 96 for three
    // descriptors and 34 for two slots of 17 bytes.
    const std::string raw = Raw(kTempFolder, "LAYOUT.DAT");
    ASSERT_EQ(raw.size(), 96u + 3 * 32 + 2 * 17);
    EXPECT_EQ(raw.substr(0, 2), Le16(2));
    EXPECT_EQ(raw.substr(2, 10), "KVLDATALIB");
    EXPECT_EQ(raw[12], '\0');
    EXPECT_EQ(raw.substr(13, 4), Le32(2));
    EXPECT_EQ(raw.substr(17, 2), Le16(16));
    EXPECT_EQ(raw.substr(19, 2), Le16(3));
    // Start of the records: the 96-byte header plus three descriptors of 32 bytes gives 192. The
    // record offsets checked further down count from here.
    EXPECT_EQ(raw.substr(21, 4), Le32(96 + 96));
    EXPECT_EQ(raw.substr(25, 2), Le16(0));
    EXPECT_EQ(raw.substr(27, 30), std::string("TITLE") + std::string(25, '\0'));
    EXPECT_EQ(raw.substr(57, 11), std::string("V1.0") + std::string(7, '\0'));
    EXPECT_EQ(raw.substr(68, 4), Le32(16));
    EXPECT_EQ(raw.substr(72, 4), Le32(0));
    // User integers lie backwards from the end of the header: number 1 at 92 and number 5 at 76,
    // directly after the key at 72 to 75.
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(raw.substr(96 - 4 * n, 4), Le32(100 + n)) << "user integer " << n;
    }
    // Descriptor 3 at 96 + 64: name, type, width, decimals, first, last, zeros.
    EXPECT_EQ(raw.substr(160, 11), std::string("VAL") + std::string(8, '\0'));
    EXPECT_EQ(raw[171], 6);
    EXPECT_EQ(raw.substr(172, 2), Le16(12));
    EXPECT_EQ(raw.substr(174, 2), Le16(2));
    EXPECT_EQ(raw.substr(176, 2), Le16(9));
    EXPECT_EQ(raw.substr(178, 2), Le16(16));
    EXPECT_EQ(raw.substr(180, 12), std::string(12, '\0'));
    // Flagged records: mark 0 for the gap, mark 1 and the bytes of record 2.
    EXPECT_EQ(raw[192], 0);
    // A slot is the mark followed by 16 record bytes, so the mark of record 2 is at 192 + 17 = 209
    // and its data starts at 210.
    EXPECT_EQ(raw[192 + 17], 1);
    const auto record = Pattern(16, 2);
    EXPECT_EQ(raw.substr(192 + 18, 16), std::string(record.begin(), record.end()));

    // Decoding and encoding again must give the same 96 bytes. A header byte that Decode dropped
    // would be lost the next time the header is written.
    std::uint8_t image[96];
    std::memcpy(image, raw.data(), 96);
    const RecordFileHeader h = RecordFileHeader::Decode(image);
    std::uint8_t again[96];
    h.Encode(again);
    EXPECT_EQ(0, std::memcmp(image, again, 96));
}

// The descriptors are compared with the array that WriteFields filled, so the computed positions
// are checked as well as the given values. Z1 takes 11 bytes and Z2 one, which puts AMOUNT at 13
// to 16.
TEST_F(RecordFileTest, FieldsReadBackAfterReopening) {
    FieldDescriptor fields[] = {Field("Z1", 1, 10), Field("Z2", 13, 1), Field("AMOUNT", 5, 9, 2)};
    {
        r_open file("FIELDS.DAT", kModeCreate, kRecordVersion, kTypePlain, 16, kTempFolder);
        ASSERT_EQ(file.WriteFields(3, fields), 1);
    }
    r_open file("FIELDS.DAT", kTempFolder, kAccessRead);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.FieldCount(), 3);
    FieldDescriptor read[3];
    ASSERT_EQ(file.ReadFields(read), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read[i].NameText(), fields[i].NameText());
        EXPECT_EQ(read[i].Type, fields[i].Type);
        EXPECT_EQ(read[i].Width, fields[i].Width);
        EXPECT_EQ(read[i].Decimals, fields[i].Decimals);
        EXPECT_EQ(read[i].First, fields[i].First);
        EXPECT_EQ(read[i].Last, fields[i].Last);
    }
    FieldDescriptor one;
    // ReadField counts from 1 and returns the number it read. The numbers 0 and 4 lie just outside
    // the three fields and return 0.
    EXPECT_EQ(file.ReadField(3, one), 3);
    EXPECT_EQ(one.NameText(), "AMOUNT");
    EXPECT_EQ(one.First, 13);
    EXPECT_EQ(file.ReadField(0, one), 0);
    EXPECT_EQ(file.ReadField(4, one), 0);
}

// ---- Fields ----

TEST_F(RecordFileTest, WriteFieldsAcceptsOnlyTheExactRecordLength) {
    // The sum of the field sizes must equal the record length: 5 + 4 is 9, so 8 and 10 are
    // refused. The three fields of 32768 + 32768 + 1 bytes total 65537, whose low 16 bits are 1. A
    // sum kept in 16 bits would wrongly match the record length of 1, so the total needs a wider
    // type.
    const struct {
        const char* name;
        int recordLength;
        std::vector<FieldDescriptor> fields;
        bool accepted;
    } cases[] = {
        {"exact", 9, {Field("A", 1, 4), Field("B", 5, 0)}, true},
        {"one byte more", 8, {Field("A", 1, 4), Field("B", 5, 0)}, false},
        {"one byte less", 10, {Field("A", 1, 4), Field("B", 5, 0)}, false},
        {"no fields", 10, {}, false},
        {"unknown type takes no bytes", 8, {Field("A", 6, 0), Field("X", 9, 30)}, true},
        {"65535 bytes", 65535, {Field("A", 1, 32766), Field("B", 1, 32767)}, true},
        {"65537 bytes, 1 in 16 bits", 1, {Field("A", 1, 32767), Field("B", 1, 32767), Field("C", 11, 1)}, false},
        {"longer than 65535", 65535, {Field("A", 1, 32767), Field("B", 1, 32767)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // WriteFields fills in positions, so it gets a copy and the table stays constant.
        std::vector<FieldDescriptor> fields = c.fields;
        {
            r_open file("F.DAT", kModeCreate, kRecordVersion, kTypePlain, c.recordLength, kTempFolder);
            ASSERT_TRUE(file.IsOpen());
            EXPECT_EQ(file.WriteFields(static_cast<int>(fields.size()), fields.data()), c.accepted ? 1 : 0);
            EXPECT_EQ(file.FieldCount(), c.accepted ? static_cast<int>(fields.size()) : 0);
        }
        // With the writer closed, a refused layout must have left just the 96-byte header: no
        // descriptors and no changed field count that a later open would trip over.
        const std::string raw = Raw(kTempFolder, "F.DAT");
        if (!c.accepted) {
            EXPECT_EQ(raw.size(), 96u) << "a refused layout writes nothing";
            continue;
        }
        r_open file("F.DAT", kTempFolder, kAccessRead);
        ASSERT_TRUE(file.IsOpen()) << "a layout the store wrote opens again";
        EXPECT_EQ(file.FieldCount(), static_cast<int>(fields.size()));
        // The last field ends at the record length even when it takes no bytes. For the unknown
        // type, field A ends at 8 and X adds nothing, so its Last is 8 too.
        if (!fields.empty()) {
            EXPECT_EQ(fields.back().Last, c.recordLength);
        }
    }
}

// The records start behind the descriptors, so a new layout on a file with records would change
// where they are looked for. Such a file refuses it, and a negative field count is refused as
// well.
TEST_F(RecordFileTest, WriteFieldsIsForNewFilesOnly) {
    MakeFile(kTempFolder, "FULL.DAT", 4, 1);
    r_open full("FULL.DAT", kTempFolder, kAccessUpdate);
    FieldDescriptor field = Field("A", 1, 3);
    EXPECT_EQ(full.WriteFields(1, &field), 0);
    EXPECT_EQ(full.WriteFields(-1, &field), 0);

    // A second layout on a new file replaces the first and the file still opens.
    {
        // The first layout has two descriptors and puts the records at 96 + 64 = 160; the second
        // has one and puts them at 128. The header has to follow the second layout for the file to
        // open again.
        r_open file("TWICE.DAT", kModeCreate, kRecordVersion, kTypePlain, 4, kTempFolder);
        FieldDescriptor first[] = {Field("A", 4, 0), Field("B", 4, 0)};
        FieldDescriptor second[] = {Field("C", 5, 0)};
        ASSERT_EQ(file.WriteFields(2, first), 1);
        ASSERT_EQ(file.WriteFields(1, second), 1);
    }
    r_open file("TWICE.DAT", kTempFolder, kAccessRead);
    ASSERT_TRUE(file.IsOpen());
    FieldDescriptor read;
    EXPECT_EQ(file.ReadField(1, read), 1);
    EXPECT_EQ(read.NameText(), "C");
}

// ---- Opening ----

TEST_F(RecordFileTest, OpenFileRefusesBadArguments) {
    // Sized so that folder and name together make a path of exactly 80 characters, the first
    // length that is refused.
    const std::string longName(80 - kTempFolder.size(), 'N');
    // The type code holds two values: the tens give the file type, 1 to 3, and the units give the
    // share code, 0 or 1. So 12 fails for its share code and 40 for its file type. Apart from the
    // too long path, every case differs from a valid call in a single argument, which pins the
    // refusal to that argument.
    const struct {
        const char* name;
        std::string file;
        int mode, typeCode, recordLength;
        std::string version;
    } cases[] = {
        {"mode 0", "A.DAT", 0, 10, 8, "V1.0"},
        {"mode 6", "A.DAT", 6, 10, 8, "V1.0"},
        {"type code 0", "A.DAT", 2, 0, 8, "V1.0"},
        {"type code 9", "A.DAT", 2, 9, 8, "V1.0"},
        {"share code 2", "A.DAT", 2, 12, 8, "V1.0"},
        {"type code 32", "A.DAT", 2, 32, 8, "V1.0"},
        {"file type 4", "A.DAT", 2, 40, 8, "V1.0"},
        {"negative type code", "A.DAT", 2, -10, 8, "V1.0"},
        {"version of 5 characters", "A.DAT", 2, 10, 8, "V1.00"},
        {"record length 0", "A.DAT", 2, 10, 0, "V1.0"},
        {"record length 65536", "A.DAT", 2, 10, 65536, "V1.0"},
        {"record length 0, mode 5", "A.DAT", 5, 10, 0, "V1.0"},
        {"path of 80 characters", longName, 2, 10, 8, "V1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r_open file;
        EXPECT_EQ(file.OpenFile(c.file, c.mode, c.version, c.typeCode, c.recordLength, kTempFolder), 0);
        EXPECT_FALSE(file.IsOpen());
        // Arguments must be judged before the disk is touched; otherwise a refused create would
        // leave a file behind or empty an existing one.
        EXPECT_FALSE(std::filesystem::exists(machine.Host(PathOf(kTempFolder, c.file))));
    }
    // 79 characters are fine.
    r_open file(longName.substr(1), kModeCreate, kRecordVersion, kTypePlain, 8, kTempFolder);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Path().size(), 79u);
}

TEST_F(RecordFileTest, EveryTypeCodeGivesItsFileType) {
    // Dividing the code by ten gives the file type, so 31 is type 3. Types 2 and 3 carry a
    // presence mark in front of the record, which is why codes from 20 on are flagged.
    for (int code : {10, 11, 20, 21, 30, 31}) {
        r_open file("T.DAT", kModeCreate, kRecordVersion, code, 8, kTempFolder);
        ASSERT_TRUE(file.IsOpen()) << code;
        EXPECT_EQ(file.Header().FileType, code / 10);
        EXPECT_EQ(file.IsFlagged(), code >= 20);
    }
}

TEST_F(RecordFileTest, FolderWithOrWithoutBackslashNamesTheSameFile) {
    // Created without the trailing backslash and opened through the usual folder constant. Path
    // must give one joined form for both, with a single backslash before the name.
    MakeFile("C:\\QV3\\TEMP", "SAME.DAT", 4, 2);
    r_open file("SAME.DAT", kTempFolder, kAccessRead);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.RecordCount(), 2);
    EXPECT_EQ(file.Path(), "C:\\QV3\\TEMP\\SAME.DAT");
}

// Walks the five modes over a file of three records and over no file at all. Two modes empty an
// existing file, so their count starts at 0, while the open-always mode keeps the three records
// and creates a file when none is there. A missing file gives the negative errno rather than 0.
TEST_F(RecordFileTest, OpenModesOnExistingAndMissingFiles) {
    const struct {
        int mode;
        bool exists;
        int result;  // 1 open, else the expected return value
        int count;   // record count after opening
        bool writes;
    } cases[] = {
        {kModeReadWrite, true, 1, 3, true},     {kModeReadWrite, false, -ENOENT, 0, false},
        {kModeCreate, true, 1, 0, true},        {kModeCreate, false, 1, 0, true},
        {kModeReadOnly, true, 1, 3, false},     {kModeReadOnly, false, -ENOENT, 0, false},
        {kModeCreateWrite, true, 1, 0, true},   {kModeCreateWrite, false, 1, 0, true},
        {kModeOpenAlways, true, 1, 3, true},    {kModeOpenAlways, false, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.exists ? " existing" : " missing"));
        // The previous case leaves its file behind, so it is removed first to make the missing
        // cases really missing.
        std::filesystem::remove(machine.Host(PathOf(kTempFolder, "M.DAT")));
        if (c.exists) {
            MakeFile(kTempFolder, "M.DAT", 8, 3);
        }
        r_open file;
        const int result = file.OpenFile("M.DAT", c.mode, kRecordVersion, kTypePlain, 8, kTempFolder);
        if (c.result != 1) {
            EXPECT_EQ(result, c.result);
            EXPECT_FALSE(file.IsOpen());
            continue;
        }
        ASSERT_GT(result, 0);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.Mode(), c.mode);
        EXPECT_EQ(file.RecordCount(), c.count);
        EXPECT_EQ(file.RecordLength(), 8);
        // Appends at count + 1: record 4 where the old records were kept and record 1 where the
        // file starts empty. The read-only mode answers 0 and writes nothing.
        EXPECT_EQ(file.WriteRecord(c.count + 1, Pattern(8, 9).data()), c.writes ? 8 : 0);
        EXPECT_EQ(file.Close(), 0);
        // Whatever the mode, what is on disk opens again and holds what was written.
        r_open check("M.DAT", kTempFolder, kAccessRead);
        ASSERT_TRUE(check.IsOpen());
        EXPECT_EQ(check.RecordCount(), c.count + (c.writes ? 1 : 0));
        if (c.writes) {
            EXPECT_EQ(Read(check, c.count + 1), Pattern(8, 9));
        }
    }
}

// An access code stands for an open mode together with a sharing choice. The second open runs in
// the same process, so the sharing rule must hold between two objects and not only between two
// processes.
TEST_F(RecordFileTest, AccessCodesMapToModeAndSharing) {
    MakeFile(kTempFolder, "ACC.DAT", 8, 1);
    const struct {
        int access;
        int mode;
        bool othersMayRead;
    } cases[] = {
        {kAccessUpdate, kModeReadWrite, false},
        {kAccessRead, kModeReadOnly, true},
        {kAccessUpdateShared, kModeReadWrite, true},
        {kAccessReadExclusive, kModeReadOnly, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "access " << c.access);
        r_open held("ACC.DAT", kTempFolder, c.access);
        ASSERT_TRUE(held.IsOpen());
        EXPECT_EQ(held.Mode(), c.mode);
        r_open other;
        // The units digit 1 in the type code asks for sharing, so a refusal can come only from the
        // holder. For an existing file the empty version and the record length 0 are accepted,
        // since both values stand in the header.
        const int result = other.OpenFile("ACC.DAT", kModeReadOnly, "", kTypePlain + 1, 0, kTempFolder);
        if (c.othersMayRead) {
            EXPECT_GT(result, 0);
        } else {
            EXPECT_EQ(result, -EACCES);
            EXPECT_FALSE(other.IsOpen());
        }
    }
    // Values that are not access codes must leave the object closed rather than fall back to some
    // default mode.
    for (int access : {-1, 4, 10}) {
        r_open file("ACC.DAT", kTempFolder, access);
        EXPECT_FALSE(file.IsOpen()) << access;
    }
}

// Runs each changing call on both read-only access codes. Each must return 0, and the count must
// stay at 3 even in memory, because a changed count could reach the header when the file closes.
TEST_F(RecordFileTest, ReadOnlyOpenRefusesEveryWrite) {
    MakeFile(kTempFolder, "RO.DAT", 8, 3);
    const std::string before = Raw(kTempFolder, "RO.DAT");
    const auto record = Pattern(8, 7);
    FieldDescriptor field = Field("A", 1, 7);
    // Every call is wrapped in a function of the same shape so that one loop can try them all. A
    // new method that changes the file belongs in this list.
    const std::vector<std::pair<const char*, std::function<int(r_open&)>>> writes = {
        {"WriteRecord", [&](r_open& f) { return f.WriteRecord(1, record.data()); }},
        {"WriteRecords", [&](r_open& f) { return f.WriteRecords(1, record.data(), 1); }},
        {"WritePart", [&](r_open& f) { return f.WritePart(1, 2, record.data(), 1); }},
        {"Truncate", [](r_open& f) { return f.Truncate(1); }},
        {"DeleteRecord", [](r_open& f) { return f.DeleteRecord(1); }},
        {"InsertRecord", [](r_open& f) { return f.InsertRecord(1); }},
        {"InsertRecords", [](r_open& f) { return f.InsertRecords(1, 2); }},
        {"WriteFields", [&](r_open& f) { return f.WriteFields(1, &field); }},
        {"SetTitle", [](r_open& f) { return f.SetTitle("X"); }},
        {"SetUserInt", [](r_open& f) { return f.SetUserInt(1, 5); }},
        {"NewKey", [](r_open& f) { return f.NewKey(); }},
    };
    for (int access : {kAccessRead, kAccessReadExclusive}) {
        r_open file("RO.DAT", kTempFolder, access);
        ASSERT_TRUE(file.IsOpen());
        for (const auto& [name, write] : writes) {
            EXPECT_EQ(write(file), 0) << name;
        }
        EXPECT_EQ(file.RecordCount(), 3);
        EXPECT_EQ(file.Close(), 0);
    }
    // Comparing the whole file includes the header, so this also shows that closing a file opened
    // for reading does not rewrite it.
    EXPECT_EQ(Raw(kTempFolder, "RO.DAT"), before);
}

// Callers may use an object whose open failed without checking first: calls answer 0 and touch
// neither buffers nor strings. This differs from an open file, where reading a record that is not
// there fills the buffer with zeros.
TEST_F(RecordFileTest, ClosedObjectAnswersNothing) {
    r_open file;
    std::vector<std::uint8_t> buffer(16, 0xAA);
    FieldDescriptor field;
    std::string title = "unchanged";
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.ReadRecord(1, buffer.data()), 0);
    EXPECT_EQ(file.WriteRecord(1, buffer.data()), 0);
    EXPECT_EQ(file.ReadPart(1, 2, buffer.data(), 1), 0);
    EXPECT_EQ(file.WritePart(1, 2, buffer.data(), 1), 0);
    EXPECT_EQ(file.ReadRecords(1, buffer.data(), 1), 0);
    EXPECT_EQ(file.WriteRecords(1, buffer.data(), 1), 0);
    EXPECT_EQ(file.Truncate(0), 0);
    EXPECT_EQ(file.DeleteRecord(1), 0);
    EXPECT_EQ(file.InsertRecord(1), 0);
    EXPECT_EQ(file.InsertRecords(1, 1), 0);
    EXPECT_EQ(file.WriteHeader(), 0);
    EXPECT_EQ(file.WriteFields(1, &field), 0);
    EXPECT_EQ(file.ReadFields(&field), 0);
    EXPECT_EQ(file.ReadField(1, field), 0);
    EXPECT_EQ(file.GetTitle(title), 0);
    EXPECT_EQ(title, "unchanged");
    EXPECT_EQ(file.SetTitle("X"), 0);
    EXPECT_EQ(file.GetUserInt(1), 0);
    EXPECT_EQ(file.SetUserInt(1, 1), 0);
    EXPECT_EQ(file.NewKey(), 0);
    EXPECT_EQ(file.Key(), 0);
    EXPECT_EQ(file.RecordCount(), 0);
    EXPECT_EQ(file.RecordLength(), 0);
    EXPECT_EQ(file.FieldCount(), 0);
    // The bytes 0xAA were set at the start, so any read call that wrote to the buffer while closed
    // would show here.
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(16, 0xAA));
    // Closing twice is allowed, so a caller may close by hand and still let the destructor run.
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.Close(), 0);
    // A failed open leaves a closed object too.
    EXPECT_LT(file.Open("MISSING.DAT", kTempFolder, kAccessUpdate), 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Path(), "");
}

// The open is where the signature is judged: a header without it is refused for reading and
// for writing, and the file is left as it was. A version text without its terminator is no
// reason to refuse, and a file only read is not rewritten.
TEST_F(RecordFileTest, ADamagedSignatureIsRefusedAndADamagedVersionIsNot) {
    MakeFile(kTempFolder, "SIG.DAT", 8, 2);
    // Eleven characters fill the version field from 57 to 67 completely, leaving no zero at its
    // end. Code that read the text up to a terminator would run on into the next header field.
    Patch(kTempFolder, "SIG.DAT", 57, std::string("ABCDEFGHIJK"));  // version without terminator
    std::string before = Raw(kTempFolder, "SIG.DAT");
    {
        r_open file("SIG.DAT", kTempFolder, kAccessUpdate);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(Read(file, 2), Pattern(8, 2));
    }
    EXPECT_EQ(Raw(kTempFolder, "SIG.DAT"), before) << "a file only read is not rewritten";
    Patch(kTempFolder, "SIG.DAT", 2, "XXXXXXXXXX");
    before = Raw(kTempFolder, "SIG.DAT");
    for (const int access : {kAccessRead, kAccessUpdate}) {
        r_open file;
        // The result is 0 and not a negative number: negative results carry a system error such as
        // a missing or locked file, while 0 says that the store itself refused.
        EXPECT_EQ(file.Open("SIG.DAT", kTempFolder, access), 0) << "access " << access;
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(Raw(kTempFolder, "SIG.DAT"), before);
}

// Moving hands over the open file together with the record count held in memory. The moved-from
// objects must report closed, because their destructors still run and must not close or rewrite
// the file that now belongs to another object.
TEST_F(RecordFileTest, MovedObjectKeepsTheOpenFile) {
    r_open source("MOVE.DAT", kModeCreate, kRecordVersion, kTypePlain, 4, kTempFolder);
    ASSERT_EQ(source.WriteRecord(1, Pattern(4, 1).data()), 4);
    r_open moved(std::move(source));
    EXPECT_FALSE(source.IsOpen());
    ASSERT_TRUE(moved.IsOpen());
    r_open assigned;
    assigned = std::move(moved);
    EXPECT_FALSE(moved.IsOpen());
    // Record 2 is written through the third owner while record 1 came from the first. The count of
    // 2 read afterwards shows that the state travelled with the file.
    EXPECT_EQ(assigned.WriteRecord(2, Pattern(4, 2).data()), 4);
    EXPECT_EQ(assigned.Close(), 0);
    r_open check("MOVE.DAT", kTempFolder, kAccessRead);
    EXPECT_EQ(check.RecordCount(), 2);
}

// ---- Processes sharing one file ----

// Runs `holder` in a child process that keeps the file open until the parent has run `probe`.
void WithChildHolding(int childAccess, const std::function<void()>& probe) {
    // Two pipes put the processes in step: the child reports on ready once its open has finished,
    // and the parent writes to release when the probe is done. Without the first the probe could
    // run before the file is held; without the second the child might let go too early.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens the file after the fork, so it holds an open of its own and not one
        // inherited from the parent. It answers N when the open fails, so that the parent is not
        // left waiting for a byte.
        r_open held("SHARED.DAT", kTempFolder, childAccess);
        const char answer = held.IsOpen() ? 'Y' : 'N';
        char ignored;
        (void)!::write(ready[1], &answer, 1);
        (void)!::read(release[0], &ignored, 1);
        ::_exit(0);  // no test teardown in the child
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'Y');
    probe();
    // The value of the byte does not matter; its arrival ends the child's read. The child then
    // exits, and the system drops its hold on the file.
    const char go = 'G';
    EXPECT_EQ(::write(release[1], &go, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Waiting for the child also makes sure its hold is gone before the next case starts on the
    // same file.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) {
        ::close(fd);
    }
}

TEST_F(RecordFileTest, TwoProcessesContendForOneFile) {
    MakeFile(kTempFolder, "SHARED.DAT", 8, 2);
    // The answer depends on both sides. An exclusive holder shuts out everyone, and an exclusive
    // request fails while anyone holds the file. Sharing opens get along with each other,
    // including two that both update.
    const struct {
        int childAccess, parentAccess;
        bool opens;
    } cases[] = {
        {kAccessUpdate, kAccessRead, false},
        {kAccessUpdate, kAccessUpdate, false},
        {kAccessUpdate, kAccessUpdateShared, false},
        {kAccessReadExclusive, kAccessRead, false},
        {kAccessRead, kAccessRead, true},
        {kAccessRead, kAccessUpdateShared, true},
        {kAccessUpdateShared, kAccessRead, true},
        {kAccessUpdateShared, kAccessUpdateShared, true},
        {kAccessRead, kAccessUpdate, false},  // denying read needs nobody reading
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "child " << c.childAccess << ", parent " << c.parentAccess);
        WithChildHolding(c.childAccess, [&] {
            r_open file("SHARED.DAT", kTempFolder, c.parentAccess);
            EXPECT_EQ(file.IsOpen(), c.opens);
            if (!c.opens) {
                // The constructor gives no result code, so a second object repeats the attempt
                // through OpenFile to see why it failed. OpenFile takes a mode and a share digit
                // in place of an access code, so the two lines below translate it: shared update,
                // for instance, becomes the read-write mode with share 1.
                r_open again;
                const int share = c.parentAccess == kAccessUpdate || c.parentAccess == kAccessReadExclusive ? 0 : 1;
                const int mode = c.parentAccess == kAccessRead || c.parentAccess == kAccessReadExclusive
                                     ? kModeReadOnly
                                     : kModeReadWrite;
                EXPECT_EQ(again.OpenFile("SHARED.DAT", mode, "", kTypePlain + share, 0, kTempFolder), -EACCES);
            } else {
                EXPECT_EQ(Read(file, 2), Pattern(8, 2));
            }
        });
    }
    // Once the holder has gone the file opens for update.
    r_open file("SHARED.DAT", kTempFolder, kAccessUpdate);
    EXPECT_TRUE(file.IsOpen());
}

// ---- Keys ----

TEST_F(RecordFileTest, FilesInTaskDataGetAKeyEndingInTheYearDigit) {
    // The folder alone decides whether a new file gets a key. The DATA folder is recognised in any
    // letter case and includes its subfolders, while the task folder above it does not count.
    const struct {
        std::string_view folder;
        bool keyed;
    } cases[] = {
        {kDataFolder, true},
        {"c:\\abc.qf3\\data\\", true},
        {"C:\\ABC.QF3\\DATA\\SUB\\", true},
        {kTempFolder, false},
        {"C:\\ABC.QF3\\", false},
    };
    std::filesystem::create_directories(machine.Drive('C') / "ABC.QF3" / "DATA" / "SUB");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        r_open file("DB.04A", kModeCreate, kRecordVersion, kTypePlain, 8, c.folder);
        ASSERT_TRUE(file.IsOpen());
        const std::int32_t key = file.Key();
        if (!c.keyed) {
            EXPECT_EQ(key, 0);
            continue;
        }
        // A key has nine digits. The first eight run from 1 to 9 and the last is the final digit
        // of the current year, 4 for 2004. That gives 111111114 as the smallest key and 999999994
        // as the largest.
        EXPECT_GE(key, 111111114);
        EXPECT_LE(key, 999999994);
        EXPECT_EQ(key % 10, 4);
        // Starts at key / 10 because just the first eight digits must be free of zeros; the year
        // digit may be 0, as in 2010.
        for (std::int32_t rest = key / 10; rest > 0; rest /= 10) {
            EXPECT_NE(rest % 10, 0) << key;
        }
        file.Close();
        // The key is kept in the header at offset 72, so the file can be read later wherever it is
        // moved.
        EXPECT_EQ(test::Get32(Raw(c.folder, "DB.04A"), 72), key);
    }
}

// Scrambling happens between the caller and the disk: the raw record bytes differ from the
// pattern, yet ReadRecord returns the pattern. Header and presence marks must stay plain, since
// the key and the record layout are needed before anything can be unscrambled.
TEST_F(RecordFileTest, KeyedRecordsAreScrambledOnDiskOnly) {
    for (int typeCode : {kTypePlain, 20}) {
        SCOPED_TRACE(typeCode);
        const int length = 40;
        const int slot = length + (typeCode >= 20 ? 1 : 0);
        MakeFile(kDataFolder, "DB.04A", length, 3, typeCode);
        const std::string raw = Raw(kDataFolder, "DB.04A");
        ASSERT_EQ(raw.size(), 96u + 3 * slot);
        EXPECT_EQ(raw.substr(2, 10), "KVLDATALIB") << "the header is never scrambled";
        EXPECT_EQ(test::Get32(raw, 13), 3);
        for (int n = 1; n <= 3; ++n) {
            // Start of the data of record n. In the flagged file slots are 41 bytes, so record 2
            // starts at 96 + 41 + 1 = 138 and its mark lies at 137.
            const std::size_t at = 96 + (n - 1) * slot + (slot - length);
            if (slot > length) {
                EXPECT_EQ(raw[at - 1], 1) << "marks stay plain";
            }
            const auto plain = Pattern(length, n);
            const std::string stored = raw.substr(at, length);
            EXPECT_NE(stored, std::string(plain.begin(), plain.end()));
        }
        r_open file("DB.04A", kDataFolder, kAccessRead);
        ASSERT_TRUE(file.IsOpen());
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(Read(file, n), Pattern(length, n));
        }
    }
}

// Inside DATA a file opens only if it has a key and that key ends in the last digit of the current
// year. A key ending in 4 therefore opens in 2004 and in 2014 but not in 2005, nor when no year is
// set.
TEST_F(RecordFileTest, KeyCheckInTaskDataFollowsTheCurrentYear) {
    MakeFile(kDataFolder, "DB.04A", 8, 2);  // key ends in 4
    MakeFile(kTempFolder, "PLAIN.DAT", 8, 2);
    // Copied past the store, so the file reaches DATA with key 0. Creating it there through r_open
    // would have given it a key.
    std::filesystem::copy_file(machine.Host(PathOf(kTempFolder, "PLAIN.DAT")),
                               machine.Host(PathOf(kDataFolder, "PLAIN.DAT")));
    // PLAIN.DAT is tried in 2000 because 0 % 10 equals that year's digit. Comparing the digits
    // alone would let a file without a key through, so key 0 needs a refusal of its own.
    const struct {
        const char* name;
        const char* year;
        bool opens;
    } cases[] = {
        {"DB.04A", "2004", true},
        {"DB.04A", "2014", true},
        {"DB.04A", "2005", false},
        {"DB.04A", "", false},
        {"PLAIN.DAT", "2004", false},
        {"PLAIN.DAT", "2000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " in " << c.year);
        Context().CurrentYearText = c.year;
        for (int access : {kAccessUpdate, kAccessRead}) {
            r_open file(c.name, kDataFolder, access);
            EXPECT_EQ(file.IsOpen(), c.opens);
            if (!c.opens) {
                EXPECT_EQ(file.Header().Key, 0) << "a refused file leaves no header image";
                r_open again;
                // The mode that creates a missing file must also refuse here, because the file
                // exists and is merely not acceptable.
                EXPECT_EQ(again.OpenFile(c.name, kModeOpenAlways, "", kTypePlain, 8, kDataFolder), 0);
            }
        }
    }
}

// The year is checked in DATA only. Elsewhere a keyed file opens in any year, and its records are
// unscrambled with the key from its own header, never with one made for the current year.
TEST_F(RecordFileTest, KeyedFileCopiedElsewhereReadsBackUnderAnotherYear) {
    const int length = 37;
    MakeFile(kDataFolder, "DB.04A", length, 5);
    std::int32_t key;
    {
        r_open file("DB.04A", kDataFolder, kAccessRead);
        key = file.Key();
    }
    std::filesystem::copy_file(machine.Host(PathOf(kDataFolder, "DB.04A")),
                               machine.Host(PathOf(kTempFolder, "DB.04A")));
    Context().CurrentYearText = "2007";
    r_open file("DB.04A", kTempFolder, kAccessUpdate);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Key(), key);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(Read(file, n), Pattern(length, n));
    }
    // Reads the same records through the other two paths, in bulk and in part, since each has to
    // undo the scramble itself.
    std::vector<std::uint8_t> all(5 * length);
    ASSERT_EQ(file.ReadRecords(1, all.data(), 5), 5);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_TRUE(std::equal(all.begin() + (n - 1) * length, all.begin() + n * length,
                               Pattern(length, n).begin()));
    }
    std::uint8_t part[3];
    // Positions 10 to 12 of record 4 are the pattern bytes with index 9 to 11. The range may cut
    // through scrambled words, so ReadPart has to look at neighbouring bytes to recover these
    // three.
    ASSERT_EQ(file.ReadPart(10, 12, part, 4), 3);
    EXPECT_EQ(0, std::memcmp(part, Pattern(length, 4).data() + 9, 3));
    // Writing under the other year keeps the file's own key.
    ASSERT_EQ(file.WriteRecord(6, Pattern(length, 6).data()), length);
    file.Close();
    Context().CurrentYearText = "1999";
    r_open again("DB.04A", kTempFolder, kAccessRead);
    EXPECT_EQ(Read(again, 6), Pattern(length, 6));
}

// NewKey gives a key even outside DATA and may replace one while the file is empty. Once a record
// is on disk it is refused, because that record could no longer be unscrambled with the new key.
TEST_F(RecordFileTest, NewKeyIsForEmptyFiles) {
    r_open file("STAT.RES", kModeCreate, kRecordVersion, kTypePlain, 12, kTempFolder);
    ASSERT_EQ(file.Key(), 0);
    Context().CurrentYearText = "";
    ASSERT_EQ(file.NewKey(), 1);
    EXPECT_EQ(file.Key() % 10, 0) << "without a task the year digit is 0";
    Context().CurrentYearText = "2009";
    ASSERT_EQ(file.NewKey(), 1);
    EXPECT_EQ(file.Key() % 10, 9);
    ASSERT_EQ(file.WriteRecord(1, Pattern(12, 1).data()), 12);
    EXPECT_EQ(file.NewKey(), 0) << "a file with records keeps its key";
    file.Close();
    const std::string raw = Raw(kTempFolder, "STAT.RES");
    // Without fields the records start at 96, so the rest of the file is just this one record,
    // which must not lie there in plain form.
    EXPECT_NE(raw.substr(96), std::string(reinterpret_cast<const char*>(Pattern(12, 1).data()), 12));
    r_open check("STAT.RES", kTempFolder, kAccessRead);
    EXPECT_EQ(Read(check, 1), Pattern(12, 1));
}

// ---- The scramble ----

TEST(RecordScrambleTest, RangesChangeOnlyTheirWholeWordsAndUndoExactly) {
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Besides ordinary keys this takes small, negative and extreme values. INT_MIN has no positive
    // counterpart in 32 bits, so its magnitude must be formed in unsigned arithmetic.
    for (std::int32_t key : {123456784, 987654321, 111111110, 1, -5, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(key);
        const RecordScramble scramble(key);
        // Lengths 1 and 3 hold no whole word of four bytes, so nothing may change there; 5 and 13
        // leave bytes outside the words.
        for (int length : {1, 3, 4, 5, 8, 13, 40}) {
            std::vector<std::uint8_t> plain(length);
            for (auto& b : plain) {
                b = static_cast<std::uint8_t>(random());
            }
            std::vector<std::uint8_t> whole = plain;
            scramble.Scramble(whole.data(), 1, length);
            for (int from = 1; from <= length; ++from) {
                for (int to = from; to <= length; ++to) {
                    std::vector<std::uint8_t> part(plain.begin() + from - 1, plain.begin() + to);
                    // The buffer starts at position from, but the words keep the places they have
                    // in the whole record. With key 123456784 the words start at the first byte,
                    // so the range 2 to 8 cuts the word 1 to 4, which stays plain, and turns the
                    // word 5 to 8.
                    scramble.Scramble(part.data(), from, to);
                    // Each byte is either as in the whole record (its word lies in the range)
                    // or untouched.
                    for (int i = from - 1; i < to; ++i) {
                        const std::uint8_t got = part[i - (from - 1)];
                        ASSERT_TRUE(got == whole[i] || got == plain[i]);
                    }
                    // Undoing with the same range must restore the bytes exactly. It has to leave
                    // alone the same cut words that Scramble left alone.
                    scramble.Unscramble(part.data(), from, to);
                    ASSERT_TRUE(std::equal(part.begin(), part.end(), plain.begin() + from - 1));
                }
            }
            std::vector<std::uint8_t> back = whole;
            scramble.Unscramble(back.data(), 1, length);
            EXPECT_EQ(back, plain);
        }
    }
}

TEST(RecordScrambleTest, PartsAgreeWithWholeRecordsAtFixedPlaces) {
    // A part scrambled on its own equals the same bytes of the scrambled record wherever the
    // part covers whole words: what ReadPart's window relies on.
    const RecordScramble scramble(482917364);
    const int length = 64;
    const auto plain = Pattern(length, 3);
    std::vector<std::uint8_t> whole = plain;
    scramble.Scramble(whole.data(), 1, length);
    for (int from = 1; from <= length; ++from) {
        // Tries all ranges of eight bytes or more at all starts, so the word borders fall
        // everywhere within the range.
        for (int to = from + 7; to <= length; ++to) {
            std::vector<std::uint8_t> part(plain.begin() + from - 1, plain.begin() + to);
            scramble.Scramble(part.data(), from, to);
            // Bytes 3 or more from both ends always lie in a word inside the range.
            for (int i = from + 3; i <= to - 3; ++i) {
                // Both indexes name record position i, once relative to the part and once to the
                // record. A word reaches at most three bytes to either side of one of its bytes,
                // hence the margin of 3. Record bytes outside any word are plain in both buffers,
                // so they agree too.
                ASSERT_EQ(part[i - from], whole[i - 1]) << from << ".." << to << " byte " << i;
            }
        }
    }
}

// Each record in a block starts the scramble afresh. That is why records can be read singly from a
// file written in bulk, and why the result does not depend on the record number.
TEST(RecordScrambleTest, RecordsScrambleAsSingleRecordsAndKeysDiffer) {
    // 401 is not a multiple of four, so successive records start at different alignments in the
    // buffer.
    const int length = 401;
    const int count = 5;
    std::vector<std::uint8_t> records;
    for (int n = 1; n <= count; ++n) {
        const auto r = Pattern(length, n);
        records.insert(records.end(), r.begin(), r.end());
    }
    const RecordScramble scramble(314159264);
    std::vector<std::uint8_t> batch = records;
    scramble.ScrambleRecords(batch.data(), length, count);
    // Guards against a scramble that hardly does anything. The loop compares 100 groups of four
    // bytes in each of 5 records, and fewer than 2005 / 4 / 10 = 50 of these 500 may be unchanged.
    int unchangedWords = 0;
    for (int n = 0; n < count; ++n) {
        std::vector<std::uint8_t> single(records.begin() + n * length, records.begin() + (n + 1) * length);
        scramble.Scramble(single.data(), 1, length);
        EXPECT_TRUE(std::equal(single.begin(), single.end(), batch.begin() + n * length)) << n;
        for (int i = 0; i + 4 <= length; i += 4) {
            unchangedWords += std::memcmp(&batch[n * length + i], &records[n * length + i], 4) == 0;
        }
    }
    EXPECT_LT(unchangedWords, count * length / 4 / 10);
    scramble.UnscrambleRecords(batch.data(), length, count);
    EXPECT_EQ(batch, records);

    // The two keys differ in one digit. It changes the weighted digit sum from 198 to 206, so the
    // words start at the same offset 2 in both, and the difference has to come from the amounts
    // the words are turned by.
    std::vector<std::uint8_t> other = records;
    RecordScramble(314159274).ScrambleRecords(other.data(), length, count);
    std::vector<std::uint8_t> first = records;
    scramble.ScrambleRecords(first.data(), length, count);
    EXPECT_NE(other, first);

    // Turning the bits of a zero word gives zero again. Zero records that fill a gap in a keyed
    // file therefore read back as zeros whether or not they were scrambled.
    std::vector<std::uint8_t> zeros(length * 2, 0);
    scramble.ScrambleRecords(zeros.data(), length, 2);
    EXPECT_EQ(zeros, std::vector<std::uint8_t>(length * 2, 0)) << "zero records stay zero";
    std::vector<std::uint8_t> same = records;
    // Key 0 means a plain file, and Active lets callers ask for that case.
    RecordScramble(0).ScrambleRecords(same.data(), length, count);
    EXPECT_EQ(same, records);
    EXPECT_FALSE(RecordScramble(0).Active());
}

// The scramble word by word as the header states it: the fast forms are held to this.
std::vector<std::uint8_t> ReferenceScramble(std::vector<std::uint8_t> bytes, std::int32_t key, int length, bool undo) {
    if (key == 0) return bytes;
    // The magnitude is formed in unsigned arithmetic, where negating INT_MIN is well defined: it
    // gives 2147483648, which the next line cuts to 147483648. A key of 1000000000 is cut to 0
    // here but still scrambles, because the test for key 0 came first.
    std::uint32_t value = key < 0 ? 0u - static_cast<std::uint32_t>(key) : static_cast<std::uint32_t>(key);
    value %= 1000000000u;
    int d[9];
    // d[0] is the leading digit and d[8] the units digit, with zeros in front for short keys.
    for (int i = 8; i >= 0; --i, value /= 10) d[i] = static_cast<int>(value % 10);
    int w = 0;
    // The weights run from 1 for the leading digit to 9 for the last. Key 4 gives w = 4 * 9 = 36.
    for (int i = 0; i < 9; ++i) w += d[i] * (i + 1);
    for (std::size_t record = 0; record + static_cast<std::size_t>(length) <= bytes.size(); record += length) {
        int k = 0;
        // The words start w % 4 bytes into the record, so up to three bytes at the front and up to
        // three at the end stay plain. k starts again at 0 with each record.
        for (int offset = w % 4; offset + 4 <= length; offset += 4, ++k) {
            // The amount changes after 16 words and repeats after 63 groups, that is after 63 * 16
            // * 4 = 4032 bytes.
            const int j = k / 16 % 63;
            // The result lies between 1 and 31, so both a and 32 - a are valid shift counts and no
            // word is turned by 0. For key 4 and j = 0 the sum is 36, 36 % 31 is 5, and the words
            // are turned by 6 bits.
            const int a = 1 + (7 * d[j % 9] + 3 * d[(j + 4) % 9] + w + 5 * j) % 31;
            std::uint8_t* p = bytes.data() + record + offset;
            // The word is built byte by byte with the lowest first, so the reference gives the
            // same result on any machine. The cast of the last byte keeps the shift by 24 out of
            // the sign bit of an int.
            const std::uint32_t word = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
            const std::uint32_t turned = undo ? (word >> a | word << (32 - a)) : (word << a | word >> (32 - a));
            for (int b = 0; b < 4; ++b) p[b] = static_cast<std::uint8_t>(turned >> (8 * b));
        }
    }
    return bytes;
}

TEST(RecordScrambleTest, RecordsAgreeWithTheWordByWordFormOverRandomKeysAndLengths) {
    // Lengths around every vector width and past one cycle of amounts (63 groups of 16 words),
    // each record starting at any byte of the buffer.
    std::vector<int> lengths;
    for (int n = 1; n <= 80; ++n) lengths.push_back(n);
    for (int n : {127, 128, 129, 131, 255, 256, 257, 259, 400, 401, 402, 403, 1021, 1024, 1027, 4033, 4096, 4099, 4165})
        lengths.push_back(n);
    std::mt19937 random(20041117);
    // 1000000000 reduces to nine zero digits but differs from key 0, so a fast form must not skip
    // it. The negative and extreme keys check the same reduction.
    std::vector<std::int32_t> keys = {1, -5, 7, 123456784, 987654321, INT_MIN, INT_MAX, 999999999, 1000000000};
    for (int i = 0; i < 24; ++i) keys.push_back(static_cast<std::int32_t>(random()));
    // The width limit outlives the test, and a failed ASSERT returns at once. Restoring it in a
    // destructor covers that way out too.
    struct Restore {
        ~Restore() { RecordScramble::LimitVectorBytes(64); }
    } restore;
    for (const int vectorBytes : {64, 32, 16}) {
        SCOPED_TRACE(::testing::Message() << "vectors of at most " << vectorBytes << " bytes");
        RecordScramble::LimitVectorBytes(vectorBytes);
        for (const std::int32_t key : keys) {
            const RecordScramble scramble(key);
            for (const int length : lengths) {
                // Blocks of many records too, as a stream reads them.
                const int count = random() % 4 == 0 ? 20 + static_cast<int>(random() % 50) : 1 + static_cast<int>(random() % 7);
                // Moves the first record to any of 64 alignments. Together with the 64 spare bytes
                // at the end this leaves room on most runs to see writes outside the records on
                // either side.
                const std::size_t shift = random() % 64;
                std::vector<std::uint8_t> store(shift + static_cast<std::size_t>(length) * count + 64);
                for (auto& b : store) b = static_cast<std::uint8_t>(random());
                const std::vector<std::uint8_t> plain(store.begin() + shift, store.begin() + shift + length * count);
                const std::vector<std::uint8_t> expected = ReferenceScramble(plain, key, length, false);
                // Taken before scrambling, so the bytes in front of and behind the records can be
                // compared afterwards. Vector code that stores a full vector at the end of a
                // record would show up there.
                const std::vector<std::uint8_t> guard = store;
                std::uint8_t* at = store.data() + shift;
                scramble.ScrambleRecords(at, length, static_cast<std::size_t>(count));
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), at)) << "key " << key << " length " << length;
                ASSERT_TRUE(std::equal(store.begin(), store.begin() + shift, guard.begin()) &&
                            std::equal(store.begin() + shift + expected.size(), store.end(),
                                       guard.begin() + shift + expected.size()))
                    << "bytes beside the records are left alone";
                // Tests the reference against itself: undoing its result must give the plain
                // bytes. Otherwise an error in the reference could pass for one in the fast form.
                ASSERT_EQ(ReferenceScramble(expected, key, length, true), plain);
                scramble.UnscrambleRecords(at, length, static_cast<std::size_t>(count));
                ASSERT_TRUE(std::equal(plain.begin(), plain.end(), at)) << "key " << key << " length " << length;
                // The single-record call must match too, because a file may be written record by
                // record and read back in bulk.
                std::vector<std::uint8_t> single(plain.begin(), plain.begin() + length);
                scramble.Scramble(single.data(), 1, length);
                ASSERT_TRUE(std::equal(single.begin(), single.end(), expected.begin())) << key << " " << length;
            }
        }
    }
}

TEST(RecordScrambleTest, LongBlocksAgreeWithTheWordByWordForm) {
    // A stream's block spans many cycles of a vector table of amounts; every start of the words
    // (the key decides it) and every width, records at any byte of the buffer.
    struct Restore {
        ~Restore() { RecordScramble::LimitVectorBytes(64); }
    } restore;
    std::mt19937 random(20061215);
    // Keys whose words start 0, 1, 2 and 3 bytes into the record (the last digit weighs 9).
    const std::int32_t keys[] = {4, 1, 2, 3};
    for (const int vectorBytes : {64, 32, 16}) {
        RecordScramble::LimitVectorBytes(vectorBytes);
        for (const std::int32_t key : keys) {
            // All lengths are multiples of four, so the words keep their alignment from one record
            // to the next. 68 and 1020 lie one word away from 64 and 1024, so records do not line
            // up with the vectors. With key 1 and length 400 the words start at byte 1: 99 words
            // fill 396 bytes and three stay plain at the end.
            for (const int length : {400, 128, 68, 1020}) {
                SCOPED_TRACE(::testing::Message() << vectorBytes << " bytes, key " << key << ", length " << length);
                const std::size_t count = 1000;
                const std::size_t shift = random() % 64;
                std::vector<std::uint8_t> store(shift + length * count);
                for (auto& b : store) b = static_cast<std::uint8_t>(random());
                const std::vector<std::uint8_t> plain(store.begin() + static_cast<std::ptrdiff_t>(shift), store.end());
                const RecordScramble scramble(key);
                scramble.ScrambleRecords(store.data() + shift, length, count);
                const std::vector<std::uint8_t> scrambled(store.begin() + static_cast<std::ptrdiff_t>(shift), store.end());
                // The scrambled bytes are compared with the reference and not just undone again,
                // since an error made alike in both directions would cancel out.
                ASSERT_EQ(scrambled, ReferenceScramble(plain, key, length, false));
                scramble.UnscrambleRecords(store.data() + shift, length, count);
                ASSERT_TRUE(std::equal(plain.begin(), plain.end(), store.begin() + static_cast<std::ptrdiff_t>(shift)));
            }
        }
    }
}

TEST(RecordScrambleTest, BlocksInTurnAgreeWithTheWordByWordFormOnEveryThread) {
    // A stream turns block after block with the same key: each thread keeps the tables it made for
    // the last block, which must follow the key, the direction, the length, where the block lies
    // and the width of the vectors, and never pass to another thread.
    struct Restore {
        ~Restore() { RecordScramble::LimitVectorBytes(64); }
    } restore;
    // Returns an AssertionResult because the fatal gtest macros need a function returning void,
    // and this way the caller also gets the block, key and length that failed.
    auto stream = [](std::uint32_t seed, const std::vector<std::int32_t>& keys, bool widths) {
        std::mt19937 random(seed);
        for (int block = 0; block < 120; ++block) {
            // The settings change at different intervals: the width after 3 blocks, the key after
            // 7, the length on each eleventh block and the start on each fifth. Most blocks
            // therefore repeat the settings of the one before, and a change often touches just one
            // of them, which is where a stale table would show.
            if (widths) RecordScramble::LimitVectorBytes(block % 6 < 3 ? 64 : 32);
            const std::int32_t key = keys[static_cast<std::size_t>(block / 7) % keys.size()];
            const int length = block % 11 == 10 ? 404 : 400;
            const std::size_t count = 4 + random() % 300;
            const std::size_t shift = block % 5 == 4 ? random() % 64 : 16;
            std::vector<std::uint8_t> store(shift + static_cast<std::size_t>(length) * count);
            for (auto& b : store) b = static_cast<std::uint8_t>(random());
            const std::vector<std::uint8_t> plain(store.begin() + static_cast<std::ptrdiff_t>(shift), store.end());
            const std::vector<std::uint8_t> scrambled = ReferenceScramble(plain, key, length, false);
            std::copy(scrambled.begin(), scrambled.end(), store.begin() + static_cast<std::ptrdiff_t>(shift));
            // A fresh object is used for each block, so anything reused from the block before is
            // held outside the object and must be matched to the new settings.
            RecordScramble(key).UnscrambleRecords(store.data() + shift, length, count);
            if (!std::equal(plain.begin(), plain.end(), store.begin() + static_cast<std::ptrdiff_t>(shift))) {
                return ::testing::AssertionFailure() << "block " << block << ", key " << key << ", length " << length
                                                     << ", " << count << " records at " << shift;
            }
        }
        return ::testing::AssertionSuccess();
    };
    // Keys whose words start 0 to 3 bytes into the record, and two that start alike.
    EXPECT_TRUE(stream(1, {4, 1, 2, 3, 13, 22}, true));
    // Two threads turning blocks of different keys at once, each many times over.
    RecordScramble::LimitVectorBytes(64);
    // The last block of stream, number 119, leaves the width at 32, hence the reset above. repeat
    // itself does not touch the width, since both threads run it at the same time.
    auto repeat = [](std::uint32_t seed, const std::vector<std::int32_t>& keys) {
        std::mt19937 random(seed);
        constexpr int kLength = 400;
        constexpr std::size_t kCount = 100;
        std::vector<std::uint8_t> plain(kLength * kCount);
        for (auto& b : plain) b = static_cast<std::uint8_t>(random());
        std::vector<std::vector<std::uint8_t>> scrambled;
        // The expected input is prepared once with the slow form, so the rounds spend their time
        // in the code under test.
        for (const std::int32_t key : keys) scrambled.push_back(ReferenceScramble(plain, key, kLength, false));
        std::vector<std::uint8_t> block;
        for (int round = 0; round < 3000; ++round) {
            // The key changes with each round, so tables left from the previous round never fit
            // the current block.
            const std::size_t k = static_cast<std::size_t>(round) % keys.size();
            block = scrambled[k];
            RecordScramble(keys[k]).UnscrambleRecords(block.data(), kLength, kCount);
            if (block != plain) return ::testing::AssertionFailure() << "round " << round << ", key " << keys[k];
        }
        return ::testing::AssertionSuccess();
    };
    ::testing::AssertionResult first = ::testing::AssertionSuccess();
    ::testing::AssertionResult second = ::testing::AssertionSuccess();
    // The threads use different keys and each stores its outcome in its own variable. The outcomes
    // are read after both joins, so they need no lock.
    std::thread a([&] { first = repeat(2, {4, 1, 314159264}); });
    std::thread b([&] { second = repeat(3, {2, 3, 482917364}); });
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

// ---- Parts of records ----

struct FileKind {
    // Goes into the trace text. The folder decides whether the file is keyed and the type code
    // whether it is flagged, so the two together choose how records lie on disk.
    const char* name;
    std::string_view folder;
    int typeCode;
};

// The order matters: other tests take entries 0 and 2 by position to get the kinds without marks,
// since flagged files refuse bulk calls and inserts. Add new kinds at the end.
constexpr FileKind kKinds[] = {
    {"plain", kTempFolder, kTypePlain},
    {"flagged", kTempFolder, 20},
    {"keyed", kDataFolder, kTypePlain},
    {"keyed flagged", kDataFolder, 30},
};

// For a keyed file a part can begin or end inside a scrambled word, so the store has to work out
// the whole word and write it back. The neighbouring bytes and records must come out of that
// unchanged.
TEST_F(RecordFileTest, WritePartChangesOnlyItsBytes) {
    const int length = 23;
    // Covers single bytes at both ends, the full record and pieces in the middle. The key differs
    // from file to file, so the word borders can fall differently within the same range.
    const struct {
        int from, to;
    } ranges[] = {{1, 1}, {1, 4}, {10, 12}, {2, 23}, {23, 23}, {18, 23}, {1, 23}, {5, 8}};
    for (const FileKind& kind : kKinds) {
        for (const auto& r : ranges) {
            SCOPED_TRACE(testing::Message() << kind.name << " " << r.from << ".." << r.to);
            MakeFile(kind.folder, "PART.DAT", length, 3, kind.typeCode);
            const int size = r.to - r.from + 1;
            const std::vector<std::uint8_t> bytes(size, 0xEE);
            {
                r_open file("PART.DAT", kind.folder, kAccessUpdate);
                ASSERT_TRUE(file.IsOpen());
                ASSERT_EQ(file.WritePart(r.from, r.to, bytes.data(), 2), size);
                // Reads the part back through the object that wrote it; the second open further
                // down checks what reached the disk.
                std::vector<std::uint8_t> part(size);
                ASSERT_EQ(file.ReadPart(r.from, r.to, part.data(), 2), size);
                EXPECT_EQ(part, bytes);
            }
            r_open file("PART.DAT", kind.folder, kAccessRead);
            std::vector<std::uint8_t> expected = Pattern(length, 2);
            // Positions count from 1 with both ends included, so 10 to 12 fills the indexes 9, 10
            // and 11.
            std::fill(expected.begin() + r.from - 1, expected.begin() + r.to, 0xEE);
            EXPECT_EQ(Read(file, 2), expected);
            EXPECT_EQ(Read(file, 1), Pattern(length, 1));
            EXPECT_EQ(Read(file, 3), Pattern(length, 3));
            EXPECT_EQ(file.RecordCount(), 3);
        }
    }
}

TEST_F(RecordFileTest, ReadPartRefusesBadRangesAndLeavesTheBuffer) {
    MakeFile(kTempFolder, "PART.DAT", 10, 2);
    r_open file("PART.DAT", kTempFolder, kAccessUpdate);
    const struct {
        // In order: a start before position 1, an end before the start, an end beyond the record
        // length of 10, and two record numbers below 1.
        int from, to, n;
    } cases[] = {{0, 3, 1}, {4, 3, 1}, {1, 11, 1}, {1, 3, 0}, {1, 3, -1}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer(16, 0xAA);
        EXPECT_EQ(file.ReadPart(c.from, c.to, buffer.data(), c.n), 0) << c.from << ".." << c.to;
        EXPECT_EQ(file.WritePart(c.from, c.to, buffer.data(), c.n), 0);
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(16, 0xAA)) << "a refused range reads nothing";
    }
    // A valid range in a record that does not exist also returns 0 but clears the buffer, unlike a
    // refused range. Reading past the end must not raise the record count either.
    std::vector<std::uint8_t> buffer(3, 0xAA);
    EXPECT_EQ(file.ReadPart(1, 3, buffer.data(), 5), 0) << "beyond the end of the file";
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(3, 0));
    EXPECT_EQ(file.RecordCount(), 2);
}

// Writing three bytes into record 4 of a one-record file creates records 2 to 4. The untouched
// bytes of record 4 must read as zero, in a keyed file as well.
TEST_F(RecordFileTest, WritePartBeyondTheCountExtendsTheFile) {
    for (const FileKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        MakeFile(kind.folder, "EXT.DAT", 12, 1, kind.typeCode);
        const std::uint8_t bytes[] = {7, 8, 9};
        {
            r_open file("EXT.DAT", kind.folder, kAccessUpdate);
            ASSERT_EQ(file.WritePart(5, 7, bytes, 4), 3);
            EXPECT_EQ(file.RecordCount(), 4);
        }
        r_open file("EXT.DAT", kind.folder, kAccessRead);
        EXPECT_EQ(file.RecordCount(), 4);
        EXPECT_EQ(Read(file, 1), Pattern(12, 1));
        const bool flagged = kind.typeCode >= 20;
        // The kinds differ here: a flagged file marks the skipped records absent, so Read returns
        // nothing, while a file without marks has no way to say so and gives zero records.
        for (int n : {2, 3}) {
            EXPECT_EQ(Read(file, n), flagged ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>(12, 0))
                << "record " << n;
        }
        std::vector<std::uint8_t> expected(12, 0);
        // Position 5 is index 4, so the three bytes land at 4 to 6.
        std::copy(bytes, bytes + 3, expected.begin() + 4);
        EXPECT_EQ(Read(file, 4), expected);
    }
}

// ---- Whole records ----

TEST_F(RecordFileTest, FlaggedFileKeepsGapsAndDeletionsAsAbsentRecords) {
    {
        r_open file("FLAG.DAT", kModeCreate, kRecordVersion, 20, 6, kTempFolder);
        ASSERT_EQ(file.WriteRecord(5, Pattern(6, 5).data()), 6);
        EXPECT_EQ(file.RecordCount(), 5);
    }
    {
        r_open file("FLAG.DAT", kTempFolder, kAccessUpdate);
        for (int n = 1; n <= 4; ++n) {
            std::vector<std::uint8_t> buffer(6, 0xAA);
            EXPECT_EQ(file.ReadRecord(n, buffer.data()), 0) << n;
            // An absent record returns 0 and clears the caller's buffer, so old contents are not
            // mistaken for a record.
            EXPECT_EQ(buffer, std::vector<std::uint8_t>(6, 0));
        }
        EXPECT_EQ(Read(file, 5), Pattern(6, 5));
        std::vector<std::uint8_t> buffer(6 * 5);
        EXPECT_EQ(file.ReadRecords(1, buffer.data(), 5), 0) << "flagged files are not streamed";
        EXPECT_EQ(file.WriteRecords(1, buffer.data(), 5), 0);
        EXPECT_EQ(file.InsertRecord(1), 0);
        EXPECT_EQ(file.InsertRecords(1, 1), 0);
        ASSERT_EQ(file.DeleteRecord(5), 1);
        // Still 5: the slot remains and can be written again under the same number.
        EXPECT_EQ(file.RecordCount(), 5);
        EXPECT_EQ(Read(file, 5), std::vector<std::uint8_t>{});
        EXPECT_EQ(file.DeleteRecord(6), 0);
    }
    const std::string raw = Raw(kTempFolder, "FLAG.DAT");
    // Five slots of one mark and six bytes behind the header: 96 + 35 = 131.
    ASSERT_EQ(raw.size(), 96u + 5 * 7);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(raw[96 + (n - 1) * 7], 0) << n;
    }
    // Only a mark that is positive as a signed byte counts as present.
    Patch(kTempFolder, "FLAG.DAT", 96, std::string(1, '\x80'));
    // As signed bytes 0x80 is -128, which counts as absent, and 0x7F is 127, which counts as
    // present. Testing for nonzero would give the wrong answer for the first.
    Patch(kTempFolder, "FLAG.DAT", 96 + 7, std::string(1, '\x7F'));
    r_open file("FLAG.DAT", kTempFolder, kAccessRead);
    EXPECT_EQ(Read(file, 1), std::vector<std::uint8_t>{});
    EXPECT_EQ(Read(file, 2).size(), 6u);
}

// An insert followed by a delete at the same place must restore the file byte for byte. That holds
// for the keyed file too, because the scramble of a record does not depend on its number.
TEST_F(RecordFileTest, InsertAndDeleteMoveRecordsOfASmallFile) {
    for (const FileKind& kind : {kKinds[0], kKinds[2]}) {
        SCOPED_TRACE(kind.name);
        MakeFile(kind.folder, "SMALL.DAT", 9, 3);
        const std::string original = Raw(kind.folder, "SMALL.DAT");
        r_open file("SMALL.DAT", kind.folder, kAccessUpdate);
        ASSERT_EQ(file.InsertRecord(2), 1);
        EXPECT_EQ(file.RecordCount(), 4);
        EXPECT_EQ(Read(file, 1), Pattern(9, 1));
        EXPECT_EQ(Read(file, 2), std::vector<std::uint8_t>(9, 0));
        EXPECT_EQ(Read(file, 3), Pattern(9, 2));
        EXPECT_EQ(Read(file, 4), Pattern(9, 3));
        ASSERT_EQ(file.DeleteRecord(2), 1);
        // The file is closed before the comparison, so that the header with its final count is on
        // disk.
        ASSERT_EQ(file.Close(), 0);
        EXPECT_EQ(Raw(kind.folder, "SMALL.DAT"), original);

        ASSERT_TRUE(file.Open("SMALL.DAT", kind.folder, kAccessUpdate) > 0);
        // With three records the valid places for InsertRecord are 1 to 4, so 5 and 0 are refused.
        // InsertRecords is stricter and stops at 3.
        EXPECT_EQ(file.InsertRecord(5), 0);
        EXPECT_EQ(file.InsertRecord(0), 0);
        EXPECT_EQ(file.InsertRecords(4, 1), 0) << "InsertRecords stays inside the file";
        EXPECT_EQ(file.InsertRecords(1, 0), 0);
        EXPECT_EQ(file.DeleteRecord(0), 0);
        EXPECT_EQ(file.DeleteRecord(4), 0);
        ASSERT_EQ(file.InsertRecord(4), 1) << "count + 1 appends";
        EXPECT_EQ(file.RecordCount(), 4);
        EXPECT_EQ(Read(file, 3), Pattern(9, 3));
        EXPECT_EQ(Read(file, 4), std::vector<std::uint8_t>(9, 0));
    }
}

TEST_F(RecordFileTest, MovesSpanManyWorkBuffers) {
    // 100-byte records: 640 to a 64000-byte work buffer.
    const int length = 100;
    // Inserting 1000 records at 2 moves records 2 to 1500 to 1002 to 2500. The two ranges overlap,
    // so copying from the front would overwrite records 1002 to 1500 before they had been moved.
    const int count = 1500;
    const int k = 1000;
    for (const FileKind& kind : {kKinds[0], kKinds[2]}) {
        SCOPED_TRACE(kind.name);
        MakeFile(kind.folder, "BIG.DAT", length, count);
        {
            r_open file("BIG.DAT", kind.folder, kAccessUpdate);
            ASSERT_EQ(file.InsertRecords(2, k), 1);
            EXPECT_EQ(file.RecordCount(), count + k);
        }
        {
            // Opened again so that the count and the records come from the disk.
            r_open file("BIG.DAT", kind.folder, kAccessUpdate);
            ASSERT_EQ(file.RecordCount(), count + k);
            EXPECT_EQ(Read(file, 1), Pattern(length, 1));
            for (int n = 2; n < 2 + k; ++n) {
                ASSERT_EQ(Read(file, n), std::vector<std::uint8_t>(length, 0)) << n;
            }
            for (int n = 2; n <= count; ++n) {
                ASSERT_EQ(Read(file, n + k), Pattern(length, n)) << n;
            }
            // Deleting the first record moves everything down by one, across the buffers.
            ASSERT_EQ(file.DeleteRecord(1), 1);
            ASSERT_EQ(file.InsertRecord(1), 1);
            ASSERT_EQ(file.DeleteRecord(2), 1);  // one of the zero records
            EXPECT_EQ(file.RecordCount(), count + k - 1);
            // The delete and the insert at 1 turn record 1 into a zero record, and the second
            // delete removes one zero record. That leaves 1000 zero records and the old records 2
            // to 1500, 2499 in all, with the old last record still last.
            EXPECT_EQ(Read(file, count + k - 1), Pattern(length, count));
        }
        const auto size = std::filesystem::file_size(machine.Host(PathOf(kind.folder, "BIG.DAT")));
        EXPECT_EQ(size, 96u + static_cast<std::uintmax_t>(count + k - 1) * length);
    }
}

TEST_F(RecordFileTest, RecordsLongerThanTheWorkBufferStillMove) {
    // The longest record allowed, and longer than a 64000-byte work buffer. A move that computed
    // how many records fit would get 0 and must still make progress.
    const int length = 65535;
    MakeFile(kTempFolder, "WIDE.DAT", length, 3);
    r_open file("WIDE.DAT", kTempFolder, kAccessUpdate);
    ASSERT_EQ(file.InsertRecord(1), 1);
    EXPECT_EQ(Read(file, 1), std::vector<std::uint8_t>(length, 0));
    EXPECT_EQ(Read(file, 4), Pattern(length, 3));
    ASSERT_EQ(file.DeleteRecord(1), 1);
    ASSERT_EQ(file.DeleteRecord(2), 1);
    EXPECT_EQ(file.RecordCount(), 2);
    // After the insert and the first delete the records are 1, 2 and 3 again; deleting number 2
    // then leaves 1 and 3.
    EXPECT_EQ(Read(file, 2), Pattern(length, 3));
}

TEST_F(RecordFileTest, StreamingReadsAndWritesClipAndFill) {
    for (const FileKind& kind : {kKinds[0], kKinds[2]}) {
        SCOPED_TRACE(kind.name);
        const int length = 13;
        r_open file("STREAM.DAT", kModeCreate, kRecordVersion, kTypePlain, length, kind.folder);
        std::vector<std::uint8_t> records;
        for (int n = 1; n <= 5; ++n) {
            const auto r = Pattern(length, n);
            records.insert(records.end(), r.begin(), r.end());
        }
        // For a keyed file WriteRecords has to scramble the data, and this copy shows that it does
        // not do so in the caller's memory.
        const std::vector<std::uint8_t> copy = records;
        ASSERT_EQ(file.WriteRecords(1, records.data(), 5), 5);
        EXPECT_EQ(records, copy) << "the caller's buffer stays plain";
        EXPECT_EQ(file.RecordCount(), 5);
        // A start beyond the count + 1 leaves zero records between.
        ASSERT_EQ(file.WriteRecords(8, records.data(), 1), 1);
        EXPECT_EQ(file.RecordCount(), 8);
        EXPECT_EQ(Read(file, 6), std::vector<std::uint8_t>(length, 0));
        EXPECT_EQ(Read(file, 8), Pattern(length, 1));

        std::vector<std::uint8_t> buffer(length * 100, 0xAA);
        // Records 3 to 8 are what is left, so the request for 100 is clipped to 6. The buffer
        // behind them keeps its 0xAA.
        EXPECT_EQ(file.ReadRecords(3, buffer.data(), 100), 6);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 3 * length, copy.begin() + 2 * length));
        EXPECT_EQ(buffer[6 * length], 0xAA) << "nothing beyond the records read";
        EXPECT_EQ(file.ReadRecords(9, buffer.data(), 1), 0);
        EXPECT_EQ(file.ReadRecords(0, buffer.data(), 1), 0);
        EXPECT_EQ(file.ReadRecords(1, buffer.data(), 0), 0);
        EXPECT_EQ(file.WriteRecords(0, buffer.data(), 1), 0);
        EXPECT_EQ(file.WriteRecords(1, buffer.data(), 0), 0);
    }
}

// A header that counts no records over a file that holds some lost its count: refused in every
// mode, so that a full file never reads as an empty one; tolerated while another open appends
// to the file (it counts its records when it closes). An empty file with a count of 0 opens.
TEST_F(RecordFileTest, ACountOfNoRecordsOverRecordsIsADamagedHeader) {
    MakeFile(kTempFolder, "LOST.DAT", 8, 3);
    // Sets the record count at offset 13 to 0 while 24 bytes of records remain behind the header.
    Patch(kTempFolder, "LOST.DAT", 13, Le32(0));
    for (const int access : {kAccessRead, kAccessUpdate, kAccessUpdateShared, kAccessReadExclusive}) {
        SCOPED_TRACE(access);
        r_open file;
        EXPECT_EQ(file.Open("LOST.DAT", kTempFolder, access), 0);
        EXPECT_FALSE(file.IsOpen());
    }
    MakeFile(kTempFolder, "EMPTY.DAT", 8, 0);
    EXPECT_TRUE(r_open("EMPTY.DAT", kTempFolder, kAccessRead).IsOpen());

    // The writer keeps its new count in memory, so the header on disk still says 0 while record
    // bytes already follow. The reader sees the same picture as with the damaged file and must
    // tell the two apart by the open writer.
    MakeFile(kTempFolder, "GROWS.DAT", 8, 0);
    r_open writer("GROWS.DAT", kTempFolder, kAccessUpdateShared);
    ASSERT_TRUE(writer.IsOpen());
    ASSERT_EQ(writer.WriteRecord(2, Pattern(8, 2).data()), 8);
    r_open reader("GROWS.DAT", kTempFolder, kAccessRead);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.RecordCount(), 0);
}

// Here the header counts too many records rather than none. The file still opens and keeps the
// count of 10, but reads beyond the two real records return 0 or come up short.
TEST_F(RecordFileTest, CountBeyondTheFileReadsZeros) {
    MakeFile(kTempFolder, "SHORT.DAT", 8, 2);
    Patch(kTempFolder, "SHORT.DAT", 13, Le32(10));
    r_open file("SHORT.DAT", kTempFolder, kAccessRead);
    ASSERT_EQ(file.RecordCount(), 10);
    std::vector<std::uint8_t> buffer(8, 0xAA);
    EXPECT_EQ(file.ReadRecord(5, buffer.data()), 0);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(8, 0));
    EXPECT_EQ(file.ReadRecord(0, buffer.data()), 0);
    EXPECT_EQ(file.ReadRecord(-3, buffer.data()), 0);
    std::vector<std::uint8_t> many(8 * 10, 0xAA);
    // The result counts the records really read, 2 of 10, and the remainder of the requested
    // buffer is cleared. This differs from a request clipped by the count, which leaves the
    // remainder alone.
    EXPECT_EQ(file.ReadRecords(1, many.data(), 10), 2);
    EXPECT_EQ(many[2 * 8], 0) << "the records that are missing come back zero";
    EXPECT_EQ(Read(file, 2), Pattern(8, 2));
}

// Length on disk and count in the header must change together. One record leaves 96 + 8 bytes, or
// 96 + 9 when the slot carries a mark, and a negative count is refused.
TEST_F(RecordFileTest, TruncateSetsLengthAndCount) {
    for (int typeCode : {kTypePlain, 20}) {
        const int slot = typeCode >= 20 ? 9 : 8;
        MakeFile(kTempFolder, "TR.DAT", 8, 3, typeCode);
        r_open file("TR.DAT", kTempFolder, kAccessUpdate);
        ASSERT_EQ(file.Truncate(1), 1);
        EXPECT_EQ(file.RecordCount(), 1);
        EXPECT_EQ(file.Truncate(-1), 0);
        file.Close();
        EXPECT_EQ(Raw(kTempFolder, "TR.DAT").size(), 96u + slot);
        EXPECT_EQ(test::Get32(Raw(kTempFolder, "TR.DAT"), 13), 1);
    }
}

// ---- Header values ----

TEST_F(RecordFileTest, TitleAndUserIntegersKeepTheirLimits) {
    r_open file("HDR.DAT", kModeCreate, kRecordVersion, kTypePlain, 4, kTempFolder);
    const std::string title29(29, 'T');
    EXPECT_EQ(file.SetTitle(std::string(30, 'X')), 0);
    ASSERT_EQ(file.SetTitle(title29), 1);
    std::string title;
    ASSERT_EQ(file.GetTitle(title), 1);
    EXPECT_EQ(title, title29);
    ASSERT_EQ(file.SetTitle("SHORT"), 1);
    ASSERT_EQ(file.GetTitle(title), 1);
    EXPECT_EQ(title, "SHORT") << "a shorter title leaves nothing of the longer one";
    // The longest title is set once more so that the bytes checked below include a full title
    // field right in front of the version text.
    ASSERT_EQ(file.SetTitle(title29), 1);
    for (int n : {0, 6, -1}) {
        EXPECT_EQ(file.SetUserInt(n, 9), 0);
        EXPECT_EQ(file.GetUserInt(n), 0);
    }
    ASSERT_EQ(file.SetUserInt(5, -77), 1);
    file.Close();
    const std::string raw = Raw(kTempFolder, "HDR.DAT");
    EXPECT_EQ(raw.substr(27, 30), title29 + '\0');
    EXPECT_EQ(raw.substr(57, 5), std::string("V1.0") + '\0') << "the version text stays intact";
    r_open check("HDR.DAT", kTempFolder, kAccessRead);
    EXPECT_EQ(check.GetUserInt(5), -77);
}

// A copy takes the type, record length, fields, title, reserved value and user integers 2 to 5
// from the source. It starts with no records and with user integer 1 at 0.
TEST_F(RecordFileTest, CreateLikeCopiesTheStructure) {
    FieldDescriptor fields[] = {Field("Z1", 1, 5), Field("V", 6, 0)};
    {
        r_open source("SRC.DAT", kModeCreate, kRecordVersion, 20, 14, kTempFolder);
        ASSERT_EQ(source.WriteFields(2, fields), 1);
        source.SetTitle("SOURCE");
        for (int n = 1; n <= 5; ++n) {
            source.SetUserInt(n, n * 11);
        }
        source.WriteRecord(1, Pattern(14, 1).data());
    }
    // Patched on disk to a value other than 0, so that the copied field can be told from a freshly
    // set one.
    Patch(kTempFolder, "SRC.DAT", 25, Le16(7));  // reserved
    r_open source("SRC.DAT", kTempFolder, kAccessRead);
    ASSERT_TRUE(source.IsOpen());
    const struct {
        std::string_view folder;
        int access;
        bool keyed;
    } cases[] = {{kTempFolder, kAccessUpdate, false}, {kDataFolder, kAccessUpdateShared, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        {
            r_open copy(source, "COPY.DAT", c.access, c.folder);
            ASSERT_TRUE(copy.IsOpen());
            EXPECT_EQ(copy.Mode(), kModeCreate);
            EXPECT_EQ(copy.RecordCount(), 0);
            // The key follows the folder of the copy and not the source, so the copy in DATA gets
            // one although the source has none.
            EXPECT_EQ(copy.Key() != 0, c.keyed);
        }
        r_open copy("COPY.DAT", c.folder, kAccessRead);
        ASSERT_TRUE(copy.IsOpen());
        const RecordFileHeader& h = copy.Header();
        EXPECT_EQ(h.FileType, 2);
        EXPECT_EQ(h.RecordLength, 14);
        EXPECT_EQ(h.RecordCount, 0);
        EXPECT_EQ(h.Reserved, 7);
        EXPECT_EQ(h.UserInts[0], 0);
        for (int n = 2; n <= 5; ++n) {
            EXPECT_EQ(copy.GetUserInt(n), n * 11);
        }
        std::string title;
        ASSERT_EQ(copy.GetTitle(title), 1);
        EXPECT_EQ(title, "SOURCE");
        FieldDescriptor read[2];
        ASSERT_EQ(copy.ReadFields(read), 2);
        EXPECT_EQ(read[1].NameText(), "V");
        EXPECT_EQ(read[1].First, 7);
        // Header and two descriptors, 96 + 64 bytes: no record came along.
        EXPECT_EQ(Raw(c.folder, "COPY.DAT").size(), 96u + 64);
    }
    // Read access is refused because making a copy means writing it, and a closed source has no
    // structure to copy. Neither call may leave a file.
    r_open refused(source, "NO.DAT", kAccessRead, kTempFolder);
    EXPECT_FALSE(refused.IsOpen());
    r_open closed;
    r_open fromClosed(closed, "NO.DAT", kAccessUpdate, kTempFolder);
    EXPECT_FALSE(fromClosed.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(machine.Host(PathOf(kTempFolder, "NO.DAT"))));

    // The source's fields that do not read are told from a write of the copy that fails, so a
    // caller can name the source.
    for (const FileOp op : {FileOp::Read, FileOp::Write}) {
        SCOPED_TRACE(static_cast<int>(op));
        r_open copy;
        FaultInjector::Clear();
        // The source is already open, so the first read after this point is the one of its field
        // descriptors, and the first write belongs to the copy.
        FaultInjector::FailNth(op, 1);
        const int made = copy.CreateLike(source, "FAILED.DAT", kAccessUpdate, kTempFolder);
        // Asked for before Clear, which resets the injector. The file name shows which of the two
        // files the failure belongs to.
        const std::filesystem::path failed = FaultInjector::FailedFile();
        FaultInjector::Clear();
        EXPECT_FALSE(copy.IsOpen());
        if (op == FileOp::Read) {
            EXPECT_EQ(made, kCreateSourceUnread);
            EXPECT_EQ(failed.filename(), "SRC.DAT");
        } else {
            EXPECT_LE(made, 0);
            EXPECT_NE(made, kCreateSourceUnread);
        }
    }

    // A keyed source copied outside DATA gives a plain file.
    MakeFile(kDataFolder, "DB.04A", 8, 1);
    r_open keyed("DB.04A", kDataFolder, kAccessRead);
    r_open plain(keyed, "PLAIN.DAT", kAccessUpdate, kTempFolder);
    EXPECT_EQ(plain.Key(), 0);
}

// ---- Failures through the file seam ----

TEST_F(RecordFileTest, FailedWritesLeaveCountAndHeaderUnchanged) {
    const int length = 10;
    const auto record = Pattern(length, 9);
    const std::vector<std::pair<const char*, std::function<int(r_open&)>>> operations = {
        {"WriteRecord", [&](r_open& f) { return f.WriteRecord(6, record.data()); }},
        {"WriteRecord with gap", [&](r_open& f) { return f.WriteRecord(9, record.data()); }},
        {"WriteRecords", [&](r_open& f) { return f.WriteRecords(5, record.data(), 1); }},
        {"WritePart", [&](r_open& f) { return f.WritePart(2, 4, record.data(), 7); }},
        {"InsertRecord", [](r_open& f) { return f.InsertRecord(2); }},
        {"InsertRecords", [](r_open& f) { return f.InsertRecords(1, 3); }},
        {"DeleteRecord", [](r_open& f) { return f.DeleteRecord(1); }},
        {"Truncate", [](r_open& f) { return f.Truncate(2); }},
        {"WriteHeader", [](r_open& f) { return f.WriteHeader(); }},
    };
    for (FileOp op : {FileOp::Write, FileOp::Truncate, FileOp::Read}) {
        for (const FileKind& kind : {kKinds[0], kKinds[2]}) {
            for (const auto& [name, operation] : operations) {
                SCOPED_TRACE(testing::Message() << name << " " << kind.name << " op " << static_cast<int>(op));
                MakeFile(kind.folder, "FAIL.DAT", length, 5);
                const std::string before = Raw(kind.folder, "FAIL.DAT");
                r_open file("FAIL.DAT", kind.folder, kAccessUpdate);
                ASSERT_TRUE(file.IsOpen());
                // Armed after the file is open, so the reads of the open itself are not counted
                // and the fault hits the operation.
                FaultInjector::Clear();
                FaultInjector::FailNth(op, 1, true);
                const int result = operation(file);
                // Read before Clear. A count of 0 means the operation made no call of this kind,
                // and then it must have succeeded.
                const int used = FaultInjector::Count(op);
                FaultInjector::Clear();
                if (used == 0) {
                    EXPECT_NE(result, 0) << "an operation that met no fault succeeds";
                    continue;
                }
                const std::string_view what(name);
                // A failed read during a part write or an insert gives a negative result, which
                // lets the caller tell it from the 0 of a refused or failed write.
                if (op == FileOp::Read && (what == "WritePart" || what.starts_with("InsertRecord"))) {
                    EXPECT_LT(result, 0) << "bytes it rewrites or moves did not read";
                } else {
                    EXPECT_EQ(result, 0);
                }
                EXPECT_EQ(file.RecordCount(), 5);
                EXPECT_EQ(file.Close(), 0);
                r_open check("FAIL.DAT", kind.folder, kAccessRead);
                ASSERT_TRUE(check.IsOpen());
                EXPECT_EQ(check.RecordCount(), 5);
                EXPECT_EQ(Raw(kind.folder, "FAIL.DAT").substr(0, 96), before.substr(0, 96));
                // A delete whose truncate failed leaves the records it moved in place.
                const bool moved = op == FileOp::Truncate && std::string_view(name) == "DeleteRecord";
                // When the truncate of DeleteRecord(1) fails, the records have already moved down
                // and the last one stands twice: 2, 3, 4, 5, 5. That is min(n + 1, 5). In the
                // other cases nothing has moved.
                for (int n = 1; n <= 5; ++n) {
                    EXPECT_EQ(Read(check, n), Pattern(length, moved ? std::min(n + 1, 5) : n)) << n;
                }
            }
        }
    }
}

TEST_F(RecordFileTest, EveryFailedWriteOfAnUpdateLeavesAReadableFile) {
    // Loop N = 1, 2, ...: the Nth write of the update fails; the file still opens and every
    // record its header counts reads back as either the old or the new content.
    const int length = 24;
    for (const FileKind& kind : {kKinds[0], kKinds[1], kKinds[2]}) {
        SCOPED_TRACE(kind.name);
        bool completed = false;
        // The loop ends with the first run in which the fault is not reached, so it adapts when
        // the number of writes changes. The limit of 50 keeps it from running on for ever.
        for (int nth = 1; !completed && nth < 50; ++nth) {
            MakeFile(kind.folder, "UPD.DAT", length, 4, kind.typeCode);
            FaultInjector::Clear();
            FaultInjector::FailNth(FileOp::Write, nth);
            int closed = -1;
            {
                r_open file("UPD.DAT", kind.folder, kAccessUpdate);
                ASSERT_TRUE(file.IsOpen());
                // Appends record 5, leaves a gap before 7, fills part of 6 and changes a header
                // value, so the fault meets data, gap and header writes in turn.
                file.WriteRecord(5, Pattern(length, 5).data());
                file.WriteRecord(7, Pattern(length, 7).data());
                file.WritePart(1, 3, Pattern(length, 6).data(), 6);
                file.SetUserInt(1, 42);
                closed = file.Close();
            }
            // Fewer writes than nth means the chosen write never came, so this run was complete
            // and its results must all be there.
            completed = FaultInjector::Count(FileOp::Write) < nth;
            FaultInjector::Clear();
            r_open check("UPD.DAT", kind.folder, kAccessRead);
            ASSERT_TRUE(check.IsOpen()) << "write " << nth;
            // 6 when the write of record 7 failed and the part extended the file to record 6.
            const int count = check.RecordCount();
            EXPECT_TRUE(count == 4 || count == 6 || count == 7) << count;
            for (int n = 1; n <= 4; ++n) {
                EXPECT_EQ(Read(check, n), Pattern(length, n));
            }
            if (completed) {
                EXPECT_EQ(closed, 0);
                EXPECT_EQ(check.GetUserInt(1), 42);
                EXPECT_EQ(Read(check, 7), Pattern(length, 7));
            } else if (count == 4) {
                EXPECT_NE(closed, 0) << "a lost header write is reported by Close";
            }
        }
        // Shows that the loop ended with a run free of faults and not at its limit, which would
        // have left later writes untried.
        EXPECT_TRUE(completed);
    }
}

// Uses one object for all attempts, so each failed open must leave it fit for the next. A failed
// read gives a negative result, whereas a failed header write while creating gives 0.
TEST_F(RecordFileTest, FailuresWhileOpeningLeaveTheObjectClosed) {
    MakeFile(kTempFolder, "OPEN.DAT", 8, 1);
    r_open file;
    FaultInjector::FailNth(FileOp::Read, 1);
    EXPECT_LT(file.Open("OPEN.DAT", kTempFolder, kAccessUpdate), 0) << "the header read failed";
    EXPECT_FALSE(file.IsOpen());
    FaultInjector::Clear();
    {
        r_open made("FIELDS.DAT", kModeCreate, kRecordVersion, kTypePlain, 8, kTempFolder);
        FieldDescriptor field = Field("NAME", 1, 7);  // 8 bytes with its zero
        ASSERT_EQ(made.WriteFields(1, &field), 1);
        ASSERT_EQ(made.Close(), 0);
    }
    // Opening reads the header first and the field descriptors second, so failing the second read
    // hits the descriptors. The file is not damaged, and the same open succeeds once the fault is
    // cleared.
    FaultInjector::FailNth(FileOp::Read, 2);
    EXPECT_LT(file.Open("FIELDS.DAT", kTempFolder, kAccessRead), 0) << "the field descriptors' read failed: no damage";
    EXPECT_FALSE(file.IsOpen());
    FaultInjector::Clear();
    EXPECT_GT(file.Open("FIELDS.DAT", kTempFolder, kAccessRead), 0);
    file.Close();
    FaultInjector::FailNth(FileOp::Write, 1);
    EXPECT_EQ(file.Create("NEW.DAT", kModeCreate, kRecordVersion, kTypePlain, 8, kTempFolder), 0)
        << "the header write failed";
    EXPECT_FALSE(file.IsOpen());
    FaultInjector::Clear();
    r_open source("OPEN.DAT", kTempFolder, kAccessRead);
    FaultInjector::FailNth(FileOp::Write, 2);  // after the new header: the copied header
    EXPECT_EQ(file.CreateLike(source, "LIKE.DAT", kAccessUpdate, kTempFolder), 0);
    EXPECT_FALSE(file.IsOpen());
}

}  // namespace
}  // namespace qv
