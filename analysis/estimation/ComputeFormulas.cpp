/*
 * Formulas of one table are decoded once by Read and then run, line by line in file order, over
 * either a grid of rows or a single column of values. Each finite number is rounded and written
 * back before the next line is evaluated, so the order of the lines is part of the result. Read
 * must come first: it replaces the lines, drops the column binding and sets the flags that tell an
 * absent file from an unreadable or cut one.
 */
#include "analysis/estimation/ComputeFormulas.h"

#include <algorithm>
#include <cmath>

#include "analysis/estimation/EstimationTables.h"
#include "core/context/TaskContext.h"
#include "core/formula/RuleFile.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/FieldValue.h"
#include "core/messages/PageMessages.h"

namespace qv {

std::string ComputeFormulas::FileOf(int table) {
    return JoinPath(EstimationFileName("CSBCMPJG", table), qv::Context().AnalFolder);
}

bool ComputeFormulas::Read(int table) {
    lines_.clear();
    // Zero makes the next ComputeColumn bind again; a length kept from the former table could
    // match and leave the new lines unbound.
    columnLength_ = 0;
    table_ = table;
    const FormulaLineContent content =
        ReadFormulaLineFile(EstimationFileName("CSBCMPJG", table), qv::Context().AnalFolder);
    found_ = content.State != RuleFileState::Missing;
    // Every line is written with its line break: a last one without it was cut.
    cut_ = content.State == RuleFileState::Read && !content.Ended;
    read_ = content.State == RuleFileState::Read && !cut_;
    if (!read_) return false;
    for (const std::string& text : content.Lines) {
        if (text.empty()) continue;
        Line& line = lines_.emplace_back();
        line.Program.Decode(text, FormulaDialect::Cells);
        const auto& code = line.Program.Instructions();
        // Worked out once here because the compute methods ask for it whenever a line returns no
        // number, which may be once per record.
        line.Exchanges = std::any_of(code.begin(), code.end(),
                                     [](const FormulaInstruction& in) { return in.Op == FormulaOp::Exchange; });
    }
    return true;
}

bool ComputeFormulas::SayUnread() const {
    if (!Unread()) return false;
    if (cut_) {
        ShowFileStructureFault(FileOf(table_));
    } else {
        ShowFileReadFault(FileOf(table_));
    }
    return true;
}

void ComputeFormulas::ComputeRows(BdsQz& evaluator, std::span<double* const> rows, int columns,
                                  const std::function<int(int, int)>& decimals) const {
    FormulaResult result;
    for (const Line& line : lines_) {
        if (evaluator.EvaluateOnRowArrays(line.Program, rows, result, columns) == 1) {
            if (!std::isfinite(result.Number)) continue;
            // Targets count from 1 and the arrays from 0: Target 3 with TargetColumn 2 is
            // rows[2][1].
            const int r = result.Target - 1;
            const int c = result.TargetColumn - 1;
            rows[static_cast<std::size_t>(r)][c] = RoundToDecimals(result.Number, decimals(r, c));
        } else if (line.Exchanges) {
            for (std::size_t r = 0; r < rows.size(); ++r) {
                for (int c = 0; c < columns; ++c) {
                    rows[r][c] = RoundToDecimals(rows[r][c], decimals(static_cast<int>(r), c));
                }
            }
        }
    }
}

void ComputeFormulas::BindColumn(std::size_t length) const {
    for (const Line& line : lines_) line.Column.Bind(line.Program, length, 1);
    columnLength_ = length;
}

void ComputeFormulas::ComputeColumn(BdsQz& evaluator, std::span<double> values, std::span<const int> decimals) const {
    // A value without an entry is rounded to 0 decimals: with two entries, the value at index 2
    // becomes a whole number.
    const auto decimalsOf = [&](std::size_t k) { return k < decimals.size() ? decimals[k] : 0; };
    // A binding holds for one length, so it is redone when the length differs from the last one
    // bound.
    if (columnLength_ != values.size()) BindColumn(values.size());
    FormulaResult result;
    for (const Line& line : lines_) {
        if (line.Column.Fits(values)) {
            // The steps give what the evaluator gives for this line on a column this long.
            const double number = line.Column.Evaluate(values);
            // Evaluate returns the number without storing it; NaN or infinity leaves the old value
            // in place.
            if (std::isfinite(number)) values[line.Column.Target()] = RoundToDecimals(number, decimalsOf(line.Column.Target()));
            continue;
        }
        if (evaluator.EvaluateOnMatrix(line.Program, values, result, 1) == 1) {
            if (!std::isfinite(result.Number)) continue;
            const std::size_t k = static_cast<std::size_t>(result.Target - 1);
            values[k] = RoundToDecimals(result.Number, decimalsOf(k));
        } else if (line.Exchanges) {
            for (std::size_t k = 0; k < values.size(); ++k) values[k] = RoundToDecimals(values[k], decimalsOf(k));
        }
    }
}

}  // namespace qv
