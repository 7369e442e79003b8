#pragma once
// Value files: record files of 8-byte doubles holding the cells of estimation tables (one record
// per row) or the aggregation data written for the aggregation program (one record per unit,
// every row's cells one after the other). User integers 2 and 3 hold the rows and columns.

#include <string_view>

namespace qv {

class r_open;

inline constexpr int kValueFileEstimation = 30;
inline constexpr int kValueFileAggregation = 40;
inline constexpr int kValueRowsUserInt = 2;
inline constexpr int kValueColumnsUserInt = 3;

// What a value file's header says of its records: one judgement for the fit and the readers.
// Shaped: rows and columns positive and giving its record length (rows x columns cells a record
// for kind 40, columns cells for kind 30), its records plain. Empty: no records and no shape
// yet, nothing to lose. Damaged: anything else (flagged records, a shape that is not its record
// length, records of no shape): nothing is read from it or written over it.
struct ValueFileShape {
    enum class State { Shaped, Empty, Damaged };
    State Is = State::Damaged;
    int Rows = 0;
    int Columns = 0;
};
// `file` is open (the store has judged its signature and descriptors); Damaged when it is not.
ValueFileShape JudgeValueFileHeader(int kind, const r_open& file);

// Makes the value file `name` in `folder` match the wanted shape: rows x columns, and
// `recordCount` records for kind 40 (rows records otherwise). A missing or Empty file becomes
// zero records of the new shape; a file of another shape keeps every cell that lies in both
// shapes, the rest zero. When a cell or record that the new shape has no room for holds a
// figure, the person is asked first ("(<file>)中有表格以外的数据,调整后将丢失,继续吗?"); No
// leaves the file as it was. The file is rewritten beside itself and replaced only when whole.
// 1, or 0 after a message (no rows: "没有纵表头"; no columns, tested first: "没有横表头"; a file
// that is there but damaged, its header refused or judged Damaged or cut short of its records:
// "(<file>)文件的结构不对"; one whose header or records did not read: "<file>读文件错!"; one that
// cannot be opened for writing or written: "<file>写文件错!", or "<file>正被其它程序使用,不能打开!"
// when another program holds it, as its save or delete does in its commit) or after the person's
// No; the file is as it was then. A run fitting a work copy of its own gives the file it stands
// for as `shownAs`, which the messages name in place of the work file.
int FitValueFile(int kind, int rows, int columns, int recordCount, std::string_view name, std::string_view folder,
                 std::string_view shownAs = {});

}  // namespace qv
