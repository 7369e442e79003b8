// Floating tables' unit files: the record layout, a new file of subtotals, the group walk over
// files that keep the numbering and files that do not, damaged headers and whole-file writes.

#include "aggregation/tables/data/FloatingTableFile.h"

#include <cstdio>
#include <string>
#include <vector>

#include "aggregation/tables/data/UploadFile.h"
#include "aggregation/tables/data/tests/AggDataFixture.h"
#include "core/layout/AggregationFiles.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"

namespace qv {
namespace {

using test::kAggData;
using Group = FloatingTableFile::Group;

// A file of F records whose group fields are `fields`, record i's values i + 0.5 and i + 0.75.
FloatingTableFile FieldsFile(const std::vector<std::int32_t>& fields) {
    FloatingTableFile file('F', 2);
    for (std::int32_t field : fields) {
        const int i = file.AppendSubtotal(1, "R" + std::to_string(file.Count()));
        file.SetGroupField(i, field);
        file.SetValue(i, 0, i + 0.5);
        file.SetValue(i, 1, i + 0.75);
    }
    return file;
}

class FloatingTableFileTest : public test::AggDataFixture {};

TEST_F(FloatingTableFileTest, ANewFileHoldsOneSubtotalPerGroupAtTheLayoutsOffsets) {
    const std::vector<std::string> groups = {Gb("一、收入"), Gb("二、支出"), std::string(70, 'x')};
    const std::string name = FloatingTableFile::Name('F', 7, 3, 'B');
    EXPECT_EQ(name, "HZBF007.03B");
    EXPECT_EQ(FloatingTableFile::Name('C', 12, 0, 'A'), "HZBC012.A");
    ASSERT_TRUE(FloatingTableFile::WriteNew(name, kAggData, 'F', 3, groups));

    const std::string bytes = Bytes(name);
    const int length = 65 + 3 * 8;
    EXPECT_EQ(Int32At(bytes, 68), length);
    EXPECT_EQ(UserInt(bytes, 3), 3);  // F: v in user integer 3
    EXPECT_EQ(UserInt(bytes, 2), 0);
    EXPECT_EQ(Int32At(bytes, 13), 3);
    ASSERT_EQ(bytes.size(), 96u + 3 * length);
    EXPECT_EQ(bytes.substr(96, groups[0].size() + 1), groups[0] + '\0');
    EXPECT_EQ(Int32At(bytes, 96 + 61), -1);
    EXPECT_EQ(Int32At(bytes, 96 + length + 61), -2);
    EXPECT_EQ(DoubleAt(bytes, 96 + length + 65 + 16), 0.0);
    // An F record's text is cut at 60 bytes.
    EXPECT_EQ(bytes.substr(96 + 2 * length, 61), std::string(60, 'x') + '\0');

    FloatingTableFile read;
    ASSERT_EQ(read.Read(name, kAggData, 'F'), FloatingTableFile::State::Open);
    EXPECT_EQ(read.Values(), 3);
    EXPECT_EQ(read.Text(1), groups[1]);
    EXPECT_EQ(read.Groups(), (std::vector<Group>{{1, 0, 1, 0}, {2, 1, 2, 0}, {3, 2, 3, 0}}));

    // A C table keeps v in user integer 2 and its texts to 40 bytes.
    ASSERT_TRUE(FloatingTableFile::WriteNew("HZBC001.03B", kAggData, 'C', 4, groups));
    const std::string column = Bytes("HZBC001.03B");
    EXPECT_EQ(UserInt(column, 2), 4);
    EXPECT_EQ(UserInt(column, 3), 0);
    EXPECT_EQ(column.substr(96 + 2 * (65 + 32), 41), std::string(40, 'x') + '\0');
    // Read as the other type, v is not where that type keeps it.
    EXPECT_EQ(read.Read("HZBC001.03B", kAggData, 'F'), FloatingTableFile::State::Damaged);
    EXPECT_EQ(read.Count(), 0);
}

TEST_F(FloatingTableFileTest, TheGroupWalkTakesEachSubtotalsEnterprisesAndNothingOutsideAGroup) {
    const struct {
        const char* what;
        std::vector<std::int32_t> fields;
        std::vector<Group> groups;
    } cases[] = {
        {"in order", {-1, 1, 2, -2, -3, 1}, {{1, 0, 1, 2}, {2, 3, 4, 0}, {3, 4, 5, 1}}},
        {"a zero field ends the group's enterprises", {-1, 1, 0, 2, -2, 1}, {{1, 0, 1, 1}, {2, 4, 5, 1}}},
        {"enterprises before any subtotal belong to none", {3, 1, -1, 1}, {{1, 2, 3, 1}}},
        {"subtotals out of order", {-2, 1, -1, 1, 2}, {{2, 0, 1, 1}, {1, 2, 3, 2}}},
        {"a second subtotal of a number is passed over", {-1, 1, -1, 5, -2}, {{1, 0, 1, 1}, {2, 4, 5, 0}}},
        {"numbers beyond the file's records", {-999999, 1, INT32_MIN, 1}, {{999999, 0, 1, 1}}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FieldsFile(c.fields).Groups(), c.groups);
    }
}

TEST_F(FloatingTableFileTest, RecordsWrittenWholeReadBackAndAFailedWriteKeepsTheOldFile) {
    FloatingTableFile file = FieldsFile({-1, 1, 2, -2});
    file.SetText(1, Gb("甲企业"));
    ASSERT_TRUE(file.Write("HZBF001.03A", kAggData));
    const std::string before = Bytes("HZBF001.03A");

    FloatingTableFile read;
    ASSERT_EQ(read.Read("HZBF001.03A", kAggData, 'F'), FloatingTableFile::State::Open);
    ASSERT_EQ(read.Count(), 4);
    EXPECT_EQ(read.Text(1), Gb("甲企业"));
    EXPECT_EQ(read.GroupField(2), 2);
    EXPECT_EQ(read.Value(3, 1), 3.75);
    read.AddValues(0, read.Record(3));
    EXPECT_EQ(read.Value(0, 0), 0.5 + 3.5);

    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        files::FaultInjector::FailNth(op, 1);
        EXPECT_FALSE(read.Write("HZBF001.03A", kAggData));
        files::FaultInjector::Clear();
        EXPECT_EQ(Bytes("HZBF001.03A"), before);
    }
}

// The floating editors' save of a unit's file: a power cut at any step leaves it old or new.
TEST_F(FloatingTableFileTest, ASaveCutAtAnyStepLeavesTheFileOldOrNew) {
    ASSERT_TRUE(FieldsFile({-1, 1, 2, -2}).Write("HZBF001.03A", kAggData));
    const std::string before = Bytes("HZBF001.03A");
    FloatingTableFile edited = FieldsFile({-1, 1, 2, 3, -2, 1});
    edited.SetText(2, Gb("乙企业"));
    test::CrashSweep sweep;
    sweep.reset = [&] { machine.WriteFile(std::string(kAggData) + "HZBF001.03A", before); };
    sweep.run = [&] { (void)edited.Write("HZBF001.03A", kAggData); };
    sweep.files = [&] { return test::FolderBytes(machine, std::string(kAggData)); };
    sweep.folders = {std::string(kAggData)};
    const int cuts = test::RunCrashSweep(sweep);
    EXPECT_GT(cuts, 2);
    std::printf("floating unit file save: %d cut points\n", cuts);
}

// One object reads file after file in a merge: each read gives that file alone, never records
// or the value count of the one before.
TEST_F(FloatingTableFileTest, AReadAfterAnotherGivesOnlyTheNewFile) {
    ASSERT_TRUE(FieldsFile({-1, 1, 2, 3, -2, 1}).Write("HZBF001.03A", kAggData));
    FloatingTableFile shorter('C', 2);
    shorter.AppendSubtotal(1, "G");
    ASSERT_TRUE(shorter.Write("HZBC002.03A", kAggData));
    FloatingTableFile read;
    ASSERT_EQ(read.Read("HZBF001.03A", kAggData, 'F'), FloatingTableFile::State::Open);
    ASSERT_EQ(read.Count(), 6);
    ASSERT_EQ(read.Read("HZBC002.03A", kAggData, 'C'), FloatingTableFile::State::Open);
    EXPECT_EQ(read.Type(), 'C');
    EXPECT_EQ(read.Values(), 2);
    EXPECT_EQ(std::string(read.Bytes().begin(), read.Bytes().end()), std::string(shorter.Bytes().begin(), shorter.Bytes().end()));
    EXPECT_EQ(read.Read("HZBF404.03A", kAggData, 'F'), FloatingTableFile::State::Missing);
    EXPECT_EQ(read.Count(), 0);
}

// An estimation result passed in unchanged: its records end in four zero bytes and its header
// says it is a floating result (user integer 4 = 1). Read, it gives the same records as the
// file in Sumbrant's own layout; the upload takes it as well.
TEST_F(FloatingTableFileTest, APassedResultWithItsRecordsTailReadsAsTheSameRecords) {
    const FloatingTableFile own = FieldsFile({-1, 1, 2, -2});
    const int length = FloatingTableLayout::RecordLength(2);
    std::vector<std::uint8_t> tailed;
    for (int i = 0; i < own.Count(); ++i) {
        tailed.insert(tailed.end(), own.Record(i), own.Record(i) + length);
        tailed.insert(tailed.end(), 4, 0);
    }
    {
        r_open out("HZBF001.03A", kModeCreate, kRecordVersion, kTypePlain, length + 4, kAggData);
        ASSERT_TRUE(out.IsOpen());
        ASSERT_NE(out.SetUserInt(3, 2), 0);
        ASSERT_NE(out.SetUserInt(4, 1), 0);
        ASSERT_EQ(out.WriteRecords(1, tailed.data(), own.Count()), own.Count());
        ASSERT_EQ(out.Close(), 0);
    }
    FloatingTableFile read;
    ASSERT_EQ(read.Read("HZBF001.03A", kAggData, 'F'), FloatingTableFile::State::Open);
    EXPECT_EQ(read.Values(), 2);
    EXPECT_EQ(std::string(read.Bytes().begin(), read.Bytes().end()), std::string(own.Bytes().begin(), own.Bytes().end()));
    EXPECT_EQ(UploadFile::CheckFloating("HZBF001.03A", kAggData, 'F', 2), UploadFile::State::Read);
}

TEST_F(FloatingTableFileTest, ADamagedHeaderOrACutFileIsRefused) {
    ASSERT_TRUE(FieldsFile({-1, 1, 2, -2, 1}).Write("HZBF001.03A", kAggData));
    const std::string valid = Bytes("HZBF001.03A");
    const struct {
        const char* what;
        void (*damage)(std::string&);
        FloatingTableFile::State state;
        int count;
    } cases[] = {
        {"v against the record length", [](std::string& f) { PutUserInt(f, 3, 3); }, FloatingTableFile::State::Damaged, 0},
        {"v zero", [](std::string& f) { PutUserInt(f, 3, 0); }, FloatingTableFile::State::Damaged, 0},
        {"huge v", [](std::string& f) { PutUserInt(f, 3, 0x7FFFFFFF); }, FloatingTableFile::State::Damaged, 0},
        {"record length without v", [](std::string& f) { PutRecordLength(f, 65 + 24); }, FloatingTableFile::State::Damaged, 0},
        {"not a record file", [](std::string& f) { f[3] = '?'; }, FloatingTableFile::State::Damaged, 0},
        {"cut in the third record", [](std::string& f) { f.resize(96 + 2 * 81 + 30); }, FloatingTableFile::State::Damaged, 0},
        {"a count far beyond the bytes", [](std::string& f) { PutRecordCount(f, 0x7FFFFFF0); }, FloatingTableFile::State::Damaged, 0},
        {"a negative count", [](std::string& f) { PutRecordCount(f, -5); }, FloatingTableFile::State::Damaged, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = valid;
        c.damage(damaged);
        PutBytes("HZBF001.03A", damaged);
        FloatingTableFile file;
        EXPECT_EQ(file.Read("HZBF001.03A", kAggData, 'F'), c.state);
        EXPECT_EQ(file.Count(), c.count);
        for (const Group& g : file.Groups()) EXPECT_LE(g.First + g.Count, file.Count());
    }
    FloatingTableFile file;
    EXPECT_EQ(file.Read("HZBF002.03A", kAggData, 'F'), FloatingTableFile::State::Missing);

    // A file that holds its records but whose read of them fails was taken as an empty one,
    // which the next write made it: it is Unread, the object empty.
    PutBytes("HZBF001.03A", valid);
    files::FaultInjector::FailNth(files::FileOp::Read, 2);  // the header reads; the records do not
    EXPECT_EQ(file.Read("HZBF001.03A", kAggData, 'F'), FloatingTableFile::State::Unread);
    files::FaultInjector::Clear();
    EXPECT_EQ(file.Count(), 0);
    EXPECT_EQ(file.Read("HZBF001.03A", kAggData, 'F'), FloatingTableFile::State::Open);
    EXPECT_EQ(file.Count(), 5);
}

}  // namespace
}  // namespace qv
