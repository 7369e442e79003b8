#pragma once
// The record layout of a task's enterprise databases: the code fields Z1 .. Zn of the code
// structure, then one value field per value row and value column of every defined base table,
// in BT.FHB order. Both functions read the current task's PARA folder.

#include <span>
#include <string_view>

#include "core/store/RecordFileFormat.h"

namespace qv {

class r_open;

// Modes of the layout functions.
inline constexpr int kLayoutWhole = 0;
inline constexpr int kLayoutCodeFieldsOnly = 1;

inline constexpr int kValueFieldWidth = 12;
// The most decimals a value field keeps (a double's significant digits); a header's row or
// column asking for more, or for fewer than none, is held to 0..15.
inline constexpr int kMaxValueDecimals = 15;

// User integers of a database.
inline constexpr int kDatabaseProtectedUserInt = 1;
inline constexpr int kDatabaseCodeFieldsUserInt = 2;

// The number of code fields an open database's user integer 2 holds; -1 when that cannot be a
// number of them (below 1, or past its fields): its header is damaged, and the caller says so
// naming the file (not as a layout that differs from the parameters).
int DatabaseCodeFields(const r_open& database);

// An upper bound of the descriptor count, for sizing the array BuildDatabaseFields fills: the
// code fields, plus rows x columns of every defined base table (mode kLayoutWhole). 0 after a
// message when the code structure or the base tables are missing, or DMJG.QVF or BT.FHB is
// there but did not read or is damaged (named). `taskLabel` (GB2312, such as "当前任务") names
// the task in the messages.
int CountDatabaseFields(int mode, std::string_view taskLabel);

// Fills `fields` with the layout's descriptors (positions from 1, back to back) and returns
// their number; 0 after a message when the parameters are missing or incomplete, or DMJG.QVF,
// BT.FHB or a table's header did not read or is damaged (named, nothing written). Never writes past `fields`: a layout that would not
// fit is refused like incomplete parameters. With `store`, writes each table's values A and B
// back into BT.FHB over its record's bytes as read, and the number of code fields as its user
// integer 2, through a work copy put in place whole (BT.FHB held from its read to that commit;
// held by another program, it is said in use and nothing is built).
int BuildDatabaseFields(int mode, std::span<FieldDescriptor> fields, bool store, std::string_view taskLabel);

}  // namespace qv
