#pragma once
// The simple tables of the current task, kept in its JSTJ folder: the directory BT.JBB (record n
// = table n's TableParamRecord) and per table n the files "<stem>.%03d": header, total rows,
// foot text, formulas as typed and compiled, the task list, the remapped formulas of a
// cross-task run, and one result per database the table was produced from. Here: the names,
// the definition/result split, what a table record says about scope and total rows, and which
// database names may give a result at all.

#include <string>
#include <string_view>
#include <vector>

#include "core/helpers/FileList.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

// The stems of table n's files.
inline constexpr std::string_view kSimpleHeaderStem = "JBBHBT";
inline constexpr std::string_view kSimpleTotalRowsStem = "JBBZBT";
inline constexpr std::string_view kSimpleFootTextStem = "JBBBDS";
inline constexpr std::string_view kSimpleFormulasStem = "JBBGET";
inline constexpr std::string_view kSimpleCompiledStem = "JBBGETJG";
inline constexpr std::string_view kSimpleTaskListStem = "JBBRWB";
inline constexpr std::string_view kSimpleRemappedStem = "JBBGET##";
// Work files of JSTJ: generation's (a work name ending so, when its records do not wait in
// memory), the editor's copy of a result, the editor's print copy.
inline constexpr std::string_view kSimpleWorkSuffix = ".JBDAT";
inline constexpr std::string_view kSimpleEditorCopy = "DAT.$$$";
inline constexpr std::string_view kSimplePrintCopy = "MMM.PRN";
// In the install root's TEMP folder: the clip files of the definition grid and of the editor's
// grid, and the work block of total rows (block kind 12).
inline constexpr std::string_view kSimpleDefinitionClipFile = "HXC.@@@";
inline constexpr std::string_view kSimpleEditorClipFile = "JBBJ.@@@";
inline constexpr std::string_view kTotalRowsWorkBlock = "LSWJ";

// The formula compiler's use code of simple tables' formulas and criteria.
inline constexpr int kSimpleFormulaUse = 20;

// Table n's file of `stem`: "JBBZBT.007".
std::string SimpleTableFileName(std::string_view stem, int table);

// Scope codes of simple tables (the table record's value A).
inline constexpr int kSimpleScopeSingle = 0;
inline constexpr int kSimpleScopeMonths = 1100;       // "跨月"
inline constexpr int kSimpleScopeYears = 20100;       // across the years of the set, annual task
inline constexpr int kSimpleScopeYearsPeriodic = 21100;
// The scope code as a run reads it: a stored 1000 is 1100.
int SimpleScopeCode(const TableParamRecord& record);
// Value B: 10000 several total rows (the rows of JBBZBT), anything below one implicit row.
inline constexpr int kSeveralTotalRows = 10000;
inline bool HasSeveralTotalRows(const TableParamRecord& record) { return record.ValueB >= kSeveralTotalRows; }

// The table's caption: the subtitle when it is not empty, else the main title, its period
// macros expanded for the current task.
std::string SimpleTableCaption(const TableParamRecord& record);

// The name of the result of table n from database `database` (a name of DATA, with or without
// its extension): its stem and ".%03d". Empty when the database's name cannot name a result:
// a stem beginning with a definition prefix would overwrite the table's own files, and a name
// that fails the outside-name check could leave JSTJ.
std::string SimpleResultName(std::string_view database, int table);

// Table n's results in JSTJ, by name; the definition files beside them left out.
std::vector<FileFindRecord> ListSimpleResults(int table);

}  // namespace qv
