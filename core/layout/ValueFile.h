#pragma once
// Value files: record files of 8-byte doubles holding the cells of estimation tables (one record
// per row) or the aggregation data written for the aggregation program (one record per unit,
// every row's cells one after the other). User integers 2 and 3 hold the rows and columns.

#include <string_view>

namespace qv {

inline constexpr int kValueFileEstimation = 30;
inline constexpr int kValueFileAggregation = 40;
inline constexpr int kValueRowsUserInt = 2;
inline constexpr int kValueColumnsUserInt = 3;

// Makes the value file `name` in `folder` match the wanted shape: rows x columns, and
// `recordCount` records for kind 40 (rows records otherwise). A missing, empty or shapeless file
// becomes zero records of the new shape; a file of another shape keeps every cell that lies in
// both shapes, the rest zero. The file is rewritten beside itself and replaced only when whole.
// 1, or 0 after a message (no rows: "没有纵表头"; no columns, tested first: "没有横表头"; a file
// that is there but damaged, its header refused or cut short of its records: "(<file>)文件的结构
// 不对"; one whose header or records did not read: "<file>读文件错!"; one that cannot be opened
// for writing or written: "<file>写文件错!"), the file as it was.
int FitValueFile(int kind, int rows, int columns, int recordCount, std::string_view name, std::string_view folder);

}  // namespace qv
