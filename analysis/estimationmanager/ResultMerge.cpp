/*
 * Adds the chosen results of one fixed table into a single grid and runs the table's compute
 * formulas over it. The type, the column headers, the row headers and the memory are checked in
 * that order, and the first check that fails returns with its own Stop value before a result is
 * read. The formulas are read only after the adding, so a stop at Unread or Damaged leaves Sum
 * filled but not computed. Callers have to look at Stopped before using Sum.
 */
#include "analysis/estimationmanager/ResultMerge.h"

#include <algorithm>
#include <new>

#include "analysis/estimation/ComputeFormulas.h"
#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimation/FixedCompute.h"
#include "core/context/TaskContext.h"
#include "core/defpages/HeaderFiles.h"
#include "core/formula/RuleFile.h"
#include "core/layout/HeaderItems.h"

namespace qv {

namespace {

constexpr int kMostMergeDecimals = 15;

// Decimals from the headers are brought into 0 to 15: -1 becomes 0 and 20 becomes 15.
int MergeDecimals(int decimals) { return std::clamp(decimals, 0, kMostMergeDecimals); }

}  // namespace

MergedResult MergeFixedResults(int table, const TableParamRecord& record, std::span<const std::string> names) {
    MergedResult merged;
    if (record.Type == 'F' || record.Type == 'C') {
        merged.Stopped = MergedResult::Stop::Floating;
        return merged;
    }
    const std::string& anal = Context().AnalFolder;
    const auto columnItems =
        ReadHeaderItems<HeaderColumnItem>(EstimationFileName("CSBHBT", table), anal, kHeaderColumnItemLength);
    const int columns = record.Columns;
    if (columnItems.empty() || columns < 1) {
        merged.Stopped = MergedResult::Stop::NoColumns;
        return merged;
    }
    const auto rowItems = ReadHeaderItems<HeaderRowItem>(EstimationFileName("CSBZBT", table), anal, kHeaderRowItemLength);
    const int rows = record.Rows;
    if (rowItems.empty() || rows < 1) {
        merged.Stopped = MergedResult::Stop::NoRows;
        return merged;
    }
    std::vector<int> columnDecimals;
    // Only value columns are counted, so entry c belongs to column c of Sum even when other header
    // items stand between them.
    for (const HeaderColumnItem& item : columnItems) {
        if (static_cast<int>(columnDecimals.size()) == columns) break;
        if (item.IsValueColumn()) columnDecimals.push_back(MergeDecimals(item.Decimals()));
    }
    std::vector<int> rowDecimals;
    for (const HeaderRowItem& item : rowItems) {
        if (!item.IsCaptionRow()) rowDecimals.push_back(MergeDecimals(item.Dec));
    }
    try {
        merged.Sum.Rows = rows;
        merged.Sum.Columns = columns;
        // Both factors are widened before they are multiplied, so the product is not formed in
        // int.
        merged.Sum.Values.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0);
    } catch (const std::bad_alloc&) {
        merged.Stopped = MergedResult::Stop::NoMemory;
        return merged;
    }

    for (const std::string& name : names) {
        const std::optional<FixedResult> result = ReadFixedResult(name, anal);
        if (!result) {
            merged.LeftOut.push_back(name);
            continue;
        }
        // Only the common part is added: a 10 by 5 result in an 8 by 6 table fills rows 0 to 7 and
        // columns 0 to 4.
        const int r = std::min(rows, result->Rows);
        const int c = std::min(columns, result->Columns);
        for (int i = 0; i < r; ++i) {
            for (int j = 0; j < c; ++j) merged.Sum.At(i, j) += result->At(i, j);
        }
    }

    const FormulaLineContent compute = ReadFormulaLineFile(EstimationFileName("CSBCMPJG", table), anal);
    // A sum left uncomputed for formulas that did not read would pass for a computed one; a last
    // line cut short (each is written with its line break) would compute something else.
    const bool cut = compute.State == RuleFileState::Read && !compute.Ended;
    if (compute.State == RuleFileState::Incomplete || cut) {
        merged.Stopped = cut ? MergedResult::Stop::Damaged : MergedResult::Stop::Unread;
        merged.UnreadFile = ComputeFormulas::FileOf(table);
        return merged;
    }
    if (compute.Lines.empty()) return merged;
    std::vector<double*> rowPointers;
    // The pointers lead into Sum itself, so the formulas work in place; Sum.Values must not be
    // resized while they are in use.
    for (int i = 0; i < rows; ++i) rowPointers.push_back(&merged.Sum.At(i, 0));
    const auto decimalsOf = [&](int r, int c) {
        // A row or column beyond the header items counts as 0 decimals, so the other side decides.
        const int dr = static_cast<std::size_t>(r) < rowDecimals.size() ? rowDecimals[static_cast<std::size_t>(r)] : 0;
        const int dc = static_cast<std::size_t>(c) < columnDecimals.size() ? columnDecimals[static_cast<std::size_t>(c)] : 0;
        return std::max(dr, dc);
    };
    ComputeFixedCells(compute.Lines, rowPointers, columns, decimalsOf);
    return merged;
}

}  // namespace qv
