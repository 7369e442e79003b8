#pragma once
// The columns and rows of a worksheet: one table with a group of columns per unit, the groups
// side by side after the row labels. Built from the table's printed column items, its row items
// and the chosen indicators; a unit page is filled from the unit-column source just before it
// is drawn. The two programs' worksheets differ by a profile (row labels, first width, the head
// over one indicator) and by their source. No window code.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"

#include "printing/unitcolumns/UnitColumnSource.h"

namespace orvenda {

// What differs between the programs' worksheets.
struct WorksheetProfile {
    // The row-label column is at least this wide.
    int rowLabelMinimum = 40;
    // The data width starts as the natural width kept within this .. 18.
    int narrowest = 10;
    // The natural width is made even.
    bool evenNaturalWidth = false;
    // The head over one indicator's unit columns: false, the item's text after its group heads
    // one level up each, or the item's text alone when the whole passes 40 characters; true,
    // every group head met walking back, ending at an item of level 1 or before a head that
    // would pass 40 characters, keeping what was joined.
    bool headOverEveryGroup = false;
    // With several indicators a group head left with a single column takes it in as soon as
    // the next group starts, not only at the end.
    bool foldEveryGroup = false;
};

// Per-unit worksheets: row labels of 40, widths from 10, the total first.
inline constexpr WorksheetProfile kUnitWorksheet{};
// Aggregation worksheets: row labels of 20, widths from 8.
inline constexpr WorksheetProfile kAggWorksheet{20, 8, true, true, true};

class WorksheetLayout {
public:
    // Characters of a printed line, and the limits of the data column widths.
    static constexpr int kLineWidth = 200;
    static constexpr int kWidestAtFirst = 18;
    static constexpr int kWidest = 30;
    // A unit page holds at most this many columns (units x columns per unit + 2).
    static constexpr int kMostPageColumns = 100;

    explicit WorksheetLayout(WorksheetProfile profile = kUnitWorksheet) : profile_(profile) {}

    // `items`: the table's column items as fitted for printing; `rows` its vertical header;
    // `indicators` positions in the chooser's list (from 1); `source` the unit columns, which
    // must live while pages are filled. The arrays are copied where kept. False when the source
    // could not be read to measure the values: nothing is to be shown.
    [[nodiscard]] bool Build(const qv::TableParamRecord& record, std::span<const qv::HeaderColumnItem> items,
               std::vector<qv::HeaderRowItem> rows, std::span<const int> indicators, qv::UnitColumnSource& source);

    int UnitsPerPage() const { return unitsPerPage_; }
    int UnitPages() const;
    int IndicatorCount() const { return static_cast<int>(indicatorColumns_.size()); }
    // Non-head items of a unit block.
    int ColumnsPerUnit() const;
    int SmallestWidth() const { return smallestWidth_; }
    int CurrentWidth() const { return currentWidth_; }

    // The page's rows ('#' rows turned to '@'), its columns (labels, then the unit blocks) and
    // the values of the unit page last filled: row r (from 0), unit slot k, indicator i at
    // [r][k x indicators + i].
    std::vector<qv::HeaderRowItem>& Rows() { return rows_; }
    std::vector<qv::HeaderColumnItem>& Columns() { return columns_; }
    const std::vector<qv::HeaderColumnItem>& Columns() const { return columns_; }
    const std::vector<std::vector<double>>& Values() const { return values_; }
    const std::vector<qv::HeaderColumnItem>& Labels() const { return labels_; }
    const std::vector<qv::HeaderColumnItem>& Block() const { return block_; }

    // 页单位数: taken when n x columns per unit + 2 is at most 100; false otherwise.
    bool SetUnitsPerPage(int n);
    // Units per page from the label and block widths: (200 - labels) / block, at least 1.
    void UnitsPerPageFromWidths();
    // Every non-head item of the block gets the current width.
    void ApplyCurrentWidth();
    // The current width grows by 2 below 30, or shrinks by 2 (not below the smallest width)
    // above the smallest width; false when it stays.
    bool Widen();
    bool Narrow();
    // The labels and one unit block for the header editor, the unit's head reading `gbHead`.
    std::vector<qv::HeaderColumnItem> EditableHeader(const std::string& gbHead) const;
    // Takes the edited header back: the items before the first group head (several
    // indicators) or before the first F or N column (one indicator) are the labels, the rest
    // the block. False, nothing changed, when the edit leaves no labels or no block.
    bool TakeEditedHeader(std::span<const qv::HeaderColumnItem> items);

    // Labels followed by units-per-page blank blocks, and value rows of zeros.
    void RebuildColumns();
    // Fills unit page u (from 0): the heads and the values of its slots, slots beyond the last
    // blank. The source reads only the page's records. False when they did not read: the page
    // is not to be drawn.
    [[nodiscard]] bool FillUnitPage(int u);

private:
    int LabelsWidth() const;
    int BlockWidth() const;

    std::vector<qv::HeaderRowItem> rows_;
    std::vector<qv::HeaderColumnItem> labels_;
    std::vector<qv::HeaderColumnItem> block_;
    std::vector<qv::HeaderColumnItem> columns_;
    std::vector<std::vector<double>> values_;
    std::vector<int> indicatorColumns_;  // the cell of each indicator within a table row
    WorksheetProfile profile_;
    qv::UnitColumnSource* source_ = nullptr;
    int tableRows_ = 0;
    int tableColumns_ = 0;
    int unitsPerPage_ = 1;
    int rowTextWidth_ = 40;
    int smallestWidth_ = 4;
    int currentWidth_ = 10;
    bool unitHeads_ = false;  // each unit's block starts with its own group head
};

}  // namespace orvenda
