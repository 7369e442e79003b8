#pragma once
// Carrying databases across a change of table definitions between two tasks of one period kind,
// without windows. Items (code fields, data rows and data columns of each table) are marked on
// the current task's definition; the field map numbers the fields of the marked layout (the
// code fields, then table after table, row after row, column after column, the cells) 1, 2, 3,
// ... skipping the marked ones, which get 0. 裁减 writes a database of the current task into the
// other task's layout through the map; 增加 writes one of the other task into the current
// layout. The database read is never changed; the new one replaces its target only when whole.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/store/RecordFileFormat.h"
#include "tables/unitdb/RuleStore.h"

namespace qv {

class BdsQz;
class Progress;

struct IndicatorTable {
    int Number = 0;  // record number in BT.FHB
    std::vector<std::uint8_t> RowMarks;     // one per data row: '*' marked, 0 not
    std::vector<std::uint8_t> ColumnMarks;  // one per data column
};

struct IndicatorMarks {
    std::vector<std::uint8_t> CodeMarks;  // one per code field
    std::vector<IndicatorTable> Tables;   // the defined tables in directory order
};

// Entries for the marked layout: one per code field, then rows x columns per table.
std::vector<std::int32_t> BuildFieldMap(const IndicatorMarks& marks);
// The fields the map leaves (its largest entry).
std::int32_t UnmarkedFieldCount(std::span<const std::int32_t> map);

// Copies one field's value: numbers between number fields (rounded to the target's decimals),
// texts between text fields (cut to the target on a character boundary); a number into a text
// field as the database text writes it, a text into a number field as the text import reads it.
// False when the value was not carried (the target left empty): a text that is no number or
// that the field cannot hold, a number wider than the text field, or fields of other types.
bool CopyFieldValue(const FieldDescriptor& from, std::span<const std::uint8_t> source, int targetIndex,
                    std::span<const FieldDescriptor> targetFields, std::span<std::uint8_t> target);

struct IndicatorCopy {
    std::vector<std::int32_t> Map;
    bool MarkedIsSource = true;        // 裁减; false for 增加 (the target is marked)
    int MarkedCodeFields = 0;
    std::vector<FieldDescriptor> Target;  // the target task's layout
    int TargetCodeFields = 0;
    TaskRecord SourceTask;   // its DATA holds the database read, its PARA the compute formulas
    TaskRecord TargetTask;   // its DATA receives the copy
    bool Recompute = false;  // 根据运算公式调整数据
    std::string Caption;     // the progress label's format with %s for the new name (GB2312)
};

enum class IndicatorCopyResult { Done, Skipped, Refused, Failed };

// Copies database `name` of the source task's DATA into the target's DATA under the same stem
// with the target year's digits and the current period's letter. Items whose value could not
// be carried for some unit are named in a message after the copy. A recompute whose result does
// not fit its field fails, naming the unit, the table, row and column: nothing is written; so
// does a unit that did not read (the database named). Skipped: it is not there, or the person did
// not want an existing target replaced. Refused after a message: it did not open or read, or is
// damaged (named), its field count is not what the marks assume, or the target is protected.
// The task context is as it was when this returns.
IndicatorCopyResult CopyDatabaseAcross(const IndicatorCopy& copy, std::string_view name, Progress& progress,
                                       std::string* newName = nullptr);

// The compiled compute formulas of the task the context's folders point at: every defined
// table's, then the inter-table ones.
RuleLoad LoadTaskComputeFormulas(RuleStore& store);

// A recomputed value that its field cannot hold.
struct UnfitResult {
    int Value = 0;      // the value number of the field (from 1, after the code fields)
    double Number = 0;  // the result
};

// Recomputes `record` (laid out by `fields`, `codeFields` code fields) with them, each formula
// seeing the values stored by the earlier ones; a formula that names another period is skipped.
// Stops at the first result its field cannot hold (a scaled field's range, a value that is no
// finite number): the field would keep its old figure while the unit is taken as recomputed.
[[nodiscard]] std::optional<UnfitResult> ApplyComputeFormulas(const RuleStore& store, BdsQz& evaluator,
                                                              std::span<std::uint8_t> record,
                                                              std::span<const FieldDescriptor> fields, int codeFields);

}  // namespace qv
