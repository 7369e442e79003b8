// The worksheet's indicator list, its layouts of one and several indicators, the units per page
// and widths, and unit pages filled from a database of the sample task.

#include "printing/unitcolumns/WorksheetLayout.h"

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/headerlayout/FitHeaderColumns.h"
#include "core/store/r_open.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "printing/unitcolumns/DatabaseUnitColumns.h"
#include "printing/unitcolumns/HeaderItemFiles.h"
#include "printing/unitcolumns/WorksheetIndicators.h"
#include "printing/unitcolumns/WorksheetSum.h"
#include "testing/MachineRoot.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::ColumnItem;
using qv::test::RowItem;

// Checks the worksheet layout from the names of its indicators to filled unit pages. The first
// fixture builds layouts from headers held in memory over a database that is never opened, since
// only captions, levels, widths and counts are looked at. The second writes a sample task, sums
// its database and fills pages from it, so there the totals, the cells and the header have to
// describe the same table. Helpers strip the padding of names and gather captions so that whole
// lists can be compared.
std::string Bare(std::string text) {
    qv::NormaliseBlanks(text, qv::kBlanksTrimEnd);
    return text;
}

std::vector<std::string> Captions(const std::vector<qv::HeaderColumnItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.Caption);
    return out;
}

// A column under a head is named "head: column" only while the joined text fits 40 bytes. The long
// head has 32 bytes, and with ": " and the 12 bytes of its column would make 46, so that column
// stands under its own name. Marks such as ! and # are left out of the names.
TEST(WorksheetIndicatorsTest, NamesTakeTheirHeadWhenBothFitAndSkipOtherColumns) {
    const std::vector<qv::HeaderColumnItem> items = {
        ColumnItem("项目", 1, 'W', 20),
        ColumnItem("说明", 1, 'C', 10),
        ColumnItem("金额", 1, 'Z', 0),
        ColumnItem("本 年", 2, 'F', 12, 2),
        ColumnItem("!#上年", 2, 'F', 12, 2),
        ColumnItem("一个很长很长很长很长的栏目组名称", 1, 'Z', 0),
        ColumnItem("本期实际发生", 2, 'N', 8),
        ColumnItem("户数", 1, 'N', 8),
        ColumnItem("#并列", 1, 'N', 8)};
    const std::vector<std::string> names = WorksheetIndicatorNames(items);
    const char* expected[] = {"金额: 本 年", "金额: 上年", "本期实际发生", "户数"};
    ASSERT_EQ(names.size(), std::size(expected)) << "C columns and the parallel block give no row";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Names are padded to at least 40 characters, so the blanks at the end are stripped before
        // comparing.
        EXPECT_EQ(Bare(names[i]), Gb(expected[i])) << i;
        EXPECT_GE(names[i].size(), 40U);
    }
    // The C column before them moves each indicator's cell one on.
    EXPECT_EQ(IndicatorDataColumn(items, 1), 1);
    EXPECT_EQ(IndicatorDataColumn(items, 4), 4);
    // There are only four indicators, and one out of range gives -1.
    EXPECT_EQ(IndicatorDataColumn(items, 9), -1);
}

class WorksheetLayoutTest : public qv::test::MachineRootTest {
protected:
    // The sample table A: W, L, head 金额 over 本年 and 上年, 户数; three value rows.
    qv::TableParamRecord record = qv::test::BaseTable("经营", 3, 3, 'Y');
    std::vector<qv::HeaderColumnItem> items = {ColumnItem("项目", 1, 'W', 20), ColumnItem("行次", 1, 'L', 4),
                                               ColumnItem("金额", 1, 'Z', 0),  ColumnItem("本年", 2, 'F', 12, 2),
                                               ColumnItem("上年", 2, 'F', 12, 2), ColumnItem("户数", 1, 'N', 8)};
    std::vector<qv::HeaderRowItem> rows = {RowItem("收入", "1"), RowItem("#支出", "2"), RowItem("利润", "3")};
    // One total for each cell of the 3 by 3 table, so record, totals and cells have to keep
    // matching sizes.
    std::vector<double> totals = std::vector<double>(9, 1.0);
    std::vector<qv::FieldDescriptor> cells = std::vector<qv::FieldDescriptor>(9);
    WorksheetLayout layout;

    // Reads record, items, totals and cells as they are at the call, so a test changes them first
    // and then builds. The source is kept in a member so that it outlives this call and is still
    // there while the test uses the layout.
    void Build(std::vector<int> indicators, int units = 5) {
        source = std::make_unique<DatabaseUnitColumns>(totals, cells, record.Rows, record.Columns, closed, nameField, units);
        ASSERT_TRUE(layout.Build(record, items, rows, indicators, *source));
    }

    qv::r_open closed;
    qv::FieldDescriptor nameField;
    std::unique_ptr<DatabaseUnitColumns> source;
};

TEST_F(WorksheetLayoutTest, OneIndicatorGivesSingleColumnsUnderAHeadNamingIt) {
    Build({1});
    EXPECT_EQ(layout.SmallestWidth(), 4);
    EXPECT_EQ(layout.CurrentWidth(), 10);
    ASSERT_EQ(layout.Labels().size(), 3U);
    // The label column is widened from its 20 to 40.
    EXPECT_EQ(layout.Labels()[0].Width, 40);
    // The head over the unit columns counts as the last label, which makes three labels of the two
    // label columns.
    EXPECT_EQ(layout.Labels()[2].Attrib, 'Z');
    EXPECT_EQ(layout.Labels()[2].Caption, Gb("金额: 本年"));
    ASSERT_EQ(layout.Block().size(), 1U);
    EXPECT_EQ(layout.Block()[0].Layer, 2);
    EXPECT_EQ(layout.Block()[0].Width, 10) << "cut to the current width";
    // (200 - (40 + 4 + 4 + 2)) / (10 + 2)
    EXPECT_EQ(layout.UnitsPerPage(), 12);
    EXPECT_EQ(layout.Rows()[1].Caption, Gb("@支出")) << "parallel rows break the page";
    // Three labels, then one column for each of the 12 units.
    EXPECT_EQ(layout.Columns().size(), 3U + 12U);

    // A table of one column: the unit columns carry the indicator itself, without a head.
    record.Columns = 1;
    Build({1});
    EXPECT_EQ(layout.Labels().size(), 2U);
    EXPECT_EQ(layout.Block()[0].Layer, 2) << "its own level";
}

// The labels take more than the 200 of the line, so the division for units per page has nothing
// left to share out; one unit is the floor. The total takes a place like a unit, so 3 units fill 4
// pages.
TEST_F(WorksheetLayoutTest, LabelsWiderThanTheLineStillGiveOneUnitAPage) {
    items[1].Width = 190;
    Build({1}, 3);
    EXPECT_EQ(layout.UnitsPerPage(), 1);
    EXPECT_EQ(layout.UnitPages(), 4);
    Build({1, 3}, 3);
    EXPECT_GE(layout.UnitsPerPage(), 1);
}

// The block repeated for a unit starts with a blank head at level 1 that will carry the unit's
// name, and the chosen header items follow one level deeper than in the table's own header.
TEST_F(WorksheetLayoutTest, SeveralIndicatorsKeepTheirHeadsUnderEachUnitsHead) {
    Build({1, 3});
    const std::vector<std::string> expected = {"    ", Gb("金额"), Gb("本年"), Gb("户数")};
    EXPECT_EQ(Captions(layout.Block()), expected);
    const int levels[] = {1, 2, 3, 2};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(layout.Block()[i].Layer, levels[i]) << i;
    EXPECT_EQ(layout.Block()[3].Width, 8) << "narrower than the current width: kept";
    // Counts only the columns that hold values, not the two heads among the block's four items.
    EXPECT_EQ(layout.ColumnsPerUnit(), 2);
    // block width 12 + 10; (200 - 50) / 22
    EXPECT_EQ(layout.UnitsPerPage(), 6);

    // A head left with no chosen column under it is dropped.
    Build({3, 2});
    // The indicators were given as 3, 2, yet the block keeps the order of the header.
    const std::vector<std::string> second = {"    ", Gb("金额"), Gb("上年"), Gb("户数")};
    EXPECT_EQ(Captions(layout.Block()), second);
}

// Only the last column is folded: 户数 is also alone under its head but stays separate because other
// items follow it. Folding joins the texts as "head: column" without the blank inside the column's
// name, and puts the result at the head's level.
TEST_F(WorksheetLayoutTest, ALastColumnAloneUnderItsHeadIsFoldedIntoIt) {
    items = {ColumnItem("项目", 1, 'W', 20), ColumnItem("人员", 1, 'Z', 0), ColumnItem("户数", 2, 'N', 8),
             ColumnItem("金额", 1, 'Z', 0), ColumnItem("本 年", 2, 'F', 12, 2)};
    record.Columns = 2;
    Build({1, 2});
    const std::vector<std::string> expected = {"    ", Gb("人员"), Gb("户数"), Gb("金额: 本年")};
    EXPECT_EQ(Captions(layout.Block()), expected);
    EXPECT_EQ(layout.Block()[3].Layer, 2) << "level 1 after folding, one down under the unit";

    // This head has 36 bytes, so with ": " and the column's text it passes 40 and both items stay.
    items[3].Caption = Gb("一个很长很长很长很长很长的栏目组名称");
    Build({1, 2});
    EXPECT_EQ(layout.Block().size(), 5U) << "a joined text over 40 characters is not folded";
}

TEST_F(WorksheetLayoutTest, UnitsPerPageAndWidthsKeepTheirLimits) {
    // The widest total sets the smallest width, which here also lifts the current width from its
    // usual 10 to 14.
    totals[0] = 123456789.25;  // "123,456,789.25": 14 characters
    cells[0].Decimals = 2;
    Build({1, 3});
    EXPECT_EQ(layout.SmallestWidth(), 14);
    EXPECT_EQ(layout.CurrentWidth(), 14);
    // The limit is 100 columns on a page: 2 labels and 2 columns for each unit. 50 units would
    // make 102 and are refused, leaving the 49 in force.
    EXPECT_TRUE(layout.SetUnitsPerPage(49)) << "49 x 2 + 2 = 100";
    EXPECT_FALSE(layout.SetUnitsPerPage(50));
    EXPECT_EQ(layout.UnitsPerPage(), 49);

    int steps = 0;
    while (layout.Widen()) ++steps;
    EXPECT_EQ(layout.CurrentWidth(), 30);
    // Each step widens by 2: from 14 to 30 in 8 steps, after which Widen returns false.
    EXPECT_EQ(steps, 8);
    while (layout.Narrow()) {
    }
    EXPECT_EQ(layout.CurrentWidth(), 14) << "never below the widest total";
    layout.Widen();
    // Widening alone changes the current width; this call writes it into the block, and the units
    // per page are then worked out from the block's widths, so the order matters. Unlike Build, it
    // also widens a column that was narrower: 户数 goes from 8 to 16.
    layout.ApplyCurrentWidth();
    layout.UnitsPerPageFromWidths();
    EXPECT_EQ(layout.Block()[2].Width, 16);
    EXPECT_EQ(layout.Block()[3].Width, 16);
    // Two columns of 16 + 2 make 36 for a unit, so 150 / 36 gives 4.
    EXPECT_EQ(layout.UnitsPerPage(), (200 - 50) / 36);
}

// The editable header is the labels followed by one block, with the given text as the unit head's
// caption: 2 + 4 items. Taking it back splits it again and works out the units per page from the
// edited widths.
TEST_F(WorksheetLayoutTest, AnEditedHeaderSplitsIntoLabelsAndBlock) {
    Build({1, 3});
    std::vector<qv::HeaderColumnItem> edited = layout.EditableHeader(Gb("单位名称"));
    ASSERT_EQ(edited.size(), 6U);
    EXPECT_EQ(edited[2].Caption, Gb("单位名称"));
    // Items 4 and 5 are the two value columns, 本年 and 户数; items 2 and 3 are heads.
    edited[4].Width = 30;
    edited[5].Width = 30;
    ASSERT_TRUE(layout.TakeEditedHeader(edited));
    EXPECT_EQ(layout.Labels().size(), 2U);
    EXPECT_EQ(layout.Block().size(), 4U);
    EXPECT_EQ(layout.UnitsPerPage(), 2);  // (200 - 50) / 64
    EXPECT_FALSE(layout.TakeEditedHeader(std::span(edited).subspan(2))) << "no labels";
}

class WorksheetPagesTest : public qv::test::MachineRootTest {
protected:
    // The order matters: the task's files have to exist before they are read, and record gives the
    // number of the first value field from which the cells are looked up. The cells in turn are
    // needed for the totals.
    void SetUp() override {
        MachineRootTest::SetUp();
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        // Value field k, counted from 1, of unit u holds u * 100 + k, so a number on a page tells
        // which unit and field it came from: 409 is unit 4, field 9.
        name = qv::test::WriteUnitDatabase("GZB", 5, [](int unit, int k) { return unit * 100 + k; });
        ASSERT_GT(database.Open(name, qv::Context().DataFolder, qv::kAccessRead), 0);
        ASSERT_GT(database.ReadField(2, nameField), 0);
        qv::r_open directory("BT.FHB", qv::Context().ParaFolder, qv::kAccessRead);
        ASSERT_EQ(qv::ReadTableParams(directory, 1, record), 1);
        cells.resize(9);
        // Cells run along a row first: cell c is row c / 3, column c % 3.
        for (int c = 0; c < 9; ++c) ASSERT_GT(database.ReadField(record.ValueB + c, cells[c]), 0);
        qv::NoProgress none;
        ASSERT_EQ(SumWorksheetCells(database, cells, none, totals), WorksheetSum::Done);
        int fitted = 0;
        ASSERT_GT(qv::FitHeaderColumns("FHBHBT.04A", qv::Context().ParaFolder, items, 3, fitted, 76), 0);
        ASSERT_TRUE(ReadRowItemFile("FHBZBT.04A", qv::Context().ParaFolder, rows));
    }

    std::string name;
    qv::r_open database;
    qv::FieldDescriptor nameField;
    qv::TableParamRecord record;
    std::vector<qv::FieldDescriptor> cells;
    std::vector<double> totals;
    std::vector<qv::HeaderColumnItem> items;
    std::vector<qv::HeaderRowItem> rows;
    WorksheetLayout layout;
};

// The total takes the first place, so 5 units need 6 places and, at 5 a page, a second page
// holding only unit 5.
TEST_F(WorksheetPagesTest, FiveUnitsAtFiveAPageFillTwoPagesTheSecondWithFourBlankGroups) {
    DatabaseUnitColumns source(totals, cells, record.Rows, record.Columns, database, nameField, 5);
    ASSERT_TRUE(layout.Build(record, items, rows, std::vector<int>{1, 3}, source));
    ASSERT_TRUE(layout.SetUnitsPerPage(5));
    layout.RebuildColumns();
    EXPECT_EQ(layout.UnitPages(), 2);
    const std::size_t labels = layout.Labels().size();
    const std::size_t block = layout.Block().size();
    ASSERT_EQ(block, 4U);

    ASSERT_TRUE(layout.FillUnitPage(0));
    const char* heads[] = {"合计", "单位1", "单位2", "单位3", "单位4"};
    // Unit group k starts k whole blocks after the labels, and its first item is the head with the
    // unit's name.
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(layout.Columns()[labels + k * block].Caption, Gb(heads[k])) << k;
    // Cell 0 is value field 1; cell 2 (户数) value field 3.
    ASSERT_EQ(layout.Values().size(), 3U);
    // Values are indexed by row, then by place * 2 + indicator. Place 0 is the total: 100 + 200 +
    // 300 + 400 + 500 and five times 1 make 1505.
    EXPECT_DOUBLE_EQ(layout.Values()[0][0], 1505);
    EXPECT_DOUBLE_EQ(layout.Values()[0][1], 1515);
    EXPECT_DOUBLE_EQ(layout.Values()[0][2], 101);
    EXPECT_DOUBLE_EQ(layout.Values()[0][3], 103);
    // Row 2, place 4, second indicator: unit 4's cell 2 * 3 + 2 = 8, which is value field 9.
    EXPECT_DOUBLE_EQ(layout.Values()[2][9], 409);

    ASSERT_TRUE(layout.FillUnitPage(1));
    EXPECT_EQ(layout.Columns()[labels].Caption, Gb("单位5"));
    // Row 1's first column is cell 3, value field 4, of unit 5.
    EXPECT_DOUBLE_EQ(layout.Values()[1][0], 504);
    // Places without a unit have all their captions blanked, also those of the indicators, and
    // hold zeros, so nothing of page 0 shows through.
    for (std::size_t k = 1; k < 5; ++k) {
        for (std::size_t i = 0; i < block; ++i) EXPECT_EQ(layout.Columns()[labels + k * block + i].Caption, "  ");
        EXPECT_DOUBLE_EQ(layout.Values()[0][2 * k], 0);
    }
}

TEST_F(WorksheetPagesTest, FourUnitsFitOnePageAndAnEmptyNameIsHeadedWithBlanks) {
    // Closed before the file is opened for update; it is opened again below once the changes are
    // written and the update handle is gone.
    database.Close();
    {
        qv::r_open update(name, qv::Context().DataFolder, qv::kAccessUpdate);
        std::vector<std::uint8_t> bytes(update.RecordLength());
        ASSERT_EQ(update.ReadRecord(2, bytes.data()), update.RecordLength());
        // First and Last are 1-based and inclusive, so this half-open range covers exactly the
        // name's bytes and leaves the values alone.
        std::fill(bytes.begin() + (nameField.First - 1), bytes.begin() + nameField.Last, 0);
        ASSERT_EQ(update.WriteRecord(2, bytes.data()), update.RecordLength());
        // Leaves 4 units, which with the total fill the 5 places of one page. The totals are still
        // those of the five units from SetUp, so no total is checked here.
        ASSERT_EQ(update.Truncate(4), 1);
    }
    ASSERT_GT(database.Open(name, qv::Context().DataFolder, qv::kAccessRead), 0);
    DatabaseUnitColumns source(totals, cells, record.Rows, record.Columns, database, nameField, 4);
    ASSERT_TRUE(layout.Build(record, items, rows, std::vector<int>{2}, source));
    ASSERT_TRUE(layout.SetUnitsPerPage(5));
    layout.RebuildColumns();
    EXPECT_EQ(layout.UnitPages(), 1);
    ASSERT_TRUE(layout.FillUnitPage(0));
    const std::size_t labels = layout.Labels().size();
    EXPECT_EQ(layout.Columns()[labels + 1].Caption, Gb("单位1"));
    // A unit without a name gets four blanks as its heading, unlike the two blanks of a place that
    // has no unit.
    EXPECT_EQ(layout.Columns()[labels + 2].Caption, "    ");
    EXPECT_EQ(layout.Columns()[labels + 4].Caption, Gb("单位4"));
    // One indicator gives one column for each place, so column 4 is unit 4; indicator 2 in row 0
    // is value field 2.
    EXPECT_DOUBLE_EQ(layout.Values()[0][4], 402);
}

}  // namespace
}  // namespace orvenda
