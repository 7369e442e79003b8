#pragma once
// Whether a table's header files hold enough items to show or compute the table.

namespace qv {

struct TableParamRecord;

// Table kinds.
inline constexpr int kTableKindBase = 10;
inline constexpr int kTableKindSimple = 20;
inline constexpr int kTableKindEstimation = 30;
inline constexpr int kTableKindBaseAlike = 60;  // read as a base table

// 1 when the table is defined and its header files in the current task hold enough items:
// base tables FHBHBT and FHBZBT (PARA) at least columns and rows items; simple tables
// JBBHBT.%03d (JSTJ) at least columns; estimation tables (ANAL) by their type letter. Any other
// kind: 1. A missing file counts as empty. Shows nothing.
int TableHeadersComplete(int kind, int table, const TableParamRecord& record);

// The same, saying a header file that is there and did not open or read, or is damaged, naming
// it: -1 then (not a table whose parameters are incomplete, which gives 0 and is said by the
// caller).
int TableHeadersCompleteOrSay(int kind, int table, const TableParamRecord& record);

}  // namespace qv
