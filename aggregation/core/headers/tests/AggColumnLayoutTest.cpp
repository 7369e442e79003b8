// The columns of the aggregation editors' fixed-table grids from a header file: row numbers when
// the header has them (or a mark column put in when asked), each data column's decimals, the
// widths ending one pixel inside the grid, a multi-level heading, and a missing header.

#include "aggregation/core/headers/AggColumnLayout.h"

#include <filesystem>
#include <numeric>

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/TaskListBuilder.h"

namespace qv::sumbrant {
namespace {

constexpr std::string_view kLayoutPara = "D:\\T1.QH3\\PARA\\";

class AggColumnLayoutTest : public test::MachineRootTest {
protected:
    // The drive has to exist before the folder is made on it, and the folder before WriteHeader
    // puts a file there.
    void SetUp() override {
        machine.Drive('D');
        std::filesystem::create_directories(machine.Host(kLayoutPara));
    }
    // The file name is fixed, so a test reads HZBHBT.04A to get these items and any other name to
    // get none.
    static void WriteHeader(const std::vector<HeaderColumnItem>& items) {
        test::WriteItems(kLayoutPara, "HZBHBT.04A", kHeaderColumnItemLength, items);
    }
    // The pixels the visible columns take, each with its grid line.
    static int Taken(const AggColumnLayout& layout) {
        // Four columns add 4 pixels of grid lines, so a client of 1000 is filled to 999 when the
        // widths alone sum to 995.
        return std::accumulate(layout.Widths.begin(), layout.Widths.end(), 0) + static_cast<int>(layout.Widths.size());
    }
};

TEST_F(AggColumnLayoutTest, TheHeadersRowNumbersAndDecimalsFillTheGridToOnePixelInside) {
    // The 'L' item in second place gives this layout its row numbers. It is no data column, so the
    // four items go with a dataColumns of 2.
    WriteHeader({{Gb("项目"), 1, 0, 'W', 20}, {Gb("行次"), 1, 0, 'L', 4}, {Gb("金额"), 1, 2, 'F', 10},
                 {Gb("人数"), 1, 0, 'N', 10}});
    const AggColumnLayout layout = LayOutAggColumns("HZBHBT.04A", kLayoutPara, 2, 'N', 8, 1000);
    ASSERT_EQ(layout.Result, AggColumnLayout::Outcome::Laid);
    EXPECT_TRUE(layout.RowNumbers);
    EXPECT_FALSE(layout.NumberRow);
    EXPECT_EQ(layout.FixedColumns, 2);
    EXPECT_EQ(layout.GridColumns, 4);
    // The decimals skip the caption and row-number items: entry 0 is the 2 of the third item,
    // entry 1 the 0 of the fourth.
    EXPECT_EQ(layout.ColumnDecimals, (std::vector<std::int8_t>{2, 0}));
    EXPECT_EQ(layout.Lines, 1);
    ASSERT_EQ(layout.Widths.size(), 4u);
    // 10 characters of 8 pixels each; only column 0 departs from its header width to fill the
    // grid.
    EXPECT_EQ(layout.Widths[2], 80);
    EXPECT_EQ(Taken(layout), 1000 - 1) << "column 0 takes what is left";
    EXPECT_EQ(layout.Captions.size(), 4u);
}

TEST_F(AggColumnLayoutTest, AskedForNumbersAHeaderWithoutThemGetsAMarkColumnAndANumberRow) {
    WriteHeader({{Gb("项目"), 1, 0, 'W', 20}, {Gb("男"), 1, 0, 'N', 8}, {Gb("女"), 1, 1, 'N', 8}});
    // The same header laid out without asking for numbers shows that none are added by themselves,
    // and gives the first item's width to compare with below.
    const AggColumnLayout plain = LayOutAggColumns("HZBHBT.04A", kLayoutPara, 2, 'N', 8, 800);
    EXPECT_FALSE(plain.RowNumbers);
    EXPECT_EQ(plain.FixedColumns, 1);

    const AggColumnLayout numbered = LayOutAggColumns("HZBHBT.04A", kLayoutPara, 2, 'N', 8, 800, true, Gb("裁行标记"));
    ASSERT_EQ(numbered.Result, AggColumnLayout::Outcome::Laid);
    EXPECT_TRUE(numbered.RowNumbers);
    EXPECT_TRUE(numbered.NumberRow);
    EXPECT_EQ(numbered.FixedColumns, 2);
    // Stops the test here if the inserted item is absent, because the next lines index item 1.
    ASSERT_GE(numbered.Columns.size(), 2u);
    EXPECT_EQ(numbered.Columns[1].Caption, Gb("裁行标记"));
    EXPECT_EQ(numbered.Columns[1].Width, 4);
    // 20 becomes 16, so the items' widths still add up to what they did before the insertion.
    EXPECT_EQ(numbered.Columns[0].Width, plain.Columns[0].Width - 4) << "the mark column's width comes from the first";
    EXPECT_EQ(numbered.Widths[1], 4 * 8);
    EXPECT_EQ(numbered.ColumnDecimals, (std::vector<std::int8_t>{0, 1}));
    EXPECT_EQ(Taken(numbered), 800 - 1);
}

TEST_F(AggColumnLayoutTest, LevelsMakeAHeadingOfSeveralLinesAndAMissingHeaderIsSaid) {
    WriteHeader({{Gb("项目"), 1, 0, 'W', 20}, {Gb("收支"), 1, 0, 'Z', 0}, {Gb("收入"), 2, 0, 'F', 10},
                 {Gb("支出"), 2, 0, 'F', 10}});
    const AggColumnLayout layout = LayOutAggColumns("HZBHBT.04A", kLayoutPara, 2, 'Y', 8, 600);
    ASSERT_EQ(layout.Result, AggColumnLayout::Outcome::Laid);
    EXPECT_EQ(layout.Lines, 2);
    EXPECT_TRUE(layout.NumberRow) << "structure Y";
    // Four items make three grid columns: the 'Z' head only spans the two level 2 items below it
    // and has no column of its own.
    EXPECT_EQ(layout.GridColumns, 3);
    // No test file has this name, so the read finds no items.
    EXPECT_EQ(LayOutAggColumns("HZBHBT.04B", kLayoutPara, 2, 'N', 8, 600).Result, AggColumnLayout::Outcome::NoHeader);
}

}  // namespace
}  // namespace qv::sumbrant
