/*
 * Turns a floating table's header items into groups, then sums, checks and rolls up one unit's
 * records by them. The position of a group in the header ties everything together: index g in each
 * list stands for group number g + 1 in the file. SumFloatingGroups must run before
 * FloatingSubtotalValues, which looks up the subtotal records it found. Both give values in the
 * same order, group after group, which is the layout the check and the roll-up expect.
 */
#include "aggregation/tables/data/FloatingGroups.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/layout/FloatingGroupRollUp.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Differences below this pass and those at or above it are reported: 0.004 passes, 0.006 does not.
constexpr double kFloatingTolerance = 0.005;

std::string WithoutBlanks(std::string text) {
    NormaliseBlanks(text, kBlanksRemoveAll);
    return text;
}

}  // namespace

std::vector<FloatingHeaderGroup> FloatingGroupsOfRowHeader(std::span<const HeaderRowItem> items) {
    std::vector<FloatingHeaderGroup> groups;
    groups.reserve(items.size());
    for (const HeaderRowItem& item : items) {
        // atoi gives level 0 for a number text that does not start with digits.
        groups.push_back({WithoutBlanks(item.Caption), std::atoi(item.Number.c_str()), item.Dec});
    }
    return groups;
}

std::vector<FloatingHeaderGroup> FloatingGroupsOfColumnHeader(std::span<const HeaderColumnItem> items) {
    std::vector<FloatingHeaderGroup> groups;
    for (const HeaderColumnItem& item : items) {
        // Skipped items take no group number, so the file's numbers count only the columns kept
        // here.
        if (item.Attrib == 'W' || item.Attrib == 'L') continue;
        // The low byte is read as signed before its sign is dropped: 0xFE becomes -2 and then
        // level 2.
        const int level = static_cast<std::int8_t>(item.Layer & 0xFF);
        groups.push_back({WithoutBlanks(item.Caption), std::abs(level), item.Decimals()});
    }
    return groups;
}

FloatingGroupSums SumFloatingGroups(const FloatingTableFile& file, int groupCount) {
    FloatingGroupSums sums;
    sums.Values = file.Values();
    const std::size_t count = static_cast<std::size_t>(std::max(groupCount, 0));
    // -1 stays for a group the file has no subtotal record for, and FloatingSubtotalValues relies
    // on it.
    sums.Subtotals.assign(count, -1);
    sums.Sums.assign(count * static_cast<std::size_t>(sums.Values), 0.0);
    for (const FloatingTableFile::Group& group : file.Groups()) {
        // The number indexes the arrays below, so it must lie within 1 to groupCount.
        if (group.Number < 1 || group.Number > groupCount) continue;
        const int g = group.Number - 1;
        sums.Subtotals[static_cast<std::size_t>(g)] = group.Subtotal;
        const std::span<double> sum = sums.Sum(g);
        for (int i = group.First; i < group.First + group.Count; ++i) {
            for (int k = 0; k < sums.Values; ++k) sum[static_cast<std::size_t>(k)] += file.Value(i, k);
        }
    }
    return sums;
}

std::vector<double> FloatingSubtotalValues(const FloatingTableFile& file, const FloatingGroupSums& sums) {
    std::vector<double> values(sums.Sums.size(), 0.0);
    for (int g = 0; g < sums.Count(); ++g) {
        const int record = sums.Subtotals[static_cast<std::size_t>(g)];
        if (record < 0) continue;
        for (int k = 0; k < sums.Values; ++k) {
            values[static_cast<std::size_t>(g) * static_cast<std::size_t>(sums.Values) + static_cast<std::size_t>(k)] =
                file.Value(record, k);
        }
    }
    return values;
}

bool FloatingFileFitsHeader(const FloatingTableFile& file, int values, int groupCount) {
    if (file.Values() != values) return false;
    for (int i = 0; i < file.Count(); ++i) {
        const std::int32_t field = file.GroupField(i);
        // A positive field in the first record would be an enterprise with no subtotal above it.
        if (field == 0 || (i == 0 && field > 0)) return false;
        // INT32_MIN is tested first because negating it would overflow.
        if (field < 0 && (field == INT32_MIN || -field > groupCount)) return false;
    }
    return true;
}

bool CheckFloatingGroupTotals(std::span<const FloatingHeaderGroup> groups, std::span<const double> subtotals,
                              std::span<double> sums, int values,
                              const std::function<bool(const FloatingTotalFault&)>& fault) {
    if (values < 1) return true;
    const std::size_t n = static_cast<std::size_t>(values);
    // The shortest of the three lists sets the count, so a list with too few values is never read
    // past its end.
    const std::size_t count = std::min({groups.size(), subtotals.size() / n, sums.size() / n});
    const auto at = [n](std::span<const double> list, std::size_t g, std::size_t k) { return list[g * n + k]; };

    static const std::string kLeafCheck = Gb("=基层数之和");
    for (std::size_t g = 0; g < count; ++g) {
        if (groups[g].ChildCount != 0) continue;
        for (std::size_t k = 0; k < n; ++k) {
            const double subtotal = at(subtotals, g, k);
            const double sum = at(sums, g, k);
            if (std::fabs(subtotal - sum) < kFloatingTolerance) continue;
            FloatingTotalFault f{static_cast<int>(g), static_cast<int>(k + 1), true, groups[g].Text + kLeafCheck,
                                 subtotal, sum, subtotal - sum};
            // Stopping here leaves the sums untouched, as they are replaced only after the leaf
            // pass.
            if (!fault(f)) return false;
        }
    }

    // From here on the sums hold the subtotals, so heads are compared with their sub-items'
    // subtotals. This must follow the leaf pass, which still needs the enterprise sums.
    std::copy_n(subtotals.begin(), count * n, sums.begin());
    std::vector<double> sum(n);
    for (std::size_t g = 0; g < count; ++g) {
        const int children = groups[g].ChildCount;
        if (children == 0) continue;
        const int level = groups[g].Level;
        // The negative of INT_MIN does not fit an int, so the largest int stands in for it.
        const int wanted = children > 0 ? children : (children == INT_MIN ? INT_MAX : -children);
        std::fill(sum.begin(), sum.end(), 0.0);
        std::string check = groups[g].Text + (children > 0 ? "=" : ">=");
        int found = 0;
        // With levels 1, 2, 3, 2, 1 and a child count of 2 on the first, the second and fourth
        // items are added, the third is passed over as too deep, and the search ends with both
        // found. If fewer sub-items follow than wanted, the sum covers those that were found.
        for (std::size_t j = g + 1; j < count && found < wanted; ++j) {
            if (groups[j].Level <= level) break;
            if (groups[j].Level != level + 1) continue;
            for (std::size_t k = 0; k < n; ++k) sum[k] += at(sums, j, k);
            check += (found > 0 ? "+" : "") + groups[j].Text;
            ++found;
        }
        for (std::size_t k = 0; k < n; ++k) {
            const double subtotal = at(sums, g, k);
            // For a negative child count only a sum above the subtotal is a fault: a sum of 10
            // against a subtotal of 12 passes, but against 9.99 it is reported.
            const bool bad = children > 0 ? std::fabs(sum[k] - subtotal) >= kFloatingTolerance
                                          : sum[k] - subtotal >= kFloatingTolerance;
            if (!bad) continue;
            FloatingTotalFault f{static_cast<int>(g), static_cast<int>(k + 1), false, check, subtotal, sum[k],
                                 sum[k] - subtotal};
            if (!fault(f)) return false;
        }
    }
    return true;
}

// Splits the groups into the parallel level and child count lists that RollUpGroupTotals takes;
// the sums are changed in place.
void SumFloatingHeaderGroups(std::span<const FloatingHeaderGroup> groups, std::span<double> sums, int values) {
    std::vector<int> levels;
    std::vector<int> marks;
    levels.reserve(groups.size());
    marks.reserve(groups.size());
    for (const FloatingHeaderGroup& group : groups) {
        levels.push_back(group.Level);
        marks.push_back(group.ChildCount);
    }
    RollUpGroupTotals(levels, marks, sums, values, static_cast<int>(groups.size()));
}

}  // namespace qv
