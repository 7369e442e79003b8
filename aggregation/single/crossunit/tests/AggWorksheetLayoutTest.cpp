// The aggregation worksheet's unit columns and layout: places of the combination order (gaps
// printing blanks, orders past the units ignored), units read by record number from files of
// any shape, the natural width over every printed cell, row labels from 20, widths from 8, the
// head over one indicator through every group head met, and groups of one column folded as the
// next group starts.

#include "aggregation/single/crossunit/AggUnitColumns.h"

#include <gtest/gtest.h>

#include "aggregation/tables/data/AggValueFile.h"
#include "core/context/TaskContext.h"
#include "platform/text/Gb2312.h"
#include "printing/unitcolumns/WorksheetLayout.h"
#include "aggregation/single/crossunit/tests/ValueFileFixture.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::sumbrant {
namespace {

using test::ColumnItem;
using test::RowItem;

RunningUnitRecord Unit(std::string_view utf8Name, int order = 0) {
    return {Gb(utf8Name), "U", static_cast<std::int16_t>(order)};
}

std::vector<std::string> Captions(const std::vector<HeaderColumnItem>& items) {
    std::vector<std::string> out;
    for (const HeaderColumnItem& item : items) out.push_back(text::ToUtf8(item.Caption));
    return out;
}

class AggWorksheetLayoutTest : public test::ValueFileTest {};

TEST_F(AggWorksheetLayoutTest, PlacesFollowTheCombinationOrderAndIgnoreOrdersPastTheUnits) {
    struct Case {
        std::vector<int> orders;
        std::vector<int> places;  // the unit of each place, 0 for a gap
    };
    const Case cases[] = {
        {{1, 2, 0, 4, 0}, {1, 2, 0, 4}},       // the third place prints blanks; unordered units not at all
        {{2, 0, 1, 9, 0}, {3, 1}},             // 9 is past five units
        {{0, 0, 0}, {1, 2, 3}},                // no order: every unit in file order
        {{-3, 0, 1000}, {1, 2, 3}},            // orders that count for nothing
    };
    for (const Case& c : cases) {
        std::vector<RunningUnitRecord> units;
        for (std::size_t i = 0; i < c.orders.size(); ++i) {
            units.push_back(Unit("单位" + std::to_string(i + 1) + "[汇编]", c.orders[i]));
        }
        const std::vector<UnitPlace> places = WorksheetPlaces(units);
        std::vector<int> got;
        for (const UnitPlace& place : places) got.push_back(place.Unit);
        EXPECT_EQ(got, c.places) << c.orders.size();
        for (const UnitPlace& place : places) {
            const std::string expected = place.Unit != 0 ? "单位" + std::to_string(place.Unit) : "";
            EXPECT_EQ(text::ToUtf8(place.Name), expected) << "cut at [";
        }
    }
}

TEST_F(AggWorksheetLayoutTest, UnitsAreReadByRecordNumberAndGapsAndShortFilesGiveZeros) {
    WriteValues(2, 3, 4);
    // Places: unit 4, a gap, unit 2, unit 6 (a unit the file does not hold).
    std::vector<UnitPlace> places = {{4, Gb("丁")}, {0, ""}, {2, Gb("乙")}, {6, Gb("己")}};
    // The table grew a column since the file was written: the file's cells keep their places.
    AggUnitColumns source(file, 2, 4, places, {0, 0}, {0, 0, 0, 0});
    source.LoadSlots(0, 4);
    EXPECT_EQ(source.Slots(), 4);
    EXPECT_EQ(source.SlotHead(0), Gb("丁"));
    EXPECT_TRUE(source.SlotHead(1).empty());
    EXPECT_DOUBLE_EQ(source.SlotValue(0, 0), 400);
    EXPECT_DOUBLE_EQ(source.SlotValue(0, 5), 411) << "row 1, column 1 of the wider table";
    EXPECT_DOUBLE_EQ(source.SlotValue(0, 3), 0) << "the new column";
    EXPECT_DOUBLE_EQ(source.SlotValue(1, 0), 0);
    EXPECT_DOUBLE_EQ(source.SlotValue(2, 6), 212);
    EXPECT_DOUBLE_EQ(source.SlotValue(3, 0), 0);
    EXPECT_DOUBLE_EQ(source.SlotValue(2, 99), 0) << "past the table";
    EXPECT_DOUBLE_EQ(source.SlotValue(7, 0), 0) << "not loaded";
}

TEST_F(AggWorksheetLayoutTest, TheNaturalWidthCoversEveryCellOfEveryPrintedUnitWithRowOrColumnDecimals) {
    WriteValues(2, 2, 3);
    // Unit 3, row 1, column 0 (not a chosen column): 1,234,567.125 with three row decimals.
    ASSERT_TRUE(file.WriteUnit(3, std::vector<double>{1, 2, 1234567.125, 4}));
    std::vector<UnitPlace> printed = {{1, "a"}, {3, "c"}};
    AggUnitColumns source(file, 2, 2, printed, {0, 3}, {1, 0});
    EXPECT_EQ(source.WidestValue(std::vector<int>{1}, true), 13) << "1,234,567.125";
    EXPECT_EQ(source.WidestValue(std::vector<int>{1}, false), 11);
    printed.pop_back();
    AggUnitColumns without(file, 2, 2, printed, {0, 3}, {1, 0});
    EXPECT_EQ(without.WidestValue(std::vector<int>{1}, false), 7) << "unit 3 is not printed: 110.000";

    // In the layout: made even (14), W the natural width within 8 .. 18.
    const TableParamRecord record = test::BaseTable("表", 2, 2, 'N');
    const std::vector<HeaderColumnItem> items = {ColumnItem("项目", 1, 'W', 20), ColumnItem("甲", 1, 'F', 10, 1),
                                                 ColumnItem("乙", 1, 'N', 10)};
    std::vector<HeaderRowItem> rows = {RowItem("一行", "1"), RowItem("二行", "2", 3)};
    ::orvenda::WorksheetLayout layout(::orvenda::kAggWorksheet);
    printed.push_back({3, "c"});
    AggUnitColumns both(file, 2, 2, printed, {0, 3}, {1, 0});
    ASSERT_TRUE(layout.Build(record, items, rows, std::vector<int>{1}, both));
    EXPECT_EQ(layout.SmallestWidth(), 14);
    EXPECT_EQ(layout.CurrentWidth(), 14);
    EXPECT_EQ(layout.Labels()[0].Width, 20) << "row labels at least 20 here";
}

TEST_F(AggWorksheetLayoutTest, SmallValuesStartAtEightAndUnitPagesCountThePrintedPlaces) {
    WriteValues(2, 2, 45);
    std::vector<RunningUnitRecord> units;
    for (int i = 1; i <= 45; ++i) units.push_back(Unit("单位" + std::to_string(i)));
    AggUnitColumns source(file, 2, 2, WorksheetPlaces(units), {0, 0}, {0, 0});
    const TableParamRecord record = test::BaseTable("表", 2, 2, 'N');
    const std::vector<HeaderColumnItem> items = {ColumnItem("项目", 1, 'W', 20), ColumnItem("甲", 1, 'N', 12),
                                                 ColumnItem("乙", 1, 'N', 12)};
    std::vector<HeaderRowItem> rows = {RowItem("一行", "1"), RowItem("@二行", "2")};
    ::orvenda::WorksheetLayout layout(::orvenda::kAggWorksheet);
    ASSERT_TRUE(layout.Build(record, items, rows, std::vector<int>{1, 2}, source));
    EXPECT_EQ(layout.SmallestWidth(), 4) << "4512 has four characters";
    EXPECT_EQ(layout.CurrentWidth(), 8);
    ASSERT_TRUE(layout.SetUnitsPerPage(6));
    layout.RebuildColumns();
    EXPECT_EQ(layout.UnitPages(), 8);
    ASSERT_TRUE(layout.FillUnitPage(1));
    const std::size_t labels = layout.Labels().size();
    const std::size_t block = layout.Block().size();
    EXPECT_EQ(text::ToUtf8(layout.Columns()[labels].Caption), "单位7");
    EXPECT_EQ(text::ToUtf8(layout.Columns()[labels + 5 * block].Caption), "单位12");
    EXPECT_DOUBLE_EQ(layout.Values()[1][0], 710);
    ASSERT_TRUE(layout.FillUnitPage(7));
    EXPECT_EQ(text::ToUtf8(layout.Columns()[labels + 2 * block].Caption), "单位45");
    EXPECT_EQ(layout.Columns()[labels + 3 * block].Caption, "  ") << "past the last unit";
}

TEST_F(AggWorksheetLayoutTest, OneIndicatorIsHeadedByEveryGroupHeadMetWithinFortyCharacters) {
    struct Case {
        std::vector<HeaderColumnItem> items;
        int indicator;
        std::string head;
    };
    const Case cases[] = {
        // Level 3 under two heads: both joined, blanks removed.
        {{ColumnItem("项目", 1, 'W', 20), ColumnItem("收 入", 1, 'Z', 0), ColumnItem("经营", 2, 'Z', 0),
          ColumnItem("本 年", 3, 'F', 10)},
         1, "收入: 经营: 本年"},
        // A head of the same level met on the way counts too (every head met).
        {{ColumnItem("项目", 1, 'W', 20), ColumnItem("收入", 1, 'Z', 0), ColumnItem("甲", 2, 'Z', 0),
          ColumnItem("一", 3, 'F', 10), ColumnItem("乙", 2, 'Z', 0), ColumnItem("二", 3, 'F', 10)},
         2, "收入: 甲: 乙: 二"},
        // The outer head would pass 40 characters: what was joined stays.
        {{ColumnItem("项目", 1, 'W', 20), ColumnItem("一个很长很长很长很长很长的栏目组名称", 1, 'Z', 0),
          ColumnItem("经营", 2, 'Z', 0), ColumnItem("本年", 3, 'F', 10)},
         1, "经营: 本年"},
        // The walk ends at the first item of level 1.
        {{ColumnItem("项目", 1, 'W', 20), ColumnItem("外", 1, 'Z', 0), ColumnItem("户数", 1, 'N', 8),
          ColumnItem("本年", 2, 'F', 10)},
         2, "本年"},
    };
    AggUnitColumns none(file, 1, 2, {}, {}, {});
    for (const Case& c : cases) {
        TableParamRecord record = test::BaseTable("表", 1, 2, 'N');
        ::orvenda::WorksheetLayout layout(::orvenda::kAggWorksheet);
        ASSERT_TRUE(layout.Build(record, c.items, {RowItem("一行", "1")}, std::vector<int>{c.indicator}, none));
        ASSERT_EQ(layout.Labels().size(), 2U) << c.head;
        EXPECT_EQ(text::ToUtf8(layout.Labels()[1].Caption), c.head);
    }
}

TEST_F(AggWorksheetLayoutTest, AGroupLeftWithOneColumnFoldsIntoItBeforeTheNextGroup) {
    const std::vector<HeaderColumnItem> items = {ColumnItem("项目", 1, 'W', 20), ColumnItem("人员", 1, 'Z', 0),
                                                 ColumnItem("户数", 2, 'N', 8), ColumnItem("人数", 2, 'N', 8),
                                                 ColumnItem("金额", 1, 'Z', 0), ColumnItem("本 年", 2, 'F', 12, 2),
                                                 ColumnItem("上年", 2, 'F', 12, 2)};
    AggUnitColumns none(file, 1, 4, {}, {}, {});
    const TableParamRecord record = test::BaseTable("表", 1, 4, 'N');
    ::orvenda::WorksheetLayout layout(::orvenda::kAggWorksheet);
    ASSERT_TRUE(layout.Build(record, items, {RowItem("一行", "1")}, std::vector<int>{1, 3, 4}, none));
    EXPECT_EQ(Captions(layout.Block()), (std::vector<std::string>{"    ", "人员: 户数", "金额", "本 年", "上年"}));
    const int levels[] = {1, 2, 2, 3, 3};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(layout.Block()[i].Layer, levels[i]) << i;

    // The per-unit worksheet keeps such a group until the end.
    ::orvenda::WorksheetLayout unitLayout;
    ASSERT_TRUE(unitLayout.Build(record, items, {RowItem("一行", "1")}, std::vector<int>{1, 3, 4}, none));
    EXPECT_EQ(Captions(unitLayout.Block()), (std::vector<std::string>{"    ", "人员", "户数", "金额", "本 年", "上年"}));
}

}  // namespace
}  // namespace qv::sumbrant
