// Names of a single table's files, results told from definitions, result names.

#include "core/picklists/SingleTableFiles.h"

#include <gtest/gtest.h>

#include "testing/MachineRoot.h"

namespace qv::sumbrant {
namespace {

// Checks the naming rules of single tables and the listing built on them. A definition file is a
// known six-letter prefix with the table number as a three-digit extension, so the horizontal
// header of table 7 is DBBHBT.007. The same prefixes decide which names a result may take and
// which files the result list leaves out. A name counts as a definition in either case and with
// letters after the prefix, but DBB alone is too short. The last test tells floating tables by
// their first column.
TEST(SingleTableFilesTest, NamesOfTheDefinitionFiles) {
    EXPECT_EQ(SingleFileName(SingleFile::HorizontalHeader, 7), "DBBHBT.007");
    EXPECT_EQ(SingleFileName(SingleFile::VerticalHeader, 12), "DBBZBT.012");
    EXPECT_EQ(SingleFileName(SingleFile::FootText, 1), "DBBBDS.001");
    EXPECT_EQ(SingleFileName(SingleFile::Audit, 1), "DBBRLT.001");
    EXPECT_EQ(SingleFileName(SingleFile::Compute, 1), "DBBCMP.001");
    EXPECT_EQ(SingleFileName(SingleFile::Extraction, 100), "DBBGET.100");
    EXPECT_EQ(SingleTablePattern(3), "*.003");
    EXPECT_TRUE(IsSingleDefinitionName("DBBGETX.003"));
    EXPECT_TRUE(IsSingleDefinitionName("dbbhbt.001"));
    EXPECT_FALSE(IsSingleDefinitionName("ABC.003"));
    EXPECT_FALSE(IsSingleDefinitionName("DBB.003"));
}

// A stem has one to eight characters: 12345678 passes and 123456789 does not. A definition prefix
// is refused in either case and with more letters behind it, as in "dbbrlt1". Dots, blanks and
// path parts are refused too, so a stem cannot lead out of the folder or bring its own extension.
TEST(SingleTableFilesTest, ResultNamesThatCannotReplaceOrPassForTheProgramsFiles) {
    struct Case {
        std::string_view stem;
        bool valid;
    };
    const Case cases[] = {
        {"ABC", true},      {"DBJG03", true},    {"12345678", true},
        {"", false},        {"123456789", false}, {"DBBGET", false},   {"DBBGETX", false},
        {"dbbrlt1", false}, {"BT", false},       {"MMM", false},      {"lsdat", false},
        {"LSDATA", false},  {"$$$", false},      {"..\\X", false},    {"A.B", false},
        {"A B", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidSingleResultStem(c.stem), c.valid) << c.stem;
    // The default name carries the table number in two digits, and table 0 gives the bare stem.
    EXPECT_EQ(DefaultSingleResultStem(3), "DBJG03");
    EXPECT_EQ(DefaultSingleResultStem(0), "DBJG");
}

class SingleResultListTest : public test::MachineRootTest {};

// Three files go because of their definition prefix, ABC.004 because it belongs to table 4, and
// XYZ.03 because its extension has two digits where *.003 needs three.
TEST_F(SingleResultListTest, TheResultsOfATableAreItsFilesButTheDefinitions) {
    for (const char* name : {"DBBHBT.003", "DBBGETX.003", "DBBRLT.003", "ABC.003", "DBJG02.003", "ABC.004", "XYZ.03"}) {
        machine.WriteFile(std::string("C:\\QV3\\SING\\") + name, "x");
    }
    EXPECT_EQ(ListSingleResults("C:\\QV3\\SING\\", 3).value(), (std::vector<std::string>{"ABC.003", "DBJG02.003"}));
    // The folder has files but none for table 5: the list is present and empty, not a failure.
    EXPECT_TRUE(ListSingleResults("C:\\QV3\\SING\\", 5).value().empty());
}

// Only the order of the two columns differs between the last two checks. 'W' first means the rows
// have their own text, so the table is fixed; 'N' first makes it floating. A table without columns
// counts as not floating.
TEST(SingleTableFilesTest, AFloatingTableIsOneWhoseFirstColumnIsNoRowText) {
    HeaderColumnItem text;
    text.Attrib = 'W';
    HeaderColumnItem value;
    value.Attrib = 'N';
    EXPECT_FALSE(IsFloatingSingleTable({}));
    EXPECT_FALSE(IsFloatingSingleTable(std::vector<HeaderColumnItem>{text, value}));
    EXPECT_TRUE(IsFloatingSingleTable(std::vector<HeaderColumnItem>{value, text}));
}

}  // namespace
}  // namespace qv::sumbrant
