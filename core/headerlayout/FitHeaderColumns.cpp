/*
 * Reads a header file record by record into a flat list of grid columns, then shares the width of
 * one line among them. The reading loop filters and counts in the same pass, so the limit on data
 * columns also decides where reading stops. A second pass gathers the widest label, row-number and
 * data widths, and a last pass writes the fitted widths back into the kept items.
 */
#include "core/headerlayout/FitHeaderColumns.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "core/headerlayout/HeaderMarks.h"
#include "core/store/r_open.h"

namespace qv {
namespace {

constexpr int kWidestData = 16;
constexpr int kWidestLabel = 36;
constexpr int kNarrowestRowNumber = 4;

void DropMark(std::string& caption, char mark) {
    if (StartsWith(caption, mark)) caption.erase(0, 1);
}

}  // namespace

int FitHeaderColumns(std::string_view name, std::string_view folder, std::vector<HeaderColumnItem>& items,
                     int mostDataColumns, int& fitted, int lineWidth) {
    items.clear();
    fitted = 0;
    r_open file;
    const int opened = file.Open(name, folder, kAccessRead);
    // A missing file passes this test and ends as 0 items, while other open failures give -1, so
    // the caller can tell them apart.
    if (opened <= 0 && opened != -ENOENT) return -1;
    // A header counting records it does not hold is cut short or damaged: never a missing one.
    if (file.IsOpen() && !file.HoldsItsRecords()) return -1;
    if (!file.IsOpen() || file.RecordLength() != kHeaderColumnItemLength) return 0;
    const std::int32_t records = file.RecordCount();
    std::array<std::uint8_t, kHeaderColumnItemLength> bytes;
    int data = 0;
    for (std::int32_t n = 1; n <= records && (mostDataColumns <= 0 || data < mostDataColumns); ++n) {
        if (file.ReadRecord(n, bytes.data()) != kHeaderColumnItemLength) {
            items.clear();
            return -1;
        }
        HeaderColumnItem item = HeaderColumnItem::Decode(bytes.data());
        if (item.Attrib == 'X') continue;
        if (StartsWith(item.Caption, kBlockMark)) {
            // Only the first item survives a block mark, and the marked item itself is dropped
            // too. W, L, F, #W, L, F ends as W, L, F: the second L is taken again because the list
            // is back to one item.
            items.resize(std::min<std::size_t>(items.size(), 1));
            data = 0;
            continue;
        }
        const bool label = item.Attrib == 'W' || item.Attrib == 'L';
        // Labels count only among the first two items, so the repeated labels of later pages are
        // skipped and their columns join one run.
        if (label && items.size() >= 2) continue;
        DropMark(item.Caption, kPageMark);
        DropMark(item.Caption, kBlockMark);
        if (IsDataColumn(item.Attrib)) ++data;
        items.push_back(std::move(item));
    }

    int dataWidth = 0;
    int labelWidth = 0;
    int rowNumberWidth = 0;
    bool valueColumns = false;
    for (const HeaderColumnItem& item : items) {
        if (item.IsValueColumn()) {
            valueColumns = true;
            dataWidth = std::max(dataWidth, std::min<int>(item.Width, kWidestData));
        } else if (item.Attrib == 'W') {
            labelWidth = std::max<int>(labelWidth, item.Width);
        } else if (item.Attrib == 'L') {
            rowNumberWidth = std::max<int>(rowNumberWidth, item.Width);
        }
    }
    // The cap holds for the width read from the file only; the spare room added further down may
    // widen the label beyond it.
    labelWidth = std::min(labelWidth, kWidestLabel);
    if (rowNumberWidth >= 1 && rowNumberWidth < kNarrowestRowNumber) rowNumberWidth = kNarrowestRowNumber;
    const int kept = static_cast<int>(items.size());
    if (items.empty() || items.front().Attrib != 'W' || !valueColumns) return kept;
    if (mostDataColumns == 1) dataWidth = kWidestData;
    // Columns of no width fit nowhere: damaged files leave the widths as they are.
    if (dataWidth <= 0) return kept;

    // With a line of 80, label 20, row number 4 and data 12, room is 56: 4 columns fit and the
    // label takes the spare 8, giving 28. If only 3 columns are asked for, the label also takes
    // the fourth one's 12, giving 40, and 40 + 4 + 36 fills the line again.
    const int room = std::max(0, lineWidth - labelWidth - rowNumberWidth);
    fitted = room / dataWidth;
    labelWidth += room % dataWidth;
    if (mostDataColumns > 0 && fitted > mostDataColumns) {
        labelWidth += dataWidth * (fitted - mostDataColumns);
        fitted = mostDataColumns;
    }
    for (HeaderColumnItem& item : items) {
        DropMark(item.Caption, kCriterionMark);
        if (item.Attrib == 'W') item.Width = static_cast<std::int16_t>(std::min(labelWidth, 32767));
        if (item.Attrib == 'L') item.Width = static_cast<std::int16_t>(rowNumberWidth);
        if (item.IsValueColumn()) item.Width = static_cast<std::int16_t>(dataWidth);
    }
    return kept;
}

}  // namespace qv
