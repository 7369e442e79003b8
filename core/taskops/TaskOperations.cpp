#include "core/taskops/TaskOperations.h"

#include <algorithm>

#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/taskops/DesktopTrash.h"
#include "core/taskops/TaskFolderMove.h"
#include "core/taskops/TaskMessages.h"
#include "core/tasks/TaskFamily.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

constexpr int kMaxOfferedDisks = 6;

int PositionOf(const TaskList& list, const std::string& folderId) {
    const auto found = std::find_if(list.Tasks.begin(), list.Tasks.end(),
                                    [&](const TaskRecord& task) { return SameIdentifier(task.FolderId, folderId); });
    return found == list.Tasks.end() ? -1 : static_cast<int>(found - list.Tasks.begin());
}

// The task's place in `list`; -1 once it is said not to be there.
int PositionOrSay(const TaskList& list, const std::string& folderId) {
    const int position = PositionOf(list, folderId);
    if (position < 0) ShowTaskMessage(kMessageError, "该任务不存在");
    return position;
}

// CONFIG.OLD mirrors the task's record so that the task can be found again; a failure is said.
void WriteTaskCopyReported(const TaskRecord& task, int which) {
    const std::string folder = TaskFolderOf(task, which);
    if (!WriteTaskCopy(task, folder)) {
        ReportTaskError(Gb("任务目录") + folder + Gb("中的") + std::string(kTaskCopyName) + Gb("不能写入"));
    }
}

}  // namespace

std::string TaskDriveLetters(int which) {
    const TaskFamily& family = TaskFamilyOf(which);
    const files::DriveTable& drives = files::DriveTable::Instance();
    std::string letters;
    int disks = 0;
    for (char letter : drives.PresentDrives()) {
        if (letter == 'A' || letter == 'B') continue;
        if (letter > 'V') {
            if (family.OfferDrivesWToZ) letters += letter;
            continue;
        }
        const files::DriveKind kind = drives.Kind(letter);
        const bool offered = kind == files::DriveKind::Fixed || (family.OfferNetworkDrives && kind == files::DriveKind::Remote);
        if (offered && disks < kMaxOfferedDisks) {
            letters += letter;
            ++disks;
        }
    }
    return letters;
}

bool CheckTypedTaskId(const std::string& id, int which) {
    TaskRecord probe;
    probe.Drive = 'C';
    probe.FolderId = id;
    if (IsValidTaskFolder(probe)) return true;
    ShowTaskMessage(kMessageError, TaskFamilyOf(which).BadIdTextUtf8);
    return false;
}

bool TaskIdInUse(const TaskList& list, const std::string& id, int except) {
    for (std::size_t p = 0; p < list.Tasks.size(); ++p) {
        if (static_cast<int>(p) != except && SameIdentifier(list.Tasks[p].FolderId, id)) return true;
    }
    return false;
}

std::optional<TaskList> ReadTaskListForUpdate(int which) {
    const std::string_view name = TaskListName(which);
    if (name.empty()) return std::nullopt;
    if (auto list = ReadTaskList(which)) {
        // Written back, a list that ended early would lose the tasks after it; one whose header
        // is damaged would have it mended unseen.
        if (list->Whole && list->HeaderSound) return list;
        if (list->Whole) {
            ReportDamagedTaskList(which);
            return std::nullopt;
        }
    } else if (!FileExistsIn(name, Context().InstallRoot)) {
        return TaskList{};
    }
    ReportTaskListNotRead(which);
    return std::nullopt;
}

bool AddTask(const TaskRecord& task, int which) {
    std::optional<TaskList> list = ReadTaskListForUpdate(which);
    if (!list) return false;
    if (TaskIdInUse(*list, task.FolderId)) {
        ShowTaskMessage(kMessageError, "任务已存在,不能增加");
        return false;
    }
    const std::string folder = TaskFolderOf(task, which);
    // A folder that could not be looked up is said as such: never taken for one to make, nor
    // for one not made (nor removed as made here).
    const auto unlooked = [&] {
        ReportTaskError(FileReadFaultText(folder) + "\n" + Gb("任务没有增加"));
        return false;
    };
    const files::PathLookup before = files::LookUpPath(folder);
    if (before.Failed()) return unlooked();
    const bool existed = before.IsFolder();
    // Made for this task only: one left behind is taken as the task's folder when the task is
    // added again.
    const auto undo = [&] {
        if (!existed && !folder.empty()) (void)files::RemoveFolderTree(folder);
    };
    CreateTaskFolders(which, task);
    const files::PathLookup after = files::LookUpPath(folder);
    if (!folder.empty() && after.Failed()) {
        undo();
        return unlooked();
    }
    if (folder.empty() || !after.IsFolder()) {
        ReportTaskError(Gb("任务目录") + folder + Gb("不能建立,任务没有增加"));
        return false;
    }
    // CONFIG.OLD first: a task is registered only with the copy that finds it again.
    if (!WriteTaskCopy(task, folder, true)) {
        ReportTaskError(Gb("任务目录") + folder + Gb("中的") + std::string(kTaskCopyName) + Gb("不能写入,任务没有增加"));
        undo();
        return false;
    }
    // In the place the list's year order gives it (after the tasks of its year), so that the
    // manager's refill finds the list in order and has nothing to write.
    const auto place = std::find_if(list->Tasks.begin(), list->Tasks.end(),
                                    [&](const TaskRecord& t) { return t.YearNumber() < task.YearNumber(); });
    const std::int32_t number = static_cast<std::int32_t>(place - list->Tasks.begin()) + 1;
    // The context's current task, when it is one of this list's, is the task its number names.
    TaskContext& context = Context();
    const std::int32_t current = context.CurrentTaskNumber;
    const bool currentHere = current >= number && current <= static_cast<std::int32_t>(list->Tasks.size()) &&
                             list->Tasks[static_cast<std::size_t>(current - 1)].FolderId == context.CurrentTask.FolderId;
    list->Tasks.insert(place, task);
    if (list->CurrentTaskNumber >= number) ++list->CurrentTaskNumber;
    if (!WriteTaskList(which, *list)) {
        ReportTaskListNotWritten(which);
        undo();
        return false;
    }
    if (currentHere) ++context.CurrentTaskNumber;
    return true;
}

std::optional<TaskRecord> JoinSetAfterAdd(const TaskSetRecord& entry, bool rowsShown, const std::string& folderId,
                                          int which) {
    std::optional<TaskList> list = ReadTaskListForUpdate(which);
    if (!list) return std::nullopt;
    const int position = PositionOf(*list, folderId);
    if (position < 0) return std::nullopt;
    TaskRecord& task = list->Tasks[static_cast<std::size_t>(position)];

    bool join = false;
    if (entry.PeriodKind != task.PeriodKind) {
        // The two entries that are not sets have no period kind and take no task, silently.
        if (entry.PeriodKind != 0) ShowTaskMessage(kMessageInformation, "该任务增加到其他任务集");
    } else if (!rowsShown) {
        join = true;
    } else if (entry.Mark == TaskSetRecord::kOnePerYear) {
        const bool yearTaken = std::any_of(list->Tasks.begin(), list->Tasks.end(), [&](const TaskRecord& other) {
            return &other != &task && SameIdentifier(other.SetId, entry.SetId) && other.Year == task.Year;
        });
        if (yearTaken) {
            ShowTaskMessage(kMessageInformation, "该任务增加到其他任务集");
        } else {
            join = true;
        }
    }
    if (!join || entry.SetId.empty()) return task;

    const TaskRecord before = task;
    task.SetId = entry.SetId;
    if (!WriteTaskList(which, *list)) {
        ReportTaskListNotWritten(which);
        return before;
    }
    WriteTaskCopyReported(task, which);
    return task;
}

bool ModifyTask(const TaskRecord& before, const TaskRecord& after, int which) {
    std::optional<TaskList> list = ReadTaskListForUpdate(which);
    if (!list) return false;
    const int position = PositionOrSay(*list, before.FolderId);
    if (position < 0) return false;
    if (!CheckTypedTaskId(after.FolderId, which)) return false;
    if (TaskIdInUse(*list, after.FolderId, position)) {
        ShowTaskMessage(kMessageError, "存在相同标识符,不能修改");
        return false;
    }
    TaskRecord& stored = list->Tasks[static_cast<std::size_t>(position)];
    TaskFolderMove move;
    if (!move.Start(stored, after, which)) return false;
    stored = after;
    if (!WriteTaskList(which, *list)) {
        ReportTaskListNotWritten(which);
        move.Undo();
        return false;
    }
    move.Finish();
    WriteTaskCopyReported(after, which);
    return true;
}

bool TrashTaskFolder(const TaskRecord& task, int which) {
    const std::string folder = TaskFolderOf(task, which);
    if (folder.empty()) return true;
    // A folder that could not be looked up may well be there: never taken for one gone.
    const files::PathLookup found = files::LookUpPath(folder);
    if (found.Failed()) {
        ReportTaskError(FileReadFaultText(folder) + "\n" + Gb("任务没有删除"));
        return false;
    }
    if (!found.IsFolder()) return true;
    const files::TrashMove moved = files::MoveToTrash(folder);
    if (moved) return true;
    const std::string unread = files::TrashReadFaultText(moved);
    ReportTaskError(unread.empty() ? Gb("任务目录") + folder + Gb("不能删除,任务保留") : unread + "\n" + Gb("任务没有删除"));
    return false;
}

bool DeleteTask(const TaskRecord& task, int which) {
    std::optional<TaskList> list = ReadTaskListForUpdate(which);
    if (!list) return false;
    const int position = PositionOrSay(*list, task.FolderId);
    if (position < 0) return false;
    // The list goes first, without the task; the folder follows, and a folder that stays puts
    // the list back: the task is kept whole or gone whole.
    const TaskList before = *list;
    list->Tasks.erase(list->Tasks.begin() + position);
    const std::int32_t number = position + 1;
    if (list->CurrentTaskNumber == number) {
        list->CurrentTaskNumber = 0;
        list->CurrentPeriod = 0;
    } else if (list->CurrentTaskNumber > number) {
        --list->CurrentTaskNumber;
    }
    // No current task left, no period: as a list whose current task was deleted holds it.
    if (list->CurrentTaskNumber == 0) list->CurrentPeriod = 0;
    if (!WriteTaskList(which, *list)) {
        ReportTaskListNotWritten(which);
        return false;
    }
    if (TrashTaskFolder(task, which)) return true;
    if (!WriteTaskList(which, before)) {
        ReportTaskError(Gb("任务表") + std::string(TaskListName(which)) + Gb("不能写入,任务已从任务表中去掉"));
    }
    return false;
}

}  // namespace qv
