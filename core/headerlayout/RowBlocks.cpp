/*
 * Reads the '@' and '#' marks at the front of row captions as a two-level division and derives
 * block counts, item ranges and data row numbers from it. Divide walks the items once and gives
 * each an outer and an inner number; CountSubBlocks and LocateRowSubBlock filter that list, while
 * CountRowBlocks looks at the outermost mark that applies. LayoutRowPages combines them into one
 * entry per printed page. Nothing is kept between calls, so a layout holds only while the items
 * stay unchanged.
 */
#include "core/headerlayout/RowBlocks.h"

#include <algorithm>

#include "core/headerlayout/HeaderMarks.h"

namespace qv {
namespace {

// Both numbers count from 1: the first item is in 1/1 whether or not it carries a mark.
struct Division {
    int Outer = 1;
    int Inner = 1;
};

// N and Y have one outer block: a '#' there divides nothing.
char OuterMark(char structure) {
    // 0 stands for no mark; Divide tests for it before it compares a caption.
    if (structure == 'N' || structure == 'Y') return 0;
    return structure == 'B' ? kPageMark : kBlockMark;
}
char InnerMark(char structure) { return structure == 'B' ? kBlockMark : kPageMark; }

// The outer and inner division of every item.
std::vector<Division> Divide(std::span<const HeaderRowItem> items, char structure) {
    std::vector<Division> divisions(items.size());
    Division at;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const char outer = OuterMark(structure);
        // A mark on the first item is ignored, as that item opens 1/1 anyway. For K the captions
        // a, @b, #c, @d give 1/1, 1/2, 2/1, 2/2: a new outer block restarts the inner count.
        if (i > 0 && outer != 0 && StartsWith(items[i].Caption, outer)) {
            ++at.Outer;
            at.Inner = 1;
        } else if (i > 0 && StartsWith(items[i].Caption, InnerMark(structure))) {
            ++at.Inner;
        }
        divisions[i] = at;
    }
    return divisions;
}

// Starts at 1 for the block the first item opens, so an empty list would give 1 too;
// CountRowBlocks rules that out first.
int CountMarked(std::span<const HeaderRowItem> items, char mark) {
    int count = 1;
    for (std::size_t i = 1; i < items.size(); ++i) count += StartsWith(items[i].Caption, mark) ? 1 : 0;
    return count;
}

}  // namespace

int CountDataRows(std::span<const HeaderRowItem> items) {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const HeaderRowItem& item) {
        return !item.IsCaptionRow();
    }));
}

int CountRowBlocks(std::span<const HeaderRowItem> items, char structure) {
    if (items.empty()) return 0;
    const bool pages = structure == 'B' || structure == 'N' || structure == 'Y';
    return CountMarked(items, pages ? kPageMark : kBlockMark);
}

int CountSubBlocks(std::span<const HeaderRowItem> items, char structure, int n) {
    if (structure != 'B' && structure != 'K') return 0;
    int inner = 0;
    for (const Division& division : Divide(items, structure)) {
        if (division.Outer == n) inner = std::max(inner, division.Inner);
    }
    return inner;
}

int LocateRowSubBlock(std::span<const HeaderRowItem> items, char structure, int n, int m, int& firstItem,
                      int& lastItem) {
    firstItem = lastItem = 0;
    // Data rows of all earlier divisions. With two in 1/1 and three in 1/2, sub-block 2/1 starts
    // at data row 6.
    int before = 0;
    const std::vector<Division> divisions = Divide(items, structure);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Division& at = divisions[i];
        if (at.Outer == n && at.Inner == m) {
            if (firstItem == 0) firstItem = static_cast<int>(i) + 1;
            lastItem = static_cast<int>(i) + 1;
        } else if (!items[i].IsCaptionRow() && (at.Outer < n || (at.Outer == n && at.Inner < m))) {
            ++before;
        }
    }
    // A sub-block of caption rows only still gets the number the next data row would have, which
    // can be one past the last.
    return firstItem == 0 ? 0 : before + 1;
}

int LayoutRowPages(std::span<const HeaderRowItem> items, char structure, std::vector<RowBlockLayout>& layout) {
    layout.clear();
    if (structure != 'B' && structure != 'K' && structure != 'N' && structure != 'Y') return 0;
    const int blocks = CountRowBlocks(items, structure);
    auto locate = [&](int n, int m) {
        RowSubBlock sub;
        sub.FirstDataRow = LocateRowSubBlock(items, structure, n, m, sub.FirstItem, sub.LastItem);
        return sub;
    };
    if (structure == 'B') {
        for (int page = 1; page <= blocks; ++page) {
            RowBlockLayout& row = layout.emplace_back();
            const int parts = CountSubBlocks(items, structure, page);
            for (int m = 1; m <= parts; ++m) row.SubBlocks.push_back(locate(page, m));
        }
    } else if (structure == 'K') {
        int pages = 0;
        // The parallel block with the most pages sets the page count; a shorter one adds an entry
        // of zeros, so the others keep their places.
        for (int block = 1; block <= blocks; ++block) pages = std::max(pages, CountSubBlocks(items, structure, block));
        for (int page = 1; page <= pages; ++page) {
            RowBlockLayout& row = layout.emplace_back();
            for (int block = 1; block <= blocks; ++block) row.SubBlocks.push_back(locate(block, page));
        }
    } else {
        for (int page = 1; page <= blocks; ++page) layout.emplace_back().SubBlocks.push_back(locate(1, page));
    }
    for (RowBlockLayout& row : layout) {
        for (const RowSubBlock& sub : row.SubBlocks) {
            // A missing sub-block has items 0 to 0, which would count as one item without this
            // test.
            if (sub.FirstItem != 0) row.MostItems = std::max(row.MostItems, sub.LastItem - sub.FirstItem + 1);
        }
    }
    return static_cast<int>(layout.size());
}

}  // namespace qv
