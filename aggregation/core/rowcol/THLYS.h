#pragma once
// sumbrant::THLYS: the row and column commands of the aggregation program's table editors and
// the audit and compute rules of its single tables. The command language of the per-unit
// editors' THLYS in its aggregation dialect: comparisons (= <> > < >= <=), "?" for the current
// period, audit rules (mode 1) that name the first column or row where they fail, and no sort
// commands.

#include <cstdint>
#include <span>
#include <string>

#include "core/rowcol/THLYS.h"

namespace qv::sumbrant {

class THLYS : public qv::THLYS {
public:
    THLYS() : qv::THLYS(RowColDialect::Aggregation) {}
};

// Checks `command` (upper-cased in place) against a grid of `rows` x `columns` and compiles it
// into `out`; mode 1 for audit rules, 2 for commands typed in an editor (MH and ML rank). 1, or 0
// with the error code set (0 itself for a malformed head or list): the caller shows "命令错".
int PrepareAggRowColOperation(THLYS& thlys, std::string& command, std::string& out, int columns, int rows, int mode);

// Runs the prepared command over `rows` (row r's doubles at rows[r - 1], columns from 1), storing
// results rounded to the larger of the cell's column and row decimals (one byte each; an empty
// span gives none). 0 when it was done or held everywhere; an audit rule that fails gives the
// first listed column (H) or row (L), or 1 for a cell (D); 1 after a rank; -1, nothing changed,
// when the arrays are not the prepared grid's.
int ExecuteAggRowColOperation(THLYS& thlys, std::span<double* const> rows, std::span<const std::int8_t> columnDecimals,
                              std::span<const std::int8_t> rowDecimals);

}  // namespace qv::sumbrant
