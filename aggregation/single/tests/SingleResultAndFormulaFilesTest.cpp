// Result files laid out from the header's value columns; formula files.

#include "aggregation/single/SingleFormulaFile.h"
#include "aggregation/single/SingleTableResultFile.h"

#include <gtest/gtest.h>

#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "testing/MachineRoot.h"

namespace qv::sumbrant {
namespace {

// Takes header columns through to a stored result and back: value columns become packed field
// descriptors, a result file is created from them, and the descriptors are read again from that
// file. Formula lines go a similar way, being normalised before they are written and split into
// lines when read. The tests use real files below one machine root, so the folder named here has
// to exist before a file is made in it. Refusals are checked beside the normal results: an empty
// field list, false, or no value.
constexpr std::string_view kResultFolder = "C:\\QV3\\SING\\";

// Width and Dec are narrowed to 16 bits, so a test width has to stay within 32767; the 32000 used
// below still fits.
HeaderColumnItem Column(char attrib, int width, int dec = 0) {
    HeaderColumnItem item;
    item.Attrib = attrib;
    item.Width = static_cast<std::int16_t>(width);
    item.Dec = static_cast<std::int16_t>(dec);
    return item;
}

class SingleResultFileTest : public test::MachineRootTest {
protected:
    void SetUp() override { EXPECT_TRUE(files::MakeFolder(std::string(kResultFolder))); }
};

// First and Last count bytes from 1 and both belong to the field. A text takes one byte more than
// its width, so C of 10 fills 1 to 11. F and N take 8 bytes whatever their width, giving 12 to 19
// and 20 to 27, and V takes 4, giving 28 to 31. W, H and X get no field.
TEST_F(SingleResultFileTest, FieldsFromTheValueColumnsPackedFromByte1) {
    const std::vector<HeaderColumnItem> fixed{Column('W', 20), Column('H', 4), Column('C', 10), Column('F', 12, 2),
                                              Column('N', 12, 3), Column('V', 8), Column('L', 4), Column('X', 9)};
    struct Expect {
        int type, first, last, decimals;
    };
    // A failed ASSERT leaves just this lambda, before the loop could index past the shorter list,
    // and the test goes on with its next check.
    auto check = [](const std::vector<FieldDescriptor>& fields, const std::vector<Expect>& expected) {
        ASSERT_EQ(fields.size(), expected.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(fields[i].Type, expected[i].type) << i;
            EXPECT_EQ(fields[i].First, expected[i].first) << i;
            EXPECT_EQ(fields[i].Last, expected[i].last) << i;
            EXPECT_EQ(fields[i].Decimals, expected[i].decimals) << i;
        }
    };
    check(SingleResultFields(fixed, false), {{kFieldText, 1, 11, 0}, {kFieldDouble, 12, 19, 2}, {kFieldDouble, 20, 27, 3},
                                             {kFieldScaled32, 28, 31, 0}});
    // In a floating table the row number column holds values too.
    check(SingleResultFields(fixed, true), {{kFieldText, 1, 11, 0}, {kFieldDouble, 12, 19, 2}, {kFieldDouble, 20, 27, 3},
                                            {kFieldScaled32, 28, 31, 0}, {kFieldScaled32, 32, 35, 0}});
    EXPECT_TRUE(SingleResultFields(std::vector<HeaderColumnItem>{Column('W', 20)}, false).empty());
    // Three texts of 32000 would need 3 * 32001 = 96003 bytes. Such a record is refused as a whole
    // with an empty list, not shortened to the columns that fit.
    EXPECT_TRUE(SingleResultFields(std::vector<HeaderColumnItem>{Column('C', 32000), Column('C', 32000), Column('C', 32000)}, false).empty());
}

TEST_F(SingleResultFileTest, AFixedResultHoldsOneEmptyRecordPerRowAFloatingOneNone) {
    TableParamRecord record;
    record.Structure = 'Y';
    record.Rows = 6;
    record.Columns = 3;
    const std::vector<HeaderColumnItem> fixed{Column('W', 20), Column('F', 12, 2), Column('N', 12), Column('C', 5)};
    ASSERT_TRUE(CreateSingleResult(kResultFolder, "DBJG03.002", fixed, record));
    {
        r_open file("DBJG03.002", kResultFolder, kAccessRead);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.RecordCount(), 6);
        // F and N take 8 bytes each and the text of width 5 takes 6, which makes 22; the W column
        // adds nothing.
        EXPECT_EQ(file.RecordLength(), 22);
        EXPECT_EQ(file.GetUserInt(kResultRowsUserInt), 6);
        EXPECT_EQ(file.GetUserInt(kResultColumnsUserInt), 3);
    }
    const auto fields = ReadSingleResultFields("DBJG03.002", kResultFolder);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->size(), 3u);

    // The same record is passed again, still with Rows 6. These columns have L and no W, and the
    // file is expected to hold no records and a row count of 0.
    const std::vector<HeaderColumnItem> floating{Column('L', 4), Column('C', 10), Column('F', 12, 2)};
    ASSERT_TRUE(CreateSingleResult(kResultFolder, "LIST.002", floating, record));
    r_open file("LIST.002", kResultFolder, kAccessRead);
    EXPECT_EQ(file.RecordCount(), 0);
    EXPECT_EQ(file.RecordLength(), 4 + 11 + 8);
    EXPECT_EQ(file.GetUserInt(kResultRowsUserInt), 0);
    // No value column: nothing made.
    EXPECT_FALSE(CreateSingleResult(kResultFolder, "NONE.002", std::vector<HeaderColumnItem>{Column('W', 20)}, record));
    EXPECT_FALSE(files::FileExists("C:\\QV3\\SING\\NONE.002"));
}

TEST_F(SingleResultFileTest, AResultWithoutFieldDescriptorsReadsAsDoubles) {
    {
        // A record of 28 bytes without descriptors holds three whole doubles, and the 4 bytes left
        // over give no field. The third double therefore begins at byte 2 * 8 + 1 = 17.
        r_open file("OLD.001", kModeCreate, kRecordVersion, kTypePlain, 28, kResultFolder);
        ASSERT_TRUE(file.IsOpen());
    }
    const auto fields = ReadSingleResultFields("OLD.001", kResultFolder);
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->size(), 3u);
    EXPECT_EQ((*fields)[2].Type, kFieldDouble);
    EXPECT_EQ((*fields)[2].First, 17);
    // A missing file gives no value at all, which a caller can tell from a list of fields.
    EXPECT_FALSE(ReadSingleResultFields("MISSING.001", kResultFolder));
}

TEST_F(SingleResultFileTest, FormulasAreKeptUpperCaseOneALineWithoutEmptyLines) {
    // A comment line is kept and put in upper case like a formula, and the last line ends with a
    // line feed too.
    EXPECT_EQ(SingleFormulaBytes({"a(1,1)>0", "", "// check b", "b(2)=c(3)"}), "A(1,1)>0\n// CHECK B\nB(2)=C(3)\n");
    ASSERT_TRUE(WriteSingleFormulas("C:\\QV3\\SING\\DBBRLT.001", {"a(1,1)  >  0", "b(2)=1"}));
    EXPECT_EQ(ReadSingleFormulas("DBBRLT.001", kResultFolder), (std::vector<std::string>{"A(1,1)>0", "B(2)=1"}));
    EXPECT_EQ(ReadSingleFormulas("DBBCMP.001", kResultFolder), std::vector<std::string>{});  // never saved: an empty page

    // Lines are taken whole, however long; a zero byte ends one.
    const std::string longLine(100000, 'A');
    // Covers both line endings, a zero byte in mid-line and a closing empty line. GARBAGE is
    // dropped with the rest of its line and the empty line is not counted, so two lines remain.
    machine.WriteFile("C:\\QV3\\SING\\DBBGET.001", longLine + "\r\nB(1)=1" + std::string(1, '\0') + "GARBAGE\n\n");
    const auto lines = ReadSingleFormulas("DBBGET.001", kResultFolder);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    // Equal sizes show that the line was not cut and that the carriage return before its line feed
    // was not kept as text.
    EXPECT_EQ((*lines)[0].size(), longLine.size());
    EXPECT_EQ((*lines)[1], "B(1)=1");
}

}  // namespace
}  // namespace qv::sumbrant
