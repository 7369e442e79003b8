#pragma once
// The indicators a worksheet offers: the value columns (F, N) of a base table's printed header,
// named for the chooser's list, and where each stands among the table's cells.

#include <span>
#include <string>
#include <vector>

#include "core/layout/HeaderItems.h"

namespace orvenda {

// One entry per F or N item up to the first '#' item: the item's text, after the text of its
// nearest earlier group head one level up and ": " when the two (the head without blanks) have
// at most `joinLimit` characters; up to two leading marks '!', '#', '@' removed.
std::vector<std::string> IndicatorCaptions(std::span<const qv::HeaderColumnItem> items, std::size_t joinLimit);
// The worksheet's entries: the captions joined within 40 characters, "%-40s".
std::vector<std::string> WorksheetIndicatorNames(std::span<const qv::HeaderColumnItem> items);

// Item index (from 0) of indicator k (from 1: the k-th F or N item); -1 when there is none.
int IndicatorItem(std::span<const qv::HeaderColumnItem> items, int k);
// The data column (from 0, counting every F, N, C and V item) of indicator k: its cell within a
// table row; -1 when there is none. For tables whose data columns are all F or N this is k - 1.
int IndicatorDataColumn(std::span<const qv::HeaderColumnItem> items, int k);

}  // namespace orvenda
