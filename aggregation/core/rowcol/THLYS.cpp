/*
 * Passes the two steps of a command, prepare and then execute, to one THLYS object, which carries
 * the prepared command between them.
 */
#include "aggregation/core/rowcol/THLYS.h"

namespace qv::sumbrant {

int PrepareAggRowColOperation(THLYS& thlys, std::string& command, std::string& out, int columns, int rows, int mode) {
    return thlys.PrepareOperation(command, out, columns, rows, mode) ? 1 : 0;
}

int ExecuteAggRowColOperation(THLYS& thlys, std::span<double* const> rows, std::span<const std::int8_t> columnDecimals,
                              std::span<const std::int8_t> rowDecimals) {
    // The base takes row decimals first; both spans share a type, so a swap would still compile.
    return thlys.ExecuteOperation(rows, rowDecimals, columnDecimals);
}

}  // namespace qv::sumbrant
