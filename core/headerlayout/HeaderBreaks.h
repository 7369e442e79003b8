#pragma once
// Page and group breaks in a horizontal header. A break is a marked copy of the first label
// ('@' for structures Y and N, '#' otherwise), a copy of the row-number column when the header
// has one, and copies of the group heads that enclose the column after it, so that every page
// or group carries its own labels and heads. The item array never grows beyond the header's item
// limit (`maxItems`: 500 for per-unit tables, 1000 for aggregation and single tables): a break
// that would pass it is refused and the items stay as they were.

#include <vector>

#include "core/headerlayout/HeaderMarks.h"
#include "core/layout/HeaderItems.h"

namespace qv {

// Puts a break in front of item k (from 1); a label there is only marked. Returns the count.
int InsertHeaderBreak(char structure, std::vector<HeaderColumnItem>& items, int k, int maxItems = kMaxHeaderItems);
// Removes the break whose marked label is item k (from 1) with the copies that belong to it.
// Returns the count.
int RemoveHeaderBreak(std::vector<HeaderColumnItem>& items, int k);
// Replaces the breaks by pages ('@') of equal data-column counts, at most `perPage` each, the
// last page taking what is left. Returns the count; 0, nothing changed, when the header has
// fewer than 3 items, `perPage` is below 3, the first item is no label, or the pages would need
// more items than the array holds.
int AutoPaginateHeader(std::vector<HeaderColumnItem>& items, int perPage, int maxItems = kMaxHeaderItems);

}  // namespace qv
