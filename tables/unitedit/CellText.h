#pragma once
// How the unit table editor writes a number into a cell: rounded as the record will store it,
// in fixed-point with the cell's decimals.

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"

namespace orvenda {

// A cell shows the decimals its field keeps, at most.
inline constexpr int kMaxCellDecimals = qv::kMaxValueDecimals;

inline std::string CellText(double value, int decimals) {
    char buffer[400];
    const int d = std::clamp(decimals, 0, kMaxCellDecimals);
    std::snprintf(buffer, sizeof buffer, "%.*f", d, qv::RoundToDecimals(value, d));
    return buffer;
}

}  // namespace orvenda
