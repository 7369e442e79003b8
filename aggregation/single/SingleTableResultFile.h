#pragma once
// A saved result of a single table (result name + the table's extension): one field per value
// column of the horizontal header, in header order, packed from byte 1: 'C' text of the
// column's width + 1, 'F' and 'N' doubles with the column's decimals, 'V' (and in a floating
// table 'L') 32-bit integers. User integer 2 is the rows (0 for a floating table made by a
// merge), 3 the columns. A fixed table's result holds one record per data row.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"

namespace qv {
class r_open;
}

namespace qv::sumbrant {

inline constexpr int kResultRowsUserInt = 2;
inline constexpr int kResultColumnsUserInt = 3;

// The fields of a result of a table with this header; empty when the header has no value
// column or the record would pass the record file's limit.
std::vector<FieldDescriptor> SingleResultFields(std::span<const HeaderColumnItem> header, bool floating);

// Creates result `fileName` in `folder` for the table of `record` and `header`: a fixed table's
// with one empty record per data row, a floating table's empty (`mergedRows` tells a merge's
// user integer 2: 0). Written under a work name and moved over an old result only when whole.
// False when the header gives no fields or a write failed.
bool CreateSingleResult(std::string_view folder, std::string_view fileName, std::span<const HeaderColumnItem> header,
                        const TableParamRecord& record);

// The fields of open result `file`: its descriptors, or, in a file without them,
// `plainColumns` doubles. nullopt when the descriptors do not read (`unread`, when given, set) or
// one lies outside the record.
std::optional<std::vector<FieldDescriptor>> ResultFileFields(r_open& file, int plainColumns, bool* unread = nullptr);

// The fields of a result file: its descriptors, or, in a file without them, record length / 8
// doubles. nullopt when it cannot be opened, or a descriptor lies outside the record.
std::optional<std::vector<FieldDescriptor>> ReadSingleResultFields(std::string_view fileName, std::string_view folder);

}  // namespace qv::sumbrant
