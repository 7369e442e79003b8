// Row and column commands of the aggregation dialect: each command to its compiled text or its
// refusal, and each command and grid to the cells it leaves or the index where a rule fails.

#include "aggregation/core/rowcol/THLYS.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

// A grid of `rows` x `columns` doubles, cell (r, c) starting as r x 10 + c.
struct Grid {
    Grid(int rows, int columns) : values(static_cast<std::size_t>(rows), std::vector<double>(columns)) {
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= columns; ++c) {
                values[r - 1][c - 1] = r * 10 + c;
            }
            pointers.push_back(values[r - 1].data());
        }
    }
    double& At(int r, int c) { return values[r - 1][c - 1]; }

    std::vector<std::vector<double>> values;
    std::vector<double*> pointers;
};

class AggRowColTest : public test::MachineRootTest {
protected:
    void SetUp() override { Context().CurrentPeriod = 4; }

    // The compiled command in readable form ({4} for code 4), or "error N".
    static std::string Prepare(sumbrant::THLYS& thlys, std::string command, int rows, int columns, int mode) {
        std::string out = "junk";
        if (sumbrant::PrepareAggRowColOperation(thlys, command, out, columns, rows, mode) != 1) {
            return "error " + std::to_string(thlys.Error());
        }
        std::string readable;
        for (char c : out) {
            readable += c >= 1 && c <= 6 ? "{" + std::to_string(c) + "}" : std::string(1, c);
        }
        return readable;
    }

    // Prepares and runs `command` over `grid`; the result of the run.
    static int Run(std::string command, Grid& grid, int mode, std::span<const std::int8_t> columnDecimals = {},
                   std::span<const std::int8_t> rowDecimals = {}) {
        sumbrant::THLYS thlys;
        std::string out;
        const int rows = static_cast<int>(grid.values.size());
        const int columns = static_cast<int>(grid.values[0].size());
        EXPECT_EQ(sumbrant::PrepareAggRowColOperation(thlys, command, out, columns, rows, mode), 1)
            << command << " error " << thlys.Error();
        return sumbrant::ExecuteAggRowColOperation(thlys, grid.pointers, columnDecimals, rowDecimals);
    }
};

TEST_F(AggRowColTest, CommandsCompileOrAreRefused) {
    struct Case {
        const char* command;
        int mode;
        const char* expected;
    } cases[] = {
        {"H3", 2, "[H3]|[#0]|:"},
        {"h3 {1,3}", 2, "[H3]|[#0]|:"},
        {"H10=1&9", 2, "[H10]|[1]|[9]|&|:"},
        {"L4=1+2{1~3}", 2, "[L4]|[1]|[2]|+|:"},
        {"D2.3=1.1*[2]", 2, "[D2.3]|[1.1]|[#2]|*|:"},
        {"H3=1+2", 1, "[H3]|[3]|[1]|[2]|+|="},
        {"H3>=1", 1, "[H3]|[3]|[1]|{5}"},
        {"H3<=-1", 1, "[H3]|[3]|[1]|{3}|{6}"},
        {"H3<>1<2", 1, "[H3]|[3]|[1]|[2]|<|{4}"},          // relations bind tighter than "<>"
        {"H3=1>2+3", 2, "[H3]|[1]|[2]|[3]|+|>|:"},         // and looser than "+"
        {"H1=2=3", 2, "[H1]|[2]|[3]|=|:"},
        {"H1=(2>1)*3", 2, "[H1]|[2]|[1]|>|[3]|*|:"},
        {"L1=?*[2]", 2, "[L1]|[#?]|[#2]|*|:"},
        {"MH1{1,2,3}", 2, "[H1]|[1]"},
        {"ML2", 2, "[L2]|[2]"},
        {"MH", 2, ""},                                      // nothing after the letters
        // Refused.
        {"H11", 2, "error 10"},                             // 10 rows
        {"H1=2+", 2, "error 10"},
        {"H1=2 3", 2, "error 10"},
        {"H1=1(2)", 2, "error 10"},                         // a token left over
        {"H1=(1+2", 2, "error 1"},
        {"H1=2+3)", 2, "error 10"},
        {"H1+2", 2, "error 7"},
        {"D2=1", 2, "error 10"},                            // a cell needs row.column
        {"D2.5=1", 2, "error 10"},
        {"H1=[A]", 2, "error 10"},
        {"X1", 2, "error 0"},                               // malformed head, list or "}"
        {"MS1{1,2}", 2, "error 0"},                         // no sort commands
        {"MJ1{1,2}", 2, "error 0"},
        {"M", 2, "error 0"},
        {"H1{3~3}", 2, "error 0"},
        {"H1{4~2}", 2, "error 0"},
        {"H1{0}", 2, "error 0"},
        {"H1{5}", 2, "error 0"},
        {"H1{1,2", 2, "error 0"},
    };
    for (const auto& c : cases) {
        sumbrant::THLYS thlys;
        EXPECT_EQ(Prepare(thlys, c.command, 10, 4, c.mode), c.expected) << c.command;
    }
}

TEST_F(AggRowColTest, LimitsAreCommandErrors) {
    sumbrant::THLYS thlys;
    // The list's room is the dimension plus 10.
    std::string list = "H1{";
    for (int i = 0; i < 15; ++i) list += "1,";
    list += "1}";
    EXPECT_EQ(Prepare(thlys, list, 10, 4, 2), "error 0");
    // Nineteen pending operands fit the stack, twenty do not.
    const auto nested = [](int operands) {
        std::string text = "H1=";
        for (int i = 1; i < operands; ++i) text += "[1]+(";
        return text + "[1]" + std::string(static_cast<std::size_t>(operands - 1), ')');
    };
    EXPECT_NE(Prepare(thlys, nested(19), 10, 4, 2).substr(0, 5), "error");
    EXPECT_EQ(Prepare(thlys, nested(20), 10, 4, 2), "error 10");
    EXPECT_EQ(Prepare(thlys, "H1=" + std::string(600, '1'), 10, 4, 2), "error 10");
    // "?" in an annual task.
    Context().CurrentPeriod = 0;
    EXPECT_EQ(Prepare(thlys, "H1=?", 10, 4, 2), "error 28");
}

TEST_F(AggRowColTest, AssignmentsAndRanksLeaveTheirCells) {
    {
        Grid grid(5, 4);
        EXPECT_EQ(Run("H3", grid, 2), 0);
        for (int c = 1; c <= 4; ++c) {
            EXPECT_EQ(grid.At(3, c), 0);
            EXPECT_EQ(grid.At(2, c), 20 + c);
        }
    }
    {
        Grid grid(10, 3);
        EXPECT_EQ(Run("H10=1&9", grid, 2), 0);
        for (int c = 1; c <= 3; ++c) {
            EXPECT_EQ(grid.At(10, c), 450 + 9 * c);  // rows 1 to 9
        }
    }
    {
        Grid grid(5, 5);
        EXPECT_EQ(Run("L5=1+2{1~3}", grid, 2), 0);
        EXPECT_EQ(grid.At(1, 5), 11 + 12);
        EXPECT_EQ(grid.At(3, 5), 31 + 32);
        EXPECT_EQ(grid.At(4, 5), 45);  // not listed
    }
    {
        Grid grid(2, 4);
        grid.At(1, 1) = 5;
        grid.At(1, 2) = 9;
        grid.At(1, 3) = 5;
        EXPECT_EQ(Run("MH1{1,2,3}", grid, 2), 1);
        EXPECT_EQ(grid.values[0], (std::vector<double>{2, 1, 3, 0}));
    }
    {
        // A listed column twice: the second run sees what the first stored.
        Grid grid(3, 2);
        EXPECT_EQ(Run("H3=3+1{1,1}", grid, 2), 0);
        EXPECT_EQ(grid.At(3, 1), 31 + 11 + 11);
        EXPECT_EQ(grid.At(3, 2), 32);
    }
    {
        Grid grid(2, 3);
        EXPECT_EQ(Run("D1.1=[2]>[1]", grid, 2), 0);
        EXPECT_EQ(grid.At(1, 1), -1);
        EXPECT_EQ(Run("D1.2=?*[1.5]", grid, 2), 0);
        EXPECT_EQ(grid.At(1, 2), 6);
        EXPECT_EQ(Run("D1.3=1.1/[0.0004]", grid, 2), 0);  // a divisor below 0.0005 gives 0
        EXPECT_EQ(grid.At(1, 3), 0);
    }
    {
        // Stored half up at the larger of the cell's column and row decimals.
        Grid grid(2, 2);
        const std::int8_t columnDecimals[] = {2, 0};
        const std::int8_t rowDecimals[] = {0, 1};
        EXPECT_EQ(Run("H1=[2.345]", grid, 2, columnDecimals, rowDecimals), 0);
        EXPECT_EQ(Run("H2=[2.345]", grid, 2, columnDecimals, rowDecimals), 0);
        EXPECT_DOUBLE_EQ(grid.At(1, 1), 2.35);
        EXPECT_DOUBLE_EQ(grid.At(1, 2), 2);
        EXPECT_DOUBLE_EQ(grid.At(2, 1), 2.35);
        EXPECT_DOUBLE_EQ(grid.At(2, 2), 2.3);
    }
}

TEST_F(AggRowColTest, AuditRulesNameWhereTheyFail) {
    struct Case {
        const char* rule;
        int expected;
    } cases[] = {
        {"H3=1+2", 0},
        {"H3=1", 1},               // the first listed column that fails
        {"H3=1{3,4}", 3},
        {"H3>=1+2", 0},
        {"H3>1+2", 1},
        {"L4<>1{2,3}", 0},
        {"L4<3{3~5}", 3},
        {"D2.3=[23]", 0},
        {"D2.3>[23]", 1},
        {"H2<=?*[10]", 0},           // period 4: 21 to 24 <= 40
    };
    for (const Case& c : cases) {
        Grid grid(5, 4);
        for (int col = 1; col <= 4; ++col) grid.At(3, col) = grid.At(1, col) + grid.At(2, col);
        const std::vector<std::vector<double>> before = grid.values;
        EXPECT_EQ(Run(c.rule, grid, 1), c.expected) << c.rule;
        EXPECT_EQ(grid.values, before) << c.rule;  // a rule changes nothing
    }
}

TEST_F(AggRowColTest, ArraysThatAreNotThePreparedGridChangeNothing) {
    sumbrant::THLYS thlys;
    std::string command = "H2=1+1";
    std::string out;
    ASSERT_EQ(sumbrant::PrepareAggRowColOperation(thlys, command, out, 3, 3, 2), 1);
    Grid small(2, 3);
    const auto before = small.values;
    EXPECT_EQ(sumbrant::ExecuteAggRowColOperation(thlys, small.pointers, {}, {}), -1);
    EXPECT_EQ(small.values, before);
    Grid grid(3, 3);
    grid.pointers[2] = nullptr;
    EXPECT_EQ(sumbrant::ExecuteAggRowColOperation(thlys, grid.pointers, {}, {}), -1);
    const std::int8_t shortDecimals[] = {1};
    Grid whole(3, 3);
    EXPECT_EQ(sumbrant::ExecuteAggRowColOperation(thlys, whole.pointers, shortDecimals, {}), -1);
    EXPECT_EQ(whole.At(2, 1), 21);
}

}  // namespace
}  // namespace qv
