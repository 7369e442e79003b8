// Reading an upload into a unit's record: cells placed by the table directory, rounding to the
// field, tables without a value file kept, a refused file leaving the record as it was, and the
// check of who sent the upload.

#include "tables/upload/UploadReader.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/context/TaskContext.h"
#include "tables/upload/tests/UploadFixture.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/ReadFaultSweep.h"
#include "testing/RecordingProgress.h"
#include "testing/RefusedFiles.h"

namespace qv {
namespace {

using test::kUpload;

class UploadReaderTest : public test::UploadFixture {
protected:
    UploadRead Read(std::string_view name) { return ReadUploadIntoRecord(kUpload, name, fields, record, progress); }

    test::RecordingProgress progress;
};

TEST_F(UploadReaderTest, ASmallerFileFillsItsCellsAndZeroesTheRest) {
    WriteValues("U.03A", 3, 2, {1.2345, 2.346, 3, 4, 5, 6});
    WriteValues("U.03C", 2, 3, {10, 11, 99, 12, 13, 99});
    const UploadRead read = Read("U.03Z");
    ASSERT_EQ(read.Result, UploadReadResult::Read);
    EXPECT_TRUE(read.MissingFiles.empty());
    // Table A: fields 3..14, row after row of three columns.
    const double expectedA[] = {1.23, 2.35, 0, 3, 4, 0, 5, 6, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_DOUBLE_EQ(Value(3 + i), expectedA[i]) << "cell " << i;
    }
    // Table B is table 3 of the directory: its file ends in C, and extra columns are ignored.
    EXPECT_EQ(Value(15), 10);
    EXPECT_EQ(Value(16), 11);
    EXPECT_EQ(Value(17), 12);
    EXPECT_EQ(Value(18), 13);
    EXPECT_EQ(le::GetText(record.data(), 9), "11010501") << "code fields untouched";
    ASSERT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(progress.starts[0].total, 16);
    EXPECT_FALSE(progress.starts[0].canStop);
    EXPECT_EQ(progress.steps, 16);
}

TEST_F(UploadReaderTest, ATableWithoutItsValueFileKeepsItsValues) {
    WriteValues("U.03A", 4, 3, std::vector<double>(12, 1.0));
    const UploadRead read = Read("u.03z");
    ASSERT_EQ(read.Result, UploadReadResult::Read);
    EXPECT_EQ(read.MissingFiles, std::vector<std::string>{"u.03C"});
    EXPECT_EQ(Value(3), 1);
    EXPECT_EQ(Value(15), 7) << "kept, not zeroed";
}

TEST_F(UploadReaderTest, ARefusedFileLeavesTheRecordAsItWas) {
    struct Case {
        const char* what;
        double valueOfA;
        int rowsOfC;
        double valueOfC;
        const char* badFile;
    };
    const Case cases[] = {
        {"NaN", 1.0, 2, std::nan(""), "U.03C"},
        {"negative rows", 1.0, -2, 1.0, "U.03C"},
        // 0 rows over four values held: a damaged header, not a table of zeros.
        {"rows 0 over values", 1.0, 0, 1.0, "U.03C"},
        {"one row over two rows of values", 1.0, 1, 1.0, "U.03C"},
        {"too large for a scaled field", 1e9, 2, 1.0, "U.03A"},
    };
    for (const Case& c : cases) {
        WriteValues("U.03A", 4, 3, std::vector<double>(12, c.valueOfA));
        WriteValues("U.03C", c.rowsOfC, 2, {1, 2, c.valueOfC, 4});
        const std::vector<std::uint8_t> before = record;
        const UploadRead read = Read("U.03Z");
        EXPECT_EQ(read.Result, UploadReadResult::Refused) << c.what;
        EXPECT_EQ(read.BadFile, c.badFile) << c.what;
        EXPECT_EQ(record, before) << c.what;
        EXPECT_EQ(progress.ends, static_cast<int>(progress.starts.size())) << c.what;
    }
}

TEST_F(UploadReaderTest, NamesThatFailTheCheckAndMissingTables) {
    const std::vector<std::uint8_t> before = record;
    for (const char* name : {"..\\U.03Z", "A B.03Z", "U/X.03Z", "CON.03Z", "", "TOOLONGNAME.03Z"}) {
        EXPECT_EQ(Read(name).Result, UploadReadResult::BadName) << name;
    }
    std::filesystem::remove(machine.Host(std::string(test::kPara) + "BT.FHB"));
    WriteValues("U.03A", 4, 3, std::vector<double>(12, 1.0));
    EXPECT_EQ(Read("U.03Z").Result, UploadReadResult::NoTables);
    EXPECT_EQ(record, before);
}

// A table directory that is there but refused is no task without tables: the read-in says
// which fault and names it, and the record stays as it was.
TEST_F(UploadReaderTest, ARefusedTableDirectoryIsToldFromAMissingOne) {
    const std::string path = std::string(test::kPara) + "BT.FHB";
    const std::string whole = machine.ReadFile(path);
    WriteValues("U.03A", 4, 3, std::vector<double>(12, 1.0));
    const std::vector<std::uint8_t> before = record;
    for (const test::RefusedFileCase& c : test::RefusedFileCases(whole, kTableParamLength)) {
        SCOPED_TRACE(c.what);
        machine.WriteFile(path, c.bytes);
        UploadRead read;
        {
            const test::ReadsFailing failing(c.failReads);
            read = Read("U.03Z");
        }
        EXPECT_EQ(read.Result, c.damaged ? UploadReadResult::DirectoryDamaged : UploadReadResult::DirectoryUnread);
        EXPECT_EQ(read.BadFile, path);
        EXPECT_EQ(record, before);
    }
}

TEST_F(UploadReaderTest, TheSenderIsComparedWithoutCaseOrBlanks) {
    struct Case {
        std::string text;
        std::string unitCode;
        UploadSender sender;
        std::string uploadCode;
    };
    const Case cases[] = {
        {"1101 0501\r\n" + Gb("某厂") + "\r\n", "11010501", UploadSender::Unit, "11010501"},
        {"ab12\n" + Gb("某厂") + "\n", " AB12 ", UploadSender::Unit, "ab12"},
        {"11010502\r\n" + Gb("某厂") + "\r\n", "11010501", UploadSender::Other, "11010502"},
        {"", "11010501", UploadSender::Other, ""},
        // Cut short before its name line: no code to compare, of this unit or another.
        {"11010501\r\n", "11010501", UploadSender::Damaged, ""},
    };
    for (const Case& c : cases) {
        machine.WriteFile("C:\\UP\\U.03Z", c.text);
        std::string code = "old";
        EXPECT_EQ(UploadIsFromUnit(kUpload, "U.03Z", c.unitCode, code), c.sender) << c.text;
        EXPECT_EQ(code, c.uploadCode) << c.text;
    }
    std::string code;
    EXPECT_EQ(UploadIsFromUnit(kUpload, "NONE.03Z", "1", code), UploadSender::Other);
}

// An upload read into unit 2 of a database of three units and stored while the database is held
// open: a power cut at any write, flush, second name or rename leaves the database as it was or
// with the unit's new record, never a record without the header it was written under.
TEST_F(UploadReaderTest, ACutAnywhereWhileStoringLeavesTheDatabaseOldOrWithTheRecord) {
    const std::string data = Context().DataFolder;
    std::filesystem::create_directories(machine.Host(data));
    {
        r_open database("U.043", kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(record.size()), data);
        ASSERT_TRUE(database.IsOpen());
        ASSERT_GT(database.WriteFields(static_cast<int>(fields.size()), fields.data()), 0);
        for (std::int32_t n = 1; n <= 3; ++n) ASSERT_GT(database.WriteRecord(n, record.data()), 0);
        ASSERT_EQ(database.Close(), 0);
    }
    WriteValues("U.03A", 4, 3, std::vector<double>(12, 1.5));
    const test::FolderImage image(machine.Host(data));
    const std::vector<std::uint8_t> old = record;
    test::CrashSweep sweep;
    sweep.reset = [&] {
        image.Restore();
        record = old;
    };
    sweep.run = [&] {
        if (Read("U.03Z").Result != UploadReadResult::Read) return;
        // Held as the data collection form holds it, the store reading it through that hold.
        const r_open held("U.043", data, kAccessUpdate);
        EXPECT_EQ(StoreUploadRecord(held, 2, record), UploadStored::Stored);
    };
    sweep.files = [&] { return test::FolderBytes(machine, data); };
    sweep.folders = {data};
    const int cuts = test::RunCrashSweep(sweep);
    std::printf("upload read-in: %d cut points\n", cuts);
    EXPECT_GT(cuts, 3);
    r_open database("U.043", data, kAccessRead);
    std::vector<std::uint8_t> stored(record.size());
    ASSERT_GT(database.ReadRecord(2, stored.data()), 0);
    EXPECT_DOUBLE_EQ(GetFieldValue(3, fields, stored), 1.5);
    ASSERT_GT(database.ReadRecord(1, stored.data()), 0);
    EXPECT_EQ(stored, old);
}

}  // namespace
}  // namespace qv
