/*
 * Divides header items into pages, and pages into groups that share the same grid columns.
 * PageRange finds a page by its page marks and GroupStarts splits it at block marks and at labels
 * that follow data; the functions below build on these two. Ranges inside count items from 0 with
 * an open end, while results given to callers count from 1 with the last item included. Pages and
 * groups are numbered from 1.
 */
#include "core/headerlayout/ColumnPages.h"

#include <algorithm>

#include "core/headerlayout/HeaderMarks.h"

namespace qv {
namespace {

struct Range {
    int First = 0;  // index of the first item, from 0
    int End = 0;    // one past the last
};

bool IsShownOrHiddenData(char attrib) { return IsDataColumn(attrib) || attrib == 'X'; }

// The items of page n; empty when it does not exist.
Range PageRange(std::span<const HeaderColumnItem> items, int n) {
    int page = 1;
    Range range;
    const int count = static_cast<int>(items.size());
    for (int i = 0; i < count; ++i) {
        // A page mark on the very first item opens no second page; CountColumnPages skips that
        // item too, so the two agree on the numbering.
        if (i > 0 && StartsWith(items[i].Caption, kPageMark)) {
            if (page == n) return {range.First, i};
            ++page;
            range.First = i;
        }
    }
    // No mark follows the last page, so it is closed here by the end of the items.
    if (page == n && count > 0) return {range.First, count};
    return {};
}

// The first items of the groups of a page (the page's first item first), and which of them are
// labels that need a '#'.
std::vector<int> GroupStarts(std::span<const HeaderColumnItem> items, Range page, std::vector<int>* unmarked) {
    std::vector<int> starts;
    if (page.First >= page.End) return starts;
    starts.push_back(page.First);
    // A label opens a group only once data has been seen, so labels in a row stay together. For
    // label, label, data, label, data the starts are 0 and 3, and 3 is reported as unmarked.
    bool dataSeen = false;
    for (int i = page.First; i < page.End; ++i) {
        const HeaderColumnItem& item = items[static_cast<std::size_t>(i)];
        if (i > page.First) {
            if (StartsWith(item.Caption, kBlockMark)) {
                starts.push_back(i);
                dataSeen = false;
            } else if (item.Attrib == 'W' && dataSeen) {
                starts.push_back(i);
                if (unmarked) unmarked->push_back(i);
                dataSeen = false;
            }
        }
        // Hidden 'X' items count as data for splitting groups, though CountData leaves them out of
        // the width.
        if (IsShownOrHiddenData(item.Attrib)) dataSeen = true;
    }
    return starts;
}

int CountData(std::span<const HeaderColumnItem> items, int first, int end) {
    int count = 0;
    for (int i = first; i < end; ++i) count += IsDataColumn(items[static_cast<std::size_t>(i)].Attrib) ? 1 : 0;
    return count;
}

}  // namespace

// The count restarts at block marks only, not at an unmarked label after data. Such groups are
// counted as one until CountPageColumnGroups has marked them.
int CountMaxGroupDataColumns(std::span<const HeaderColumnItem> items) {
    int most = 0;
    int count = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && StartsWith(items[i].Caption, kBlockMark)) count = 0;
        if (IsDataColumn(items[i].Attrib)) most = std::max(most, ++count);
    }
    return most;
}

int CountColumnPages(std::span<const HeaderColumnItem> items) {
    if (items.empty()) return 0;
    int pages = 1;
    for (std::size_t i = 1; i < items.size(); ++i) pages += StartsWith(items[i].Caption, kPageMark) ? 1 : 0;
    return pages;
}

int CountPageColumnGroups(std::span<HeaderColumnItem> items, int n) {
    const Range page = PageRange(items, n);
    std::vector<int> unmarked;
    const std::vector<int> starts = GroupStarts(items, page, &unmarked);
    // The marks are added after the scan, so that the captions do not change while GroupStarts
    // reads them. This changes the caller's items.
    for (int i : unmarked) {
        HeaderColumnItem& label = items[static_cast<std::size_t>(i)];
        label.Caption = MarkedCaption(kBlockMark, label.Caption);
    }
    return static_cast<int>(starts.size());
}

int MeasureColumnPage(std::span<const HeaderColumnItem> items, int n, int& firstItem, int& lastItem) {
    firstItem = lastItem = 0;
    const Range page = PageRange(items, n);
    if (page.First >= page.End) return 0;
    firstItem = page.First + 1;
    // The open end counted from 0 equals the last item counted from 1: a page at 3 up to 7 gives
    // items 4 to 7.
    lastItem = page.End;
    std::vector<int> starts = GroupStarts(items, page, nullptr);
    // The page's end is added as a last border, so that each group runs from its start to the next
    // entry. The widest group sets the page's column count.
    starts.push_back(page.End);
    int most = 0;
    for (std::size_t g = 0; g + 1 < starts.size(); ++g) most = std::max(most, CountData(items, starts[g], starts[g + 1]));
    return most;
}

int LocateColumnGroup(std::span<const HeaderColumnItem> items, int a, int b, int& firstItem, int& lastItem) {
    firstItem = lastItem = 0;
    const Range page = PageRange(items, a);
    std::vector<int> starts = GroupStarts(items, page, nullptr);
    // A page that does not exist has no starts, so this test covers it as well as a wrong group
    // number; both item outputs stay 0.
    if (b < 1 || b > static_cast<int>(starts.size())) return 0;
    starts.push_back(page.End);
    // Columns count from 1 and each earlier page takes the width of its widest group: after pages
    // of 3 and 2 columns, page 3 starts at column 6.
    int column = 1;
    for (int before = 1; before < a; ++before) {
        int first = 0, last = 0;
        column += MeasureColumnPage(items, before, first, last);
    }
    firstItem = starts[static_cast<std::size_t>(b - 1)] + 1;
    lastItem = starts[static_cast<std::size_t>(b)];
    return column;
}

int LayoutColumnPages(std::span<HeaderColumnItem> items, std::vector<ColumnPageLayout>& layout) {
    layout.clear();
    const int pages = CountColumnPages(items);
    int column = 1;
    for (int page = 1; page <= pages; ++page) {
        // Called for its effect on the captions: unmarked groups get their block mark here, and
        // the count it returns is not needed.
        CountPageColumnGroups(items, page);
        const Range range = PageRange(items, page);
        std::vector<int> starts = GroupStarts(items, range, nullptr);
        starts.push_back(range.End);
        ColumnPageLayout& here = layout.emplace_back();
        // Each group of a page gets the same first column; the column moves on only after the
        // whole page.
        for (std::size_t g = 0; g + 1 < starts.size(); ++g) here.Groups.push_back({column, starts[g] + 1, starts[g + 1]});
        int first = 0, last = 0;
        column += MeasureColumnPage(items, page, first, last);
    }
    return pages;
}

}  // namespace qv
