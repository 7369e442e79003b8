// Data-grid columns fitted from header files.

#include "core/headerlayout/FitHeaderColumns.h"

#include "core/headerlayout/tests/HeaderItemBuilders.h"
#include "core/layout/tests/LayoutFixture.h"

namespace qv {
namespace {

using test::Attribs;
using test::Captions;
using test::Col;
using test::kPara;

class FitHeaderColumnsTest : public test::LayoutFixture {
protected:
    void Write(const std::vector<HeaderColumnItem>& items) {
        WriteItems(kPara, "FHBHBT.04A", kHeaderColumnItemLength, items);
    }
    // The result is the number of items kept, while fitted receives how many data columns fit on
    // the line. The two differ when columns are kept that do not fit.
    int Fit(int most, int lineWidth) { return FitHeaderColumns("FHBHBT.04A", kPara, items, most, fitted, lineWidth); }

    std::vector<int> Widths() const {
        std::vector<int> widths;
        for (const HeaderColumnItem& item : items) widths.push_back(item.Width);
        return widths;
    }

    std::vector<HeaderColumnItem> items;
    // Starts at -1 so that a 0 afterwards proves the function wrote it.
    int fitted = -1;
};

// The label's 50 is cut to 36, leaving 44 of 80. Two data columns of 16 take 32, and the 12 left
// over widen the label to 48.
TEST_F(FitHeaderColumnsTest, AWideLabelStartsFrom36AndTakesWhatTheDataLeaves) {
    Write({Col('W', "name", 1, 50), Col('F', "a", 1, 10), Col('N', "b", 1, 12), Col('F', "c", 1, 20)});
    EXPECT_EQ(Fit(10, 80), 4);
    EXPECT_EQ(fitted, 2);
    EXPECT_EQ(Widths(), (std::vector<int>{48, 16, 16, 16}));
}

// The limit of one data column drops b. Of the 60, the row numbers keep 4 and the data column gets
// 16, so the label grows from 10 to 40.
TEST_F(FitHeaderColumnsTest, OneDataColumnIsSixteenWideAndTheLabelTakesTheSurplus) {
    Write({Col('W', "name", 1, 10), Col('L', "no", 1, 2), Col('F', "a", 1, 6), Col('F', "b", 1, 6)});
    EXPECT_EQ(Fit(1, 60), 3);
    EXPECT_EQ(fitted, 1);
    EXPECT_EQ(Attribs(items), "WLF");
    EXPECT_EQ(Widths(), (std::vector<int>{40, 4, 16}));
}

// At "#name" the columns a and b are dropped and the first label stays; the hidden column and the
// later label are left out. The widths fill the line: 32 + 4 + 3 * 8 = 60.
TEST_F(FitHeaderColumnsTest, AGroupRestartsTheListAfterTheLabelAndMarksAreRemoved) {
    Write({Col('W', "name", 1, 20), Col('F', "a"), Col('F', "b"), Col('W', "#name", 1, 20), Col('L', "no", 1, 4),
           Col('F', "!c"), Col('X', "hidden"), Col('V', "@d"), Col('W', "late"), Col('F', "e")});
    EXPECT_EQ(Fit(3, 60), 5);
    EXPECT_EQ(Attribs(items), "WLFVF");
    EXPECT_EQ(Captions(items), (std::vector<std::string>{"name", "no", "c", "d", "e"}));
    EXPECT_EQ(fitted, 3);
    // V columns count but keep their width; the label takes the rest of the line.
    EXPECT_EQ(Widths(), (std::vector<int>{32, 4, 8, 8, 8}));
}

// The items are still returned in these cases; only fitted is 0, and the first case shows the
// file's widths unchanged.
TEST_F(FitHeaderColumnsTest, NothingFitsWithoutALabelFirstOrAValueColumn) {
    Write({Col('F', "a", 1, 8), Col('W', "name", 1, 20)});
    EXPECT_EQ(Fit(5, 60), 2);
    EXPECT_EQ(fitted, 0);
    EXPECT_EQ(Widths(), (std::vector<int>{8, 20}));

    // A C column counts as data when pages are laid out, but it gives nothing to fit here.
    Write({Col('W', "name", 1, 20), Col('C', "a", 1, 8)});
    EXPECT_EQ(Fit(5, 60), 2);
    EXPECT_EQ(fitted, 0);

    Write({Col('W', "name", 1, 20), Col('F', "a", 1, 0), Col('F', "b", 1, -8)});
    EXPECT_EQ(Fit(5, 60), 3);
    EXPECT_EQ(fitted, 0);

    // Even cut to 36, the label is wider than the line of 20.
    Write({Col('W', "name", 1, 70), Col('F', "a", 1, 8)});
    EXPECT_EQ(Fit(5, 20), 2);
    EXPECT_EQ(fitted, 0);
}

TEST_F(FitHeaderColumnsTest, AMissingEmptyOrForeignFileGivesNothing) {
    EXPECT_EQ(Fit(5, 60), 0);
    Write({});
    EXPECT_EQ(Fit(5, 60), 0);
    // Records of the row item's length show that the file is not a column header, so none of them
    // is taken.
    std::vector<HeaderRowItem> rows(3);
    WriteItems(kPara, "FHBHBT.04A", kHeaderRowItemLength, rows);
    EXPECT_EQ(Fit(5, 60), 0);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(fitted, 0);
}

}  // namespace
}  // namespace qv
