// The C-type table's layout: units spread evenly over the fewest pages, the 20 unit columns,
// refused headers, unit groups read from the result file, and damaged headers and result files.

#include "printing/unitcolumns/CTypeLayout.h"

#include <random>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::ColumnItem;
using qv::test::RowItem;

// Checks the C-type layout against small header and result files written into a test machine's
// analysis folder. The fixture writes a good set of headers; a test overwrites the files it wants
// different and calls Build again, which reads them from disk. Result files matter only to the
// tests that load unit groups, where LoadGroup turns a run of records into headings and a table of
// values by row and unit. kRows ties the two together: it is both the number of header rows and
// the number of doubles in a full record.
constexpr int kRows = 3;

// The layout is a member, so tests that call Build several times also check that a later Build
// replaces what an earlier one left.
class CTypeLayoutTest : public qv::test::MachineRootTest {
protected:
    void SetUp() override {
        MachineRootTest::SetUp();
        qv::test::MakeUnitTaskCurrent(3);
        // Taken once the task is current, and before the two writers below, which build their
        // paths from it.
        anal = qv::Context().AnalFolder;
        WriteRows({RowItem("!收入", "1"), RowItem("#!成本", "2"), RowItem("@!利润", "3")});
        // Label widths + 2 sum to 40, the first data column is 12 wide: 10 units fit a page.
        WriteColumns({ColumnItem("!项目", 1, 'W', 28), ColumnItem("行次", 1, 'L', 8), ColumnItem("值", 1, 'F', 12, 2)});
    }

    void WriteRows(const std::vector<qv::HeaderRowItem>& rows) {
        qv::test::WriteItemFile(anal, "CSBZBT.001", qv::kHeaderRowItemLength, rows);
    }
    void WriteColumns(const std::vector<qv::HeaderColumnItem>& columns) {
        qv::test::WriteItemFile(anal, "CSBHBTC.001", qv::kHeaderColumnItemLength, columns);
    }
    // A result file of `units` records named by `name`, row r of unit u holding u x 10 + r.
    void WriteResults(int units, int length = CTypeLayout::kNameBytes + 8 * kRows,
                      const std::function<std::string(int)>& name = {}) {
        std::vector<std::vector<std::uint8_t>> records;
        for (int u = 1; u <= units; ++u) {
            // Starting from zeros leaves a terminator behind any name shorter than 65 bytes.
            std::vector<std::uint8_t> record(static_cast<std::size_t>(length), 0);
            const std::string text = name ? name(u) : Gb("企业") + std::to_string(u);
            std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 65), record.begin());
            // Values start right after the 65 name bytes; the second condition stops before a
            // value that would not fit whole into a shorter record.
            for (int r = 0; r < kRows && 65 + 8 * r + 8 <= length; ++r) qv::le::PutDouble(record.data() + 65 + 8 * r, u * 10 + r);
            records.push_back(std::move(record));
        }
        qv::test::WriteRecordBytes(anal, "RESULT.C01", length, records);
    }

    std::string anal;
    CTypeLayout layout;
};

TEST_F(CTypeLayoutTest, UnitsAreSpreadEvenlyOverTheFewestPages) {
    struct Case {
        int units, pages, perPage;
    };
    // With 10 units to a page, 25 units need 3 pages and are then shared out as 9 to a page, not
    // 10, 10 and 5; 11 units become 2 pages of 6. No units at all still give one page of one.
    const Case cases[] = {{25, 3, 9}, {10, 1, 10}, {11, 2, 6}, {1, 1, 1}, {0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        ASSERT_EQ(layout.Build(1, anal, c.units), CTypeLayout::Refusal::None);
        EXPECT_EQ(layout.UnitPages(), c.pages);
        EXPECT_EQ(layout.UnitsPerPage(), c.perPage);
    }
    EXPECT_EQ(layout.LabelCount(), 2);
    // The 2 labels and all 20 unit columns exist whatever the units per page; ColumnCount gives
    // those in use.
    EXPECT_EQ(layout.Columns().size(), 22U);
    EXPECT_EQ(layout.Columns()[0].Caption, Gb("项目"));
    EXPECT_EQ(layout.Columns()[2].Caption, "  ");
    EXPECT_EQ(layout.Columns()[21].Attrib, 'F');
    // The ! mark is dropped from a caption, also behind # or @, while the # and @ stay.
    const char* rows[] = {"收入", "#成本", "@利润"};
    for (int r = 0; r < 3; ++r) EXPECT_EQ(layout.Rows()[r].Caption, Gb(rows[r])) << r;

    // 页单位数 5 with 20 units: four full pages.
    ASSERT_EQ(layout.Build(1, anal, 20), CTypeLayout::Refusal::None);
    layout.SetUnitsPerPage(5);
    EXPECT_EQ(layout.UnitPages(), 4);
    // 2 labels and 5 units.
    EXPECT_EQ(layout.ColumnCount(), 7);
}

// The narrow columns would let more than 20 units on a line, so the cap decides: 45 units need 3
// pages of 15, and 25 units 2 pages of 13. The cap holds for a number set by hand as well, as 40
// becomes 20.
TEST_F(CTypeLayoutTest, NarrowColumnsNeverGiveMoreThanTwentyUnitsAPage) {
    WriteColumns({ColumnItem("项目", 1, 'W', 10), ColumnItem("值", 1, 'N', 4)});
    ASSERT_EQ(layout.Build(1, anal, 45), CTypeLayout::Refusal::None);
    EXPECT_EQ(layout.UnitPages(), 3);
    EXPECT_EQ(layout.UnitsPerPage(), 15);
    ASSERT_EQ(layout.Build(1, anal, 25), CTypeLayout::Refusal::None);
    EXPECT_EQ(layout.UnitsPerPage(), 13);
    layout.SetUnitsPerPage(40);
    EXPECT_EQ(layout.UnitsPerPage(), 20);
    EXPECT_LE(layout.ColumnCount(), static_cast<int>(layout.Columns().size()));
}

TEST_F(CTypeLayoutTest, HeadersThatCannotBeLaidOutAreRefused) {
    WriteColumns({ColumnItem("项目", 1, 'W', 20), ColumnItem("说明", 1, 'C', 10)});
    // A C column does not count as data, so the header has nothing to repeat for the units.
    EXPECT_EQ(layout.Build(1, anal, 5), CTypeLayout::Refusal::NoDataColumn);
    WriteColumns({ColumnItem("项目", 1, 'W', 180), ColumnItem("值", 1, 'F', 12)});
    // The label alone takes so much of the line that not even one data column of 12 fits beside
    // it.
    EXPECT_EQ(layout.Build(1, anal, 5), CTypeLayout::Refusal::NoRoom);
    WriteColumns({ColumnItem("项目", 1, 'W', 40), ColumnItem("值", 1, 'F', 12)});
    WriteRows({});
    EXPECT_EQ(layout.Build(1, anal, 5), CTypeLayout::Refusal::NoRows);
    EXPECT_EQ(layout.Build(2, anal, 5), CTypeLayout::Refusal::NoRows) << "missing files";
}

// Headings are cut to 40 bytes. Unit 2 fills its whole name field, so reading has to stop at the
// field's end and not at a terminator; unit 3 puts one single-byte letter before two-byte
// characters, so that byte 40 falls in the middle of one.
TEST_F(CTypeLayoutTest, AGroupReadsItsUnitsNamesCutOnACharacterBoundary) {
    WriteResults(3, CTypeLayout::kNameBytes + 8 * kRows, [](int u) {
        if (u == 2) return "a" + std::string(64, 'x');  // no terminator within the 65 bytes
        if (u == 3) return "a" + Gb("单位名称很长很长很长很长很长很长很长很长很长很长很长");
        return Gb("企业一");
    });
    qv::r_open file("RESULT.C01", anal, qv::kAccessRead);
    ASSERT_TRUE(CTypeResults::RecordsHoldRows(file, kRows));
    // One more row would need 8 bytes beyond the record's end.
    EXPECT_FALSE(CTypeResults::RecordsHoldRows(file, kRows + 1));
    std::vector<std::string> headings;
    std::vector<std::vector<double>> values;
    // The first unit counts from 0, so 1 starts at unit 2. Of the four asked for only units 2 and
    // 3 exist; the other two get blank headings and zeros.
    ASSERT_TRUE(CTypeResults::LoadGroup(file, 1, 4, kRows, headings, values));
    ASSERT_EQ(headings.size(), 4U);
    EXPECT_EQ(headings[0], "a" + std::string(39, 'x'));
    // 1 + 19 * 2 = 39 bytes; a 40th would be half a character.
    EXPECT_EQ(headings[1].size(), 39U) << "a character is never split";
    EXPECT_EQ(headings[2], "  ");
    EXPECT_EQ(headings[3], "  ");
    ASSERT_EQ(values.size(), 3U);
    // Rows come first, then units: row 2 of unit 2 is 2 * 10 + 2 = 22.
    EXPECT_DOUBLE_EQ(values[2][0], 22);
    EXPECT_DOUBLE_EQ(values[1][1], 31);
    EXPECT_DOUBLE_EQ(values[0][2], 0);
}

TEST_F(CTypeLayoutTest, DamagedHeadersAndResultFilesStayWithinTheirRecords) {
    WriteResults(25);
    const std::string results = machine.ReadFile(anal + "RESULT.C01");
    const std::string rows = machine.ReadFile(anal + "CSBZBT.001");
    const std::string columns = machine.ReadFile(anal + "CSBHBTC.001");
    // A fixed seed makes each run damage the files in the same way, so a round that fails can be
    // repeated.
    std::mt19937 random(3106);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        machine.WriteFile(anal + "RESULT.C01", qv::test::DamagedCopy(results, 96, random));
        machine.WriteFile(anal + "CSBZBT.001", qv::test::DamagedCopy(rows, 96, random));
        machine.WriteFile(anal + "CSBHBTC.001", qv::test::DamagedCopy(columns, 96, random));
        qv::r_open file("RESULT.C01", anal, qv::kAccessRead);
        // The count comes from a damaged file and may be negative, and the file may not open at
        // all; both are taken as no units.
        const int units = file.IsOpen() ? std::max(file.RecordCount(), 0) : 0;
        // A refusal is a proper answer to a damaged header; only accepted layouts are checked
        // further.
        if (layout.Build(1, anal, units) != CTypeLayout::Refusal::None) continue;
        EXPECT_GE(layout.UnitsPerPage(), 1);
        EXPECT_LE(layout.UnitsPerPage(), CTypeLayout::kUnitColumns);
        EXPECT_LE(layout.ColumnCount(), static_cast<int>(layout.Columns().size()));
        std::vector<std::string> headings;
        std::vector<std::vector<double>> values;
        // At most 5 groups, since a damaged record count can claim a huge number of pages.
        for (int group = 0; group < std::min(layout.UnitPages(), 5); ++group) {
            if (!CTypeResults::LoadGroup(file, group * layout.UnitsPerPage(), layout.UnitsPerPage(), kRows, headings, values)) {
                EXPECT_FALSE(file.HoldsItsRecords()) << "only a file cut short of its records fails to load";
                break;
            }
            for (const std::string& heading : headings) EXPECT_LE(heading.size(), 40U);
        }
    }
}

}  // namespace
}  // namespace orvenda
