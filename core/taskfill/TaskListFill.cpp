#include "core/taskfill/TaskListFill.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <optional>

#include "core/context/TaskContext.h"
#include "core/helpers/WorkCopies.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/taskops/TaskSetBook.h"
#include "core/tasks/TaskFamily.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "core/text/FormatText.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

void ReportListNotWritten(int which) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s",
                     (Gb("任务表") + std::string(TaskListName(which)) + Gb("不能写入")).c_str());
}

// The task folder path without its trailing backslash; empty for a record that gives none.
std::string TaskFolder(int which, const TaskRecord& task) {
    std::string folder;
    TaskFolderPaths(which, task, folder, kTaskFolderPath);
    if (!folder.empty()) folder.pop_back();
    return folder;
}

// The look-up of the task's folder; `folder` gets its path. A record that gives no folder is
// missing.
files::PathLookup LookUpTaskFolder(int which, const TaskRecord& task, std::string& folder) {
    folder = TaskFolder(which, task);
    return folder.empty() ? files::PathLookup{} : files::LookUpPath(folder);
}

// A task whose folder is not there is dropped only from a fixed disk that is present: on any
// other drive the medium may just not be in. The aggregation family drops none. A folder whose
// look-up failed is said, naming it, and the task kept: `lookUpFailed` is set.
bool TaskVanished(int which, const TaskRecord& task, bool& lookUpFailed) {
    if (!TaskFamilyOf(which).DropVanishedTasks || files::DriveTable::Instance().Kind(task.Drive) != files::DriveKind::Fixed) {
        return false;
    }
    std::string folder;
    const files::PathLookup found = LookUpTaskFolder(which, task, folder);
    if (found.Failed()) {
        ShowFileReadFault(folder);
        lookUpFailed = true;
        return false;
    }
    return !found.IsFolder();
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return text::UpperCase(a) == text::UpperCase(b); }

// The first entry whose identifier equals the current task's exactly (a task in no set meets
// the entry of the tasks in no set); 0 without a current task or a match.
int CurrentTaskEntry(const std::vector<TaskSetRecord>& entries) {
    const TaskContext& context = Context();
    if (context.CurrentTaskNumber == 0) return 0;
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const TaskSetRecord& entry) {
        return entry.SetId == context.CurrentTask.SetId;
    });
    return found == entries.end() ? 0 : static_cast<int>(found - entries.begin());
}

// Writes the user integers (and with a task number an empty title) into the task list.
bool StoreChoice(std::optional<std::int32_t> number, std::int32_t period, int which) {
    const std::string_view name = TaskListName(which);
    if (name.empty()) {
        ReportListNotWritten(which);
        return false;
    }
    r_open list;
    // The open reads the header: a read that failed is said as one, a refused write access as
    // the list not writable.
    if (const int opened = list.Open(name, Context().InstallRoot, kAccessUpdate); opened <= 0) {
        if (opened == -ENOENT || opened == -EACCES || opened == -EROFS || opened == -EPERM) {
            ReportListNotWritten(which);
        } else {
            ReportDamagedTaskList(which);
        }
        return false;
    }
    if (number) {
        list.SetUserInt(kCurrentTaskUserInt, *number);
        list.SetTitle("");
    }
    list.SetUserInt(kCurrentPeriodUserInt, period);
    if (list.Close() != 0) {
        ReportListNotWritten(which);
        return false;
    }
    return true;
}

// True when the tidied list differs from the one read: records left out, tasks dropped or
// moved, or another current task.
bool TidyChanges(const TaskList& read, const TaskList& tidy) {
    if (read.LeftOut > 0 || read.Tasks.size() != tidy.Tasks.size() || read.CurrentTaskNumber != tidy.CurrentTaskNumber) {
        return true;
    }
    for (std::size_t p = 0; p < read.Tasks.size(); ++p) {
        if (read.Tasks[p].FolderId != tidy.Tasks[p].FolderId || read.Tasks[p].Drive != tidy.Tasks[p].Drive) return true;
    }
    return false;
}

std::int32_t FitPeriod(char kind, std::int32_t period) {
    switch (kind) {
        case kPeriodQuarterly: return period >= 1 && period <= 4 ? period : 1;
        case kPeriodMonthly: return period >= 1 && period <= 12 ? period : 1;
        case kPeriodAnnual: return 0;
        default: return period;
    }
}

}  // namespace

std::vector<TaskSetRecord> ReadTaskSetEntries(int which) {
    // A set list that did not read is said there, and none of its sets is shown.
    std::vector<TaskSetRecord> entries = ReadTaskSets(which).value_or(std::vector<TaskSetRecord>{});
    TaskSetRecord others;
    others.Name = Gb("没有入集的其他任务");
    TaskSetRecord all;
    all.Name = Gb("所有任务");
    entries.push_back(others);
    entries.push_back(all);
    return entries;
}

std::string SetEntryText(const TaskSetRecord& entry) {
    return FormatText("%-20s %-4s", entry.Name.c_str(), entry.SetId.c_str());
}

std::vector<std::string> TaskRowTexts(const TaskRecord& task) {
    // The drive alone, as the drive lists write it: "C..." under the install root read as a text
    // cut short.
    return {task.Name, FormatText("%c:", task.Drive), task.FolderId, std::string(1, task.PeriodKind), task.Year};
}

TaskListFill FillTaskList(const std::vector<TaskSetRecord>& entries, int entry, int rememberedRow, int skip,
                          bool selectCurrent, int which, const ShownTaskList* shown) {
    TaskListFill fill;
    fill.SetEntry = entry;
    // Held from this read to a tidied list's rewrite: another program's save meanwhile would go
    // under it. A list another program holds is shown as it reads, as one that did not write.
    WorkCopies holds;
    const bool held = holds.Keep(TaskListPath(which)) == WorkCopies::Made::Ready;
    std::optional<TaskList> read = ReadTaskListOrSay(which);
    if (!read) return fill;
    fill.Shown.Note(*read);
    if (read->Tasks.empty()) return fill;

    TaskContext& context = Context();
    const std::int32_t currentBefore = context.CurrentTaskNumber;
    TaskList tidy;
    tidy.CurrentPeriod = read->CurrentPeriod;
    tidy.Tail = read->Tail;
    // Without a current task in the context (none, or the list did not read when it was
    // loaded) the list keeps the current task it holds: the context's none is not written over it.
    std::string listCurrent;
    bool lookUpFailed = false;
    for (std::size_t p = 0; p < read->Tasks.size(); ++p) {
        const TaskRecord& task = read->Tasks[p];
        // A task whose record another program changed since the show stays, vanished or not.
        const bool asShown = !shown || shown->RecordShown(*read, p);
        if (static_cast<int>(p + 1) == skip || (asShown && TaskVanished(which, task, lookUpFailed))) continue;
        tidy.Tasks.push_back(task);
        tidy.RecordBytes.push_back(read->RecordBytes.size() == read->Tasks.size() ? read->RecordBytes[p] : std::nullopt);
        if (static_cast<std::int32_t>(p + 1) == read->CurrentTaskNumber) listCurrent = task.FolderId;
    }
    tidy.CurrentTaskNumber = SortTasksByYear(tidy);
    if (currentBefore == 0 && !listCurrent.empty()) {
        const auto found = std::find_if(tidy.Tasks.begin(), tidy.Tasks.end(),
                                        [&](const TaskRecord& task) { return task.FolderId == listCurrent; });
        tidy.CurrentTaskNumber = static_cast<std::int32_t>(found - tidy.Tasks.begin() + 1);
    }
    // A list that ended early is shown as far as it read and never written back: the tasks
    // after the record that did not read would be gone for good. Nor is one tidied from a
    // look-up that failed, nor one whose damaged records another program saved since the show.
    if (!read->Whole || lookUpFailed || (shown && !shown->LeftOutAsShown(*read))) {
        context.CurrentTaskNumber = currentBefore;
        fill.Tasks = std::move(read->Tasks);
    } else if (!TidyChanges(*read, tidy)) {
        // Written back only when tidying changed it: a list that reads as it is stays untouched.
        fill.Tasks = std::move(tidy.Tasks);
    } else if (held && WriteTaskList(which, tidy, holds.HoldOf(TaskListPath(which)))) {
        // The records now stand at the places the tidy gave them.
        fill.Shown.Note(tidy);
        fill.Tasks = std::move(tidy.Tasks);
    } else {
        if (held) ReportListNotWritten(which);
        context.CurrentTaskNumber = currentBefore;
        fill.Tasks = std::move(read->Tasks);
    }

    if (selectCurrent) fill.SetEntry = CurrentTaskEntry(entries);
    const bool everyTask = fill.SetEntry == static_cast<int>(entries.size()) - 1;
    const std::string setId =
        fill.SetEntry >= 0 && fill.SetEntry < static_cast<int>(entries.size()) ? entries[fill.SetEntry].SetId : "";
    int currentRow = 0;
    for (std::size_t p = 0; p < fill.Tasks.size(); ++p) {
        if (!everyTask && !SameIgnoringCase(fill.Tasks[p].SetId, setId)) continue;
        fill.Rows.push_back(static_cast<int>(p));
        if (static_cast<std::int32_t>(p + 1) == context.CurrentTaskNumber) currentRow = static_cast<int>(fill.Rows.size());
    }
    if (fill.Rows.empty()) return fill;
    fill.SelectedRow = currentRow != 0 ? currentRow : std::clamp(rememberedRow, 1, static_cast<int>(fill.Rows.size()));
    if (selectCurrent && currentRow != 0) context.CurrentTask = fill.Tasks[fill.Rows[currentRow - 1]];
    return fill;
}

bool ChooseTask(std::int32_t number, int which) {
    TaskContext& context = Context();
    std::optional<TaskRecord> task;
    std::int32_t storedPeriod = 0;
    if (const std::string_view name = TaskListName(which); !name.empty()) {
        r_open list;
        const int opened = list.Open(name, context.InstallRoot, kAccessRead);
        std::array<std::uint8_t, kTaskRecordLength> bytes;
        const bool inside = list.IsOpen() && list.RecordLength() == kTaskRecordLength && number >= 1 &&
                            number <= list.RecordCount();
        // A list that did not open or read is said as such: the task is not missing.
        if ((!list.IsOpen() && opened != -ENOENT) ||
            (inside && list.ReadRecord(number, bytes.data()) != kTaskRecordLength)) {
            ReportDamagedTaskList(which);
            return false;
        }
        if (inside) {
            task = TaskRecord::Decode(bytes.data());
            storedPeriod = list.GetUserInt(kCurrentPeriodUserInt);
        }
    }
    std::string folder;
    const files::PathLookup found = task && IsValidTaskRecord(*task) ? LookUpTaskFolder(which, *task, folder) : files::PathLookup{};
    if (found.Failed()) {
        ShowFileReadFault(folder);
        return false;
    }
    if (!found.IsFolder()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("该任务不存在").c_str());
        return false;
    }
    // The period the list stores, not the context's: a start whose read of the list failed left
    // the context without one, and the month stored would go. A period that is damage is fitted,
    // as the chosen task replaces the choice stored.
    const std::int32_t period = FitPeriod(task->PeriodKind, storedPeriod);
    if (!StoreChoice(number, period, which)) return false;
    context.CurrentTaskNumber = number;
    context.CurrentTask = *task;
    context.CurrentPeriod = period;
    return true;
}

bool StoreCurrentPeriod(std::int32_t period, int which) { return StoreChoice(std::nullopt, period, which); }

}  // namespace qv
