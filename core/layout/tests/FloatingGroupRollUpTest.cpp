// The roll-up of floating groups' totals over any levels of their header.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "core/layout/FloatingGroupRollUp.h"

namespace qv {
namespace {

TEST(RollUpGroupTotalsTest, HeadsTakeTheSumOfTheLevelBelowFromTheDeepestUp) {
    // A positive mark makes a group a head, whose total is replaced by the sum of the groups one
    // level below it. In the three-level case the second group first becomes 1 + 2 = 3, then the
    // first becomes 3 + 4 = 7; from the top down it would get only 4.
    const struct {
        const char* what;
        std::vector<int> levels, marks;
        std::vector<double> totals, expected;
    } cases[] = {
        {"a head over two groups", {1, 2, 2}, {1, 0, 0}, {0, 1, 2}, {3, 1, 2}},
        {"a negative mark keeps its own totals", {1, 2}, {-1, 0}, {5, 1}, {5, 1}},
        {"three levels", {1, 2, 3, 3, 2}, {1, 1, 0, 0, 0}, {0, 0, 1, 2, 4}, {7, 3, 1, 2, 4}},
        {"the sum stops at the next group of the head's level", {1, 2, 1, 2}, {1, 0, 1, 0}, {0, 1, 0, 5}, {1, 1, 5, 5}},
        {"a level between with no group gives its heads nothing", {1, 3}, {1, 0}, {5, 2}, {0, 2}},
        {"levels near the largest integer", {2000000000, 1999999999, 2000000000}, {0, 1, 0}, {1, 0, 5}, {1, 5, 5}},
        {"levels below 2 roll nothing up", {-5, -4, 0, 1}, {1, 1, 1, 1}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"no groups", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // The roll-up writes into the totals it is given, so each case works on a copy.
        std::vector<double> totals = c.totals;
        RollUpGroupTotals(c.levels, c.marks, totals, 1, static_cast<int>(c.levels.size()));
        EXPECT_EQ(totals, c.expected) << c.what;
    }
    // Two values a group.
    std::vector<double> pair{0, 0, 1, 10, 2, 20};
    // Values lie group by group and are summed by position: 1 + 2 = 3 and 10 + 20 = 30.
    RollUpGroupTotals(std::vector<int>{1, 2, 2}, std::vector<int>{1, 0, 0}, pair, 2, 3);
    EXPECT_EQ(pair, (std::vector<double>{3, 30, 1, 10, 2, 20}));
}

TEST(RollUpGroupTotalsTest, FiveThousandLevelsChainUp) {
    constexpr int kGroups = 5000;
    std::vector<int> levels(kGroups), marks(kGroups, 1);
    std::iota(levels.begin(), levels.end(), 1);
    std::vector<double> totals(kGroups, 0.0);
    // Only the deepest group starts with a value. It has nothing below it and keeps its 1, which
    // reaches the first group only if each level is finished before the one above.
    totals.back() = 1;
    RollUpGroupTotals(levels, marks, totals, 1, kGroups);
    EXPECT_EQ(totals, std::vector<double>(kGroups, 1.0));
}

}  // namespace
}  // namespace qv
