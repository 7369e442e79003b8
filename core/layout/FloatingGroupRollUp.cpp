#include "core/layout/FloatingGroupRollUp.h"

#include <algorithm>
#include <map>
#include <vector>

namespace qv {

void RollUpGroupTotals(std::span<const int> levels, std::span<const int> headMarks, std::span<double> totals, int n,
                       int groupCount) {
    const std::size_t count = std::min({static_cast<std::size_t>(std::max(groupCount, 0)), levels.size(),
                                        headMarks.size(), n > 0 ? totals.size() / static_cast<std::size_t>(n) : 0});
    if (count == 0) return;
    // The groups of each level, in header order.
    std::map<int, std::vector<std::size_t>> byLevel;
    for (std::size_t g = 0; g < count; ++g) byLevel[levels[g]].push_back(g);
    const int deepest = std::max(byLevel.rbegin()->first, 1);
    std::vector<double> sum(static_cast<std::size_t>(n));
    const auto values = [&](std::size_t g) { return totals.subspan(g * static_cast<std::size_t>(n), static_cast<std::size_t>(n)); };
    static const std::vector<std::size_t> kNone;
    // A pass for level L changes only heads of level L - 1: the passes whose L - 1 occurs, deepest first.
    for (auto it = byLevel.rbegin(); it != byLevel.rend(); ++it) {
        const int upper = it->first;
        if (upper < 1 || upper >= deepest) continue;
        const auto lower = byLevel.find(upper + 1);
        const std::vector<std::size_t>& deeper = lower == byLevel.end() ? kNone : lower->second;
        const std::vector<std::size_t>& heads = it->second;
        std::fill(sum.begin(), sum.end(), 0.0);
        // From the last group to the first, over the two levels' groups merged in header order.
        auto d = deeper.rbegin();
        auto h = heads.rbegin();
        while (d != deeper.rend() || h != heads.rend()) {
            if (h == heads.rend() || (d != deeper.rend() && *d > *h)) {
                const auto add = values(*d);
                for (int k = 0; k < n; ++k) sum[static_cast<std::size_t>(k)] += add[static_cast<std::size_t>(k)];
                ++d;
                continue;
            }
            if (headMarks[*h] > 0) std::copy(sum.begin(), sum.end(), values(*h).begin());
            std::fill(sum.begin(), sum.end(), 0.0);
            ++h;
        }
    }
}

}  // namespace qv
