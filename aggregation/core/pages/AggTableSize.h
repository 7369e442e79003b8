#pragma once
// How large an aggregation table's data may grow: a fixed table keeps a running unit's values in
// one record of rows x columns doubles (at most 65535 bytes: 8191 values), a floating table's
// record is 65 + 8 bytes a value (8183 values: the columns of an F table, the rows of a C table).

#include "core/layout/TableParamRecord.h"

namespace qv {

inline constexpr int kMostFixedTableValues = 8191;
inline constexpr int kMostFloatingRecordValues = 8183;

// 0 when the values of `record`'s rows and columns fit a record of its type, else the limit they
// pass, after a message that names it. Only aggregation tables (kind 40) are limited.
int RefuseOversizedAggTable(int kind, const TableParamRecord& record);

}  // namespace qv
