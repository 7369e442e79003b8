/*
 * Prepares two work files, the task's own record copy and the task list with the task added, and
 * leaves putting them in place to the caller. Write has to return true before Files is used,
 * because until then its pointers can be null. When the commit stops, SayNotPlaced matches the
 * failed path against the two targets to choose the message.
 */
#include "exchange/transfer/TaskRegistration.h"

#include <cstdint>
#include <optional>
#include <span>

#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/taskops/TaskFolderMove.h"
#include "core/taskops/TaskMessages.h"
#include "core/taskops/TaskOperations.h"
#include "core/tasks/TaskList.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

TaskRegistration::TaskRegistration(const TaskRecord& task, int which, WorkCopies& holds)
    : task_(task), which_(which), folder_(TaskFolderOf(task, which)), holds_(holds) {}

bool TaskRegistration::Write() {
    std::optional<TaskList> list = ReadTaskListForUpdate(holds_, which_);
    if (!list) return false;
    // Checked before either work file is created, so a refusal here leaves copy_ and list_ null.
    if (TaskIdInUse(*list, task_.FolderId)) {
        ShowTaskMessage(kMessageError, "任务已存在,不能增加");
        return false;
    }
    // CONFIG.OLD as WriteTaskCopy writes it, the list as WriteTaskList does.
    const std::string copy = files::JoinWindowsPath(folder_, kTaskCopyName);
    copy_ = std::make_unique<files::ReplaceFile>(copy, files::TargetWorkSuffix(copy));
    const std::int32_t none[] = {0, 0};
    if (!CreateTaskRecordFile(copy_->WorkPath(), std::span(&task_, 1), none)) {
        (void)SayNotPlaced(copy_->Target());
        return false;
    }
    // The position is the current count: with two tasks listed, the new one goes in at index 2,
    // after both.
    list->Insert(list->Tasks.size(), task_);
    const std::string listPath = files::JoinWindowsPath(Context().InstallRoot, TaskListName(which_));
    list_ = std::make_unique<files::ReplaceFile>(listPath, files::TargetWorkSuffix(listPath));
    list_->HoldsTarget(holds_.HoldOf(listPath));
    if (!WriteTaskListWork(*list, *list_)) {
        (void)SayNotPlaced(list_->Target());
        return false;
    }
    return true;
}

bool TaskRegistration::SayNotPlaced(const std::string& target) const {
    // The pointer is tested first because Write can fail before creating the file.
    if (copy_ && target == copy_->Target()) {
        ReportTaskError(Gb("任务目录") + folder_ + Gb("中的") + std::string(kTaskCopyName) + Gb("不能写入,任务没有增加"));
        return true;
    }
    if (list_ && target == list_->Target()) {
        ReportTaskListNotWritten(which_);
        return true;
    }
    // Nothing has been shown at this point, so the caller must report the failure itself.
    return false;
}

}  // namespace qv
