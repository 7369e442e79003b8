#pragma once
// The task lists of the install root: CONFIG.QVF (per-unit tasks) and CONFIG.QVH (the second
// program's aggregation tasks), record files of 72-byte TaskRecords whose record n is task n;
// user integer 1 is the current task number (0: none), user integer 2 the current period.
// A task folder's CONFIG.OLD holds the task's own record as record 1.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskRecord.h"

namespace qv {

class r_open;

namespace files {
class ReplaceFile;
}

// Which list (the argument of ConvertTaskList, ReadTaskList and WriteTaskList). Each program
// keeps its own list with its own set list and task folders; the task code takes the list as an
// argument and finds there everything that differs.
inline constexpr int kUnitTaskList = 1;  // CONFIG.QVF, SET.QVF, .QF3 folders
inline constexpr int kAggTaskList = 2;   // CONFIG.QVH, SET.QVH, .QH3 folders

inline constexpr std::string_view kTaskSetListName = "SET.QVF";
inline constexpr std::string_view kTaskCopyName = "CONFIG.OLD";
inline constexpr int kCurrentTaskUserInt = 1;
inline constexpr int kCurrentPeriodUserInt = 2;

// "CONFIG.QVF" or "CONFIG.QVH"; empty for another number.
std::string_view TaskListName(int which);
// The list's task sets: "SET.QVF" or "SET.QVH"; empty for another number.
std::string_view TaskSetListName(int which);

// The check a record read from any file passes before it is used: IsValidTaskFolder, a
// location of 0 or 1 (the drive's root or the install root's task folder) and a year of four
// digits (its last two name the task's files).
bool IsValidTaskRecord(const TaskRecord& task);

// The message for `count` records of a list that failed IsValidTaskRecord and were left out.
std::string BadTaskRecordsText(std::string_view listName, int count);

// "任务表CONFIG.QVF已损坏...": a list that is there but does not read, and that 寻找 rebuilds.
std::string DamagedTaskListText(std::string_view listName);
// Shows it for list `which`.
void ReportDamagedTaskList(int which);

using TaskRecordBytes = std::array<std::uint8_t, kTaskRecordLength>;

// A task list in memory.
struct TaskList {
    std::vector<TaskRecord> Tasks;       // Tasks[n - 1] is task n
    std::int32_t CurrentTaskNumber = 0;  // user integer 1
    std::int32_t CurrentPeriod = 0;      // user integer 2
    // False when the list ended early at a record that did not read: the tasks after it are
    // not here, and the list is not to be written back as it stands.
    bool Whole = true;
    // Records left out as failing IsValidTaskRecord.
    int LeftOut = 0;
    // False when the header's current task lies outside the records or its period is no month
    // or quarter: damage the start says, not to be written over as the list reads.
    bool HeaderSound = true;
    // The bytes as read that no field of this program carries: each record's, by its place
    // (RecordBytes[p] those of Tasks[p]; none for a task not read from the list), and what the
    // file held after its last record. A rewrite keeps them around the fields it changes, so that
    // what another program saved there before the read stays. By place, not by identifier: two
    // records of one identifier (a damaged or hand-edited list) each keep their own.
    std::vector<std::optional<TaskRecordBytes>> RecordBytes;
    std::string Tail;
    // The bytes of the records left out (LeftOut), in file order: a rewrite of this list keeps
    // them after its tasks; a list built anew (the tidy of a fill) drops them.
    std::vector<TaskRecordBytes> LeftOutBytes;

    // Insert and Erase keep each task's bytes with it.
    void Insert(std::size_t at, const TaskRecord& task);
    void Erase(std::size_t at);
    // The bytes Tasks[p] was read from; null for a task not read from the list.
    const TaskRecordBytes* BytesOf(std::size_t p) const;
};

// Reads list `which` from the install root (opened shared for reading). Records that fail
// IsValidTaskRecord are left out with a message, and the current task number follows its
// record (0 when that record was left out or lies beyond the list). A list that ends before its
// record count is read as far as it goes, with a message. nullopt when the list is missing,
// cannot be opened or does not hold 72-byte records.
[[nodiscard]] std::optional<TaskList> ReadTaskList(int which);

// ReadTaskList, saying a list that is there but did not read (ReportDamagedTaskList): a list
// read as nothing is never shown as one of no tasks unsaid.
[[nodiscard]] std::optional<TaskList> ReadTaskListOrSay(int which);

// Rewrites list `which` whole (type code 10, "V1.0", 72-byte records, empty title, user
// integers 1 and 2, each record over its bytes as read, the records left out as damaged after them and the tail
// after all) through a work file. False, the old list untouched, when a write failed.
// `heldFd`: the run's hold of the list since it read it (WorkCopies::HoldOf), taken by the commit.
bool WriteTaskList(int which, const TaskList& list, int heldFd = -1);

// What list `which` holds after its last record (TaskList::Tail); nullopt when the list is not
// there or did not read. No message: for a rewrite that takes its records from elsewhere.
[[nodiscard]] std::optional<std::string> ReadTaskListTail(int which);

// The path of list `which` in the install root; empty for no list.
[[nodiscard]] std::string TaskListPath(int which);

// WriteTaskList and WriteTaskCopy into the work file of `work` (made for TaskListPath(which),
// or for the task folder's CONFIG.OLD), for a caller that puts it in place with other files as
// one commit. False when a write failed.
[[nodiscard]] bool WriteTaskListWork(const TaskList& list, files::ReplaceFile& work);
[[nodiscard]] bool WriteTaskCopyWork(const TaskRecord& task, files::ReplaceFile& work);

// Appends records 1..count of an open task record file (as CreateTaskRecordFile writes it) to
// `tasks`; false at the first record that cannot be read whole.
[[nodiscard]] bool ReadTaskRecords(r_open& file, std::int32_t count, std::vector<TaskRecord>& tasks);

// Writes CONFIG.OLD (record 1 = the task's record) into `taskFolder`, replacing the old one
// whole. False when the folder is missing or a write failed. `folderFound`: the caller has just
// found the folder, which is then not looked up again (a look-up that failed would be told as
// a write).
bool WriteTaskCopy(const TaskRecord& task, std::string_view taskFolder, bool folderFound = false);

// Creates the record file `winPath` ("V1.0", type code 10, one TaskRecord a record) holding
// `tasks`, its header's user integers 1, 2, ... set from `userInts`. Writes in place: callers
// that replace a file give a work file's path. False when a write failed.
// `asRead`: the list `tasks` are the tasks of, whose RecordBytes and Tail the file keeps
// (WriteTaskListWork).
bool CreateTaskRecordFile(std::string_view winPath, std::span<const TaskRecord> tasks,
                          std::span<const std::int32_t> userInts, const TaskList* asRead = nullptr);

// Sorts the tasks newest year first, equal years keeping their order: the order every fill of
// the task grids keeps the list in.
void SortNewestYearFirst(std::span<TaskRecord> tasks);

// SortTasksByYear for a list, each task's bytes as read going with it.
std::int32_t SortTasksByYear(TaskList& list);

// SortNewestYearFirst, and when a task is current,
// the context's current task number becomes the position (from 1) of the record whose folder
// identifier equals the current task's exactly, or 0 when none does. Returns that number.
std::int32_t SortTasksByYear(std::span<TaskRecord> tasks);

}  // namespace qv
