#pragma once
// The estimation tables of the current task, kept in its ANAL folder: the directory BT.CSB
// (record n = table n's TableParamRecord), and per table n the files "<stem>.%03d": headers,
// foot text, formulas and criteria with their compiled forms, the task list CSBRWB and every
// result. Here: the names, the definition/result split, the scope code and criteria span of a
// table record, and the directory's upkeep when a table is saved or deleted.

#include <string>
#include <string_view>

#include "core/layout/TableParamRecord.h"

namespace qv {

// Table n's file of `stem`: "CSBHBT.007".
std::string EstimationFileName(std::string_view stem, int table);

// True for a definition or work file of a table ("CSBHBT.007", "CSBGETJG.003", "CSBSTT##.002"):
// the first six characters, in any case, are one of the seven definition prefixes. Every other
// file "*.%03d" of a table is one of its results.
bool IsEstimationDefinitionName(std::string_view name);

// Scope codes (the table record's value A).
inline constexpr int kScopeSingleTask = 0;
inline constexpr int kScopePeriods = 1000;
inline constexpr int kScopePeriodsMatched = 1100;
inline constexpr int kScopeSameYear = 10000;
inline constexpr int kScopeSameYearPeriodic = 11000;
inline constexpr int kScopeYears = 20000;
inline constexpr int kScopeYearsMatched = 20100;
inline constexpr int kScopeYearsPeriodic = 21000;
inline constexpr int kScopeYearsMatchedPeriodic = 21100;

inline int ScopeCode(const TableParamRecord& record) { return record.ValueA; }
// The code as the title page shows it: a stored value that is not one of the codes above is 0.
int KnownScopeCode(int stored);
// Whether the table needs CSBRWB (1000 and above), reads other tasks (10000 and above), and
// matches enterprises ("同户": the hundreds digit 1).
inline bool ScopeNeedsTaskList(int scope) { return scope >= kScopePeriods; }
inline bool ScopeAcrossTasks(int scope) { return scope >= kScopeSameYear; }
inline bool ScopeMatchesEnterprises(int scope) { return scope % 1000 == 100; }

// The criteria span of a table record (value B): U and V tables give the size of their widest
// '!' group; every other table 1, and so does a stored value below 1.
inline int CriteriaSpan(const TableParamRecord& record) { return record.ValueB < 1 ? 1 : record.ValueB; }

// The span as the title page computes it from table n's headers in ANAL: type U counts the
// valued rows of each '!' group of CSBZBT (a '!' after one leading '@' or '#' opens a group),
// type V the F and N columns of each '!' group of CSBHBT up to the first '#' column; the largest
// count, at least 1. Every other type: 1.
int ComputeCriteriaSpan(char typeLetter, int table);

// A table directory's upkeep, for any kind of table kept as "<directory> + files *.%03d" in one
// folder (BT.CSB in ANAL, BT.JBB in JSTJ): record n written, the directory created ("V1.0",
// type code 10, 185-byte records) with the first table and extended over undefined slots when n
// lies beyond its end; and table n deleted with every file "*.%03d" of the folder, its record
// taken out as RemoveTableFromDirectory does, all as one commit (RemoveTableWithFiles). False
// after "写文件错!" (or, for a delete, "读文件错!" when the folder did not list). `shown`, when
// given, is record n as a form showed it: one another program saved since is not written over
// (false after "(<path>)显示后已被其它程序改变,没有存盘").
bool WriteTableRecord(std::string_view directory, std::string_view folder, int table, const TableParamRecord& record,
                      const TableParamRecord* shown = nullptr);
bool DeleteTableWithFiles(std::string_view directory, std::string_view folder, int table);

// Writes table n's record into BT.CSB, creating the directory ("V1.0", type code 10, 185-byte
// records) with the first table and extending it when n lies beyond its end (the slots between
// stay undefined). False after "写文件错!" when it could not be written. `shown` as for
// WriteTableRecord.
bool WriteEstimationTable(int table, const TableParamRecord& record, const TableParamRecord* shown = nullptr);

// Deletes table n: every file "*.%03d" in ANAL (definitions and results) and its record. The
// last record goes with the undefined slots before it; one in the middle is zeroed, so the later
// tables keep their numbers; a directory left with no record is deleted. False after "写文件错!"
// when the directory could not be rewritten.
bool DeleteEstimationTable(int table);

}  // namespace qv
