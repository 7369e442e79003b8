// A data grid's columns from a horizontal header, the one layout both programs' editors use: what
// the profile changes and what it does not.

#include "core/headerlayout/ColumnLayout.h"

#include <numeric>

#include "core/headerlayout/tests/HeaderItemBuilders.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/tests/LayoutFixture.h"

namespace qv {
namespace {

using test::Col;
using test::kPara;

// The tests write a small header file and read it back through ColumnLayout::Read, so the file
// format takes part in each result.
class ColumnLayoutTest : public test::LayoutFixture {
protected:
    void Write(const std::vector<HeaderColumnItem>& items) {
        WriteItems(kPara, "FHBHBT.04A", kHeaderColumnItemLength, items);
    }
    // The widths plus one pixel for each grid column; the tests compare the sum with the grid
    // width less one.
    static int Taken(const ColumnLayout& layout) {
        return std::accumulate(layout.widths.begin(), layout.widths.end(), 0) + layout.GridColumns();
    }
};

// One column has 20 decimals, above the range, and one has 0xFF, which is read as a signed byte,
// -1. Clamping turns them into kMaxValueDecimals and 0; without it 20 and -1 come through.
TEST_F(ColumnLayoutTest, TheProfileSaysWhetherDecimalsOutOfRangeAreClampedAndNothingElseMoves) {
    HeaderColumnItem many = Col('F', "a", 1, 10);
    many.Dec = 20;
    HeaderColumnItem negative = Col('N', "b", 1, 10);
    negative.Dec = 0xFF;
    Write({Col('W', "name", 1, 30), Col('L', "no", 1, 4), many, negative});

    struct Case {
        const char* name;
        bool clamp;
        std::vector<std::int8_t> decimals;
    } const cases[] = {
        {"clamped", true, {kMaxValueDecimals, 0}},
        {"as the header gives them", false, {20, -1}},
    };
    // Taken from the first case and compared with in the second, so clamping cannot shift a column
    // unnoticed.
    std::vector<int> widths;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColumnLayoutProfile profile;
        profile.clampDecimals = c.clamp;
        ColumnLayout layout;
        ASSERT_EQ(layout.Read("FHBHBT.04A", kPara, 2, 8, 900, 64, profile), ColumnLayout::Fault::None);
        EXPECT_TRUE(layout.rowNumbers);
        // Two fixed columns, the label and the row numbers, plus two data columns.
        EXPECT_EQ(layout.GridColumns(), 2 + 2);
        EXPECT_EQ(layout.columnDecimals, c.decimals);
        EXPECT_EQ(Taken(layout), 900 - 1) << "the columns that fit end one pixel inside the grid";
        if (widths.empty()) widths = layout.widths;
        EXPECT_EQ(layout.widths, widths);
    }
}

TEST_F(ColumnLayoutTest, ARowNumberColumnIsPutInOnlyWhenAskedAndTheHeaderHasNone) {
    Write({Col('W', "name", 1, 30), Col('F', "a", 1, 10)});
    ColumnLayout plain;
    ASSERT_EQ(plain.Read("FHBHBT.04A", kPara, 1, 8, 600, 64), ColumnLayout::Fault::None);
    EXPECT_EQ(plain.FixedColumns(), 1);

    ColumnLayoutProfile asked;
    asked.insertRowNumbers = true;
    asked.numberCaption = "mark";
    ColumnLayout numbered;
    ASSERT_EQ(numbered.Read("FHBHBT.04A", kPara, 1, 8, 600, 64, asked), ColumnLayout::Fault::None);
    EXPECT_EQ(numbered.FixedColumns(), 2);
    EXPECT_EQ(numbered.columns[1].Caption, "mark");
    // Four units of 8, the value passed to Read, make the inserted column 32 wide.
    EXPECT_EQ(numbered.widths[1], 4 * 8);
    // The inserted column takes its room from the others: the total is still 599, not 32 more.
    EXPECT_EQ(Taken(numbered), 600 - 1);

    // The L column counts as the header's own row numbers, so the same profile inserts nothing
    // here and the caption "mark" is not used.
    Write({Col('W', "name", 1, 30), Col('L', "no", 1, 4), Col('F', "a", 1, 10)});
    ColumnLayout own;
    ASSERT_EQ(own.Read("FHBHBT.04A", kPara, 1, 8, 600, 64, asked), ColumnLayout::Fault::None);
    EXPECT_EQ(own.columns.size(), 3u) << "a header with its own row numbers keeps them";
    EXPECT_EQ(own.columns[1].Caption, "no");
}

TEST_F(ColumnLayoutTest, AMissingHeaderLeavesNoColumns) {
    ColumnLayout layout;
    // A leftover column shows that a failed Read clears the old contents and does not merely leave
    // them alone.
    layout.columns.push_back(Col('W'));
    EXPECT_EQ(layout.Read("FHBHBT.04B", kPara, 2, 8, 600, 64), ColumnLayout::Fault::NoHeader);
    EXPECT_TRUE(layout.columns.empty());
}

}  // namespace
}  // namespace qv
