/*
 * Lays out a table as label columns followed by one block of columns repeated for each unit. Build
 * selects the indicators, measures widths through the source and sets labels_ and block_;
 * RebuildColumns repeats the block into columns_ and sizes values_; FillUnitPage writes the heads
 * and numbers of one unit page into both. The methods that change widths, units per page or the
 * header leave columns_ and values_ alone, so RebuildColumns must run after them and before the
 * next FillUnitPage. The source is kept by pointer and read again for each page.
 */
#include "printing/unitcolumns/WorksheetLayout.h"

#include <algorithm>

#include "core/headerlayout/HeaderMarks.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "printing/unitcolumns/WorksheetIndicators.h"

namespace orvenda {
namespace {

constexpr std::size_t kJoinedWidth = 40;
const std::string kBlank = "  ";

bool IsHead(const qv::HeaderColumnItem& item) { return item.Attrib == 'Z'; }
bool TakesField(char attrib) { return attrib == 'C' || attrib == 'F' || attrib == 'N' || attrib == 'V'; }

std::string WithoutBlanks(std::string text) {
    qv::NormaliseBlanks(text, qv::kBlanksRemoveAll);
    return text;
}

void SetLevel(qv::HeaderColumnItem& item, int level) { item.Layer = static_cast<std::int16_t>(level); }

// Starts from a copy of a real item, so the fields not set here keep that item's values.
qv::HeaderColumnItem GroupHead(const qv::HeaderColumnItem& from, const std::string& text) {
    qv::HeaderColumnItem head = from;
    head.Caption = text;
    head.Attrib = 'Z';
    head.Layer = 1;
    head.Dec = 0;
    head.Width = 0;
    return head;
}

// The head over a single indicator's unit columns: the texts of the group heads above it,
// outermost first, joined by ": " while the whole has at most 40 characters.
std::string IndicatorHeadText(std::span<const qv::HeaderColumnItem> items, int index) {
    const qv::HeaderColumnItem& item = items[static_cast<std::size_t>(index)];
    int level = qv::ItemLevel(item);
    if (level <= 1) return item.Caption;
    std::string text = WithoutBlanks(item.Caption);
    for (int j = index - 1; j >= 0 && level > 1; --j) {
        const qv::HeaderColumnItem& head = items[static_cast<std::size_t>(j)];
        // Only a head of a lower level than the last one taken counts, so neighbouring groups
        // passed on the way back are skipped. Heads "A" (level 1) and "B" (level 2) over "C"
        // (level 3) give "A: B: C".
        if (!IsHead(head) || qv::ItemLevel(head) >= level) continue;
        const std::string joined = WithoutBlanks(head.Caption) + ": " + text;
        // One join too long gives up the earlier joins as well and returns the item's own text,
        // blanks included.
        if (joined.size() > kJoinedWidth) return item.Caption;
        text = joined;
        level = qv::ItemLevel(head);
    }
    return text;
}

// The same head over every group head met walking back: the walk ends at an item of level 1 or
// before a head that would make the text longer than 40 characters, keeping what was joined.
std::string EveryGroupHeadText(std::span<const qv::HeaderColumnItem> items, int index) {
    const qv::HeaderColumnItem& item = items[static_cast<std::size_t>(index)];
    if (qv::ItemLevel(item) <= 1) return item.Caption;
    std::string text = WithoutBlanks(item.Caption);
    for (int j = index - 1; j >= 0; --j) {
        const qv::HeaderColumnItem& met = items[static_cast<std::size_t>(j)];
        // Levels are not compared here, so the head of a neighbouring group met on the way is
        // joined too.
        if (IsHead(met)) {
            const std::string joined = WithoutBlanks(met.Caption) + ": " + text;
            if (joined.size() > kJoinedWidth) break;
            text = joined;
        }
        // Tested after the join, so that a head of level 1 is still taken in before the walk ends.
        if (qv::ItemLevel(met) == 1) break;
    }
    return text;
}

// While the last column is alone under the group head before it and the two texts joined by
// ": " fit 40 characters, the head is folded into the column, which goes one level up.
void FoldLastGroup(std::vector<qv::HeaderColumnItem>& walk) {
    // Each pass removes one head, so nested heads fold one after another: "Output" (level 1) over
    // "Total" (level 2) becomes the single column "Output: Total" at level 1, where the loop
    // stops.
    while (walk.size() >= 2 && IsHead(walk[walk.size() - 2]) &&
           qv::ItemLevel(walk[walk.size() - 2]) < qv::ItemLevel(walk.back()) && qv::ItemLevel(walk.back()) >= 2 &&
           !IsHead(walk.back())) {
        qv::HeaderColumnItem& column = walk.back();
        const std::string joined = WithoutBlanks(walk[walk.size() - 2].Caption) + ": " + WithoutBlanks(column.Caption);
        if (joined.size() > kJoinedWidth) break;
        column.Caption = joined;
        SetLevel(column, qv::ItemLevel(column) - 1);
        // The erase comes last because it moves the column and ends the reference `column`.
        walk.erase(walk.end() - 2);
    }
}

}  // namespace

// The rows and the indicator list are replaced before the source is measured, the labels and the
// block after it. On false these no longer belong together, and Build has to succeed before the
// layout is used again.
bool WorksheetLayout::Build(const qv::TableParamRecord& record, std::span<const qv::HeaderColumnItem> items,
                            std::vector<qv::HeaderRowItem> rows, std::span<const int> indicators,
                            qv::UnitColumnSource& source) {
    source_ = &source;
    tableRows_ = std::max<int>(record.Rows, 0);
    tableColumns_ = std::max<int>(record.Columns, 0);

    rows_ = std::move(rows);
    rowTextWidth_ = 0;
    for (qv::HeaderRowItem& row : rows_) {
        if (qv::StartsWith(row.Caption, qv::kBlockMark)) row.Caption[0] = qv::kPageMark;
        rowTextWidth_ = std::max(rowTextWidth_, static_cast<int>(row.Caption.size()));
    }
    // A longest label of 43 characters gives 44; one of 31 gives 32, which kUnitWorksheet then
    // raises to 40.
    if (rowTextWidth_ % 2 != 0) ++rowTextWidth_;
    rowTextWidth_ = std::max(rowTextWidth_, profile_.rowLabelMinimum);

    // The chosen indicators in list order, each with its item and its cell in a table row.
    std::vector<int> chosen(indicators.begin(), indicators.end());
    // unique drops only equal neighbours, so the sort must come first: 3, 1, 3 becomes 1, 3.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    std::vector<int> chosenItems;
    indicatorColumns_.clear();
    bool separators = false;
    for (int k : chosen) {
        const int item = IndicatorItem(items, k);
        const int column = IndicatorDataColumn(items, k);
        // An indicator past the table's columns has no cell to print.
        if (item < 0 || column < 0 || column >= tableColumns_) continue;
        // Both lists grow together, so the same position in each means the same indicator.
        chosenItems.push_back(item);
        indicatorColumns_.push_back(column);
        if (items[static_cast<std::size_t>(item)].Attrib == 'F') separators = true;
    }

    const int widest = source.WidestValue(indicatorColumns_, separators);
    // Widths measured without the records that did not read would lay out a made-up page.
    if (widest == qv::UnitColumnSource::kUnread) return false;
    smallestWidth_ = std::max(widest, 4);
    if (profile_.evenNaturalWidth && smallestWidth_ % 2 != 0) ++smallestWidth_;
    // With evenNaturalWidth a widest text of 13 becomes 14 and is the starting width. One of 24
    // starts at 18, and Widen can raise it from there.
    currentWidth_ = std::clamp(smallestWidth_, profile_.narrowest, kWidestAtFirst);

    labels_.clear();
    block_.clear();
    unitHeads_ = false;
    // With nothing to print the layout is still valid: no columns, value rows without cells and
    // one unit per page.
    if (items.empty() || chosenItems.empty()) {
        unitsPerPage_ = 1;
        RebuildColumns();
        return true;
    }
    labels_.push_back(items[0]);
    labels_[0].Width = static_cast<std::int16_t>(rowTextWidth_);
    if (items.size() > 1 && items[1].Attrib == 'L') labels_.push_back(items[1]);

    if (chosenItems.size() == 1) {
        const int index = chosenItems[0];
        qv::HeaderColumnItem column = items[static_cast<std::size_t>(index)];
        // The current width is only an upper limit here; a column that the header makes narrower
        // stays so until ApplyCurrentWidth.
        column.Width = static_cast<std::int16_t>(std::min<int>(column.Width, currentWidth_));
        // The shared head goes in as the last label, at level 1, and the unit columns that follow
        // go to level 2 beneath it. A table with one column gets no such head.
        if (tableColumns_ != 1) {
            labels_.push_back(GroupHead(
                column, profile_.headOverEveryGroup ? EveryGroupHeadText(items, index) : IndicatorHeadText(items, index)));
            SetLevel(column, 2);
        }
        block_.push_back(column);
        // Each column takes its width plus 2: labels of 44 and a column of 10 give (200 - 44) / 12
        // = 13 units.
        unitsPerPage_ = std::max((kLineWidth - LabelsWidth()) / std::max(column.Width + 2, 1), 1);
        RebuildColumns();
        return true;
    }

    // Several indicators: a block of the group heads and chosen columns under each unit's head.
    unitHeads_ = true;
    std::vector<qv::HeaderColumnItem> walk;
    int blockWidth = 0;
    int passed = 0;
    // Item 0 is already the row label. The count takes in value columns that were not chosen, so
    // the scan ends with the table's own columns.
    for (std::size_t i = 1; i < items.size() && passed < tableColumns_; ++i) {
        qv::HeaderColumnItem item = items[i];
        const bool value = item.IsValueColumn();
        const bool picked = value && std::find(chosenItems.begin(), chosenItems.end(), static_cast<int>(i)) !=
                                         chosenItems.end();
        if (value) ++passed;
        if (!IsHead(item) && !picked) continue;
        // Heads still at the end when an item of the same or a higher level arrives have no chosen
        // column under them and are dropped, so the walk keeps only groups with something to
        // print.
        while (!walk.empty() && IsHead(walk.back()) && qv::ItemLevel(walk.back()) >= qv::ItemLevel(item)) {
            walk.pop_back();
        }
        // A group closed with a single column takes it in before the next group starts.
        if (IsHead(item) && profile_.foldEveryGroup) FoldLastGroup(walk);
        if (picked) {
            item.Width = static_cast<std::int16_t>(std::min<int>(item.Width, currentWidth_));
            blockWidth += item.Width + 2;
        }
        walk.push_back(std::move(item));
    }
    while (!walk.empty() && IsHead(walk.back())) walk.pop_back();
    while (walk.size() >= 2 && IsHead(walk[walk.size() - 2]) &&
           qv::ItemLevel(walk[walk.size() - 2]) >= qv::ItemLevel(walk.back())) {
        walk.erase(walk.end() - 2);
    }
    FoldLastGroup(walk);
    // This level 1 head is the place where FillUnitPage writes the unit's name; the items under it
    // move down one level to make room.
    block_.push_back(GroupHead(items[0], "    "));
    for (qv::HeaderColumnItem& item : walk) {
        SetLevel(item, qv::ItemLevel(item) + 1);
        block_.push_back(std::move(item));
    }
    const int labels = LabelsWidth();
    // A block too wide for the line stretches it, so one unit still fits: labels 44 and block 180
    // give a line of 224 and 1 unit, while block 36 gives 156 / 36 = 4.
    const int line = std::max(labels + blockWidth, kLineWidth);
    unitsPerPage_ = std::max((line - labels) / std::max(blockWidth, 1), 1);
    RebuildColumns();
    return true;
}

int WorksheetLayout::UnitPages() const {
    const int slots = source_ != nullptr ? source_->Slots() : 0;
    // 31 slots at 13 per page give 30 / 13 + 1 = 3 pages, and no slots still give 1. The divisor
    // is at least 1 wherever unitsPerPage_ is set.
    return std::max(slots - 1, 0) / unitsPerPage_ + 1;
}

int WorksheetLayout::ColumnsPerUnit() const {
    return static_cast<int>(std::count_if(block_.begin(), block_.end(), [](const auto& item) { return !IsHead(item); }));
}

int WorksheetLayout::LabelsWidth() const {
    int width = rowTextWidth_ + 4;
    // The second label can also be the head over a single indicator, which takes no width of its
    // own; only an 'L' column does.
    if (labels_.size() > 1 && labels_[1].Attrib == 'L') width += labels_[1].Width + 2;
    return width;
}

int WorksheetLayout::BlockWidth() const {
    int width = 0;
    for (const qv::HeaderColumnItem& item : block_) {
        if (!IsHead(item)) width += item.Width + 2;
    }
    return width;
}

bool WorksheetLayout::SetUnitsPerPage(int n) {
    // With 3 columns per unit, 32 units make 98 columns and are taken; 33 make 101 and are
    // refused.
    if (n < 1 || n * ColumnsPerUnit() + 2 > kMostPageColumns) return false;
    unitsPerPage_ = n;
    return true;
}

void WorksheetLayout::UnitsPerPageFromWidths() {
    unitsPerPage_ = std::max((kLineWidth - LabelsWidth()) / std::max(BlockWidth(), 1), 1);
}

void WorksheetLayout::ApplyCurrentWidth() {
    for (qv::HeaderColumnItem& item : block_) {
        if (!IsHead(item)) item.Width = static_cast<std::int16_t>(currentWidth_);
    }
}

// Changes only the number, as Narrow does; ApplyCurrentWidth carries it into the block.
bool WorksheetLayout::Widen() {
    if (currentWidth_ >= kWidest) return false;
    currentWidth_ += 2;
    return true;
}

bool WorksheetLayout::Narrow() {
    if (currentWidth_ <= smallestWidth_) return false;
    // Never below the widest total, which would then print as "'".
    currentWidth_ = std::max(currentWidth_ - 2, smallestWidth_);
    return true;
}

std::vector<qv::HeaderColumnItem> WorksheetLayout::EditableHeader(const std::string& gbHead) const {
    std::vector<qv::HeaderColumnItem> items = labels_;
    items.insert(items.end(), block_.begin(), block_.end());
    // The block's first item is the unit's head with several indicators, and the column itself
    // with one. Without a block this index would lie past the end.
    if (!block_.empty()) items[labels_.size()].Caption = gbHead;
    return items;
}

bool WorksheetLayout::TakeEditedHeader(std::span<const qv::HeaderColumnItem> items) {
    std::size_t split = 0;
    while (split < items.size() && !(unitHeads_ ? IsHead(items[split]) : items[split].IsValueColumn())) ++split;
    if (split == 0 || split >= items.size()) return false;
    labels_.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(split));
    block_.assign(items.begin() + static_cast<std::ptrdiff_t>(split), items.end());
    // An edited width of 0 or less keeps the earlier row label width.
    if (labels_[0].Width > 0) rowTextWidth_ = labels_[0].Width;
    // The edit may have changed widths, so the count is worked out afresh and replaces one taken
    // by SetUnitsPerPage.
    UnitsPerPageFromWidths();
    return true;
}

// Places every block with blank captions, so that FillUnitPage can overwrite them without
// resizing. Data items among the labels get value cells too, which FillUnitPage skips through
// labelData.
void WorksheetLayout::RebuildColumns() {
    columns_ = labels_;
    std::vector<qv::HeaderColumnItem> blank = block_;
    for (qv::HeaderColumnItem& item : blank) item.Caption = kBlank;
    for (int k = 0; k < unitsPerPage_; ++k) columns_.insert(columns_.end(), blank.begin(), blank.end());
    int data = 0;
    for (const qv::HeaderColumnItem& item : columns_) data += TakesField(item.Attrib) ? 1 : 0;
    values_.assign(static_cast<std::size_t>(tableRows_), std::vector<double>(static_cast<std::size_t>(data), 0.0));
}

bool WorksheetLayout::FillUnitPage(int u) {
    const int perPage = unitsPerPage_;
    const int firstSlot = u * perPage;
    const int slots = source_ != nullptr ? source_->Slots() : 0;
    // The last page asks only for the slots that exist: with 31 slots and 13 per page, page 2
    // starts at 26 and loads 5. Loading comes before any change, so on false the columns and
    // values still hold the previous page.
    if (source_ != nullptr && !source_->LoadSlots(firstSlot, std::min(perPage, std::max(slots - firstSlot, 0)))) {
        return false;
    }

    int labelData = 0;
    for (const qv::HeaderColumnItem& item : labels_) labelData += TakesField(item.Attrib) ? 1 : 0;
    std::vector<int> blockData;  // the indicator behind each data item of the block
    for (const qv::HeaderColumnItem& item : block_) {
        if (TakesField(item.Attrib)) blockData.push_back(static_cast<int>(blockData.size()));
    }
    // Slots past the last are skipped below, so without this they would keep the previous page's
    // numbers.
    for (std::vector<double>& row : values_) std::fill(row.begin(), row.end(), 0.0);

    for (int k = 0; k < perPage; ++k) {
        const int slot = firstSlot + k;
        const bool present = slot < slots;
        std::vector<qv::HeaderColumnItem> group = block_;
        if (!group.empty()) {
            std::string head = present ? source_->SlotHead(slot) : kBlank;
            if (head.empty()) head = "    ";
            group[0].Caption = head;
        }
        if (!present) {
            for (qv::HeaderColumnItem& item : group) item.Caption = kBlank;
        }
        // Copying over the old block also clears the heads of an earlier page. With 2 labels and a
        // block of 3 items, unit 2 starts at column 2 + 2 x 3 = 8.
        std::copy(group.begin(), group.end(), columns_.begin() + static_cast<std::ptrdiff_t>(labels_.size() + k * group.size()));
        if (!present) continue;
        for (int r = 0; r < tableRows_; ++r) {
            std::vector<double>& row = values_[static_cast<std::size_t>(r)];
            for (int j : blockData) {
                const std::size_t at = static_cast<std::size_t>(labelData + k * static_cast<int>(blockData.size()) + j);
                // An edited block can hold more data items than there are indicators; the extra
                // ones stay 0.
                if (j >= IndicatorCount() || at >= row.size()) continue;
                // Cells are numbered row by row: row 2 of a table with 5 columns and indicator
                // column 3 give cell 13.
                const int cell = r * tableColumns_ + indicatorColumns_[static_cast<std::size_t>(j)];
                row[at] = source_->SlotValue(slot, cell);
            }
        }
    }
    return true;
}

}  // namespace orvenda
