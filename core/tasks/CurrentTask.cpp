#include "core/tasks/CurrentTask.h"

#include <array>
#include <cerrno>
#include <string>
#include <utility>

#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskListConversion.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

// The caption's program title of each list's program, UTF-8.
std::string_view ProgramTitle(int which) { return which == kAggTaskList ? "汇总报表管理系统" : "zozurazo"; }

// A fault of the load, said: the program's view of its tasks is not whole until a load reads.
void SayListFault(int which) {
    Context().TaskListFault = true;
    ReportDamagedTaskList(which);
}

// Reads task `number` of the open list into `task` when it is a usable current task: inside
// the list, passing the record check, and its folder there.
bool ReadCurrentTask(int which, r_open& list, std::int32_t number, TaskRecord& task) {
    std::array<std::uint8_t, kTaskRecordLength> bytes;
    // Choosing stores only the number of a record it read, and deleting or rebuilding stores 0:
    // a number outside the list is damage, said, not taken for no task chosen.
    if (number < 1 || number > list.RecordCount()) {
        SayListFault(which);
        return false;
    }
    if (list.ReadRecord(number, bytes.data()) != kTaskRecordLength) {
        SayListFault(which);
        return false;
    }
    task = TaskRecord::Decode(bytes.data());
    if (!IsValidTaskRecord(task)) {
        Context().TaskListFault = true;
        ShowCodedMessage(kMsgNone, kMessageError, "%s", BadTaskRecordsText(TaskListName(which), 1).c_str());
        return false;
    }
    std::string folder;
    TaskFolderPaths(which, task, folder, kTaskFolderPath);
    if (!folder.empty()) {
        folder.pop_back();
    }
    // A task folder that could not be looked up is said, not passed over as no task.
    const files::PathLookup found = files::LookUpPath(folder);
    if (found.Failed()) {
        Context().TaskListFault = true;
        ShowFileReadFault(folder);
    }
    return found.IsFolder();
}

// The set whose identifier equals `setId` exactly, or the cleared set.
TaskSetRecord FindTaskSet(int which, const std::string& setId) {
    r_open sets;
    const int opened = sets.Open(TaskSetListName(which), Context().InstallRoot, kAccessRead);
    const auto unread = [&] {
        Context().TaskListFault = true;
        ShowFileReadFault(Context().InstallRoot + std::string(TaskSetListName(which)));
        return TaskSetRecord{};
    };
    if (opened <= 0 && opened != -ENOENT) {
        return unread();
    }
    if (!sets.IsOpen()) {
        return {};
    }
    // Sets have had one record length only: another is damage, not a list without sets.
    if (sets.RecordLength() != kTaskSetRecordLength) {
        Context().TaskListFault = true;
        ShowFileStructureFault(Context().InstallRoot + std::string(TaskSetListName(which)));
        return {};
    }
    std::array<std::uint8_t, kTaskSetRecordLength> bytes;
    for (std::int32_t n = 1; n <= sets.RecordCount(); ++n) {
        if (sets.ReadRecord(n, bytes.data()) != kTaskSetRecordLength) {
            return unread();
        }
        TaskSetRecord set = TaskSetRecord::Decode(bytes.data());
        if (set.SetId == setId) {
            return set;
        }
    }
    return {};
}

// `period` is one a task of `kind` can have.
bool PeriodOfKind(char kind, std::int32_t period) {
    switch (kind) {
        case kPeriodMonthly: return period >= 1 && period <= 12;
        case kPeriodQuarterly: return period >= 1 && period <= 4;
        default: return true;
    }
}

std::string TaskText(const TaskContext& context) {
    if (context.CurrentTaskNumber == 0) {
        return Gb("当前任务未选择");
    }
    const TaskRecord& task = context.CurrentTask;
    std::string text = task.Name + "(" + context.CurrentYearText + Gb("年");
    switch (task.PeriodKind) {
        case kPeriodMonthly:
            text += std::to_string(context.CurrentPeriod) + Gb("月");
            break;
        case kPeriodQuarterly:
            text += std::to_string(context.CurrentPeriod) + Gb("季度");
            break;
        default:
            break;
    }
    return text + ")";
}

}  // namespace

int LoadCurrentTask(int which) {
    ConvertTaskList(kUnitTaskList);
    ConvertTaskList(kAggTaskList);

    TaskContext& context = Context();
    context.CurrentTaskNumber = 0;
    context.CurrentPeriod = 0;
    context.TaskListFault = false;
    {
        const std::string_view name = TaskListName(which);
        r_open list;
        const int opened = name.empty() ? -ENOENT : list.Open(name, context.InstallRoot, kAccessRead);
        if (!list.IsOpen() || list.RecordLength() != kTaskRecordLength || list.RecordCount() <= 0) {
            // A list that is there but does not read is said: the tasks are not gone.
            // (Records of another length are said by the conversion.)
            if (!name.empty() && !list.IsOpen() && opened != -ENOENT) SayListFault(which);
            if (list.IsOpen() && list.RecordLength() != kTaskRecordLength) context.TaskListFault = true;
            SetMainCaption(Gb(ProgramTitle(which)) + Gb("[没有任务,请设置]"));
            return 0;
        }
        context.CurrentTaskNumber = list.GetUserInt(kCurrentTaskUserInt);
        context.CurrentPeriod = list.GetUserInt(kCurrentPeriodUserInt);
        // A period no task has is a damaged list: said, not shown as the period of the task.
        const bool beyond = context.CurrentPeriod < 0 || context.CurrentPeriod > 12;
        if (beyond) SayListFault(which);
        TaskRecord task;
        bool chosen = false;
        if (!beyond && context.CurrentTaskNumber != 0 &&
            ReadCurrentTask(which, list, context.CurrentTaskNumber, task)) {
            // Choosing and the period menu store a month or quarter of a monthly or quarterly
            // task, never another period.
            chosen = PeriodOfKind(task.PeriodKind, context.CurrentPeriod);
            if (!chosen) SayListFault(which);
        }
        if (chosen) {
            context.CurrentTask = task;
        } else if (context.CurrentTaskNumber == 0 && !beyond) {
            // None chosen yet (a fresh list, the current task deleted): the period is kept.
            context.CurrentTask = TaskRecord{};
        } else {
            context.CurrentTask = TaskRecord{};
            context.CurrentTaskNumber = 0;
            context.CurrentPeriod = 0;
        }
    }

    // Each folder with its path kind in the per-unit and in the aggregation list; -1: the
    // list's tasks have no such folder.
    constexpr int kNone = -1;
    const struct {
        std::string* folder;
        int unitKind;
        int aggKind;
    } folders[] = {
        {&context.ParaFolder, kParaPath, kParaPath}, {&context.DataFolder, kDataPath, kDataPath},
        {&context.CodeFolder, kCodePath, kNone},     {&context.JstjFolder, kJstjPath, kNone},
        {&context.AnalFolder, kAnalPath, kNone},     {&context.SingFolder, kNone, kSingPath},
    };
    for (const auto& f : folders) {
        f.folder->clear();
        const int kind = which == kAggTaskList ? f.aggKind : f.unitKind;
        if (kind != kNone) TaskFolderPaths(which, context.CurrentTask, *f.folder, kind);
    }
    context.CurrentYearText = context.CurrentTask.Year;

    const std::string& setId = context.CurrentTask.SetId;
    context.CurrentTaskSet = setId.empty() ? TaskSetRecord{} : FindTaskSet(which, setId);

    SetMainCaption(BuildMainTitle(which));
    return 1;
}

std::string BuildMainTitle(int which) {
    const TaskContext& context = Context();
    const std::string task = TaskText(context);
    std::string caption = Gb(ProgramTitle(which)) + " [";
    if (!context.CurrentTaskSet.SetId.empty()) {
        caption += context.CurrentTaskSet.Name + "::";
    } else if (context.CurrentTaskNumber != 0) {
        caption += Gb("没有入集的其他任务::");
    }
    return caption + task + "]";
}

}  // namespace qv
