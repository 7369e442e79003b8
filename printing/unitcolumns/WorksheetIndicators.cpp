/*
 * Numbers the value columns of a printed header, and finds a caption, an item index and a data
 * column from that number. Indicator k is the k-th item that passes IsValueColumn, so caption n of
 * the list (from 0) belongs to indicator n + 1.
 */
#include "printing/unitcolumns/WorksheetIndicators.h"

#include <cstdio>

#include "core/headerlayout/HeaderMarks.h"
#include "core/text/TextHelpers.h"
#include "printing/pagelayout/TablePages.h"

namespace orvenda {
namespace {

constexpr std::size_t kNameWidth = 40;

}  // namespace

std::vector<std::string> IndicatorCaptions(std::span<const qv::HeaderColumnItem> items, std::size_t joinLimit) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const qv::HeaderColumnItem& item = items[i];
        if (qv::StartsWith(item.Caption, qv::kBlockMark)) break;
        if (!item.IsValueColumn()) continue;
        // Marks go from the item's own text too, so that none is left inside a joined name.
        std::string name = WithoutMarks(item.Caption);
        const int level = qv::ItemLevel(item);
        if (level > 1) {
            for (std::size_t j = i; j-- > 0;) {
                // Heads of other levels are passed over until one stands exactly one level up.
                // Only that head is tried: "Output" over "Total" gives "Output: Total" (6 + 5
                // within the limit), and a pair too long leaves the name alone.
                if (items[j].Attrib != 'Z' || qv::ItemLevel(items[j]) != level - 1) continue;
                std::string head = items[j].Caption;
                qv::NormaliseBlanks(head, qv::kBlanksRemoveAll);
                if (head.size() + name.size() <= joinLimit) name = head + ": " + name;
                break;
            }
        }
        names.push_back(WithoutMarks(name));
    }
    return names;
}

std::vector<std::string> WorksheetIndicatorNames(std::span<const qv::HeaderColumnItem> items) {
    std::vector<std::string> names = IndicatorCaptions(items, kNameWidth);
    for (std::string& name : names) {
        char padded[128];
        std::snprintf(padded, sizeof padded, "%-40s", name.c_str());
        name = padded;
    }
    return names;
}

int IndicatorItem(std::span<const qv::HeaderColumnItem> items, int k) {
    int seen = 0;
    for (std::size_t i = 0; i < items.size() && k >= 1; ++i) {
        // A k below 1 never enters the loop and so gives -1.
        if (items[i].IsValueColumn() && ++seen == k) return static_cast<int>(i);
    }
    return -1;
}

int IndicatorDataColumn(std::span<const qv::HeaderColumnItem> items, int k) {
    const int item = IndicatorItem(items, k);
    if (item < 0) return -1;
    int column = 0;
    // With items C, F, N, indicator 2 is item 2 and its data column is 2, because the C column
    // counts as well.
    for (int i = 0; i < item; ++i) {
        if (qv::IsDataColumn(items[static_cast<std::size_t>(i)].Attrib)) ++column;
    }
    return column;
}

}  // namespace orvenda
