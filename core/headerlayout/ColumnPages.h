#pragma once
// Column pages and groups of a horizontal header. Pages start at '@' items; inside a page a
// group starts at a '#' item or at a label ('W') that follows a data column of the same group.
// The groups of one page are printed side by side and share their data column numbers, which
// continue from page to page.

#include <span>
#include <vector>

#include "core/layout/HeaderItems.h"

namespace qv {

struct ColumnGroup {
    int FirstDataColumn = 0;  // from 1
    int FirstItem = 0;        // item numbers from 1
    int LastItem = 0;
};

struct ColumnPageLayout {
    std::vector<ColumnGroup> Groups;
};

// The largest number of data columns (F, N, C, V) between '#' items.
int CountMaxGroupDataColumns(std::span<const HeaderColumnItem> items);
int CountColumnPages(std::span<const HeaderColumnItem> items);
// The groups of page n; 0 when the page does not exist. A label that starts a group without a
// '#' gets one put in front of its caption.
int CountPageColumnGroups(std::span<HeaderColumnItem> items, int n);
// The largest data-column count of a group of page n, and the page's items; 0 (and 0, 0) when
// the page does not exist.
int MeasureColumnPage(std::span<const HeaderColumnItem> items, int n, int& firstItem, int& lastItem);
// Group b of page a: the number of its first data column and its items; 0 when it does not exist.
int LocateColumnGroup(std::span<const HeaderColumnItem> items, int a, int b, int& firstItem, int& lastItem);
// One layout per column page (groups marked as CountPageColumnGroups does); the number of pages.
int LayoutColumnPages(std::span<HeaderColumnItem> items, std::vector<ColumnPageLayout>& layout);

}  // namespace qv
