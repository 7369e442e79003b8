// The detail table's pages: unit rows in the combination order, their row blocks of about 40,
// the source header with the unit-name column and the indicator head, indicators per page and
// their spin limit, horizontal pages for a header with parallel blocks, widths, and an
// indicator page's heads, decimals and values read from the value file.

#include "aggregation/single/crossunit/DetailLayout.h"

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"
#include "aggregation/single/crossunit/tests/ValueFileFixture.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::sumbrant {
namespace {

using test::ColumnItem;
using test::RowItem;

// Makes n units named 单位1 to 单位n in GB2312 and gives none of them a place in the combination
// order. A test that needs an order sets CombinationOrder itself afterwards.
std::vector<RunningUnitRecord> DetailUnits(int n) {
    std::vector<RunningUnitRecord> units;
    for (int i = 1; i <= n; ++i) units.push_back({Gb("单位" + std::to_string(i)), "U", 0});
    return units;
}

// Captions are held in GB2312, so they are turned to UTF-8 before being compared with the literals
// of this source.
std::vector<std::string> Texts(const std::vector<HeaderColumnItem>& items) {
    std::vector<std::string> out;
    for (const HeaderColumnItem& item : items) out.push_back(text::ToUtf8(item.Caption));
    return out;
}

// Each test gets a fresh layout and a `file` that stays unopened until WriteValues runs. Tests
// that look only at rows, heads and widths pass it to Build unopened.
class DetailLayoutTest : public test::ValueFileTest {
protected:
    DetailLayout layout;
};

// BuildUnitRows comes before Build in every test here, as the unit rows and the name width are
// settled from the units alone.
TEST_F(DetailLayoutTest, UnitsTakeTheirPlacesAndManyUnitsFallIntoBlocksOfAboutForty) {
    struct Case {
        int units;
        std::vector<int> blockStarts;  // units (from 1) whose row starts a block
    };
    // 48 units still make one block, while 49 make two, of 25 and 24 rows. 100 units fall into 34,
    // 33 and 33, so the first block takes the odd row and the later ones start at 35 and 68.
    const Case cases[] = {{100, {35, 68}}, {48, {}}, {49, {26}}, {81, {28, 55}}};
    for (const Case& c : cases) {
        layout.BuildUnitRows(DetailUnits(c.units));
        ASSERT_TRUE(layout.Build(test::BaseTable("表", 1, 1, 'N'), {ColumnItem("项目", 1, 'W', 20), ColumnItem("值", 1, 'N', 10)},
                                 {RowItem("一", "1")}, file));
        std::vector<int> starts;
        for (std::size_t i = 0; i < layout.UnitRows().size(); ++i) {
            // A leading '@' marks a row that starts a block, where other captions lead with a
            // blank. The very first row carries no mark, which is why 1 is missing from the
            // expected starts.
            if (layout.UnitRows()[i].Caption[0] == '@') starts.push_back(static_cast<int>(i) + 1);
        }
        EXPECT_EQ(starts, c.blockStarts) << c.units;
    }

    // Orders 1 and 3 among five units (and 7, past the units): two rows numbered 1 and 3.
    std::vector<RunningUnitRecord> units = DetailUnits(5);
    // Once some units have an order, those without one get no row: units 1 and 3 drop out here,
    // although in the loop above units with no order at all were all laid out.
    units[1].CombinationOrder = 3;
    units[3].CombinationOrder = 1;
    units[4].CombinationOrder = 7;
    // The bracketed ending is cut from the caption and does not count in the width: the nine
    // characters left are 18 bytes in GB2312.
    units[1].Name = Gb("一个名称很长的单位[编制单位]");
    layout.BuildUnitRows(units);
    ASSERT_EQ(layout.UnitRows().size(), 2U);
    EXPECT_EQ(text::ToUtf8(layout.UnitRows()[0].Caption), " 单位4");
    EXPECT_EQ(layout.UnitRows()[0].Number, "1");
    EXPECT_EQ(text::ToUtf8(layout.UnitRows()[1].Caption), " 一个名称很长的单位");
    EXPECT_EQ(layout.UnitRows()[1].Number, "3");
    // The record numbers count from 1 in the order of the rows, so units[3] gives 4 and then
    // units[1] gives 2.
    EXPECT_EQ(layout.UnitRecords(), (std::vector<int>{4, 2}));
    EXPECT_EQ(layout.UnitNameWidth(), 20) << "18 + 2, even";
}

TEST_F(DetailLayoutTest, TheSourceHeaderLeadsWithUnitNamesAndRepeatsIndicatorsAcrossThePage) {
    layout.BuildUnitRows(DetailUnits(3));
    const std::vector<HeaderColumnItem> columns = {ColumnItem("项目", 1, 'W', 20), ColumnItem("行次", 1, 'L', 4),
                                                   ColumnItem("金额", 1, 'Z', 0),  ColumnItem("本年", 2, 'F', 12, 2),
                                                   ColumnItem("上年", 2, 'F', 12, 2), ColumnItem("户数", 1, 'N', 8),
                                                   ColumnItem("多余", 1, 'N', 8)};
    const std::vector<HeaderRowItem> rows = {RowItem("收 入", "1", 1), RowItem("小计", "0"), RowItem("#支出", "2")};
    ASSERT_TRUE(layout.Build(test::BaseTable("表", 2, 3, 'N'), columns, rows, file));
    EXPECT_EQ(Texts(layout.Source()), (std::vector<std::string>{"单位名称", "行次", "    ", "金额", "本年", "上年", "户数"}))
        << "stops at the table's three columns";
    // The unit-name column takes its own width, not the 20 of the 项目 item it replaces.
    EXPECT_EQ(layout.Source()[0].Width, 10);
    // The data heads go one layer down under the indicator head: 金额 from 1 to 2, 本年 from 2 to 3.
    EXPECT_EQ(layout.Source()[3].Layer, 2);
    EXPECT_EQ(layout.Source()[4].Layer, 3);
    EXPECT_FALSE(layout.PagedMode());
    // (200 - (10 + 4 + 4 + 2)) / (14 + 14 + 10) = 4 indicators a page.
    EXPECT_EQ(layout.IndicatorsPerPage(), 4);
    // Two leading items, then five for each of the four indicator places: the indicator head, 金额,
    // 本年, 上年 and 户数. Places are laid out even where only two indicators exist to fill them.
    EXPECT_EQ(layout.Printed().size(), 2U + 4 * 5);
    EXPECT_EQ(layout.IndicatorPages(), 1);
    // The 小计 row has number 0 and is no indicator, so only 收入 and 支出 count.
    EXPECT_EQ(layout.Indicators(), 2);
    // Seven source items: at most 100 / 5 = 20 a page; with twelve 100 / 10.
    EXPECT_EQ(layout.SpinSetting(1).most, 20);
    EXPECT_EQ(layout.SpinSetting(1).utf8Label, "页指标数");

    layout.Relayout(false, true, 1);
    EXPECT_EQ(layout.IndicatorsPerPage(), 1);
    EXPECT_EQ(layout.IndicatorPages(), 2);
    // Pages count from 0. With one indicator a page, page 1 is 支出, as the unnumbered 小计 between
    // the two is passed over.
    ASSERT_TRUE(layout.LoadIndicatorPage(1));
    EXPECT_EQ(text::ToUtf8(layout.Printed()[2].Caption), "支出") << "blanks and the mark gone";
    EXPECT_EQ(layout.Printed()[4].Dec, 2) << "the column's own decimals";
    EXPECT_EQ(layout.Printed()[6].Dec, 0);
    ASSERT_TRUE(layout.LoadIndicatorPage(0));
    EXPECT_EQ(text::ToUtf8(layout.Printed()[2].Caption), "收入");
    EXPECT_EQ(layout.Printed()[6].Dec, 1) << "the row's decimals where larger";

    std::vector<HeaderColumnItem> twelve = {ColumnItem("项目", 1, 'W', 20)};
    for (int i = 0; i < 11; ++i) twelve.push_back(ColumnItem("栏", 1, 'N', 8));
    // The table has ten columns, so the eleventh 栏 is left out. The unit names, the indicator head
    // and ten columns make the twelve source items.
    ASSERT_TRUE(layout.Build(test::BaseTable("表", 1, 10, 'N'), twelve, rows, file));
    ASSERT_EQ(layout.SourceCount(), 12);
    EXPECT_EQ(layout.SpinSetting(1).most, 10);
}

TEST_F(DetailLayoutTest, IndicatorPagesCarryTheirNamesDecimalsAndUnitValues) {
    // Unit n's cell (r, c) holds n * 100 + r * 10 + c + 0.125, so each value read back tells which
    // unit, row and column it came from.
    WriteValues(3, 2, 4, 0.125);
    std::vector<RunningUnitRecord> units = DetailUnits(4);
    units[2].CombinationOrder = 1;
    units[0].CombinationOrder = 2;
    layout.BuildUnitRows(units);
    const std::vector<HeaderColumnItem> columns = {ColumnItem("项目", 1, 'W', 20), ColumnItem("甲", 1, 'N', 10),
                                                   ColumnItem("乙", 1, 'N', 10)};
    const std::vector<HeaderRowItem> rows = {RowItem("一", "1", 2), RowItem("二", "2"), RowItem("三", "3")};
    ASSERT_TRUE(layout.Build(test::BaseTable("表", 3, 2, 'N'), columns, rows, file));
    EXPECT_EQ(layout.DataWidth(), 8);
    EXPECT_EQ(layout.NaturalWidth(), 6) << "300.125 with the first row's two decimals";
    layout.Relayout(false, true, 2);
    ASSERT_EQ(layout.IndicatorsPerPage(), 2);
    EXPECT_EQ(layout.IndicatorPages(), 2);
    ASSERT_TRUE(layout.LoadIndicatorPage(1));
    // Page 2: indicator 3 and a position past the last indicator.
    const std::vector<std::vector<double>>& values = layout.Values();
    ASSERT_EQ(values.size(), 2U);
    // 3 * 100 + 2 * 10 + 0 + 0.125: unit 3, the third row, the first column. The second index runs
    // over the data columns of the whole page, so 0 and 1 belong to the first indicator and 2 and
    // 3 to the second.
    EXPECT_DOUBLE_EQ(values[0][0], 320.125) << "unit 3 first: order 1";
    EXPECT_DOUBLE_EQ(values[0][1], 321.125);
    EXPECT_DOUBLE_EQ(values[1][1], 121.125);
    EXPECT_DOUBLE_EQ(values[0][2], 0) << "past the last indicator";
    // With no 行次 column the first indicator head is item 1 and its two columns are 2 and 3. The
    // second head is item 4.
    EXPECT_EQ(text::ToUtf8(layout.Printed()[1].Caption), "三");
    EXPECT_EQ(layout.Printed()[4].Caption, "  ");
    ASSERT_TRUE(layout.LoadIndicatorPage(0));
    EXPECT_EQ(layout.Printed()[2].Dec, 2);
    EXPECT_EQ(layout.Printed()[5].Dec, 0);
    // `values` is a reference, so it shows the page loaded last: unit 1, second indicator, second
    // column gives 100 + 10 + 1 + 0.125.
    EXPECT_DOUBLE_EQ(values[1][3], 111.125);
}

TEST_F(DetailLayoutTest, AHeaderWithParallelBlocksPrintsOneIndicatorOverHorizontalPages) {
    layout.BuildUnitRows(DetailUnits(2));
    std::vector<HeaderColumnItem> columns = {ColumnItem("项目", 1, 'W', 20), ColumnItem("行次", 1, 'L', 4),
                                             ColumnItem("收入", 1, 'Z', 0)};
    for (int i = 1; i <= 6; ++i) columns.push_back(ColumnItem("收" + std::to_string(i), 2, 'N', 10));
    // A second 项目 column marked '#' starts the parallel block, which puts the layout in paged
    // mode.
    columns.push_back(ColumnItem("#项目", 1, 'W', 20));
    columns.push_back(ColumnItem("行次", 1, 'L', 4));
    for (int i = 1; i <= 4; ++i) columns.push_back(ColumnItem("支" + std::to_string(i), 1, 'N', 10));
    ASSERT_TRUE(layout.Build(test::BaseTable("表", 2, 10, 'N'), columns, {RowItem("一", "1"), RowItem("二", "2")}, file));
    ASSERT_TRUE(layout.PagedMode());
    // Three horizontal pages of four columns: the group head comes again over the second page.
    layout.Relayout(false, true, 3);
    // The ten data columns fall 4, 4 and 2 across the pages. The second block's own 项目 and 行次 are
    // not kept, so 收5, 收6, 支1 and 支2 share a page, and '@' marks each page after the first.
    EXPECT_EQ(Texts(layout.Printed()),
              (std::vector<std::string>{"单位名称", "行次", "    ", "收入", "收1", "收2", "收3", "收4",
                                        "@单位名称", "行次", "    ", "收入", "收5", "收6", "支1", "支2",
                                        "@单位名称", "行次", "    ", "支3", "支4"}));
    // In paged mode the spin sets the number of horizontal pages instead of the indicators per
    // page.
    const DetailLayout::Spin spin = layout.SpinSetting(3);
    EXPECT_EQ(spin.utf8Label, "横分页数");
    EXPECT_EQ(spin.most, 20);
    EXPECT_EQ(spin.position, 3);
    EXPECT_EQ(layout.IndicatorsPerPage(), 1);
    ASSERT_TRUE(layout.LoadIndicatorPage(1));
    EXPECT_EQ(text::ToUtf8(layout.Printed()[2].Caption), "二");
    EXPECT_EQ(text::ToUtf8(layout.Printed()[10].Caption), "二") << "every page names the indicator";
    EXPECT_EQ(text::ToUtf8(layout.Printed()[11].Caption), "收入") << "a level-2 head keeps its text";

    // Widths: 增加栏宽 to 30, 减少栏宽 down to the natural width.
    int steps = 0;
    while (layout.Widen()) ++steps;
    EXPECT_EQ(layout.DataWidth(), 30);
    EXPECT_EQ(steps, 11);
    // Narrow does the work in the condition and returns false once the natural width is reached,
    // so the body is empty.
    while (layout.Narrow()) {
    }
    EXPECT_EQ(layout.DataWidth(), layout.NaturalWidth());
}

}  // namespace
}  // namespace qv::sumbrant
