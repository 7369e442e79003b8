// Audit rules of the aggregation dialect that compare sums run in a plain loop of their own:
// every rule, on grids built to make sums hold, miss by a hair or depend on the order of the
// additions, names the same failing column or row both ways.

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/rowcol/THLYS.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

constexpr int kGridRows = 6;
constexpr int kGridColumns = 5;

struct RuleCase {
    const char* rule;
    bool plain;  // takes the plain loop
};

// Row sums, column sums, ranges (reversed, of one), lists out of order or repeated, the
// comparisons, constants and the period; and shapes left to the general evaluation.
constexpr RuleCase kPlainRuleCases[] = {
    {"H6=1+2", true},
    {"H6=1+2+3-4", true},
    {"H6=(1+2)+3", true},
    {"H1+2-3=4", true},
    {"H6{2~4}=1&5", true},
    {"H6{2~4}=1-2", true},
    {"L5{2~4}=1+2", true},
    {"H6{5,1,3}=1+2", true},
    {"H6{2,2,3}=1-2", true},
    {"H6=4&2", true},
    {"H6=3&3", true},
    {"H2<=3", true},
    {"H2>3", true},
    {"H2<>3+4", true},
    {"H6=?", true},
    {"H6>=[-0.5]", true},
    {"L5=1+2", true},
    {"L5{1~3,6}=1&4", true},
    {"L5{6,1}=1-2+3", true},
    {"L1>=[0]", true},
    {"L1<[0]", true},
    {"L3<>[0.004]", true},
    {"H6=1+(2+3)", false},
    {"H6=[0.5]+1", false},
    {"H6=1*2", false},
    {"H6=-1+2", false},
    {"L5=1&3+4", false},
    {"L5=1&(3+4)", false},
    {"H6", false},
    {"H6=1=2", false},
};

// A grid of mostly zeros, so that sums hold in many lanes and fail in others, with values a
// hair around the tolerance, magnitudes whose sums depend on the order, and NaN, infinities
// and negative zero.
std::vector<std::vector<double>> MakeRuleGrid(std::mt19937& random) {
    static const double special[] = {1.0, 2.0, -1.0, 0.004, 0.005, 0.006, -0.0049, 1e17, -1e17, 3.0,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(), -0.0, 0.5};
    std::vector<std::vector<double>> grid(kGridRows, std::vector<double>(kGridColumns, 0.0));
    const int density = static_cast<int>(random() % 4);  // 0: every cell zero
    for (auto& row : grid) {
        for (double& cell : row) {
            if (static_cast<int>(random() % 8) < density) cell = special[random() % std::size(special)];
        }
    }
    return grid;
}

class PlainAuditRuleTest : public test::MachineRootTest {
protected:
    void SetUp() override { Context().CurrentPeriod = 3; }
};

TEST_F(PlainAuditRuleTest, EveryRuleFailsWhereTheGeneralEvaluationFails) {
    std::mt19937 random(4021);
    std::vector<std::vector<std::vector<double>>> grids;
    for (int i = 0; i < 400; ++i) grids.push_back(MakeRuleGrid(random));
    // Sums that hold only when added left to right (H6=1+2+3-4 in column 3, L5=1-2+3 in row 6),
    // and sums that miss by a hair either side.
    grids.push_back({{0, 0, 1e17, 0, 0}, {1e17, 1e17, -1e17, 0, 1}, {0, 0, 1, 0, 0},
                     {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1e17, 1e17, 1, 0, 1}});
    grids.push_back({{0.3, 0.1, 0.4, 0.2, 0.0049}, {0.1, 0.2, 0.3, 0.4, 0.0051}, {0.4, 0.3, 0.7, 0.0, 0.005},
                     {0.3, 0.1, 0.2, 0.3, 0.0}, {0.004, 0.006, 0.0, 0.0, 0.0}, {0.4, 0.3, 0.7, 0.6, 0.005}});
    for (const RuleCase& rule : kPlainRuleCases) {
        SCOPED_TRACE(rule.rule);
        THLYS plain(RowColDialect::Aggregation);
        THLYS general(RowColDialect::Aggregation);
        general.SetGeneralOnly(true);
        for (THLYS* thlys : {&plain, &general}) {
            std::string command = rule.rule;
            std::string out;
            ASSERT_TRUE(thlys->PrepareOperation(command, out, kGridColumns, kGridRows, kRowColCheck)) << thlys->Error();
        }
        EXPECT_EQ(plain.PlainRule(), rule.plain);
        std::vector<int> outcomes;
        for (std::size_t g = 0; g < grids.size(); ++g) {
            std::vector<double*> rows;
            for (auto& row : grids[g]) rows.push_back(row.data());
            const int expected = general.ExecuteOperation(rows, {}, {});
            ASSERT_EQ(plain.ExecuteOperation(rows, {}, {}), expected) << "grid " << g;
            if (std::find(outcomes.begin(), outcomes.end(), expected) == outcomes.end()) outcomes.push_back(expected);
        }
        // The grids make the rule fail in more than one place, or hold somewhere.
        EXPECT_GE(outcomes.size(), 2u);
    }
}

// A grid without columns leaves an H rule no column to fail in, and one without rows an L rule.
TEST_F(PlainAuditRuleTest, RulesOverNoColumnsOrRowsHold) {
    std::vector<std::vector<double>> cells(3, std::vector<double>(1, -1.0));
    std::vector<double*> rows;
    for (auto& row : cells) rows.push_back(row.data());
    for (const auto& [rule, rowCount, columnCount] :
         {std::tuple{"H1=2+3", 3, 0}, std::tuple{"H1>=[0]", 3, 0}, std::tuple{"L1=2", 0, 3}}) {
        SCOPED_TRACE(rule);
        THLYS thlys(RowColDialect::Aggregation);
        std::string command = rule;
        std::string out;
        ASSERT_TRUE(thlys.PrepareOperation(command, out, columnCount, rowCount, kRowColCheck)) << thlys.Error();
        EXPECT_TRUE(thlys.List().empty());
        EXPECT_EQ(thlys.ExecuteOperation(rows, {}, {}), 0);
    }
}

}  // namespace
}  // namespace qv
