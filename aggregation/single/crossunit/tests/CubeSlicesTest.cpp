// The cube's three slices over a value file: each read from the cells it names, a cell written
// in one slice found in the other two, every other cell of a record kept, and files of another
// shape or too short read as zeros where they hold nothing and never written.

#include "aggregation/single/crossunit/CubeSlices.h"

#include <gtest/gtest.h>

#include "aggregation/single/crossunit/tests/ValueFileFixture.h"

namespace qv::sumbrant {
namespace {

// Unit n's cell (r, c) from 0.
double CubeCell(int n, int r, int c) { return n * 100 + r * 10 + c; }

class CubeSlicesTest : public test::ValueFileTest {
protected:
    CubeShape shape{3, 4, 5};
};

TEST_F(CubeSlicesTest, EachSliceReadsTheCellsItNames) {
    WriteValues(3, 4, 5);
    struct Case {
        CubeView view;
        int index;
        int rows, columns;
        // The grid cell (i, j) is unit n's cell (r, c):
        std::function<double(int i, int j)> expected;
    };
    const Case cases[] = {
        {CubeView::Unit, 3, 3, 4, [](int i, int j) { return CubeCell(4, i, j); }},
        {CubeView::Column, 2, 3, 5, [](int i, int j) { return CubeCell(j + 1, i, 2); }},
        {CubeView::Row, 1, 5, 4, [](int i, int j) { return CubeCell(i + 1, 1, j); }},
    };
    for (const Case& c : cases) {
        const SliceSize size = CubeSliceSize(c.view, shape);
        ASSERT_EQ(size.rows, c.rows);
        ASSERT_EQ(size.columns, c.columns);
        const std::vector<double> slice = ReadCubeSlice(file, c.view, c.index, shape);
        ASSERT_EQ(slice.size(), static_cast<std::size_t>(c.rows * c.columns));
        for (int i = 0; i < c.rows; ++i) {
            for (int j = 0; j < c.columns; ++j) {
                EXPECT_DOUBLE_EQ(slice[static_cast<std::size_t>(i * c.columns + j)], c.expected(i, j))
                    << static_cast<int>(c.view) << " " << i << " " << j;
            }
        }
    }
    for (double v : ReadCubeSlice(file, CubeView::Column, 4, shape)) EXPECT_EQ(v, 0) << "no fifth column";
}

TEST_F(CubeSlicesTest, ACellWrittenInOneSliceIsFoundInTheOthersAndTheRestIsKept) {
    WriteValues(3, 4, 5);
    // Column slice of data column 1: unit 4 (grid column 3), row 2 becomes 7.5.
    std::vector<double> column = ReadCubeSlice(file, CubeView::Column, 1, shape);
    column[2 * 5 + 3] = 7.5;
    ASSERT_TRUE(WriteCubeSlice(file, CubeView::Column, 1, shape, column));
    EXPECT_DOUBLE_EQ(ReadCubeSlice(file, CubeView::Unit, 3, shape)[2 * 4 + 1], 7.5);
    EXPECT_DOUBLE_EQ(ReadCubeSlice(file, CubeView::Row, 2, shape)[3 * 4 + 1], 7.5);
    // Every other cell as it was.
    for (int n = 1; n <= 5; ++n) {
        const std::vector<double> unit = ReadCubeSlice(file, CubeView::Unit, n - 1, shape);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                if (n == 4 && r == 2 && c == 1) continue;
                EXPECT_DOUBLE_EQ(unit[static_cast<std::size_t>(r * 4 + c)], CubeCell(n, r, c));
            }
        }
    }
    // Row slice of row 0: unit 1 zeroed; the unit slice of unit 5 written whole.
    std::vector<double> row = ReadCubeSlice(file, CubeView::Row, 0, shape);
    std::fill(row.begin(), row.begin() + 4, 0.0);
    ASSERT_TRUE(WriteCubeSlice(file, CubeView::Row, 0, shape, row));
    std::vector<double> unit = ReadCubeSlice(file, CubeView::Unit, 4, shape);
    unit[0] = -1;
    ASSERT_TRUE(WriteCubeSlice(file, CubeView::Unit, 4, shape, unit));
    EXPECT_DOUBLE_EQ(ReadCubeSlice(file, CubeView::Column, 0, shape)[0], 0);
    EXPECT_DOUBLE_EQ(ReadCubeSlice(file, CubeView::Column, 0, shape)[4], -1);
    EXPECT_DOUBLE_EQ(ReadCubeSlice(file, CubeView::Column, 0, shape)[5 + 0], CubeCell(1, 1, 0));
}

TEST_F(CubeSlicesTest, AFileOfAnotherShapeOrTooShortReadsZerosAndIsNeverWritten) {
    WriteValues(2, 3, 3);  // narrower, shorter and with fewer units than the table
    ASSERT_TRUE(file.Close());
    const std::string before = machine.ReadFile(std::string(test::kCrossUnitData) + "HZBDATA.03A");
    ASSERT_EQ(file.Open("HZBDATA.03A", test::kCrossUnitData, true), AggValueFile::State::Open);
    const std::vector<double> column = ReadCubeSlice(file, CubeView::Column, 3, shape);
    for (double v : column) EXPECT_EQ(v, 0) << "the file has no fourth column";
    const std::vector<double> row = ReadCubeSlice(file, CubeView::Row, 1, shape);
    EXPECT_DOUBLE_EQ(row[0 * 4 + 2], CubeCell(1, 1, 2));
    EXPECT_DOUBLE_EQ(row[4 * 4 + 0], 0) << "unit 5 is past the file";
    for (CubeView view : {CubeView::Unit, CubeView::Column, CubeView::Row}) {
        EXPECT_FALSE(WriteCubeSlice(file, view, 0, shape, std::vector<double>(100, 1.0)));
    }
    CubeShape own{2, 3, 3};
    EXPECT_FALSE(WriteCubeSlice(file, CubeView::Row, 0, own, std::vector<double>(3, 1.0))) << "short values";
    EXPECT_FALSE(WriteCubeSlice(file, CubeView::Unit, 3, own, std::vector<double>(6, 1.0))) << "no fourth unit";
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(machine.ReadFile(std::string(test::kCrossUnitData) + "HZBDATA.03A"), before);
}

}  // namespace
}  // namespace qv::sumbrant
