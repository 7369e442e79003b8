/*
 * Derives the tree from the order and levels of the items in one forward scan that remembers the
 * open head of each level. The same scan notes level faults, while childless heads can only be
 * found once it is done. The search for enclosing heads runs the whole check for its parent list,
 * ignores the verdict and climbs from the item to the top.
 */
#include "core/headerlayout/HeaderTree.h"

#include <algorithm>
#include <array>

#include "core/headerlayout/HeaderMarks.h"

namespace qv {
namespace {

constexpr int kDeepest = 9;

bool ClosesGroups(const HeaderColumnItem& item) {
    return item.Attrib == 'W' || item.Attrib == 'L' || StartsWith(item.Caption, kPageMark) ||
           StartsWith(item.Caption, kBlockMark);
}

}  // namespace

int CheckHeaderLevels(std::span<const HeaderColumnItem> items, std::vector<int>* parents) {
    const int count = static_cast<int>(items.size());
    std::vector<int> parent(items.size(), 0);
    std::vector<bool> hasChild(items.size(), false);
    std::array<int, kDeepest + 1> open{};  // open head of each level, item number; 0 none
    int bad = 0;
    // Keeps the smallest number, since the second loop may find a fault in front of one noted
    // earlier.
    auto note = [&bad](int item) { bad = bad == 0 ? item : std::min(bad, item); };
    int previous = 0;
    for (int i = 0; i < count; ++i) {
        const HeaderColumnItem& item = items[static_cast<std::size_t>(i)];
        const int level = ItemLevel(item);
        if (level < 1 || level > kDeepest) {
            note(i + 1);
            // The scan ends here, so this item and those after it keep parent 0.
            break;
        }
        if (ClosesGroups(item)) {
            if (i > 0 && items[static_cast<std::size_t>(i - 1)].Attrib == 'Z') note(i + 1);
            open.fill(0);
        } else if (previous >= level) {
            // An item ends the heads of its own level and deeper ones. After levels 1, 2, 3, a
            // further 2 closes levels 2 to 9 and still finds the head of level 1.
            std::fill(open.begin() + level, open.end(), 0);
        }
        if (level > 1) parent[static_cast<std::size_t>(i)] = open[static_cast<std::size_t>(level - 1)];
        const int head = parent[static_cast<std::size_t>(i)];
        if (head != 0) hasChild[static_cast<std::size_t>(head - 1)] = true;
        if (head == 0 && level != 1) note(i + 1);
        // The head is opened after its own parent was looked up, so it serves only the items that
        // follow.
        if (item.Attrib == 'Z') open[static_cast<std::size_t>(level)] = i + 1;
        previous = level;
    }
    for (int i = 0; i < count; ++i) {
        if (items[static_cast<std::size_t>(i)].Attrib == 'Z' && !hasChild[static_cast<std::size_t>(i)]) {
            // i counts from 0, so i + 2 is the number of the item after the head; a head at the
            // very end is reported itself.
            note(std::min(i + 2, count));
        }
    }
    if (parents) *parents = std::move(parent);
    return bad;
}

std::vector<int> EnclosingHeads(std::span<const HeaderColumnItem> items, int k) {
    std::vector<int> parent;
    CheckHeaderLevels(items, &parent);
    std::vector<int> heads;
    if (k < 1 || k > static_cast<int>(items.size())) return heads;
    // A head always comes before its items, so the walk up ends.
    for (int head = parent[static_cast<std::size_t>(k - 1)]; head != 0 && head < k;
         head = parent[static_cast<std::size_t>(head - 1)]) {
        heads.push_back(head);
        k = head;
    }
    std::reverse(heads.begin(), heads.end());
    return heads;
}

}  // namespace qv
