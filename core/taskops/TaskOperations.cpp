#include "core/taskops/TaskOperations.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/ShownContent.h"
#include "core/helpers/WorkCopies.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/taskops/DesktopTrash.h"
#include "core/taskops/TaskFolderMove.h"
#include "core/taskops/TaskMessages.h"
#include "core/tasks/TaskFamily.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/files/TrashNote.h"
#include "platform/files/WorkFolder.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

constexpr int kMaxOfferedDisks = 6;

// Holds of files (files::HoldFilesBelow), let go when the run ends.
struct HeldFiles {
    std::vector<int> fds;
    HeldFiles() = default;
    HeldFiles(const HeldFiles&) = delete;
    HeldFiles& operator=(const HeldFiles&) = delete;
    ~HeldFiles() {
        for (const int fd : fds) (void)files::CloseShared(fd);
    }
};

// `path` said by the name it stands for: one in `work` (a folder under a work name, no closing
// backslash) by the same place in the folder `named` it is to become or stands in for.
std::string AsNamed(const std::string& path, const std::string& work, const std::string& named) {
    if (!path.starts_with(work) || (path.size() > work.size() && path[work.size()] != '\\')) return path;
    return named + path.substr(work.size());
}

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

// Whether `now`, read under the change's hold, holds the records the change drops or replaces
// (the one at `place`, none for nullopt, and those left out as damaged) as `shown` has them;
// said, naming the list, when not.
bool AsShownOrSay(const ShownTaskList* shown, const TaskList& now, std::optional<std::size_t> place, int which) {
    if (!shown || (shown->LeftOutAsShown(now) && (!place || shown->RecordAsShown(now, *place)))) return true;
    ReportTaskError(ShownContent::ChangedText(TaskListPath(which), false));
    return false;
}

// The place in `now` of the record a change of `task` acts on: `place`, the record's place as
// shown, when given (it then holds `task` as shown, byte for byte: another record of the same
// identifier is never taken for it), else the first of the task's identifier. -1 once said.
int PlaceToChange(const TaskList& now, const TaskRecord& task, const ShownTaskList* shown, int place, int which) {
    if (place < 0) {
        place = PositionOrSay(now, task.FolderId);
    } else if (static_cast<std::size_t>(place) >= now.Tasks.size() || now.Tasks[static_cast<std::size_t>(place)] != task) {
        // Gone from its place: the list changed since the show.
        if (shown) {
            ReportTaskError(ShownContent::ChangedText(TaskListPath(which), false));
        } else {
            ShowTaskMessage(kMessageError, "该任务不存在");
        }
        return -1;
    }
    if (place < 0 || !AsShownOrSay(shown, now, static_cast<std::size_t>(place), which)) return -1;
    return place;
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

bool HoldTaskList(WorkCopies& holds, int which) {
    const std::string path = TaskListPath(which);
    if (path.empty()) return false;
    switch (holds.Keep(path)) {
    case WorkCopies::Made::Ready:
    case WorkCopies::Made::Missing:
        return true;
    case WorkCopies::Made::Held:
        ReportTaskError(FileWriteFaultText(path) + "\n" + Gb("任务没有改动"));
        return false;
    case WorkCopies::Made::Unread:
    case WorkCopies::Made::NotWritten:
        break;
    }
    ReportTaskListNotRead(which);
    return false;
}

std::optional<TaskList> ReadTaskListForUpdate(WorkCopies& holds, int which) {
    const std::string_view name = TaskListName(which);
    if (name.empty()) return std::nullopt;
    if (!HoldTaskList(holds, which)) return std::nullopt;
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

bool AddTask(const TaskRecord& task, int which, const ShownTaskList* shown) {
    WorkCopies holds;
    std::optional<TaskList> list = ReadTaskListForUpdate(holds, which);
    if (!list || !AsShownOrSay(shown, *list, std::nullopt, which)) return false;
    if (TaskIdInUse(*list, task.FolderId)) {
        ShowTaskMessage(kMessageError, "任务已存在,不能增加");
        return false;
    }
    const std::string folder = TaskFolderOf(task, which);
    // A folder that could not be looked up is said as such: never taken for one to make, nor
    // for one not made (nor removed as made here).
    const auto unread = [&](const std::string& at) {
        ReportTaskError(FileReadFaultText(at) + "\n" + Gb("任务没有增加"));
        return false;
    };
    const auto unlooked = [&] { return unread(folder); };
    const files::PathLookup before = files::LookUpPath(folder);
    if (before.Failed()) return unlooked();
    if (folder.empty()) {
        ReportTaskError(Gb("任务目录") + folder + Gb("不能建立,任务没有增加"));
        return false;
    }
    // A folder not there is built under a work name beside its place, with its CONFIG.OLD, and
    // goes in place with the list as one commit: a run ended part way leaves the task listed
    // with its folder or neither. One that stands is the task's (left behind when it was added
    // before): its missing sub-folders are made, and its CONFIG.OLD goes with the list.
    const bool existed = before.IsFolder();
    std::optional<files::WorkFolder> built;
    const auto builtFolder = [&] { return built->Path().substr(0, built->Path().size() - 1); };
    std::string copyFolder = folder + "\\";
    if (!existed) {
        const std::string parent = folder.substr(0, folder.find_last_of('\\') + 1);
        built.emplace(parent);
        if (!built->Made()) {
            if (built->LookUpFailed()) return unlooked();
            ReportTaskError(Gb("任务目录") + folder + Gb("不能建立,任务没有增加"));
            return false;
        }
        // A sub-folder is said by the name it is to have, never by the work name.
        const std::string sub = CreateTaskFolders(which, task, built->Path());
        if (!sub.empty()) return unread(AsNamed(sub, builtFolder(), folder));
        copyFolder = built->Path();
    } else if (!CreateTaskFolders(which, task).empty()) {
        return unlooked();
    }
    // CONFIG.OLD first: a task is registered only with the copy that finds it again.
    const std::string copyPath = files::JoinWindowsPath(copyFolder, kTaskCopyName);
    files::ReplaceFile copy(copyPath, files::TargetWorkSuffix(copyPath));
    // In a folder built here, it is in place before the folder goes in place.
    if (!WriteTaskCopyWork(task, copy) || (built && !copy.Commit())) {
        ReportTaskError(Gb("任务目录") + folder + Gb("中的") + std::string(kTaskCopyName) + Gb("不能写入,任务没有增加"));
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
    list->Insert(static_cast<std::size_t>(place - list->Tasks.begin()), task);
    if (list->CurrentTaskNumber >= number) ++list->CurrentTaskNumber;
    const std::string listPath = TaskListPath(which);
    files::ReplaceFile listWork(listPath, files::TargetWorkSuffix(listPath));
    listWork.HoldsTarget(holds.HoldOf(listPath));
    if (!WriteTaskListWork(*list, listWork)) {
        ReportTaskListNotWritten(which);
        return false;
    }
    std::vector<files::ReplaceFile*> replaces{&listWork};
    files::FolderChanges folders;
    if (built) {
        folders.places.emplace_back(folder, built->Path());
    } else {
        replaces.push_back(&copy);
    }
    std::string failed;
    bool lookUpFailed = false;
    if (!files::CommitWorkFiles(replaces, {}, folders, failed, &lookUpFailed)) {
        // The file a look-up failed on (the list, perhaps), said by its name.
        if (lookUpFailed) return unread(failed.empty() ? folder : built ? AsNamed(failed, builtFolder(), folder) : failed);
        if (failed == copyPath) {
            ReportTaskError(Gb("任务目录") + folder + Gb("中的") + std::string(kTaskCopyName) + Gb("不能写入,任务没有增加"));
        } else if (failed == folder) {
            ReportTaskError(Gb("任务目录") + folder + Gb("不能建立,任务没有增加"));
        } else {
            ReportTaskListNotWritten(which);
        }
        return false;
    }
    if (built) built->Placed();
    if (currentHere) ++context.CurrentTaskNumber;
    return true;
}

std::optional<TaskRecord> JoinSetAfterAdd(const TaskSetRecord& entry, bool rowsShown, const std::string& folderId,
                                          int which, const ShownTaskList* shown) {
    WorkCopies holds;
    std::optional<TaskList> list = ReadTaskListForUpdate(holds, which);
    if (!list || !AsShownOrSay(shown, *list, std::nullopt, which)) return std::nullopt;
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
    if (!WriteTaskList(which, *list, holds.HoldOf(TaskListPath(which)))) {
        ReportTaskListNotWritten(which);
        return before;
    }
    WriteTaskCopyReported(task, which);
    return task;
}

bool ModifyTask(const TaskRecord& before, const TaskRecord& after, int which, const ShownTaskList* shown,
                int shownPlace) {
    WorkCopies holds;
    std::optional<TaskList> list = ReadTaskListForUpdate(holds, which);
    if (!list) return false;
    const int position = PlaceToChange(*list, before, shown, shownPlace, which);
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
    if (!WriteTaskList(which, *list, holds.HoldOf(TaskListPath(which)))) {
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
    const std::string unread = files::TrashFaultText(moved);
    ReportTaskError(unread.empty() ? Gb("任务目录") + folder + Gb("不能删除,任务保留") : unread + "\n" + Gb("任务没有删除"));
    return false;
}

bool DeleteTask(const TaskRecord& task, int which, const ShownTaskList* shown, int shownPlace) {
    WorkCopies holds;
    std::optional<TaskList> list = ReadTaskListForUpdate(holds, which);
    if (!list) return false;
    const int position = PlaceToChange(*list, task, shown, shownPlace, which);
    if (position < 0) return false;
    list->Erase(static_cast<std::size_t>(position));
    const std::int32_t number = position + 1;
    if (list->CurrentTaskNumber == number) {
        list->CurrentTaskNumber = 0;
        list->CurrentPeriod = 0;
    } else if (list->CurrentTaskNumber > number) {
        --list->CurrentTaskNumber;
    }
    // No current task left, no period: as a list whose current task was deleted holds it.
    if (list->CurrentTaskNumber == 0) list->CurrentPeriod = 0;
    // The folder goes with the list as one commit; its files reach the trash afterwards, from
    // second names kept beside it (a commit names only the drives' paths): a run ended part way
    // leaves the task listed with its folder, or neither, and never a trash entry of a folder
    // still there.
    const std::string folder = TaskFolderOf(task, which);
    const files::PathLookup found = folder.empty() ? files::PathLookup{} : files::LookUpPath(folder);
    if (found.Failed()) {
        ReportTaskError(FileReadFaultText(folder) + "\n" + Gb("任务没有删除"));
        return false;
    }
    const bool there = !folder.empty() && found.IsFolder();
    std::optional<files::WorkFolder> kept;
    std::filesystem::path second;
    std::filesystem::path place;  // the task folder's host path
    files::TrashNote trashNote;
    HeldFiles below;
    if (there) {
        const std::string parentWin = folder.substr(0, folder.find_last_of('\\') + 1);
        const files::HostPath parent = files::ToHostPath(parentWin);
        const files::HostPath from = files::ToHostPath(folder);
        const std::string workName = files::RandomWorkName(parent ? parent.path : std::filesystem::path());
        if (parent) second = parent.path / workName / from.path.filename();
        place = from.path;
        // The folder is claimed before anything of it is copied (the note is written before its
        // work folder is made, so a run ended here leaves nothing the recovery does not know),
        // and every file below it held: until the delete ends no other program makes a file there
        // or saves into one (a file saved whole, or made, after the copy would go with the
        // folder, in neither the task nor the trash). Should the run end before the trash entry
        // is made, the recovery makes it from the second names once the delete went through:
        // they are then the only copy.
        const bool noted = parent && from && trashNote.Write({{second, place}});
        kept.emplace(parentWin, workName);
        const files::HostPath into = files::ToHostPath(kept->Path());
        // What did not look up or list is said by its name: one in the work folder by the task
        // folder's.
        const auto notCopied = [&](const std::filesystem::path& unlisted) {
            const std::optional<std::string> unread = unlisted.empty() ? std::nullopt : files::ToWindowsPath(unlisted);
            const std::string secondName = kept->Path() + folder.substr(folder.find_last_of('\\') + 1);
            const bool lookUp = kept->LookUpFailed() || parent.error == files::PathError::LookUpFailed ||
                                from.error == files::PathError::LookUpFailed ||
                                into.error == files::PathError::LookUpFailed || !unlisted.empty();
            ReportTaskError(lookUp ? FileReadFaultText(unread ? AsNamed(*unread, secondName, folder) : folder) + "\n" +
                                         Gb("任务没有删除")
                                   : Gb("任务目录") + folder + Gb("不能删除,任务保留"));
            return false;
        };
        if (!noted || !kept->Made() || !into) return notCopied({});
        std::filesystem::path at;
        if (const int held = files::HoldFilesBelow(place, below.fds, at); held != 0) {
            const std::optional<std::string> file = files::ToWindowsPath(at);
            const std::string named = file ? *file : folder;
            // A file of the task another program has open: its saves would go with the folder.
            ReportTaskError((held == -EACCES ? FileWriteFaultText(named) : FileReadFaultText(named)) + "\n" +
                            Gb("任务没有删除"));
            return false;
        }
        std::filesystem::path unlisted;
        if (!CopyFolderTree(from.path, second, true, &unlisted)) return notCopied(unlisted);
    }
    const std::string listPath = TaskListPath(which);
    files::ReplaceFile listWork(listPath, files::TargetWorkSuffix(listPath));
    listWork.HoldsTarget(holds.HoldOf(listPath));
    if (!WriteTaskListWork(*list, listWork)) {
        ReportTaskListNotWritten(which);
        return false;
    }
    files::ReplaceFile* const replaces[] = {&listWork};
    files::FolderChanges folders;
    if (there) folders.removes.push_back(folder);
    std::string failed;
    bool lookUpFailed = false;
    if (!files::CommitWorkFiles(replaces, {}, folders, failed, &lookUpFailed)) {
        if (lookUpFailed) {
            ReportTaskError(FileReadFaultText(failed) + "\n" + Gb("任务没有删除"));
        } else if (files::RefusedAsHeld(failed)) {
            // A file of the task another program has open: its saves would go with the folder.
            ReportTaskError(FileWriteFaultText(failed) + "\n" + Gb("任务没有删除"));
        } else if (failed == folder) {
            ReportTaskError(Gb("任务目录") + folder + Gb("不能删除,任务保留"));
        } else {
            ReportTaskListNotWritten(which);
        }
        return false;
    }
    if (!there) return true;
    const files::TrashMove moved = files::MoveToTrashAs(second, folder);
    if (moved) return true;
    // The task is gone (its commit went through); only its copy in the trash is not there.
    const std::string unread = files::TrashFaultText(moved);
    ReportTaskError((unread.empty() ? std::string() : unread + "\n") + Gb("任务目录") + folder + Gb("不能放入回收站"));
    return true;
}

}  // namespace qv
