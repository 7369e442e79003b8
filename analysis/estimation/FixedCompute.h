#pragma once
// The compute formulas of a fixed estimation table (CSBCMPJG.nnn, one compiled formula a line)
// run over cells held in memory: by the editor's 运算 and the merge of results.

#include <functional>
#include <span>
#include <string>

namespace qv {

// Runs the lines in order over `rows` (each `columns` values). A line that evaluates stores its
// value in its target cell (r, c from 0), rounded to decimals(r, c), at once, so later lines
// read it; a line that does not evaluate (empty, a cell outside the rows) or gives a value that
// is not finite changes nothing; an exchange line swaps its two cells.
void ComputeFixedCells(std::span<const std::string> compiled, std::span<double* const> rows, int columns,
                       const std::function<int(int row, int column)>& decimals);

}  // namespace qv
