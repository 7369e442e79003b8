/*
 * Reads numbered table directories and builds the lists a user picks from: table lines, result
 * files, period databases and aggregation tasks. Two internal readers, one for a whole directory
 * and one for a single record, note the first fault they meet in a DirectoryState. The public
 * functions turn that state either into a flag for the caller or into a message and an empty
 * optional. A missing directory is not a fault and reads as empty. The estimation variants look in
 * the current task's analysis folder, so the context must be set before they are called.
 */
#include "analysis/estimationmanager/ManagerLists.h"

#include <algorithm>
#include <cerrno>

#include "analysis/estimation/EstimationTables.h"
#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/PageMessages.h"
#include "core/layout/TitleMacros.h"
#include "core/picklists/FilePickList.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"

namespace qv {

namespace {

// How a directory read: whole (or missing), a read that failed, or damaged (a header the store
// refuses, or cut short of the records it counts).
enum class DirectoryState { Whole, Unread, Damaged };

// The first fault wins: once a directory is marked Damaged, a later record that fails as Unread
// doesn't change which message is shown.
void Mark(DirectoryState* state, DirectoryState now) {
    if (state != nullptr && *state == DirectoryState::Whole) *state = now;
}

// Opens a directory to read; false when it did not open, `state` set unless it is missing.
bool OpenDirectory(r_open& directory, std::string_view name, std::string_view folder, DirectoryState* state) {
    const int opened = directory.Open(name, folder, kAccessRead);
    if (opened > 0) return true;
    // Open gives 0 for a header it refuses and a negative error code for a failed read; -ENOENT
    // alone leaves the state untouched.
    if (opened != -ENOENT) Mark(state, opened == 0 ? DirectoryState::Damaged : DirectoryState::Unread);
    return false;
}

// A record of an open directory that did not read: cut short, or a read that failed.
DirectoryState RecordFault(const r_open& directory) {
    return directory.HoldsItsRecords() ? DirectoryState::Unread : DirectoryState::Damaged;
}

// Goes on after a record that fails, so the caller gets as many entries as the directory counts,
// with the fault in the state.
std::vector<TableParamRecord> ReadDirectoryRecords(std::string_view name, std::string_view folder, DirectoryState* state) {
    std::vector<TableParamRecord> records;
    r_open directory;
    if (!OpenDirectory(directory, name, folder, state)) return records;
    const int count = std::max(directory.RecordCount(), 0);
    for (int n = 1; n <= count; ++n) {
        TableParamRecord record;
        if (ReadTableParams(directory, n, record) == 0) {
            // A blank record takes the failed one's place, because position stands for table
            // number: if record 2 of 3 fails, table 3 must still be at index 2.
            record = {};
            Mark(state, RecordFault(directory));
        }
        records.push_back(std::move(record));
    }
    return records;
}

TableParamRecord ReadDirectoryRecord(std::string_view name, std::string_view folder, int n, DirectoryState* state) {
    TableParamRecord record;
    r_open directory;
    // A number below 1 returns before the directory is opened, so it gives a blank record and no
    // fault.
    if (n < 1 || !OpenDirectory(directory, name, folder, state)) return {};
    if (ReadTableParams(directory, n, record) == 0) {
        // Asking past the end is not a fault: with 5 records, number 7 gives a blank record and
        // the state stays Whole.
        if (n <= directory.RecordCount()) Mark(state, RecordFault(directory));
        return {};
    }
    return record;
}

// Names the directory as damaged or unread; false for one that read whole.
bool SayDirectoryFault(DirectoryState state, std::string_view name, std::string_view folder) {
    if (state == DirectoryState::Whole) return false;
    const std::string path = std::string(folder) + std::string(name);
    if (state == DirectoryState::Damaged) {
        ShowFileStructureFault(path);
    } else {
        ShowFileReadFault(path);
    }
    return true;
}

}  // namespace

// The flag is only ever set, not cleared, so one flag can gather faults over several reads; the
// caller must start it at false.
std::vector<TableParamRecord> ReadTableDirectory(std::string_view name, std::string_view folder, bool* unread) {
    DirectoryState state = DirectoryState::Whole;
    std::vector<TableParamRecord> records = ReadDirectoryRecords(name, folder, &state);
    if (unread != nullptr && state != DirectoryState::Whole) *unread = true;
    return records;
}

// Nullopt means a fault already shown to the user. A missing directory gives an empty vector and
// no message.
std::optional<std::vector<TableParamRecord>> ReadTableDirectoryOrSay(std::string_view name, std::string_view folder) {
    DirectoryState state = DirectoryState::Whole;
    std::vector<TableParamRecord> records = ReadDirectoryRecords(name, folder, &state);
    if (SayDirectoryFault(state, name, folder)) return std::nullopt;
    return records;
}

TableParamRecord ReadTableRecord(std::string_view name, std::string_view folder, int n, bool* unread) {
    DirectoryState state = DirectoryState::Whole;
    TableParamRecord record = ReadDirectoryRecord(name, folder, n, &state);
    if (unread != nullptr && state != DirectoryState::Whole) *unread = true;
    return record;
}

// A record that is merely absent comes back blank; nullopt is kept for a fault already shown.
std::optional<TableParamRecord> ReadTableRecordOrSay(std::string_view name, std::string_view folder, int n) {
    DirectoryState state = DirectoryState::Whole;
    TableParamRecord record = ReadDirectoryRecord(name, folder, n, &state);
    if (SayDirectoryFault(state, name, folder)) return std::nullopt;
    return record;
}

std::string EstimationTableLine(int n, const TableParamRecord& record, std::string_view yearText, int period) {
    // An undefined table still gets a line, such as " 007." for 7, so that line positions keep
    // matching table numbers.
    if (!record.IsDefined()) return FormatText(" %03d.", n);
    std::string subtitle = record.Subtitle;
    // NormaliseBlanks changes its argument, so it works on a copy used just to test for content;
    // the title shown keeps its own blanks. A subtitle of nothing but blanks falls back to the
    // main title.
    const std::string& title = NormaliseBlanks(subtitle, kBlanksRemoveAll) > 0 ? record.Subtitle : record.MainTitle;
    std::string expanded;
    ExpandTitleMacros(title, expanded, yearText, period);
    std::string number = record.ReportNumber;
    if (NormaliseBlanks(number, kBlanksRemoveAll) > 0) {
        // Table 7 with report number B1 and title T gives " 007.B1 T"; without a report number it
        // gives " 007.T".
        return FormatText(" %03d.%s %s", n, record.ReportNumber.c_str(), expanded.c_str());
    }
    return FormatText(" %03d.%s", n, expanded.c_str());
}

std::vector<TableParamRecord> ReadEstimationDirectory(bool* unread) {
    return ReadTableDirectory(kEstimationTableDirectory, Context().AnalFolder, unread);
}

TableParamRecord ReadEstimationRecord(int n, bool* unread) {
    return ReadTableRecord(kEstimationTableDirectory, Context().AnalFolder, n, unread);
}

std::optional<std::vector<TableParamRecord>> ReadEstimationDirectoryOrSay() {
    return ReadTableDirectoryOrSay(kEstimationTableDirectory, Context().AnalFolder);
}

std::optional<TableParamRecord> ReadEstimationRecordOrSay(int n) {
    return ReadTableRecordOrSay(kEstimationTableDirectory, Context().AnalFolder, n);
}

// Lists the results of one table that also exist, under the same stem, for the tables in alsoIn.
// With table 1 and alsoIn {1, 2}, A.001 is kept only if A.002 is there. A table number below 1
// gives an empty list, while nullopt means the listing itself failed.
std::optional<std::vector<FileFindRecord>> ListTableResults(int table, std::span<const int> alsoIn) {
    std::vector<FileFindRecord> results;
    if (table < 1) return results;
    std::optional<std::vector<FileFindRecord>> listed = ListPickFilesOrSay(kPickEstimationResults, table);
    if (!listed) return std::nullopt;
    for (FileFindRecord& file : *listed) {
        const std::string stem = file.name.substr(0, file.name.find('.'));
        const bool everywhere = std::all_of(alsoIn.begin(), alsoIn.end(), [&](int other) {
            return other == table || FileExistsIn(FormatText("%s.%03d", stem.c_str(), other), Context().AnalFolder);
        });
        if (everywhere) results.push_back(std::move(file));
        // Counted after the filter, so files dropped for lacking a partner don't use up the limit.
        if (results.size() == kMostManagerFiles) break;
    }
    return results;
}

std::optional<std::vector<FileFindRecord>> ListPeriodDatabases() {
    std::optional<std::vector<FileFindRecord>> files = ListPickFilesOrSay(kPickDatabases, 0);
    // Cut only when too long, since resize would pad a shorter list with blank entries.
    if (files && files->size() > kMostManagerFiles) files->resize(kMostManagerFiles);
    return files;
}

AggregationTaskChoice ListAggregationTasks(char periodKind) {
    AggregationTaskChoice choice;
    const std::optional<TaskList> list = ReadTaskList(kAggTaskList);
    if (!list) return choice;
    const int current = list->CurrentTaskNumber;
    for (std::size_t i = 0; i < list->Tasks.size() && choice.Tasks.size() < kMostAggregationTasks; ++i) {
        const TaskRecord& task = list->Tasks[i];
        if (task.PeriodKind != periodKind) continue;
        // CurrentTaskNumber counts from 1 over the whole list, while Current is a zero-based
        // position among the tasks kept. If tasks 1 and 3 match the period kind and 3 is current,
        // Current becomes 1. The size is taken before the push, so it is the index this task is
        // about to get. A current task of another kind leaves Current at its default.
        if (static_cast<int>(i) + 1 == current) choice.Current = static_cast<int>(choice.Tasks.size());
        choice.Tasks.push_back(task);
    }
    return choice;
}

std::vector<std::string> AggregationTableLines(const TaskRecord& task, int period) {
    std::vector<std::string> lines;
    std::string para;
    AggTaskPaths(task, para, kParaPath);
    if (para.empty()) return lines;
    const std::vector<TableParamRecord> records = ReadTableDirectory(kAggregationTableDirectory, para);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Title macros take the year of the aggregation task itself, not that of the current task,
        // and the period the caller gives.
        lines.push_back(EstimationTableLine(static_cast<int>(i) + 1, records[i], task.Year, period));
    }
    return lines;
}

}  // namespace qv
