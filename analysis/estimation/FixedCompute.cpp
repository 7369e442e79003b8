/*
 * Runs compiled compute formulas one after another over cells in memory. The same evaluator serves
 * all lines, and each result goes straight into the caller's rows.
 */
#include "analysis/estimation/FixedCompute.h"

#include <cmath>

#include "core/evaluator/BdsQz.h"
#include "core/evaluator/FormulaProgram.h"
#include "core/evaluator/FormulaResult.h"
#include "core/layout/FieldValue.h"

namespace qv {

void ComputeFixedCells(std::span<const std::string> compiled, std::span<double* const> rows, int columns,
                       const std::function<int(int row, int column)>& decimals) {
    const int rowCount = static_cast<int>(rows.size());
    BdsQz evaluator;
    FormulaResult value;
    for (const std::string& line : compiled) {
        if (line.empty()) continue;
        FormulaProgram program;
        program.Decode(line, FormulaDialect::Cells);
        if (evaluator.EvaluateOnRowArrays(program, rows, value, columns) != 1) continue;
        // Targets count from 1, the arrays from 0: target (3, 2) is stored in rows[2][1]. A target
        // outside the rows or a value that is not finite is dropped.
        const int r = value.Target - 1;
        const int c = value.TargetColumn - 1;
        if (r < 0 || r >= rowCount || c < 0 || c >= columns || !std::isfinite(value.Number)) continue;
        rows[static_cast<std::size_t>(r)][c] = RoundToDecimals(value.Number, decimals(r, c));
    }
}

}  // namespace qv
