/*
 * Inserts, removes and redistributes breaks directly in the item array, using item numbers from 1.
 * Insertion copies the label, row-number column and enclosing heads in front of a column; removal
 * recognises such copies again by position and caption. Automatic paging is built from both: it
 * strips the old breaks, then walks the columns and inserts a page break whenever a page is full.
 * The parent links needed for the heads are worked out afresh from the array on every call, so
 * they match its current numbering.
 */
#include "core/headerlayout/HeaderBreaks.h"

#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/headerlayout/HeaderTree.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

int Count(const std::vector<HeaderColumnItem>& items) { return static_cast<int>(items.size()); }

char BreakMark(char structure) { return structure == 'Y' || structure == 'N' ? kPageMark : kBlockMark; }

bool IsLabel(char attrib) { return attrib == 'W' || attrib == 'L'; }

// InsertHeaderBreak; `refused` tells a break that would pass the array's room.
int InsertBreak(char structure, std::vector<HeaderColumnItem>& items, int k, int maxItems, bool& refused) {
    refused = false;
    const int count = Count(items);
    if (k < 1 || k > count) return count;
    const auto at = [&items](int n) -> HeaderColumnItem& { return items[static_cast<std::size_t>(n - 1)]; };
    if (at(k).Attrib == 'W') {
        at(k).Caption = MarkedCaption(BreakMark(structure), at(k).Caption);
        return count;
    }
    while (k > 1 && at(k - 1).Attrib == 'Z') --k;
    // By now k stands on the outermost of the heads directly in front of the column, so a break
    // does not part a head from its first child. Right after a label there is nothing to divide.
    if (k == 1 || IsLabel(at(k - 1).Attrib)) return count;

    // The copies are gathered apart from the array, so the head numbers stay valid and the limit
    // is checked before anything changes.
    std::vector<HeaderColumnItem> inserted;
    HeaderColumnItem label = at(1);
    label.Caption = MarkedCaption(BreakMark(structure), label.Caption);
    inserted.push_back(label);
    if (count > 1 && at(2).Attrib == 'L') inserted.push_back(at(2));
    for (int head : EnclosingHeads(items, k)) inserted.push_back(at(head));
    if (count + static_cast<int>(inserted.size()) > maxItems) {
        refused = true;
        return count;
    }
    items.insert(items.begin() + (k - 1), inserted.begin(), inserted.end());
    return Count(items);
}

}  // namespace

int InsertHeaderBreak(char structure, std::vector<HeaderColumnItem>& items, int k, int maxItems) {
    bool refused = false;
    return InsertBreak(structure, items, k, maxItems, refused);
}

int RemoveHeaderBreak(std::vector<HeaderColumnItem>& items, int k) {
    const int count = Count(items);
    if (k < 1 || k > count) return count;
    const auto at = [&items](int n) -> HeaderColumnItem& { return items[static_cast<std::size_t>(n - 1)]; };
    int end = k + 1;  // one past the break's items
    if (end <= count && at(end).Attrib == 'L') ++end;
    // The first value column bounds the search for copied heads, so the removal cannot reach into
    // the columns themselves.
    int data = end;
    while (data <= count && at(data).Attrib != 'F' && at(data).Attrib != 'N' && at(data).Attrib != 'C') ++data;
    // Heads are compared with those around the column before the break, outermost first, stopping
    // at the first difference: a head with another caption belongs to the new columns. In W L Z F
    // F @W L Z F with equal Z captions, k = 6 removes items 6 to 8.
    for (int head : EnclosingHeads(items, k - 1)) {
        if (end >= data || text::UpperCase(at(end).Caption) != text::UpperCase(at(head).Caption)) break;
        ++end;
    }
    items.erase(items.begin() + (k - 1), items.begin() + (end - 1));
    return Count(items);
}

int AutoPaginateHeader(std::vector<HeaderColumnItem>& items, int perPage, int maxItems) {
    if (Count(items) <= 2 || perPage <= 2 || items.front().Attrib != 'W') return 0;
    const std::vector<HeaderColumnItem> before = items;
    const int columns = CountMaxGroupDataColumns(items);
    // Both divisions round up. 9 columns at 7 per page need 2 pages, which makes 5 per page, so
    // the pages hold 5 and 4 instead of 7 and 2.
    const int pages = (columns - 1) / perPage + 1;
    const int onePage = (columns - 1) / pages + 1;
    // Going backwards keeps the numbers of the items still to visit unchanged, and stopping at 2
    // spares the header's first label.
    for (int k = Count(items); k >= 2; --k) {
        if (k <= Count(items) && items[static_cast<std::size_t>(k - 1)].Attrib == 'W') RemoveHeaderBreak(items, k);
    }
    int counted = 0;
    for (int k = 1; k <= Count(items); ++k) {
        const char attrib = items[static_cast<std::size_t>(k - 1)].Attrib;
        if (attrib != 'F' && attrib != 'N' && attrib != 'C') continue;
        if (++counted <= onePage) continue;
        const int was = Count(items);
        bool refused = false;
        const int now = InsertBreak('Y', items, k, maxItems, refused);
        if (refused) {
            // The copy dates from before the old breaks were removed, so a refusal restores those
            // as well.
            items = before;
            return 0;
        }
        // The column has moved back by the inserted items; k follows it, and the column counts as
        // the first of its page.
        k += now - was;
        counted = 1;
    }
    return Count(items);
}

}  // namespace qv
