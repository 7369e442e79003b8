#pragma once
// A floating table's groups as its header gives them, and what the editors and the batch runs do
// with them over one unit's file: the sums of each group's enterprise records, the check of the
// subtotals against those sums and against their sub-items, and the roll-up of the subtotals over
// the header's levels. No files are read here: the callers hand in the header items and the file.
//
// A group's subtotal record is found by its number (group field -g for group g); a unit's file
// that lacks one is checked against zeros and gets no record written.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "aggregation/tables/data/FloatingTableFile.h"
#include "core/layout/HeaderItems.h"

namespace qv {

// One group of a floating table's header: F tables one per item of the row header (level = the
// item's number text as a number, child count = its DEC); C tables one per data column of the
// column header, its W and L items left out (level = the low byte of LAYER as a positive
// number, child count = the signed low byte of DEC). Texts have every blank removed.
struct FloatingHeaderGroup {
    std::string Text;
    int Level = 0;
    int ChildCount = 0;
};

std::vector<FloatingHeaderGroup> FloatingGroupsOfRowHeader(std::span<const HeaderRowItem> items);
std::vector<FloatingHeaderGroup> FloatingGroupsOfColumnHeader(std::span<const HeaderColumnItem> items);

// One unit's file walked against `groupCount` header groups: each group's subtotal record (-1
// when the file has none) and the sum of the enterprise records under it, `values` a group.
// Records that belong to no group (before the first subtotal, under a subtotal number beyond the
// header or a repeated one, after a group field of 0) add nowhere.
struct FloatingGroupSums {
    int Values = 0;
    std::vector<int> Subtotals;
    std::vector<double> Sums;

    int Count() const { return static_cast<int>(Subtotals.size()); }
    std::span<double> Sum(int g) {
        return std::span<double>(Sums).subspan(static_cast<std::size_t>(g) * static_cast<std::size_t>(Values),
                                               static_cast<std::size_t>(Values));
    }
};
FloatingGroupSums SumFloatingGroups(const FloatingTableFile& file, int groupCount);

// The subtotal records' own values, group by group; zeros for a group whose record is missing.
std::vector<double> FloatingSubtotalValues(const FloatingTableFile& file, const FloatingGroupSums& sums);

// Whether a unit's file can be edited under a header of `groupCount` groups with `values` values
// a record: its records hold exactly that many values, the first record is a subtotal, and no
// group field is 0 or names a subtotal beyond the header.
bool FloatingFileFitsHeader(const FloatingTableFile& file, int values, int groupCount);

// A subtotal that does not add up. `Check` is the item's text followed by "=基层数之和" (a leaf
// item against its enterprises) or by "=" / ">=" and its sub-items' texts joined by "+".
// Difference: subtotal - sum for a leaf, sum - subtotal against sub-items.
struct FloatingTotalFault {
    int Group = 0;     // from 0, in header order
    int Position = 0;  // the value position, from 1
    bool Leaf = true;
    std::string Check;  // GB2312
    double Subtotal = 0;
    double Sum = 0;
    double Difference = 0;
};

// Checks every leaf item (child count 0): its subtotal must equal the sum of its enterprises
// within 0.005 at every position; then every group's sum becomes its subtotal's values and every
// item with a child count n checks against its next |n| sub-items (the following items one level
// deeper, up to the next item of its own level or above): equal within 0.005 for n > 0, at least
// their sum (less 0.005) for n < 0. `subtotals` and `sums` hold `values` per group; `sums` ends
// up as the subtotals. `fault` is told each difference and returns false to stop; the check's
// result is false when it was stopped.
bool CheckFloatingGroupTotals(std::span<const FloatingHeaderGroup> groups, std::span<const double> subtotals,
                              std::span<double> sums, int values,
                              const std::function<bool(const FloatingTotalFault&)>& fault);

// Rolls the groups' sums up the header's levels: a head with a positive child count gets the sum
// of the groups one level below it, from the deepest level up (RollUpGroupTotals).
void SumFloatingHeaderGroups(std::span<const FloatingHeaderGroup> groups, std::span<double> sums, int values);

}  // namespace qv
