#pragma once
// The levels of a horizontal header as a tree: a group head ('Z') spans the deeper items that
// follow it; labels ('W', 'L') and items that start a page or group close every group.

#include <span>
#include <vector>

#include "core/layout/HeaderItems.h"

namespace qv {

// 0 when every level is 1 to 9, every head has a child, no label or break follows a head
// directly and every item without a head is of level 1; else the number of the first bad item
// (for a head without children the item after it, never beyond the count). `parents`, when
// given, receives each item's head (item number from 1, 0 for none), one per item.
int CheckHeaderLevels(std::span<const HeaderColumnItem> items, std::vector<int>* parents = nullptr);

// The heads enclosing item k (from 1), outermost first.
std::vector<int> EnclosingHeads(std::span<const HeaderColumnItem> items, int k);

}  // namespace qv
