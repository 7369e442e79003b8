#pragma once
// A simple table's total rows, JBBZBT.nnn in JSTJ: a record file of `TotalRowItem`s (HJH the
// row's name, NUM 1 = only the total line is listed, DEC the criterion as typed), at most 100.
// A table with one total row keeps no file: its row is "合    计", listing every unit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/blocks/ItemRecords.h"

namespace qv {

inline constexpr int kMaxTotalRows = 100;
// The widths the names and criteria are kept to (their fields less the terminating zero).
inline constexpr int kTotalRowNameWidth = 39;
inline constexpr int kTotalRowCriterionWidth = 199;
// Block kind of total rows in a block file's user integer 1.
inline constexpr int kTotalRowsBlockKind = 12;

// "合    计" (GB2312): the one row of a table without total rows of its own.
std::string ImplicitTotalRowName();
TotalRowItem ImplicitTotalRow();

// The rows of table n's JBBZBT (an empty list when there is none). Nothing, after
// "(%s)文件的结构不对", when the file holds records of another length or more rows than a
// table may have, or cannot be read whole.
std::optional<std::vector<TotalRowItem>> ReadTotalRows(int table);
std::optional<std::vector<TotalRowItem>> ReadTotalRowFile(std::string_view name, std::string_view folder);

// Writes the rows into `name` of `folder` as a whole file (the old one stays when a write
// fails), with the fields HJH, NUM and DEC; no rows delete the file. A block (TEMP\LSWJ) carries
// `blockKind` in user integer 1 and 1 in user integer 2. False after the disk message.
bool WriteTotalRowFile(std::string_view name, std::string_view folder, const std::vector<TotalRowItem>& rows,
                       int blockKind = 0);

}  // namespace qv
