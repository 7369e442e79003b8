#pragma once
// What the estimation manager lists, without its widgets: the lines of the table directory, the
// results common to the marked tables, the period's databases, the aggregation tasks of the
// same period type with Sumbrant's current one, and an aggregation task's tables. Damaged
// files list what can be read; nothing here reads outside a record.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/helpers/FileList.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

// The result and database lists take at most this many files.
inline constexpr std::size_t kMostManagerFiles = 100;
// The aggregation tasks kept for the transfer tab.
inline constexpr std::size_t kMostAggregationTasks = 300;

// " %03d.%s %s" (number, report number, title) or " %03d.%s" without a report number; the
// title is the subtitle when it holds more than blanks, else the main title, its macros
// expanded. A record without structure is the empty slot " %03d.".
std::string EstimationTableLine(int n, const TableParamRecord& record, std::string_view yearText, int period);

// The records of a table directory (BT.CSB, BT.JBB, ...) in `folder`; a record that cannot be
// read is an empty slot; empty when there is no directory. `unread`, when given, is set when the
// directory is there but did not read whole.
std::vector<TableParamRecord> ReadTableDirectory(std::string_view name, std::string_view folder, bool* unread = nullptr);
// As ReadTableDirectory; nullopt after naming the directory when it is there and did not read
// whole (an unread record would pass for an empty slot): as damaged for a header the store
// refuses or a file cut short of the records it counts, else as a read that failed.
std::optional<std::vector<TableParamRecord>> ReadTableDirectoryOrSay(std::string_view name, std::string_view folder);
// Record n of such a directory; all zeros when it cannot be read (`unread` set when it is there).
TableParamRecord ReadTableRecord(std::string_view name, std::string_view folder, int n, bool* unread = nullptr);
// As ReadTableRecord; nullopt after naming the directory (as ReadTableDirectoryOrSay words it)
// when it is there and record n did not read (a blank record would pass for a table not yet
// defined).
std::optional<TableParamRecord> ReadTableRecordOrSay(std::string_view name, std::string_view folder, int n);

// The records of BT.CSB in the current task's ANAL (a record that cannot be read is an empty
// slot); empty when there is no directory.
std::vector<TableParamRecord> ReadEstimationDirectory(bool* unread = nullptr);
// Record n of BT.CSB; all zeros when it cannot be read.
TableParamRecord ReadEstimationRecord(int n, bool* unread = nullptr);
// As ReadTableDirectoryOrSay and ReadTableRecordOrSay for BT.CSB.
std::optional<std::vector<TableParamRecord>> ReadEstimationDirectoryOrSay();
std::optional<TableParamRecord> ReadEstimationRecordOrSay(int n);

// The results of `table` ("*.%03d" without the definition files, sorted by name, at most 100).
// With `alsoIn` the names whose stem has a result in every one of those tables too. nullopt, said
// naming the folder, when ANAL did not list.
std::optional<std::vector<FileFindRecord>> ListTableResults(int table, std::span<const int> alsoIn = {});

// The databases of the current period ("DATA\*.<yy><period letter>"), at most 100; nullopt, said
// naming DATA, when it did not list.
std::optional<std::vector<FileFindRecord>> ListPeriodDatabases();

// The aggregation tasks of CONFIG.QVH whose period type is `periodKind` (records failing the
// task check are left out by the list reader), at most 300; `current` is the index of Sumbrant's
// current task among them, else 0.
struct AggregationTaskChoice {
    std::vector<TaskRecord> Tasks;
    int Current = 0;
};
AggregationTaskChoice ListAggregationTasks(char periodKind);

// The lines of an aggregation task's BT.HZB made as EstimationTableLine with the task's year;
// empty when it has none or cannot be read.
std::vector<std::string> AggregationTableLines(const TaskRecord& task, int period);

}  // namespace qv
