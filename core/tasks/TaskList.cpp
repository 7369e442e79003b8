/*
 * Reads the task lists of the install root into memory and rewrites them, keeping the bytes that
 * no field here carries. A read sorts the records into valid tasks and damaged ones; a rewrite
 * goes through CreateTaskRecordFile into a work file, which replaces the list only at its commit.
 * Tasks and RecordBytes run in parallel, and their equal length is the sign that they match, so
 * Insert, Erase and the list's sort change both. The sorts by year also renumber the current task
 * in the shared context.
 */
#include "core/tasks/TaskList.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/store/r_open.h"
#include "core/messages/CodedMessage.h"
#include "core/tasks/TaskFamily.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

constexpr std::size_t kYearDigits = 4;

// Writes `tasks` as a whole record file into the work file of `work`.
bool WriteTaskRecordsWork(files::ReplaceFile& work, std::span<const TaskRecord> tasks, std::int32_t userInt1,
                          std::int32_t userInt2) {
    const std::int32_t userInts[] = {userInt1, userInt2};
    return CreateTaskRecordFile(work.WorkPath(), tasks, userInts);
}

// CreateTaskRecordFile for a list: each record over its bytes as read, the tail after the last.
bool CreateTaskListFile(std::string_view winPath, const TaskList& list) {
    // The order matters: element k becomes user integer k + 1, so the task number comes before the
    // period.
    const std::int32_t userInts[] = {list.CurrentTaskNumber, list.CurrentPeriod};
    return CreateTaskRecordFile(winPath, list.Tasks, userInts, &list);
}

bool WriteTaskRecords(const std::string& winPath, std::span<const TaskRecord> tasks, std::int32_t userInt1,
                      std::int32_t userInt2, int heldFd = -1) {
    // The work file carries the target's extension: one a fault names tells which list it was.
    files::ReplaceFile replace(winPath, files::TargetWorkSuffix(winPath));
    replace.HoldsTarget(heldFd);
    return WriteTaskRecordsWork(replace, tasks, userInt1, userInt2) && replace.Commit();
}

}  // namespace

std::string BadTaskRecordsText(std::string_view listName, int count) {
    return Gb("任务表") + std::string(listName) + Gb("中有") + std::to_string(count) +
           Gb("个任务的盘符、目录名或年度有错,已略去");
}

std::string DamagedTaskListText(std::string_view listName) {
    return Gb("任务表") + std::string(listName) + Gb("已损坏,读不出任务;在任务管理中按\"寻找\"可以重新建立任务表");
}

void ReportDamagedTaskList(int which) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", DamagedTaskListText(TaskListName(which)).c_str());
}

std::string_view TaskListName(int which) {
    // TaskFamilyOf answers with the per-unit family for an unknown number, so without this check a
    // wrong number would name CONFIG.QVF.
    return which == kUnitTaskList || which == kAggTaskList ? TaskFamilyOf(which).ListName : std::string_view{};
}

std::string_view TaskSetListName(int which) {
    return which == kUnitTaskList || which == kAggTaskList ? TaskFamilyOf(which).SetListName : std::string_view{};
}

bool IsValidTaskRecord(const TaskRecord& task) {
    // A location other than these names no folder: the record is damaged, never a task without one.
    const bool located = task.Location == kLocationDriveRoot || task.Location == kLocationInstallRoot;
    return IsValidTaskFolder(task) && located && task.Year.size() == kYearDigits &&
           std::all_of(task.Year.begin(), task.Year.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Works in two passes: the first decodes and filters the records, the second collects their raw
// bytes. The second runs only when the first reached the last record, so a list cut short has
// neither RecordBytes nor Tail, and BytesOf gives null for its tasks.
std::optional<TaskList> ReadTaskList(int which) {
    const std::string_view name = TaskListName(which);
    if (name.empty()) {
        return std::nullopt;
    }
    r_open file(name, Context().InstallRoot, kAccessRead);
    if (!file.IsOpen() || file.RecordLength() != kTaskRecordLength) {
        return std::nullopt;
    }
    TaskList list;
    list.CurrentPeriod = file.GetUserInt(kCurrentPeriodUserInt);
    const std::int32_t current = file.GetUserInt(kCurrentTaskUserInt);
    const std::int32_t count = file.RecordCount();
    // Task numbers start at 1 and 0 means none, so with 3 records 0 to 3 are sound and 4 is not.
    // The list is still read either way.
    list.HeaderSound = current >= 0 && current <= count && list.CurrentPeriod >= 0 && list.CurrentPeriod <= 12;
    std::array<std::uint8_t, kTaskRecordLength> bytes;
    int leftOut = 0;
    for (std::int32_t n = 1; n <= count; ++n) {
        if (file.ReadRecord(n, bytes.data()) != kTaskRecordLength) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s", (Gb("任务表") + std::string(name) + Gb("已损坏,只读出了前") +
                            std::to_string(n - 1) + Gb("个任务")).c_str());
            list.Whole = false;
            break;
        }
        const TaskRecord task = TaskRecord::Decode(bytes.data());
        if (!IsValidTaskRecord(task)) {
            ++leftOut;
            continue;
        }
        list.Tasks.push_back(task);
        if (n == current) {
            // The number moves down past the records left out: with record 2 of 4 damaged and
            // record 4 current, the task is the third one kept and the number becomes 3. A current
            // record that is itself left out never gets here, which leaves 0.
            list.CurrentTaskNumber = static_cast<std::int32_t>(list.Tasks.size());
        }
    }
    if (list.Whole) {
        // Past the records, and around the fields: kept by a rewrite, never taken for tasks.
        std::optional<std::string> tail = file.ReadToEnd(file.EndOfRecords());
        if (!tail) return std::nullopt;
        list.Tail = std::move(*tail);
        for (std::int32_t n = 1; n <= count; ++n) {
            if (file.ReadRecord(n, bytes.data()) != kTaskRecordLength) return std::nullopt;
            // This must be the same test as in the first pass: it is what makes RecordBytes[p]
            // belong to Tasks[p].
            if (IsValidTaskRecord(TaskRecord::Decode(bytes.data()))) {
                list.RecordBytes.emplace_back(bytes);
            } else {
                list.LeftOutBytes.push_back(bytes);
            }
        }
    }
    list.LeftOut = leftOut;
    if (leftOut > 0) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", BadTaskRecordsText(name, leftOut).c_str());
    }
    return list;
}

std::optional<TaskList> ReadTaskListOrSay(int which) {
    std::optional<TaskList> list = ReadTaskList(which);
    const std::string_view name = TaskListName(which);
    // A list that does not exist stays unsaid, since a machine without tasks has none; only a file
    // that is there is reported.
    if (!list && !name.empty() && FileExistsIn(name, Context().InstallRoot)) ReportDamagedTaskList(which);
    return list;
}

std::string TaskListPath(int which) {
    const std::string_view name = TaskListName(which);
    return name.empty() ? std::string() : files::JoinWindowsPath(Context().InstallRoot, name);
}

std::optional<std::string> ReadTaskListTail(int which) {
    const std::string_view name = TaskListName(which);
    if (name.empty()) return std::nullopt;
    r_open file(name, Context().InstallRoot, kAccessRead);
    if (!file.IsOpen() || file.RecordLength() != kTaskRecordLength) return std::nullopt;
    return file.ReadToEnd(file.EndOfRecords());
}

bool WriteTaskList(int which, const TaskList& list, int heldFd) {
    const std::string path = TaskListPath(which);
    if (path.empty()) return false;
    files::ReplaceFile replace(path, files::TargetWorkSuffix(path));
    replace.HoldsTarget(heldFd);
    // Commit runs only after the work file was written in full, so a failed write leaves the old
    // list in place.
    return WriteTaskListWork(list, replace) && replace.Commit();
}

bool WriteTaskListWork(const TaskList& list, files::ReplaceFile& work) {
    return CreateTaskListFile(work.WorkPath(), list);
}

bool WriteTaskCopyWork(const TaskRecord& task, files::ReplaceFile& work) {
    // A task's copy has no current task and no period, hence the two zeros.
    return WriteTaskRecordsWork(work, std::span(&task, 1), 0, 0);
}

// Lays the file out as tasks, then damaged records, then the tail. The damaged records get the
// numbers after the last task, so the task numbers are not shifted by them.
bool CreateTaskRecordFile(std::string_view winPath, std::span<const TaskRecord> tasks,
                          std::span<const std::int32_t> userInts, const TaskList* asRead) {
    r_open file(winPath, kModeCreate, kRecordVersion, kTypePlain, kTaskRecordLength, "");
    if (!file.IsOpen()) {
        return false;
    }
    std::array<std::uint8_t, kTaskRecordLength> bytes;
    for (std::size_t n = 0; n < tasks.size(); ++n) {
        // The bytes are used only when the span starts at the very storage of asRead's tasks; for
        // tasks held elsewhere the places need not match, and each record is encoded afresh.
        const TaskRecordBytes* read = asRead && tasks.data() == asRead->Tasks.data() ? asRead->BytesOf(n) : nullptr;
        if (read) {
            bytes = *read;
            // The bytes as read go in first and the fields over them; the other way round the old
            // values would win.
            tasks[n].EncodeOver(bytes.data());
        } else {
            tasks[n].Encode(bytes.data());
        }
        if (file.WriteRecord(static_cast<std::int32_t>(n + 1), bytes.data()) != kTaskRecordLength) {
            return false;
        }
    }
    // The records left out as damaged follow the tasks as they read: a change never drops what
    // it could not read (a record another program saved, perhaps).
    std::size_t records = tasks.size();
    if (asRead && tasks.data() == asRead->Tasks.data()) {
        for (const TaskRecordBytes& damaged : asRead->LeftOutBytes) {
            if (file.WriteRecord(static_cast<std::int32_t>(++records), damaged.data()) != kTaskRecordLength) return false;
        }
    }
    if (asRead && !asRead->Tail.empty()) {
        // The tail starts right behind the last record written, damaged ones included: two tasks
        // and one damaged record put it 3 * 72 = 216 bytes after DataOffset.
        const off_t end = static_cast<off_t>(file.Header().DataOffset) + static_cast<off_t>(records) * kTaskRecordLength;
        if (files::WriteAt(file.Descriptor(), asRead->Tail.data(), asRead->Tail.size(), end) !=
            static_cast<ssize_t>(asRead->Tail.size())) {
            return false;
        }
    }
    for (std::size_t k = 0; k < userInts.size(); ++k) {
        file.SetUserInt(static_cast<int>(k + 1), userInts[k]);
    }
    // A failure that shows only at the close counts too, so that a caller does not commit such a
    // work file.
    return file.Close() == 0;
}

// Records are not put through IsValidTaskRecord here, so the caller has to check them before use.
// After a failure the records already read stay in tasks.
bool ReadTaskRecords(r_open& file, std::int32_t count, std::vector<TaskRecord>& tasks) {
    std::array<std::uint8_t, kTaskRecordLength> bytes{};
    for (std::int32_t n = 1; n <= count; ++n) {
        if (file.ReadRecord(n, bytes.data()) != kTaskRecordLength) return false;
        tasks.push_back(TaskRecord::Decode(bytes.data()));
    }
    return true;
}

bool WriteTaskCopy(const TaskRecord& task, std::string_view taskFolder, bool folderFound) {
    if (!folderFound && !files::FolderExists(taskFolder)) {
        return false;
    }
    return WriteTaskRecords(files::JoinWindowsPath(taskFolder, kTaskCopyName), std::span(&task, 1), 0, 0);
}

void TaskList::Insert(std::size_t at, const TaskRecord& task) {
    // The bytes go first, because the test compares the lengths before either vector changes. An
    // empty list counts as in step, so its first task gets an empty slot. The place may be at most
    // Tasks.size().
    if (RecordBytes.size() == Tasks.size()) RecordBytes.insert(RecordBytes.begin() + static_cast<std::ptrdiff_t>(at), std::nullopt);
    Tasks.insert(Tasks.begin() + static_cast<std::ptrdiff_t>(at), task);
}

void TaskList::Erase(std::size_t at) {
    // As in Insert, the lengths are compared before Tasks shrinks. The place must be that of an
    // existing task.
    if (RecordBytes.size() == Tasks.size()) RecordBytes.erase(RecordBytes.begin() + static_cast<std::ptrdiff_t>(at));
    Tasks.erase(Tasks.begin() + static_cast<std::ptrdiff_t>(at));
}

const TaskRecordBytes* TaskList::BytesOf(std::size_t p) const {
    // Bytes that do not go task for task with the tasks are no task's.
    if (RecordBytes.size() != Tasks.size() || p >= RecordBytes.size() || !RecordBytes[p]) return nullptr;
    return &*RecordBytes[p];
}

std::int32_t SortTasksByYear(TaskList& list) {
    // Sorts places instead of tasks, so that one order can be applied to both vectors: the years
    // 2021, 2023, 2021 give the order 1, 0, 2.
    std::vector<std::size_t> order(list.Tasks.size());
    for (std::size_t p = 0; p < order.size(); ++p) order[p] = p;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return list.Tasks[a].YearNumber() > list.Tasks[b].YearNumber();
    });
    const bool withBytes = list.RecordBytes.size() == list.Tasks.size();
    std::vector<TaskRecord> tasks;
    std::vector<std::optional<TaskRecordBytes>> bytes;
    for (const std::size_t p : order) {
        tasks.push_back(std::move(list.Tasks[p]));
        if (withBytes) bytes.push_back(list.RecordBytes[p]);
    }
    list.Tasks = std::move(tasks);
    if (withBytes) list.RecordBytes = std::move(bytes);
    // In order now: the sort keeps it, and the current task is renumbered.
    return SortTasksByYear(list.Tasks);
}

void SortNewestYearFirst(std::span<TaskRecord> tasks) {
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const TaskRecord& a, const TaskRecord& b) { return a.YearNumber() > b.YearNumber(); });
}

std::int32_t SortTasksByYear(std::span<TaskRecord> tasks) {
    SortNewestYearFirst(tasks);
    TaskContext& context = Context();
    if (context.CurrentTaskNumber != 0) {
        // The old number no longer fits after the sort, so the task is found again by its folder
        // identifier. Where several records share it, the first in the new order is taken.
        const auto found = std::find_if(tasks.begin(), tasks.end(), [&](const TaskRecord& task) {
            return task.FolderId == context.CurrentTask.FolderId;
        });
        context.CurrentTaskNumber = found == tasks.end() ? 0 : static_cast<std::int32_t>(found - tasks.begin() + 1);
    }
    return context.CurrentTaskNumber;
}

}  // namespace qv
