// The simple tables' files: names, which database names may give a result, the scope code as
// read, listings without the definitions, the total rows written and read back, and the
// result's fields from any header (fuzzed: a layout is either refused or fits its record).

#include <random>

#include "analysis/simple/ResultFields.h"
#include "analysis/simple/tests/SimpleTableFixture.h"
#include "core/helpers/PathHelpers.h"
#include "testing/SampleSize.h"

namespace qv {
namespace {

class SimpleFilesTest : public test::SimpleTableFixture {};

// A result takes the database's name up to the dot and the table number in three digits as its
// extension, so QY.04C and table 7 give QY.007. A refused name comes back as an empty string.
TEST_F(SimpleFilesTest, DatabaseNamesThatCannotNameAResultAreRefused) {
    struct Case {
        const char* database;
        // JBBHBTX is refused as well as the exact stems, so it is the beginning of the name that
        // counts, and jbbzbt shows that case does not matter. Names with a path or drive part and
        // the empty name are refused too.
        const char* result;
    } const cases[] = {
        {"QY.04C", "QY.007"},       {"QY", "QY.007"},          {"JBBGET.04C", ""},   {"jbbzbt.04c", ""},
        {"JBBHBTX.04C", ""},        {"JBBRWB.04C", ""},        {"JBBBDS.04C", ""},   {"..\\QY.04C", ""},
        {"C:QY.04C", ""},           {"QY/../X.04C", ""},       {"", ""},             {"CSBHBT.04C", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SimpleResultName(c.database, 7), c.result) << c.database;
    }
}

TEST_F(SimpleFilesTest, ScopeTotalRowsAndListings) {
    EXPECT_EQ(SimpleTableFileName(kSimpleRemappedStem, 7), "JBBGET##.007");
    // A table's scope value is not always taken as it stands: 1000 reads as 1100, while 21100
    // stays 21100.
    EXPECT_EQ(SimpleScopeCode(SimpleTable(1000)), 1100);
    EXPECT_EQ(SimpleScopeCode(SimpleTable(21100)), 21100);
    EXPECT_TRUE(HasSeveralTotalRows(SimpleTable(0, true)));
    EXPECT_FALSE(HasSeveralTotalRows(SimpleTable(0, false)));

    // Two results of table 7 among three of its definition files and a result of table 8. Only the
    // two results may be listed, so the extension alone does not decide.
    for (const char* name : {"QY.007", "JBBGETJG.007", "JBBGET##.007", "JBBZBT.007", "QZ.007", "QY.008"}) {
        machine.WriteFile(Context().JstjFolder + name, "x");
    }
    std::vector<std::string> names;
    for (const FileFindRecord& f : ListSimpleResults(7)) names.push_back(f.name);
    // The test relies on no order in the listing, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"QY.007", "QZ.007"}));
}

TEST_F(SimpleFilesTest, TotalRowsAreWrittenWithNamedFieldsAndReadBack) {
    // The second row has neither a name nor a criterion, only Num 1. It must still come back as a
    // row, which the size of 2 below checks.
    const std::vector<TotalRowItem> rows{{Gb("甲"), 0, "A(1,1)>1"}, {"", 1, ""}};
    ASSERT_TRUE(WriteTotalRowFile("JBBZBT.001", Context().JstjFolder, rows));
    // Opened as a plain record file, not through the total-row reader, so the field names and
    // positions are checked as they are stored.
    r_open file("JBBZBT.001", Context().JstjFolder, kAccessRead);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.RecordLength(), kTotalRowItemLength);
    // ReadFields fills the caller's array, so it is sized from the file's own field count first.
    // The check for three also guards the indexing below.
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(file.FieldCount()));
    ASSERT_EQ(fields.size(), 3U);
    ASSERT_EQ(file.ReadFields(fields.data()), 3);
    EXPECT_EQ(fields[0].NameText(), "HJH");
    EXPECT_EQ(fields[1].NameText(), "NUM");
    EXPECT_EQ(fields[2].NameText(), "DEC");
    // Positions count from 1, so HJH and NUM together take the first 44 bytes of a row.
    EXPECT_EQ(fields[2].First, 45);
    file.Close();
    const auto back = ReadTotalRowFile("JBBZBT.001", Context().JstjFolder);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2U);
    EXPECT_EQ((*back)[0].Text, Gb("甲"));
    EXPECT_EQ((*back)[1].Num, 1);

    // The file from the first half of the test is still there, so an empty list has to remove it,
    // not merely write nothing.
    ASSERT_TRUE(WriteTotalRowFile("JBBZBT.001", Context().JstjFolder, {}));
    EXPECT_FALSE(FileExistsIn("JBBZBT.001", Context().JstjFolder)) << "no rows, no file";
    EXPECT_EQ(ImplicitTotalRowName(), Gb("合    计"));
}

TEST_F(SimpleFilesTest, ResultFieldsFollowTheHeaderItems) {
    const std::vector<HeaderColumnItem> items{
        test::ColumnItem("名称", 1, 'W', 10), test::ColumnItem("序号", 1, 'H', 4), test::ColumnItem("组", 1, 'Z', 0),
        test::ColumnItem("收入", 1, 'F', 12, 2), test::ColumnItem("代码", 1, 'C', 6), test::ColumnItem("户数", 1, 'N', 8),
        test::ColumnItem("隐", 1, 'X', 8)};
    // The second argument asks for a leading four-byte integer field before the header's own
    // fields.
    const auto layout = BuildSimpleResultFields(items, true);
    ASSERT_TRUE(layout);
    struct Expect {
        std::uint8_t type;
        // First and last count from 1 and both belong to the field. A text takes one byte more
        // than its width, so the W item of width 10 fills bytes 5 to 15; integers take 4 bytes and
        // numbers 8, whatever width the header gives. The Z and X items get no field.
        int width, decimals, first, last;
    } const expected[] = {{kFieldScaled32, 4, 0, 1, 4},  {kFieldText, 10, 0, 5, 15}, {kFieldScaled32, 4, 0, 16, 19},
                          {kFieldDouble, 8, 2, 20, 27},  {kFieldText, 6, 0, 28, 34}, {kFieldDouble, 8, 0, 35, 42}};
    ASSERT_EQ(layout->Fields.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const FieldDescriptor& f = layout->Fields[i];
        EXPECT_EQ(f.Type, expected[i].type) << i;
        EXPECT_EQ(f.Width, expected[i].width) << i;
        EXPECT_EQ(f.Decimals, expected[i].decimals) << i;
        EXPECT_EQ(f.First, expected[i].first) << i;
        EXPECT_EQ(f.Last, expected[i].last) << i;
    }
    EXPECT_EQ(layout->RecordLength, 42);
    // Without the leading field the record is four bytes shorter, 42 - 4 = 38.
    EXPECT_EQ(BuildSimpleResultFields(items, false)->RecordLength, 38);
    EXPECT_FALSE(BuildSimpleResultFields(std::vector{test::ColumnItem("组", 1, 'Z', 0)}, false)) << "no field";
    EXPECT_FALSE(BuildSimpleResultFields(std::vector{test::ColumnItem("名", 1, 'C', -3)}, false));
}

// Headers from a damaged set: any widths, decimals and letters give a refusal or fields that lie
// back to back within a record the store can hold.
TEST_F(SimpleFilesTest, AnyHeaderGivesFieldsWithinTheRecordOrNone) {
    // The fixed seed makes each run build the same headers, so a failing round can be repeated.
    std::mt19937 random(4401);
    const char letters[] = "CWFNLHXZVc";
    const int rounds = test::SampleSize({.deep = 100000, .everyday = 2000, .sanitized = 2000});
    for (int round = 0; round < rounds; ++round) {
        // From 0 to 11 items, so a header without any item is tried as well.
        std::vector<HeaderColumnItem> items(random() % 12);
        for (HeaderColumnItem& item : items) {
            // The array's size counts its closing zero, which is left out of the draw.
            item.Attrib = letters[random() % (sizeof letters - 1)];
            // The cast keeps 16 bits, so widths and decimals also come out negative or far too
            // large.
            item.Width = static_cast<std::int16_t>(random());
            item.Dec = static_cast<std::int16_t>(random());
        }
        const auto layout = BuildSimpleResultFields(items, round % 2 == 0);
        if (!layout) continue;
        int next = 1;
        for (const FieldDescriptor& f : layout->Fields) {
            // Each field must start on the byte after the one before it, with no gap and no
            // overlap, beginning at byte 1.
            ASSERT_EQ(f.First, next);
            ASSERT_GE(f.Last, f.First);
            ASSERT_EQ(f.Last - f.First + 1, FieldByteCount(f.Type, f.Width));
            ASSERT_GE(f.Decimals, 0);
            next = f.Last + 1;
        }
        ASSERT_EQ(layout->RecordLength, next - 1);
        // Texts add up quickly: two of width 30000 take 60002 bytes and fit, while a third would
        // bring the record to 90003, past the limit of 65535.
        ASSERT_LE(layout->RecordLength, 0xFFFF);
    }
}

}  // namespace
}  // namespace qv
