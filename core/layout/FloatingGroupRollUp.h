#pragma once
// The roll-up of a floating table's group totals over the levels of its header, the one rule of
// the estimation tables' generation and the aggregation tables' editors and batch compute.

#include <span>

namespace qv {

// A head of level L - 1 with a mark above 0 gets the sum of the level-L groups that follow it up
// to the next group of level L - 1, from the deepest level up; a head with a mark of 0 or below
// keeps its own totals. `totals` holds n values per group. Only the levels that occur are
// walked, so any level (2,000,000,000, negative) costs no more than a small one.
void RollUpGroupTotals(std::span<const int> levels, std::span<const int> headMarks, std::span<double> totals, int n,
                       int groupCount);

}  // namespace qv
