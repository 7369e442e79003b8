/*
 * Checks header items held in vectors, and measures or renumbers header rows straight from the
 * page's cells. A check stops at its first fault, passes that row, counted from 1, to ShowRowFault
 * and returns the result, or returns 0 when nothing is wrong. Both floating checks test their own
 * starting conditions first and then share one template walk, to which they pass accessors, fault
 * texts and a limit. The measuring functions go down from row 1 and fill `out` from zero.
 * CheckFloatingColumnLevels and CheckRowFields also change their items, and those changes stay
 * even when a fault is returned.
 */
#include "core/defpages/HeaderWalks.h"

#include <algorithm>
#include <string>

#include "core/defpages/PageCellText.h"
#include "core/formula/FormulaNumbers.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/messages/PageMessages.h"
#include "core/text/TextHelpers.h"

namespace qv {

namespace {

constexpr int kWalkCaptionCol = 1;
constexpr int kWalkNumberCol = 2;
constexpr int kWalkAttribCol = 4;
constexpr int kWalkWidthCol = 5;
constexpr int kMaxChildItems = 127;
constexpr int kMaxFloatingLevel = 20;
constexpr int kMaxHeaderRowChildren = 32767;

bool IsWalkValueAttrib(char attrib) { return attrib == 'F' || attrib == 'N'; }

int RowLevelOf(const HeaderRowItem& item) { return formula::LeadingInt(item.Number); }

// The walk of a floating header from `first` (an item of level 1): `level(i)` and `children(i)`
// of item i; a child count must be met by items of the next level before the next item at its
// own level or above, and an item may only go one level below an item with children. A count
// outside 0 .. `maxChildren` is `rangeFault`.
template <class LevelOf, class ChildrenOf>
int WalkChildCounts(int count, int first, LevelOf level, ChildrenOf children, const char* levelFault,
                    const char* childFault, const char* rangeFault, int maxChildren) {
    // The deepest level an item without children may have at this point: one below a parent, else
    // the level of the childless item just passed. After levels 1, 2, 1 a childless item of level
    // 2 is a fault unless the last 1 has children.
    int open = 1;
    for (int i = first; i < count; ++i) {
        const int at = level(i);
        const int k = children(i);
        if (at < 1 || at > kMaxFloatingLevel) return ShowRowFault(levelFault, i + 1);
        if (k < 0 || k > maxChildren) return ShowRowFault(rangeFault, i + 1);
        if (k != 0) {
            int found = 0;
            // Only direct children count; deeper items are passed over, and the first item at this
            // level or above ends the search. Levels 1, 2, 3, 2 with counts 2, 1, 0, 0 pass: the
            // first item finds both items of level 2 and ignores the 3.
            for (int j = i + 1; j < count && level(j) > at; ++j) {
                if (level(j) == at + 1) ++found;
            }
            if (found != k) return ShowRowFault(childFault, i + 1);
            open = at + 1;
        } else {
            if (at > open) return ShowRowFault(levelFault, i + 1);
            open = at;
        }
    }
    return 0;
}

}  // namespace

int CheckColumnLevelOrder(const std::vector<HeaderColumnItem>& items, const char* levelFault) {
    if (items.empty()) return 0;
    const int count = static_cast<int>(items.size());
    if (ItemLevel(items.front()) != 1) return ShowRowFault(levelFault, 1);
    // The loop below stops one short of the end, so a group head with nothing after it has to be
    // caught here.
    if (items.back().Attrib == 'Z') return ShowRowFault(levelFault, count);
    for (int i = 0; i + 1 < count; ++i) {
        const HeaderColumnItem& item = items[static_cast<std::size_t>(i)];
        const int level = ItemLevel(item);
        const int next = ItemLevel(items[static_cast<std::size_t>(i + 1)]);
        if (item.Attrib == 'Z') {
            if (next != level + 1) return ShowRowFault(levelFault, i + 1);
        } else if (level == 1) {
            if (next != 1) return ShowRowFault(levelFault, i + 1);
        } else if (next > level) {
            // The deeper item is the one at fault, so its row is named instead of the row before:
            // a head of level 1 followed by levels 2 and 3 reports row 3. Going back up several
            // levels at once is allowed.
            return ShowRowFault(levelFault, i + 2);
        }
    }
    return 0;
}

int CheckFloatingColumnLevels(std::vector<HeaderColumnItem>& items, const char* attribFault, const char* levelFault) {
    const int count = static_cast<int>(items.size());
    for (int i = 0; i < count; ++i) {
        HeaderColumnItem& item = items[static_cast<std::size_t>(i)];
        // Comes before the tests, which compare with capital letters only.
        item.Attrib = UpperAscii(item.Attrib);
        const bool fits = (item.Attrib == 'W' && i == 0) || (item.Attrib == 'L' && i == 1) || IsWalkValueAttrib(item.Attrib);
        if (!fits) return ShowRowFault(attribFault, i + 1);
        // Takes off a single mark; a caption that starts with two keeps the second.
        if (StartsWith(item.Caption, kPageMark) || StartsWith(item.Caption, kBlockMark)) item.Caption.erase(0, 1);
    }
    // Becomes the index of the first value column, 0 to 2 depending on the labels. If there is no
    // value column it equals the count, and the loop below reports the row after the last: W and L
    // alone give row 3, an empty vector row 1.
    int first = 0;
    while (first < count && first < 2 && !IsWalkValueAttrib(items[static_cast<std::size_t>(first)].Attrib)) ++first;
    for (int i = 0; i <= first; ++i) {
        if (i == count) return ShowRowFault(levelFault, count + 1);
        if (ItemLevel(items[static_cast<std::size_t>(i)]) != 1) return ShowRowFault(levelFault, i + 1);
    }
    const auto level = [&](int i) { return ItemLevel(items[static_cast<std::size_t>(i)]); };
    const auto children = [&](int i) { return static_cast<int>(items[static_cast<std::size_t>(i)].Dec); };
    // The walk begins behind the labels, so their child counts are not looked at. A count out of
    // range gets the same text as a wrong level.
    return WalkChildCounts(count, first, level, children, levelFault, levelFault, levelFault, kMaxChildItems);
}

int CheckFloatingRowLevels(const std::vector<HeaderRowItem>& items, const char* levelFault, const char* childFault) {
    if (items.empty()) return 0;
    if (RowLevelOf(items.front()) != 1) return ShowRowFault(levelFault, 1);
    const auto level = [&](int i) { return RowLevelOf(items[static_cast<std::size_t>(i)]); };
    const auto children = [&](int i) { return static_cast<int>(items[static_cast<std::size_t>(i)].Dec); };
    // A negative count is met by no rows: a child fault, as any count that does not match.
    return WalkChildCounts(static_cast<int>(items.size()), 0, level, children, levelFault, childFault, childFault,
                           kMaxHeaderRowChildren);
}

int CheckRowFields(std::vector<HeaderRowItem>& items, int maxLev, bool zeroLevIsOne) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        HeaderRowItem& item = items[i];
        const int row = static_cast<int>(i) + 1;
        NormaliseBlanks(item.Number, kBlanksRemoveAll);
        for (char& c : item.Number) c = UpperAscii(c);
        // Tested after the blanks are gone, so a zero with blanks around it is skipped too, and
        // before the default for `Lev`, so such a row keeps its 0.
        if (item.Number == "0") continue;
        if (zeroLevIsOne && item.Lev == 0) item.Lev = 1;
        // Judged after the default is filled in: with `zeroLevIsOne` a 0 has become 1 and passes,
        // while -1 is still a fault.
        const bool precisionFault = item.Lev < (zeroLevIsOne ? 1 : 0) || item.Lev > maxLev;
        const bool decimalsFault = item.Dec < 0 || item.Dec > 4;
        if (item.Number.empty()) return ShowRowFault("第(%d)行行号错", row);
        if (decimalsFault) return ShowRowFault("第(%d)行小数位错", row);
        if (precisionFault) return ShowRowFault("第(%d)行精度错", row);
    }
    return 0;
}

// Example with '@': columns W, F, F, a marked W and F, widths 10, 8, 8, 10, 8, row 5 current. The
// first block has 2 data columns and width 12 + 10 + 10 = 32, the second 1 and 22. So out[0..3] is
// 2, 2, 1, 0, out[4..6] is 32, 22, 0, and the result is 2.
int MeasureColumnBlocks(const PageCells& cells, char mark, bool labelHidesH, std::array<int, 10>& out) {
    out.fill(0);
    struct Block {
        int data = 0;
        int width = 0;
    };
    std::vector<Block> blocks(1);
    const int lastRow = LastUsedRow(cells, kWalkWidthCol);
    const bool labelsFirst = NormalisedCell(cells, kWalkAttribCol, 1) == "W";
    int current = -1;
    int total = 0;
    for (int row = 1; row <= lastRow; ++row) {
        // A mark on row 1 or among leading labels opens nothing, because the block so far has no
        // data column yet.
        if (StartsWith(cells.Cell(kWalkCaptionCol, row), mark) && blocks.back().data > 0) blocks.emplace_back();
        const std::string attrib = NormalisedCell(cells, kWalkAttribCol, row);
        const char letter = attrib.empty() ? 0 : UpperAscii(attrib[0]);
        // Taken after the possible emplace_back, which may move the vector's storage and leave an
        // earlier reference dangling.
        Block& block = blocks.back();
        if (letter != 'Z') {
            const int width = CellNumber(cells, kWalkWidthCol, row) + 2;
            block.width += width;
            total += width;
        }
        const bool label = letter == 'Z' || letter == 'W' || (labelHidesH && labelsFirst && letter == 'H');
        // A row with an empty attribute is no label, so it counts as a data column.
        if (!label) ++block.data;
        if (row == cells.Row()) current = static_cast<int>(blocks.size()) - 1;
    }
    // The current row was not met in the walk, for instance because it lies below the last used
    // row; it then counts as part of the last block.
    if (current < 0) current = static_cast<int>(blocks.size()) - 1;
    // A number outside the range yields zeros, so the first and last blocks need no special case
    // for their missing neighbour.
    const auto at = [&](int b) { return b >= 0 && b < static_cast<int>(blocks.size()) ? blocks[static_cast<std::size_t>(b)] : Block{}; };
    out[0] = current + 1;
    out[1] = at(current - 1).data;
    out[2] = at(current).data;
    out[3] = at(current + 1).data;
    if (mark == kPageMark) {
        out[4] = at(current - 1).width;
        out[5] = at(current).width;
        out[6] = at(current + 1).width;
    } else {
        out[5] = total;
    }
    return static_cast<int>(blocks.size());
}

int MeasureRowBlocks(const PageCells& cells, char mark, int lastCol, std::array<int, 10>& out) {
    out.fill(0);
    // Stretched to the current row, so that an empty row below the used ones still counts when it
    // is current, but not past the grid's last row.
    const int lastRow = std::max(LastUsedRow(cells, lastCol), std::min(cells.Row(), cells.RowCount() - 1));
    const int current = cells.Row();
    if (mark == kPageMark) {
        std::vector<int> pages(1, 0);
        int at = 0;
        for (int row = 1; row <= lastRow; ++row) {
            if (StartsWith(cells.Cell(kWalkCaptionCol, row), kPageMark) && pages.back() > 0) pages.push_back(0);
            ++pages.back();
            if (row == current) at = static_cast<int>(pages.size()) - 1;
        }
        const auto count = [&](int p) { return p >= 0 && p < static_cast<int>(pages.size()) ? pages[static_cast<std::size_t>(p)] : 0; };
        out[0] = at + 1;
        out[1] = count(at - 1);
        out[2] = count(at);
        out[3] = count(at + 1);
        return static_cast<int>(pages.size());
    }
    // '#': the parallel blocks of the current page; a page mark after the current row ends it.
    std::vector<int> blocks(1, 0);
    int at = 0;
    int page = 1;
    for (int row = 1; row <= lastRow; ++row) {
        const std::string caption = cells.Cell(kWalkCaptionCol, row);
        if (StartsWith(caption, kPageMark) && row > 1) {
            // Going on would clear the current page's blocks and leave `at`, set at the current
            // row, as an index into another page.
            if (row > current) break;
            int rows = 0;
            for (int n : blocks) rows += n;
            // Overwritten at each page mark passed, so it ends as the size of the page directly
            // before: after pages of 3 and 4 rows it is 4.
            out[4] = rows;
            ++page;
            blocks.assign(1, 0);
        } else if (StartsWith(caption, kBlockMark) && blocks.back() > 0) {
            blocks.push_back(0);
        }
        ++blocks.back();
        if (row == current) at = static_cast<int>(blocks.size()) - 1;
    }
    if (current > lastRow) at = static_cast<int>(blocks.size()) - 1;
    // Example: '#' on row 3, '@' on row 5, row 4 current. The walk stops at row 5 with blocks of 2
    // and 2 rows, so out[0..2] is 2, 2, 2, out[5] is 4 and out[7] is 1.
    out[0] = at + 1;
    out[1] = at > 0 ? blocks[static_cast<std::size_t>(at - 1)] : 0;
    out[2] = blocks[static_cast<std::size_t>(at)];
    for (int n : blocks) out[5] += n;
    out[7] = page;
    return static_cast<int>(blocks.size());
}

void RenumberRowCells(PageCells& cells, int lastCol) {
    const int current = cells.Row();
    const int from = CellNumber(cells, kWalkNumberCol, current);
    // Skipped rows use up no number: below a current row numbered 5, filled rows numbered 7, 0 and
    // 9 become 6, 0 and 7. Without a positive number to go on from, counting starts at 1.
    int next = from > 0 ? from + 1 : 1;
    for (int row = current + 1; row < cells.RowCount(); ++row) {
        if (cells.Cell(kWalkNumberCol, row) == "0") continue;
        bool empty = true;
        for (int col = 1; col <= lastCol && empty; ++col) empty = NormalisedCell(cells, col, row).empty();
        if (empty) continue;
        cells.SetCell(kWalkNumberCol, row, std::to_string(next++));
    }
}

}  // namespace qv
