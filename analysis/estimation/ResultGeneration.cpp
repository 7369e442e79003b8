// The run over the ticked tables and what each table's generation does before its first
// record: tasks, matching, counting, the progress window, and the walk over the passes.

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "analysis/estimation/EstimationRun.h"
#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimation/TableWork.h"
#include "core/context/TaskContext.h"
#include "core/database/RecordStream.h"
#include "core/evaluator/UnitPass.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Deletes a table's work files when it goes, however the table's generation ended.
class WorkFilesGuard {
public:
    explicit WorkFilesGuard(EstimationRun& run) : run_(run) {}
    ~WorkFilesGuard() { run_.DeleteWorkFiles(); }
    WorkFilesGuard(const WorkFilesGuard&) = delete;
    WorkFilesGuard& operator=(const WorkFilesGuard&) = delete;

private:
    EstimationRun& run_;
};

std::string DatabaseLabel(std::string_view name) { return Gb("数据库：") + std::string(name); }

std::int32_t RecordCountOf(const std::string& folder, const std::string& name) {
    if (!FileExistsIn(name, folder)) return 0;
    r_open file(name, folder, kAccessRead);
    // One that is there but does not open is counted, so that its pass meets it and says so.
    return file.IsOpen() ? std::max<std::int32_t>(file.RecordCount(), 0) : 1;
}

}  // namespace

void EstimationRun::ShowError() const {
    if (!Unread.empty()) {
        ShowFileReadFault(Unread);
        return;
    }
    if (!Damaged.empty()) {
        ShowFileStructureFault(Damaged);
        return;
    }
    if (Error == kMergedFieldsOverflow) {
        ShowCodedMessage(kMsgNone, kMessageError, "(%d%s)%s", Table, Gb("表").c_str(),
                         Gb("公式引用的数据项超过4000个,请减少").c_str());
        return;
    }
    ShowCodedMessage(Error, kMessageError, "(%d%s)", Table, Gb("表").c_str());
}

void EstimationRun::ProduceTables(const std::vector<int>& tables,
                                  const std::function<bool(int table, const TableParamRecord& record)>& generate,
                                  WorkCopies* held) {
    WorkCopies results;
    if (held != nullptr) results.Take(*held);
    struct Restore {
        EstimationRun& run;
        ~Restore() {
            run.RestoreTaskContext();
            run.results_ = nullptr;
            run.resultNames_.clear();
        }
    } restore{*this};
    results_ = &results;
    resultNames_.clear();
    bool whole = true;
    for (int table : tables) {
        TableParamRecord record;
        {
            // A directory that is there but does not read ends the run; a table it lacks is passed over.
            r_open directory;
            const int opened = directory.Open(kEstimationTableDirectory, qv::Context().AnalFolder, kAccessRead);
            bool unread = !directory.IsOpen() && opened != -ENOENT;
            if (!unread && (!directory.IsOpen() || table < 1 || table > directory.RecordCount())) continue;
            unread = unread || ReadTableParams(directory, table, record) == 0;
            if (unread) {
                ShowFileReadFault(JoinPath(kEstimationTableDirectory, qv::Context().AnalFolder));
                whole = false;
                break;
            }
            if (!record.IsDefined()) continue;
        }
        WorkFilesGuard workFiles(*this);
        if (!generate(table, record)) {
            whole = false;
            break;
        }
    }
    // A stop keeps the results finished before it; a failure keeps none.
    if (whole || stopped_) (void)PutResultsInPlace(results);  // said when it fails
}

bool EstimationRun::PutResultsInPlace(WorkCopies& results) {
    if (results.Commit()) {
        resultNames_.clear();
        return true;
    }
    std::string names;
    for (const std::string& name : resultNames_) names += (names.empty() ? "" : ",") + name;
    resultNames_.clear();
    ShowCodedMessage(kMsgNone, kMessageError, "%s%s", names.c_str(), Gb("写文件错!").c_str());
    return false;
}

std::vector<int> EstimationRun::PassPeriods(const ParticipatingTask& task) {
    if (Simultaneous) return {qv::Context().CurrentPeriod};
    return CollectTaskPeriods(task);
}

std::optional<std::pair<std::string, std::string>> EstimationRun::PassFile(std::string_view database,
                                                                            const ParticipatingTask& task, int period) {
    if (!Simultaneous && !SameEnterprise) {
        std::string data;
        UnitTaskPaths(task.Task, data, kDataPath);
        return std::pair{data, SourceDatabaseName(database, task, period)};
    }
    if (SameEnterprise) {
        // A task's period whose own database is missing adds nothing to the merged one.
        std::string data;
        UnitTaskPaths(task.Task, data, kDataPath);
        const std::string own = TaskDatabaseName(database, task.Task, period);
        if (data.empty() || !FileExistsIn(own, data)) return std::nullopt;
    }
    return std::pair{qv::Context().DataFolder, SourceDatabaseName(database, task, period)};
}

std::int32_t EstimationRun::PassRecords(const ParticipatingTask& task, const std::pair<std::string, std::string>& file) {
    // A task's own database opens only under its own year text; the merged ones are the
    // current task's.
    const bool own = file.first != qv::Context().DataFolder || !(Simultaneous || SameEnterprise);
    const TaskContextSwitch in = own ? SwitchTaskContext(task) : TaskContextSwitch{};
    return RecordCountOf(file.first, file.second);
}

std::int32_t EstimationRun::ReadPassFile(const ParticipatingTask& task, const std::pair<std::string, std::string>& file,
                                        Progress& progress, bool floating, TableWork* work, bool& stopped,
                                        std::string& fault) {
    // A task's own database opens only under its own year text; the merged ones are the
    // current task's.
    const bool own = file.first != qv::Context().DataFolder || !(Simultaneous || SameEnterprise);
    TaskContextSwitch in = own ? SwitchTaskContext(task) : TaskContextSwitch{};
    std::int32_t read = 0;
    bool stopAsked = false;
    {
        r_open source;
        const bool there = FileExistsIn(file.second, file.first);
        if (there) (void)source.Open(file.second, file.first, kAccessRead);  // IsOpen() below: not open is unread
        const int fieldCount = source.IsOpen() ? source.FieldCount() : 0;
        std::vector<FieldDescriptor> fields(static_cast<std::size_t>(std::max(fieldCount, 0)));
        // A database that is there but does not open, read its fields or hold its records whole
        // is not one of no units: its units would be left out of the result.
        const bool readable = fieldCount > 0 && source.ReadFields(fields.data()) == fieldCount && source.HoldsItsRecords();
        const std::int32_t codeFields = readable ? source.GetUserInt(kDatabaseCodeFieldsUserInt) : 0;
        const bool sound = readable && DatabaseCodeFieldsSound(codeFields, fieldCount);
        if (there && !readable) fault = FileReadFaultText(JoinPath(file.second, file.first));
        if (readable && !sound) fault = FileDamagedText(JoinPath(file.second, file.first));
        if (sound) {
            // Each database is read by its own layout, whatever the pass's first one holds.
            const int first = codeFields + 1;
            if (work != nullptr) work->BeginDatabase(fields, first);
            RecordStream stream(source);
            const std::int32_t count = std::max<std::int32_t>(source.RecordCount(), 0);
            for (std::int32_t n = 1; n <= count; ++n) {
                if (!progress.Step(1)) {
                    stopAsked = true;
                    // A fixed table stops at once; a floating one after the database in hand.
                    if (!floating) break;
                }
                const std::span<const std::uint8_t> record = stream.Record(n);
                if (record.empty()) {
                    fault = FileReadFaultText(JoinPath(file.second, file.first));
                    break;
                }
                ++read;
                if (work != nullptr) work->Record(record);
            }
        }
    }
    in.End();
    if (floating && !stopAsked && !progress.Step(0)) stopAsked = true;
    stopped = stopped || stopAsked;
    return read;
}

bool EstimationRun::GenerateTable(int table, const std::vector<std::string>& databases, Progress& progress,
                                  bool floating, TableWork* work) {
    Table = table;
    Error = 0;
    Unread.clear();
    Damaged.clear();
    stopped_ = false;
    TableParamRecord record;
    {
        r_open directory;
        const int opened = directory.Open(kEstimationTableDirectory, qv::Context().AnalFolder, kAccessRead);
        if (!directory.IsOpen() || ReadTableParams(directory, table, record) == 0) {
            // A directory that is there but did not read is said; a table it does not hold is not.
            if ((!directory.IsOpen() && opened != -ENOENT) || (directory.IsOpen() && table <= directory.RecordCount())) {
                ShowFileReadFault(JoinPath(kEstimationTableDirectory, qv::Context().AnalFolder));
            }
            return false;
        }
    }
    Scope = ScopeCode(record);
    if (!LoadTaskList(record)) {
        ShowError();
        return false;
    }
    std::string condition = Condition;
    if (Simultaneous || SameEnterprise) {
        if (RewriteFormulasForMerge(condition, record) == 0 && Error != 0) {
            ShowError();
            return false;
        }
        if (!BuildMergedDatabases(databases, progress)) {
            if (Error != kMsgFormulaTitleMismatch) ShowError();
            return false;
        }
        if (Simultaneous) Tasks = {Current};
    }
    if (work != nullptr && !work->Prepare(record, condition)) return false;

    // Every record a pass would read, for the progress window.
    std::vector<std::vector<int>> periods;
    std::int64_t total = 0;
    for (ParticipatingTask& task : Tasks) {
        periods.push_back(PassPeriods(task));
        if (Error != 0) {
            ShowError();
            return false;
        }
        for (int period : periods.back()) {
            for (const std::string& database : databases) {
                if (const auto file = PassFile(database, task, period)) total += PassRecords(task, *file);
            }
        }
    }
    if (total == 0) {
        ShowCodedMessage(kMsgDatabaseEmpty, kMessageInformation);
        return false;
    }
    std::string caption;
    ExpandTitleMacros(record.Subtitle.empty() ? record.MainTitle : record.Subtitle, caption, Current.Task.Year,
                      Current.Period);
    progress.Start(Gb("产生测算结果--") + caption, static_cast<int>(std::min<std::int64_t>(total, INT32_MAX)), !floating);
    struct EndProgress {
        Progress& progress;
        bool ended = false;
        void End() {
            if (!ended) progress.End();
            ended = true;
        }
        ~EndProgress() { End(); }
    } endProgress{progress};

    // Outside ProduceTables the table's own results are put in place at its end.
    WorkCopies own;
    WorkCopies& results = results_ != nullptr ? *results_ : own;
    if (results_ == nullptr) resultNames_.clear();
    const bool byDatabase = Settings.ResultName[0] == '*';
    const std::string stem(Settings.ResultName.data(), ::strnlen(Settings.ResultName.data(), Settings.ResultName.size()));
    const std::size_t groups = byDatabase ? databases.size() : 1;
    bool stopped = false;
    for (std::size_t group = 0; group < groups && !stopped; ++group) {
        const std::vector<std::string> inGroup =
            byDatabase ? std::vector<std::string>{databases[group]} : databases;
        const std::string name = byDatabase ? DatabaseResultName(databases[group], table) : ResultFileName(stem, table);
        if (work != nullptr && !work->BeginGroup(name)) return false;
        for (std::size_t t = 0; t < Tasks.size() && !stopped; ++t) {
            for (int period : periods[t]) {
                Tasks[t].Period = period;
                const int first = FindFirstDatabase(databases, Tasks[t]);
                if (first == 0) continue;
                TaskContextSwitch pass = KeepCurrentTask();
                if (!PrepareTaskPeriod(databases[static_cast<std::size_t>(first) - 1], Tasks[t], record)) {
                    pass.End();
                    if (work != nullptr) work->Drop();
                    endProgress.End();
                    ShowError();
                    return false;
                }
                if (work != nullptr) work->BeginPass(*this, Tasks[t], period);
                for (const std::string& database : inGroup) {
                    const auto file = PassFile(database, Tasks[t], period);
                    if (!file) continue;
                    Label(DatabaseLabel(Simultaneous || SameEnterprise
                                                     ? std::string(database.substr(0, database.find('.')))
                                                     : file->second));
                    std::string fault;
                    ReadPassFile(Tasks[t], *file, progress, floating, work, stopped, fault);
                    if (fault.empty() && work != nullptr) fault = work->ReadFault();
                    if (!fault.empty()) {
                        // Nothing is made from a pass that missed records: the old result stays.
                        pass.End();
                        if (work != nullptr) work->Drop();
                        endProgress.End();
                        FreeWorkBuffers();
                        ShowCodedMessage(kMsgNone, kMessageError, "%s", fault.c_str());
                        return false;
                    }
                    if (stopped) break;
                }
                pass.End();
                if (stopped) break;
            }
        }
        if (work == nullptr) continue;
        if (stopped) {
            work->Drop();
            break;
        }
        if (!work->EndGroup(name, results)) {
            FreeWorkBuffers();
            return false;
        }
        resultNames_.push_back(name);
    }
    FreeWorkBuffers();
    endProgress.End();
    stopped_ = stopped;
    if (results_ == nullptr && !PutResultsInPlace(own)) return false;
    return !stopped;
}

}  // namespace qv
