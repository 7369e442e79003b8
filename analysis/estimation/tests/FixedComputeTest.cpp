// A fixed table's compute formulas over cells in memory: each result rounded to its cell's
// decimals and seen by the lines after it; lines that fail, aim outside the cells or give no
// finite value change nothing; an exchange swaps two cells.

#include "analysis/estimation/FixedCompute.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/MachineRoot.h"

namespace qv {
namespace {

// Compiled as the formula page writes CSBCMPJG (ST(r,c) is [AA(r,c)]).
TEST(FixedComputeTest, LinesRunInOrderOverTheCells) {
    test::MachineRoot machine;
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<double> cells;  // 2 x 3, row by row
    };
    const std::vector<double> start{1.26, 2, 0, 4, 0, 9};
    const Case cases[] = {
        {"a sum rounded to the larger decimals, then read by the next line",
         {"[AA(1,3)]|[AA(1,1)]|[AA(1,2)]|+|:", "[AA(2,1)]|[AA(1,3)]|[2]|*|:"},
         {1.26, 2, 3.3, 6.6, 0, 9}},
        {"a quotient by zero is not stored", {"[AA(2,3)]|[AA(2,1)]|[AA(2,2)]|/|:"}, start},
        {"a target outside the cells", {"[AA(3,1)]|[1]|:", "", "[AA(1,1)]|[AA(9,9)]|:"}, start},
        {"an exchange", {"[AA(1,1)]|[AA(2,3)]|~"}, {9, 2, 0, 4, 0, 1.26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> cells = start;
        std::vector<double*> rows{cells.data(), cells.data() + 3};
        // Row 1 one decimal, row 2 none; column 1 two decimals, the others none.
        ComputeFixedCells(c.lines, rows, 3, [](int r, int col) { return std::max(r == 0 ? 1 : 0, col == 0 ? 2 : 0); });
        for (std::size_t k = 0; k < cells.size(); ++k) EXPECT_DOUBLE_EQ(cells[k], c.cells[k]) << k;
    }
}

}  // namespace
}  // namespace qv
