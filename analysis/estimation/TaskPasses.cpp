// The tasks of a run and the databases of each pass: the participating tasks from the scope
// code and CSBRWB, the task context pointed at a task while its databases are read, and each
// pass's lines and database prepared.

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "analysis/estimation/EstimationRun.h"
#include "analysis/estimation/EstimationTables.h"
#include "core/context/TaskContext.h"
#include "core/evaluator/UnitPass.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/DatabaseLayout.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kTaskCountUserInt = 1;
constexpr int kScopeUserInt = 2;
constexpr int kSimultaneousUserInt = 3;
constexpr std::string_view kMergedExtension = ".###";

bool SameTextIgnoringCase(std::string_view a, std::string_view b) { return text::UpperCase(a) == text::UpperCase(b); }

}  // namespace

std::string TaskDatabaseName(std::string_view database, const TaskRecord& task, int period) {
    return std::string(database.substr(0, database.find('.'))) + "." + task.YearSuffix() + PeriodLetter(period);
}

EstimationRun::EstimationRun() : folders_(std::make_unique<ScopedTaskFolders>()) {}

EstimationRun::~EstimationRun() = default;

void EstimationRun::Begin() {
    folders_->Remember();
    const TaskContext& context = qv::Context();
    Current = {context.CurrentTask, context.CurrentPeriod};
    Table = 0;
    Simultaneous = false;
    SameEnterprise = false;
    Scope = 0;
    Tasks.clear();
    Merged.clear();
    Settings = ResultSettingsRecord{};
    Condition.clear();
    FreeWorkBuffers();
    Error = 0;
}

TaskListOpen OpenTaskListFile(r_open& list, std::string_view name, std::string_view folder) {
    const int opened = list.Open(name, folder, kAccessRead);
    if (!list.IsOpen()) {
        if (opened == -ENOENT) return TaskListOpen::Missing;
        return opened == 0 ? TaskListOpen::Damaged : TaskListOpen::Unread;
    }
    // A list of more tasks than a run holds is no list this program wrote.
    if (list.RecordLength() != kTaskRecordLength || !list.HoldsItsRecords() ||
        list.RecordCount() > kMaxParticipatingTasks) {
        return TaskListOpen::Damaged;
    }
    return TaskListOpen::Opened;
}

bool EstimationRun::LoadTaskList(const TableParamRecord& record) {
    Simultaneous = false;
    SameEnterprise = false;
    Scope = ScopeCode(record);
    Tasks = {Current};
    Tasks.front().Period = qv::Context().CurrentPeriod;
    if (Scope < kScopePeriods) return true;

    std::vector<TaskRecord> listed;
    {
        const std::string name = EstimationFileName("CSBRWB", Table);
        const std::string& anal = qv::Context().AnalFolder;
        r_open list;
        const TaskListOpen opened = OpenTaskListFile(list, name, anal);
        if (opened != TaskListOpen::Opened) {
            Error = kMsgNoCrossTaskNote;
            // A list that is there is named in the note's place: it did not read or is damaged.
            if (opened == TaskListOpen::Unread) Unread = JoinPath(name, anal);
            if (opened == TaskListOpen::Damaged) Damaged = JoinPath(name, anal);
            return false;
        }
        if (list.GetUserInt(kScopeUserInt) != Scope) {
            Error = kMsgFormulaTitleMismatch;
            return false;
        }
        Simultaneous = list.GetUserInt(kSimultaneousUserInt) > 0;
        SameEnterprise = ScopeMatchesEnterprises(Scope) && !Simultaneous;
        const std::int32_t count = list.RecordCount();
        if (count <= 0) {
            Error = kMsgNoCrossTaskNote;
            return false;
        }
        if (!ReadTaskRecords(list, count, listed)) {
            Error = kMsgNoCrossTaskNote;
            Unread = JoinPath(name, anal);
            return false;
        }
    }
    if (!ScopeAcrossTasks(Scope)) return true;

    // The listed tasks are only names: each is replaced whole by the task of CONFIG.QVF with
    // that set and year, so only the program's own checked records point at folders.
    const std::optional<TaskList> config = ReadTaskList(kUnitTaskList);
    // A list that is there and did not read is not one without the noted tasks.
    if (!config && FileExistsIn(TaskListName(kUnitTaskList), Context().InstallRoot)) {
        Error = kMsgNoCrossTaskNote;
        Unread = files::JoinWindowsPath(Context().InstallRoot, TaskListName(kUnitTaskList));
        Tasks = {Current};
        return false;
    }
    const std::string& currentSet = Current.Task.SetId;
    Tasks.clear();
    for (const TaskRecord& slot : listed) {
        const TaskRecord* found = nullptr;
        if (config) {
            for (const TaskRecord& task : config->Tasks) {
                if (task.SetId.empty() || task.Year != slot.Year) continue;
                const std::string& set = Scope >= kScopeYears ? currentSet : slot.SetId;
                if (SameTextIgnoringCase(task.SetId, set)) {
                    found = &task;
                    break;
                }
            }
        }
        if (!found) {
            Error = kMsgNotedSetOrYearMissing;
            Tasks = {Current};
            return false;
        }
        Tasks.push_back({*found, qv::Context().CurrentPeriod});
    }
    return true;
}

TaskContextSwitch::TaskContextSwitch(TaskContextSwitch&& other) noexcept
    : folders_(std::exchange(other.folders_, nullptr)) {}

void TaskContextSwitch::End() {
    if (folders_ != nullptr) folders_->Restore();
    folders_ = nullptr;
}

TaskContextSwitch EstimationRun::SwitchTaskContext(const ParticipatingTask& task) {
    folders_->PointDataAt(task.Task);
    return TaskContextSwitch(folders_.get());
}

TaskContextSwitch EstimationRun::KeepCurrentTask() const { return TaskContextSwitch(folders_.get()); }

void EstimationRun::RestoreTaskContext() { folders_->Restore(); }

std::string EstimationRun::SourceDatabaseName(std::string_view database, const ParticipatingTask& task,
                                              int period) const {
    if (Simultaneous || SameEnterprise) return MergedDatabaseName(database);
    return TaskDatabaseName(database, task.Task, period);
}

std::string EstimationRun::WorkFileName(std::string_view folder, std::string_view name) const {
    const std::string stands = files::JoinWindowsPath(folder, name);
    std::unique_ptr<files::ReplaceFile>& work = workFiles_[text::UpperCase(stands)];
    // The name tells what the file stands for, should one be seen while the run goes.
    if (!work) work = std::make_unique<files::ReplaceFile>(stands, "." + std::string(name));
    const std::string& path = work->WorkPath();
    return path.substr(path.rfind('\\') + 1);
}

std::string EstimationRun::MergedDatabaseName(std::string_view database) const {
    return WorkFileName(qv::Context().DataFolder,
                        std::string(database.substr(0, database.find('.'))) + std::string(kMergedExtension));
}

int EstimationRun::FindFirstDatabase(const std::vector<std::string>& databases, const ParticipatingTask& task) {
    const TaskContextSwitch in = SameEnterprise ? TaskContextSwitch{} : SwitchTaskContext(task);
    const int period = task.Period;
    int found = 0;
    for (std::size_t i = 0; i < databases.size() && found == 0; ++i) {
        if (!files::IsSafeOutsideName(databases[i])) continue;
        if (FileExistsIn(SourceDatabaseName(databases[i], task, period), qv::Context().DataFolder)) {
            found = static_cast<int>(i) + 1;
        }
    }
    return found;
}

bool EstimationRun::PrepareTaskPeriod(std::string_view database, const ParticipatingTask& task,
                                      const TableParamRecord& record) {
    FreeWorkBuffers();
    RestoreTaskContext();  // the lines are read against the current task
    if (LoadFormulaLines(kExtractionLines, task) == 0) return false;
    if (record.Type != 'X' && LoadFormulaLines(kCriteriaLines, task) == 0) return false;
    // The pass reads under the task's folders: the caller's KeepCurrentTask puts them back.
    if (!SameEnterprise) folders_->PointDataAt(task.Task);
    const int period = task.Period;
    const std::string name = SourceDatabaseName(database, task, period);
    r_open source;
    const int opened = source.Open(name, qv::Context().DataFolder, kAccessRead);
    const int count = source.FieldCount();
    if (!source.IsOpen() || count <= 0) {
        Error = kMsgDatabaseEmpty;
        // There but not to be read is not empty.
        if (!source.IsOpen() && opened != -ENOENT) Unread = JoinPath(name, qv::Context().DataFolder);
        return false;
    }
    Fields.resize(static_cast<std::size_t>(count));
    if (source.ReadFields(Fields.data()) != count) {
        Fields.clear();
        Error = kMsgDatabaseEmpty;
        Unread = JoinPath(name, qv::Context().DataFolder);
        return false;
    }
    CodeFields = source.GetUserInt(kDatabaseCodeFieldsUserInt);
    if (!DatabaseCodeFieldsSound(CodeFields, count)) {
        Fields.clear();
        Error = kMsgDatabaseEmpty;
        Damaged = JoinPath(name, qv::Context().DataFolder);
        return false;
    }
    return true;
}

void EstimationRun::FreeWorkBuffers() {
    Formulas.clear();
    Criteria.clear();
    Fields.clear();
    CodeFields = 0;
}

void EstimationRun::DeleteWorkFiles() {
    RestoreTaskContext();
    workFiles_.clear();  // each removes its file
}

}  // namespace qv
