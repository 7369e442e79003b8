// The run over the ticked tables and what each table's generation does before its first
// record: tasks, matching, counting, the progress window, and the walk over the passes.

#include <algorithm>

#include "analysis/estimation/EstimationRun.h"
#include "analysis/estimation/EstimationTables.h"
#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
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
    return file.IsOpen() ? std::max<std::int32_t>(file.RecordCount(), 0) : 0;
}

}  // namespace

void EstimationRun::ShowError() const {
    if (Error == kMergedFieldsOverflow) {
        ShowCodedMessage(kMsgNone, kMessageError, "(%d%s)%s", Table, Gb("表").c_str(),
                         Gb("公式引用的数据项超过4000个,请减少").c_str());
        return;
    }
    ShowCodedMessage(Error, kMessageError, "(%d%s)", Table, Gb("表").c_str());
}

void EstimationRun::ProduceTables(const std::vector<int>& tables,
                                  const std::function<bool(int table, const TableParamRecord& record)>& generate) {
    struct Restore {
        EstimationRun& run;
        ~Restore() { run.RestoreTaskContext(); }
    } restore{*this};
    for (int table : tables) {
        TableParamRecord record;
        {
            r_open directory(kEstimationTableDirectory, qv::Context().AnalFolder, kAccessRead);
            if (!directory.IsOpen() || table < 1 || table > directory.RecordCount() ||
                ReadTableParams(directory, table, record) == 0 || !record.IsDefined()) {
                continue;
            }
        }
        WorkFilesGuard workFiles(*this);
        if (!generate(table, record)) break;
    }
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
    if (own) SwitchTaskContext(task);
    const std::int32_t count = RecordCountOf(file.first, file.second);
    if (own) RestoreTaskContext();
    return count;
}

bool EstimationRun::GenerateTable(int table, const std::vector<std::string>& databases, Progress& progress,
                                  bool floating) {
    Table = table;
    Error = 0;
    TableParamRecord record;
    {
        r_open directory(kEstimationTableDirectory, qv::Context().AnalFolder, kAccessRead);
        if (!directory.IsOpen() || ReadTableParams(directory, table, record) == 0) return false;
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

    const bool byDatabase = Settings.ResultName[0] == '*';
    const std::size_t groups = byDatabase ? databases.size() : 1;
    bool stopped = false;
    for (std::size_t group = 0; group < groups && !stopped; ++group) {
        const std::vector<std::string> inGroup =
            byDatabase ? std::vector<std::string>{databases[group]} : databases;
        for (std::size_t t = 0; t < Tasks.size() && !stopped; ++t) {
            for (int period : periods[t]) {
                Tasks[t].Period = period;
                const int first = FindFirstDatabase(databases, Tasks[t]);
                if (first == 0) continue;
                if (!PrepareTaskPeriod(databases[static_cast<std::size_t>(first) - 1], Tasks[t], record)) {
                    RestoreTaskContext();
                    progress.End();
                    ShowError();
                    return false;
                }
                for (const std::string& database : inGroup) {
                    const auto file = PassFile(database, Tasks[t], period);
                    if (!file) continue;
                    Label(DatabaseLabel(Simultaneous || SameEnterprise
                                                     ? std::string(database.substr(0, database.find('.')))
                                                     : file->second));
                    const std::int32_t records = PassRecords(Tasks[t], *file);
                    if (records > 0 && !progress.Step(records)) stopped = true;
                    if (stopped) break;
                }
                RestoreTaskContext();
                if (stopped) break;
            }
        }
    }
    FreeWorkBuffers();
    progress.End();
    return !stopped;
}

}  // namespace qv
