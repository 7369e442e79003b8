// Value files of an upload: names from the upload's name, and the checks of counts and values.

#include <functional>
#include <limits>
#include <string>

#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/text/RecordBytes.h"
#include "tables/upload/UnitValueFile.h"
#include "tables/upload/tests/UploadFixture.h"

namespace qv {
namespace {

using test::kUpload;

class UnitValueFileTest : public test::UploadFixture {};

TEST_F(UnitValueFileTest, NamesFollowTheUploadsName) {
    EXPECT_EQ(UnitValueFileName("ABC.03Z", 1), "ABC.03A");
    EXPECT_EQ(UnitValueFileName("ABC.Z", 2), "ABC.B");
    EXPECT_EQ(UnitValueFileName("abc.03z", 24), "abc.03X");
}

TEST_F(UnitValueFileTest, CountsAndValuesAreChecked) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int rows, columns;
        std::vector<double> values;
        int length;
        ValueFileState state;
    };
    const Case cases[] = {
        {"3 x 2", 3, 2, {1, 2, 3, 4, 5, 6}, 8, ValueFileState::Read},
        {"records of 12 bytes", 2, 2, {1, 2, 3, 4}, 12, ValueFileState::Read},
        {"records of 5 bytes", 1, 3, {1, 2, 3}, 5, ValueFileState::Read},
        {"no values", 0, 5, {}, 8, ValueFileState::Read},
        {"negative rows", -1, 2, {1, 2}, 8, ValueFileState::Refused},
        {"negative columns", 2, -3, {1, 2}, 8, ValueFileState::Refused},
        {"more values than the records hold", 3, 3, {1, 2, 3, 4}, 8, ValueFileState::Refused},
        // Rows or columns that do not give the records held: the header is damaged, and taken
        // as given they would put other figures in place (or zeros) without a word.
        {"fewer values than the records hold", 1, 2, {1, 2, 3, 4}, 8, ValueFileState::Refused},
        {"rows 0 over records of values", 0, 3, {1, 2, 3, 4, 5, 6}, 8, ValueFileState::Refused},
        {"columns 0 over records of values", 2, 0, {1, 2, 3, 4, 5, 6}, 8, ValueFileState::Refused},
        {"a record over the values in records of 12 bytes", 1, 2, {1, 2, 3, 4}, 12, ValueFileState::Refused},
        {"16001 values", 16001, 1, std::vector<double>(16001, 1.0), 8, ValueFileState::Refused},
        {"16000 values", 160, 100, std::vector<double>(16000, 1.0), 8, ValueFileState::Read},
        {"R x K overflowing 32 bits", 65536, 65536, {1}, 8, ValueFileState::Refused},
        {"NaN", 1, 2, {1, std::nan("")}, 8, ValueFileState::Refused},
        {"infinity", 1, 2, {-inf, 1}, 8, ValueFileState::Refused},
    };
    for (const Case& c : cases) {
        WriteValues("V.03A", c.rows, c.columns, c.values, c.length);
        UnitValues values;
        values.Rows = 99;
        EXPECT_EQ(ReadUnitValueFile("V.03A", kUpload, values), c.state) << c.what;
        if (c.state == ValueFileState::Read) {
            EXPECT_EQ(values.Rows, c.rows) << c.what;
            EXPECT_EQ(values.Values.size(), static_cast<std::size_t>(c.rows * c.columns)) << c.what;
            if (!c.values.empty()) EXPECT_EQ(values.At(0, 0), c.values[0]) << c.what;
            EXPECT_EQ(values.At(c.rows, 0), 0.0) << c.what;
        } else {
            EXPECT_EQ(values.Rows, 99) << c.what << ": nothing taken from a refused file";
        }
    }
    UnitValues values;
    EXPECT_EQ(ReadUnitValueFile("NONE.03A", kUpload, values), ValueFileState::Missing);
}

// Only a file that is not there is missing: one there that did not open or read did not read, and
// one whose signature is overwritten is damaged; none gives values.
TEST_F(UnitValueFileTest, AFileThereThatDidNotReadIsNoMissingOne) {
    WriteValues("V.03A", 2, 2, {1, 2, 3, 4});
    const std::string path = std::string(kUpload) + "V.03A";
    const std::string whole = machine.ReadFile(path);
    UnitValues clean;
    files::FaultInjector::Clear();
    ASSERT_EQ(ReadUnitValueFile("V.03A", kUpload, clean), ValueFileState::Read);
    const int reads = files::FaultInjector::Count(files::FileOp::Read);  // the last one reads the values
    struct Case {
        const char* what;
        std::function<void()> fault;
        ValueFileState state;
    };
    const Case cases[] = {
        {"the open failing", [] { files::FaultInjector::FailNth(files::FileOp::Open, 1); }, ValueFileState::Unread},
        {"the values' read failing", [&] { files::FaultInjector::FailNth(files::FileOp::Read, reads); },
         ValueFileState::Unread},
        {"its signature overwritten", [&] { machine.WriteFile(path, std::string(whole).replace(2, 6, "XXXXXX")); },
         ValueFileState::Refused},
    };
    for (const Case& c : cases) {
        machine.WriteFile(path, whole);
        c.fault();
        UnitValues values;
        values.Rows = 99;
        EXPECT_EQ(ReadUnitValueFile("V.03A", kUpload, values), c.state) << c.what;
        files::FaultInjector::Clear();
        EXPECT_EQ(values.Rows, 99) << c.what;
    }
}

// A file whose header says its records are flagged, one of them marked absent: a hole in the
// values is damage, not a read that failed.
TEST_F(UnitValueFileTest, AFlaggedFileWithARecordMarkedAbsentIsDamaged) {
    {
        r_open file("V.03A", kModeCreate, kRecordVersion, 20, 8, kUpload);
        ASSERT_TRUE(file.IsOpen());
        file.SetUserInt(2, 2);
        file.SetUserInt(3, 2);
        std::uint8_t bytes[8];
        for (int n = 1; n <= 4; ++n) {
            le::PutDouble(bytes, n);
            ASSERT_GT(file.WriteRecord(n, bytes), 0);
        }
        ASSERT_EQ(file.DeleteRecord(2), 1);
        ASSERT_EQ(file.Close(), 0);
    }
    UnitValues values;
    values.Rows = 99;
    EXPECT_EQ(ReadUnitValueFile("V.03A", kUpload, values), ValueFileState::Refused);
    EXPECT_EQ(values.Rows, 99);
}

}  // namespace
}  // namespace qv
