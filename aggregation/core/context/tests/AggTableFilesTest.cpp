// What the aggregation-table forms ask of a table's files: whether its headers are complete,
// the decimals of its cells and the name of its value file.

#include "aggregation/core/context/AggTableFiles.h"

#include <filesystem>

#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/tasks/tests/TaskFixture.h"

namespace qv {
namespace {

// Both folders end in a backslash because file names are appended to them directly.
constexpr std::string_view kPara = "D:\\T1.QH3\\PARA\\";
constexpr std::string_view kSing = "D:\\T1.QH3\\SING\\";

HeaderColumnItem Column(char attrib, std::int16_t dec = 0) {
    HeaderColumnItem item;
    item.Caption = "C";
    item.Attrib = attrib;
    item.Dec = dec;
    return item;
}

HeaderRowItem Row(const char* number, std::int16_t dec = 0) {
    HeaderRowItem item;
    item.Caption = "R";
    item.Number = number;
    item.Dec = dec;
    return item;
}

// A structure of 0 makes the record count as not defined. Rows and columns are narrowed to 16
// bits, so 32767 is the largest value a case can pass.
TableParamRecord Table(char type, int rows, int columns, char structure = 'N') {
    TableParamRecord record;
    record.Structure = structure;
    record.Type = type;
    record.Rows = static_cast<std::int16_t>(rows);
    record.Columns = static_cast<std::int16_t>(columns);
    return record;
}

// Fills the task context by hand instead of loading a task list, so each test controls the
// folders, the year and the period that the file names are built from.
class AggTableFilesTest : public test::TaskFixture {
protected:
    // The base set-up runs first; drive D and both folders must exist before a test writes headers
    // into them.
    void SetUp() override {
        TaskFixture::SetUp();
        machine.Drive('D');
        std::filesystem::create_directories(machine.Host(std::string(kPara)));
        std::filesystem::create_directories(machine.Host(std::string(kSing)));
        TaskContext& c = Context();
        c.ParaFolder = kPara;
        c.SingFolder = kSing;
        c.DataFolder = "D:\\T1.QH3\\DATA\\";
        // The year gives the header files their 04, as in HZBHBT.04B.
        c.CurrentYearText = "2004";
        c.CurrentPeriod = 3;
    }
    // The helpers for columns and rows differ in the record length they write, which the header
    // readers depend on.
    void Columns(std::string_view folder, std::string_view name, std::vector<HeaderColumnItem> items) {
        test::WriteItems(folder, name, kHeaderColumnItemLength, items);
    }
    void Rows(std::string_view folder, std::string_view name, std::vector<HeaderRowItem> items) {
        test::WriteItems(folder, name, kHeaderRowItemLength, items);
    }
    void Remove(std::string_view folder, std::string_view name) {
        std::filesystem::remove(machine.Host(std::string(folder) + std::string(name)));
    }
    // Copies of one item are enough where only the number of items matters.
    static std::vector<HeaderColumnItem> Many(int n, char attrib = 'F') { return std::vector<HeaderColumnItem>(n, Column(attrib)); }
    static std::vector<HeaderRowItem> ManyRows(int n) { return std::vector<HeaderRowItem>(n, Row("1")); }
};

TEST_F(AggTableFilesTest, HeaderFilesHoldEnoughItems) {
    // Table 2 (B) of 2004.
    Columns(kPara, "HZBHBT.04B", Many(3));
    // Nine row items put the limit between the cases: 9 rows pass and 10 do not.
    Rows(kPara, "HZBZBT.04B", ManyRows(9));
    Columns(kPara, "HZBHBTC.04B", Many(1));
    Rows(kPara, "HZBZBTF.04B", ManyRows(1));
    const struct {
        const char* what;
        TableParamRecord record;
        int complete;
    } cases[] = {
        {"X of 10 rows, 9 row items", Table('X', 10, 3), 0},
        {"X of 9 rows", Table('X', 9, 3), 1},
        {"X of 4 columns", Table('X', 9, 4), 0},
        {"not defined", Table('X', 9, 3, 0), 0},
        {"no rows", Table('X', 0, 3), 0},
        {"no columns", Table('X', 9, 0), 0},
        {"C: one item of HZBHBTC", Table('C', 9, 40), 1},
        {"C: rows of HZBZBT", Table('C', 10, 1), 0},
        {"F: columns of HZBHBT and one HZBZBTF", Table('F', 50, 3), 1},
        {"F: columns", Table('F', 50, 4), 0},
    };
    // All cases share the four headers above, so a case's result depends on its record alone.
    for (const auto& c : cases) EXPECT_EQ(CheckAggTableParameters(kAggTableKind, 2, c.record), c.complete) << c.what;

    // The same F record passed in the table above, so the missing file alone turns the result to
    // 0.
    Remove(kPara, "HZBZBTF.04B");
    EXPECT_EQ(CheckAggTableParameters(kAggTableKind, 2, Table('F', 50, 3)), 0);
    Remove(kPara, "HZBHBTC.04B");
    EXPECT_EQ(CheckAggTableParameters(kAggTableKind, 2, Table('C', 9, 3)), 0);
    // Another year's headers are not this table's.
    Context().CurrentYearText = "2005";
    // With 2005 the names end in 05B, and no such files were written.
    EXPECT_EQ(CheckAggTableParameters(kAggTableKind, 2, Table('X', 9, 3)), 0);
    // Kinds other than the two check only the structure letter.
    EXPECT_EQ(CheckAggTableParameters(60, 2, Table('X', 9, 3)), 1);
    // The structure letter is tested before the kind, so an undefined record fails here as well.
    EXPECT_EQ(CheckAggTableParameters(60, 2, Table('X', 9, 3, 0)), 0);
}

TEST_F(AggTableFilesTest, HeadersAreReadWholeAndDamagedOnesHoldNothing) {
    // More than a thousand columns are counted, all of them.
    Columns(kPara, "HZBHBT.04A", Many(1200));
    Rows(kPara, "HZBZBT.04A", ManyRows(1));
    EXPECT_EQ(CheckAggTableParameters(kAggTableKind, 1, Table('X', 1, 1200)), 1);
    // One column more than the header holds shows that the count is exact and not merely large.
    EXPECT_EQ(CheckAggTableParameters(kAggTableKind, 1, Table('X', 1, 1201)), 0);

    // A count that claims items past the end of the file: a header cut short, which lays out
    // no table (the rows there would make a shorter one) and is named as not read.
    Rows(kPara, "HZBZBT.04A", ManyRows(9));
    // The nine items stay on disk and only the claimed count is raised to ten, so the file
    // contradicts itself.
    std::string raw = machine.ReadFile("D:\\T1.QH3\\PARA\\HZBZBT.04A");
    raw[13] = 10;
    machine.WriteFile("D:\\T1.QH3\\PARA\\HZBZBT.04A", raw);
    std::string unread;
    // Nine rows would be covered by the items present, yet the check fails because the header did
    // not read whole.
    EXPECT_EQ(CheckAggTableParameters(kAggTableKind, 1, Table('X', 9, 3), &unread), 0);
    EXPECT_NE(unread.find("HZBZBT.04A"), std::string::npos) << unread;
    // Called without `unread`, which is optional; the result must not depend on it.
    EXPECT_EQ(CheckAggTableParameters(kAggTableKind, 1, Table('X', 10, 3)), 0);

    // Records of another length are no header items.
    test::WriteItems(kPara, "HZBZBT.04A", kHeaderColumnItemLength, Many(20));
    // Twenty records would be plenty for 9 rows, so it is their length that makes the check fail.
    EXPECT_EQ(CheckAggTableParameters(kAggTableKind, 1, Table('X', 9, 3)), 0);
    // Tables outside the letters name no file.
    EXPECT_EQ(CheckAggTableParameters(kAggTableKind, 0, Table('X', 1, 1)), 0);
    // 27 is the first number past the 26 letters, as 0 is the last one before them.
    EXPECT_EQ(CheckAggTableParameters(kAggTableKind, 27, Table('X', 1, 1)), 0);
}

TEST_F(AggTableFilesTest, SingleTablesNeedRowsOnlyBesideALabelColumn) {
    Columns(kSing, "DBBHBT.002", {Column('F'), Column('F'), Column('F')});
    // No row header exists and the record has no rows, but without a label column in front neither
    // is looked at.
    EXPECT_EQ(CheckAggTableParameters(kSingleTableKind, 2, Table('X', 0, 3)), 1);
    EXPECT_EQ(CheckAggTableParameters(kSingleTableKind, 2, Table('X', 0, 4)), 0);
    EXPECT_EQ(CheckAggTableParameters(kSingleTableKind, 2, Table('X', 5, 0)), 0);

    Columns(kSing, "DBBHBT.002", {Column('W'), Column('F'), Column('F')});
    // The label column now makes rows necessary, so a record with 0 rows fails before the row
    // header is opened.
    EXPECT_EQ(CheckAggTableParameters(kSingleTableKind, 2, Table('X', 0, 3)), 0);
    // The record asks for 2 rows but DBBZBT.002 is not written yet; writing it below turns the
    // same call to 1.
    EXPECT_EQ(CheckAggTableParameters(kSingleTableKind, 2, Table('X', 2, 3)), 0);
    Rows(kSing, "DBBZBT.002", ManyRows(2));
    EXPECT_EQ(CheckAggTableParameters(kSingleTableKind, 2, Table('X', 2, 3)), 1);
    EXPECT_EQ(CheckAggTableParameters(kSingleTableKind, 2, Table('X', 3, 3)), 0);
}

TEST_F(AggTableFilesTest, CellDecimalsAreTheLargerOfRowAndColumn) {
    // Columns: a label, a group head, F with 2, N with 1, a hidden column, F with -1 (0x00FF).
    Columns(kPara, "HZBHBT.04A", {Column('W'), Column('Z', 5), Column('F', 2), Column('N', 0x0101), Column('X', 6),
                                  Column('F', 0x00FF)});
    // Rows: 0, a caption row with 4, 3, 1.
    Rows(kPara, "HZBZBT.04A", {Row("1", 0), Row("0", 4), Row("2", 3), Row("3", 1)});
    // The value columns give 2, 1, -1 and the value rows 0, 3, 1; the label, group head, hidden
    // column and caption row drop out. For X of 3 by 3 the first row is max(2,0), max(1,0),
    // max(-1,0) = 2, 1, 0, the second is 3, 3, 3 and the third is 2, 1, 1.
    const struct {
        const char* what;
        TableParamRecord record;
        std::vector<std::int8_t> cells;
    } cases[] = {
        {"X", Table('X', 3, 3), {2, 1, 0, 3, 3, 3, 2, 1, 1}},
        {"X with more rows and columns than given", Table('X', 4, 4), {2, 1, 0, 0, 3, 3, 3, 3, 2, 1, 1, 1, 2, 1, 0, 0}},
        {"F: one row of column decimals", Table('F', 0, 3), {2, 1, 0}},
        {"F of rows: the column decimals in each", Table('F', 2, 2), {2, 1, 2, 1}},
        {"C: all zero", Table('C', 2, 3), {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Starts with a leftover value, so the comparison also proves that old contents are
        // replaced.
        std::vector<std::int8_t> out{9};
        EXPECT_EQ(BuildAggCellDecimals(kAggTableKind, 1, c.record, out), 1) << c.what;
        EXPECT_EQ(out, c.cells) << c.what;
    }

    // Without a label column first the rows give nothing and need no file.
    Columns(kPara, "HZBHBT.04A", {Column('F', 2), Column('N', 1)});
    // Removing the file proves that it is not opened: a needed but missing row header would give
    // 0.
    Remove(kPara, "HZBZBT.04A");
    std::vector<std::int8_t> out;
    EXPECT_EQ(BuildAggCellDecimals(kAggTableKind, 1, Table('X', 2, 2), out), 1);
    // Each of the two rows repeats the column decimals 2 and 1, since every row counts as 0.
    EXPECT_EQ(out, (std::vector<std::int8_t>{2, 1, 2, 1}));

    // A header that must be read and is missing gives nothing.
    Columns(kPara, "HZBHBT.04A", {Column('W'), Column('F', 2)});
    // The column header reads well and starts with a label, so the failure comes from the row
    // header removed earlier.
    EXPECT_EQ(BuildAggCellDecimals(kAggTableKind, 1, Table('X', 2, 1), out), 0);
    EXPECT_TRUE(out.empty());
    Remove(kPara, "HZBHBT.04A");
    EXPECT_EQ(BuildAggCellDecimals(kAggTableKind, 1, Table('X', 2, 1), out), 0);
    // Both headers are gone by now, yet a C table succeeds because it reads neither.
    EXPECT_EQ(BuildAggCellDecimals(kAggTableKind, 1, Table('C', 1, 1), out), 1);
    EXPECT_EQ(out, (std::vector<std::int8_t>{0}));
    // A damaged directory record asks for no gigabyte.
    EXPECT_EQ(BuildAggCellDecimals(kAggTableKind, 1, Table('C', 32767, 32767), out), 0);
    // The single cell of the call before must be cleared even though this one is turned away at
    // the size limit.
    EXPECT_TRUE(out.empty());

    // Single tables read SING's headers.
    Columns(kSing, "DBBHBT.007", {Column('W'), Column('F', 1)});
    Rows(kSing, "DBBZBT.007", {Row("1", 3)});
    EXPECT_EQ(BuildAggCellDecimals(kSingleTableKind, 7, Table('X', 1, 1), out), 1);
    // The row's 3 wins over the column's 1.
    EXPECT_EQ(out, (std::vector<std::int8_t>{3}));
}

TEST_F(AggTableFilesTest, ValueFileNames) {
    // A month takes two digits, so period 3 gives 03. The result name 01-03 is used in period 3
    // but not in period 0, and tables 0 and 27 give an empty name.
    const struct {
        int period;
        int table;
        const char* result;
        const char* name;
    } cases[] = {
        {3, 2, "", "HZBDATA.03B"},  {0, 2, "", "HZBDATA.B"},      {3, 2, "01-03", "01-03.HZB"},
        {0, 2, "01-03", "HZBDATA.B"}, {12, 1, "", "HZBDATA.12A"}, {1, 26, "", "HZBDATA.01Z"},
        {3, 0, "", ""},             {3, 27, "", ""},
    };
    for (const auto& c : cases) {
        Context().CurrentPeriod = c.period;
        // The old text must vanish even when the table has no letter.
        std::string out = "old";
        // The returned length is checked against the expected name, which makes it 0 for the
        // tables out of range.
        EXPECT_EQ(AggDataFileName(c.table, c.result, out), static_cast<int>(std::string(c.name).size()));
        EXPECT_EQ(out, c.name) << c.period << " " << c.table << " " << c.result;
    }
}

}  // namespace
}  // namespace qv
