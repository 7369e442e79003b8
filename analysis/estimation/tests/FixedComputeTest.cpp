// A fixed table's compute formulas over cells in memory: each result rounded to its cell's
// decimals and seen by the lines after it; empty lines and lines that aim or read outside the
// cells change nothing; an exchange swaps two cells.

#include "analysis/estimation/FixedCompute.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/estimation/EstimationTables.h"
#include "core/context/TaskContext.h"
#include "core/formula/RuleFile.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

// The lines as the formula page compiles them into CSBCMPJG.001 of a 2 x 3 table.
std::vector<std::string> CompiledComputeLines(const std::vector<std::string>& sources) {
    const TableParamRecord table = test::EstimationTable('X', 2, 3, 0);
    test::WriteEstimationTable(1, table);
    test::SaveComputeFormulas(1, table, sources);
    return ReadFormulaLineFile(EstimationFileName("CSBCMPJG", 1), Context().AnalFolder).Lines;
}

TEST(FixedComputeTest, LinesRunInOrderOverTheCells) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<double> cells;  // 2 x 3, row by row
        // Compiled text changed afterwards, as a damaged file holds it (the page refuses such lines).
        std::pair<std::string, std::string> damage = {};
    };
    const std::vector<double> start{1.26, 2, 0, 4, 0, 9};
    const Case cases[] = {
        {"a sum rounded to the larger decimals, then read by the next line",
         {"ST(1,3)=ST(1,1)+ST(1,2)", "ST(2,1)=ST(1,3)*2"},
         {1.26, 2, 3.3, 6.6, 0, 9}},
        {"a target outside the cells", {"ST(2,2)=1"}, start, {"AA(2,2)", "AA(3,2)"}},
        {"a cell read outside the cells", {"ST(1,1)=ST(2,2)"}, start, {"AA(2,2)", "AA(9,9)"}},
        {"an exchange", {"ST(1,1):ST(2,3)"}, {9, 2, 0, 4, 0, 1.26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MachineRoot machine;
        test::MakeEstimationTasks(3);
        std::vector<double> cells = start;
        std::vector<std::string> lines = CompiledComputeLines(c.lines);
        for (std::string& line : lines) {
            if (c.damage.first.empty()) continue;
            const std::size_t at = line.find(c.damage.first);
            ASSERT_NE(at, std::string::npos) << line;
            line.replace(at, c.damage.first.size(), c.damage.second);
        }
        lines.push_back("");
        std::vector<double*> rows{cells.data(), cells.data() + 3};
        // Row 1 one decimal, row 2 none; column 1 two decimals, the others none.
        ComputeFixedCells(lines, rows, 3, [](int r, int col) { return std::max(r == 0 ? 1 : 0, col == 0 ? 2 : 0); });
        for (std::size_t k = 0; k < cells.size(); ++k) EXPECT_DOUBLE_EQ(cells[k], c.cells[k]) << k;
    }
}

}  // namespace
}  // namespace qv
