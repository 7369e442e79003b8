// Upload files: named by code or task, a fixed table's unit cut into rows, a floating table's
// file copied byte for byte, and what a reader refuses of a file from elsewhere.

#include "aggregation/tables/data/UploadFile.h"

#include <cmath>
#include <limits>
#include <vector>

#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/data/tests/AggDataFixture.h"
#include "platform/files/FileIo.h"

namespace qv {
namespace {

using test::kAggData;

class UploadFileTest : public test::AggDataFixture {};

TEST_F(UploadFileTest, NamesCarryTheCodeOrTheTaskAndThePeriod) {
    // Period 3 is written as two digits, 03, while period 0 leaves the digits out altogether. An
    // empty code gives way to the task name, so {"", 12, 'X'} becomes T0001.12X.
    const struct {
        const char* code;
        int period;
        char letter;
        const char* name;
    } cases[] = {{"AB12", 3, 'B', "AB12.03B"}, {"AB12", 0, 'B', "AB12.B"}, {"", 12, 'X', "T0001.12X"}, {"", 0, 'A', "T0001.A"}};
    for (const auto& c : cases) EXPECT_EQ(UploadFile::Name(c.code, "T0001", c.period, c.letter), c.name) << c.code << c.period;
}

TEST_F(UploadFileTest, AFixedTablesUnitIsCutIntoOneRecordPerRowAndReadBack) {
    const std::vector<double> cells = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};  // 2 rows x 3 columns
    ASSERT_TRUE(UploadFile::WriteFixed("AB12.03B", kAggData, 2, 3, cells));
    const std::string bytes = Bytes("AB12.03B");
    // Each row is one record behind a 96-byte header, so the record length is the column count
    // times the 8 bytes of a double.
    EXPECT_EQ(Int32At(bytes, 68), 24);  // one row: 3 x 8
    EXPECT_EQ(Int32At(bytes, 13), 2);
    EXPECT_EQ(UserInt(bytes, 2), 2);
    EXPECT_EQ(UserInt(bytes, 3), 3);
    // Row 2 starts at byte 96 + 24 = 120 and its second column 8 bytes further, at 128: that is
    // cells[4].
    EXPECT_EQ(DoubleAt(bytes, 96 + 24 + 8), 5.5);  // row 2, column 2

    std::vector<double> read;
    ASSERT_EQ(UploadFile::ReadFixed("AB12.03B", kAggData, 2, 3, read), UploadFile::State::Read);
    EXPECT_EQ(read, cells);
    EXPECT_EQ(UploadFile::ReadFixed("CD34.03B", kAggData, 2, 3, read), UploadFile::State::Missing);

    // A failed write leaves nothing behind.
    files::FaultInjector::FailNth(files::FileOp::Write, 1, true);
    EXPECT_FALSE(UploadFile::WriteFixed("EF56.03B", kAggData, 2, 3, cells));
    // The injected fault must be cleared once it has served, or it could reach file work that
    // follows.
    files::FaultInjector::Clear();
    EXPECT_FALSE(Exists("EF56.03B"));
}

TEST_F(UploadFileTest, AFixedUploadFromElsewhereIsReadOnlyWhenItFitsTheTable) {
    ASSERT_TRUE(UploadFile::WriteFixed("AB12.03B", kAggData, 2, 3, std::vector<double>(6, 1.0)));
    const std::string valid = Bytes("AB12.03B");
    // Each case spoils one thing in a valid 2 x 3 file. Two columns would need 16-byte records
    // where the file has 24; a record length of 32 would mean four columns. Cutting at 96 + 24 +
    // 10 leaves one whole row and 10 bytes of the second. The NaN goes to row 1, column 3 (offset
    // 16) and the infinity to row 2, column 3 (24 + 16 = 40).
    const struct {
        const char* what;
        int rows, columns;
        void (*damage)(std::string&);
    } cases[] = {
        {"no rows", 2, 3, [](std::string& f) { PutUserInt(f, 2, 0); }},
        {"negative columns", 2, 3, [](std::string& f) { PutUserInt(f, 3, -3); }},
        {"columns that are not the record length", 2, 3, [](std::string& f) { PutUserInt(f, 3, 2); }},
        {"a huge row count", 2, 3, [](std::string& f) { PutUserInt(f, 2, 0x7fffffff); }},
        {"more rows than records", 2, 3, [](std::string& f) { PutUserInt(f, 2, 3); }},
        {"a record length beyond the columns", 2, 3, [](std::string& f) { PutRecordLength(f, 32); }},
        {"rows missing from the bytes", 2, 3, [](std::string& f) { f.resize(96 + 24 + 10); }},
        {"a value that is not a number", 2, 3, [](std::string& f) { PutDoubleAt(f, 96 + 16, std::nan("")); }},
        {"an infinite value", 2, 3, [](std::string& f) { PutDoubleAt(f, 96 + 40, std::numeric_limits<double>::infinity()); }},
        {"not a record file", 2, 3, [](std::string& f) { f[5] = 0; }},
        {"flagged records", 2, 3, [](std::string& f) { f[0] = 3; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one damage from hiding behind another.
        std::string damaged = valid;
        c.damage(damaged);
        PutBytes("AB12.03B", damaged);
        // The 7 is a marker: a refused read must leave the caller's vector as it was, with no
        // half-read cells in it.
        std::vector<double> cells = {7};
        EXPECT_EQ(UploadFile::ReadFixed("AB12.03B", kAggData, c.rows, c.columns, cells), UploadFile::State::Refused);
        EXPECT_EQ(cells, std::vector<double>{7});
    }
}

TEST_F(UploadFileTest, AnUploadOfAnotherShapeGivesTheCellsBothShapesShare) {
    // 2 rows x 3 columns: 11 12 13 / 21 22 23.
    ASSERT_TRUE(UploadFile::WriteFixed("AB12.03B", kAggData, 2, 3, std::vector<double>{11, 12, 13, 21, 22, 23}));
    // Cells keep their row and column, not their place in the flat vector: in the 3 x 4 table, 21
    // lands at index 4, after the zero that fills row 1.
    const struct {
        int rows, columns;
        std::vector<double> cells;
    } cases[] = {
        {1, 2, {11, 12}},                                   // a smaller table drops the rest
        {3, 4, {11, 12, 13, 0, 21, 22, 23, 0, 0, 0, 0, 0}},  // a larger one gets zeros
        {2, 3, {11, 12, 13, 21, 22, 23}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        std::vector<double> read;
        ASSERT_EQ(UploadFile::ReadFixed("AB12.03B", kAggData, c.rows, c.columns, read), UploadFile::State::Read);
        EXPECT_EQ(read, c.cells);
    }
}

TEST_F(UploadFileTest, AFloatingTablesFileIsCopiedWholeAndCheckedAgainstTheTable) {
    FloatingTableFile unit('C', 2);
    unit.AppendSubtotal(1, "G1");
    unit.SetValue(unit.AppendSubtotal(2, "G2"), 1, 9.5);
    ASSERT_TRUE(unit.Write("HZBC004.03C", kAggData));
    ASSERT_TRUE(UploadFile::CopyFloating("HZBC004.03C", kAggData, "AB12.03C", kAggData));
    EXPECT_EQ(Bytes("AB12.03C"), Bytes("HZBC004.03C"));
    // A source that does not exist makes the copy fail without leaving an empty target.
    EXPECT_FALSE(UploadFile::CopyFloating("HZBC005.03C", kAggData, "CD34.03C", kAggData));
    EXPECT_FALSE(Exists("CD34.03C"));

    EXPECT_EQ(UploadFile::CheckFloating("AB12.03C", kAggData, 'C', 2), UploadFile::State::Read);
    // The type letter and the count given to the constructor must both match, so the same bytes
    // are refused for 'C' with 3 and for 'F' with 2.
    EXPECT_EQ(UploadFile::CheckFloating("AB12.03C", kAggData, 'C', 3), UploadFile::State::Refused);
    EXPECT_EQ(UploadFile::CheckFloating("AB12.03C", kAggData, 'F', 2), UploadFile::State::Refused);
    EXPECT_EQ(UploadFile::CheckFloating("XY.03C", kAggData, 'C', 2), UploadFile::State::Missing);
    std::string cut = Bytes("AB12.03C");
    // One byte less is enough for a refusal, so the check covers the file's length down to its
    // end.
    cut.resize(cut.size() - 1);
    PutBytes("AB12.03C", cut);
    EXPECT_EQ(UploadFile::CheckFloating("AB12.03C", kAggData, 'C', 2), UploadFile::State::Refused);
}

}  // namespace
}  // namespace qv
