#pragma once
// The run that produces estimation results, without windows: its state, the tasks and periods
// that take part (from the table's scope code and CSBRWB), the formula lines and criteria that
// serve each pass, the task context pointed at each task while its databases are read, and the
// enterprise matching that merges one enterprise's values across periods and years. The dialog
// TCSB_CS (analysis/estimationform) owns one and calls into it.
//
// The run points PARA, DATA and the year text at another task only through a TaskContextSwitch,
// so the current task's folders come back when the code that needed the other task leaves, by
// a return, a stop or an exception; ANAL stays the current task's: the definitions always come
// from there.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/estimation/EstimationResults.h"
#include "core/context/TaskRecord.h"
#include "core/formula/FormulaLines.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

namespace files {
class ReplaceFile;
}

class Progress;
class ScopedTaskFolders;
class TableWork;
class WorkCopies;

// A task taking part in a run, with its period slot: the period of the pass in hand.
struct ParticipatingTask {
    TaskRecord Task;
    int Period = 0;
};

// One (year, period, field) that a rewritten formula reads from the merged database.
struct MergedField {
    int Year = 0;
    int Period = 0;
    int Number = 0;       // its place in the merged database's values, from 1
    int SourceField = 0;  // the value field of the source database, from 1
};

// One source of the enterprise matching: a participating task (its place in the run's Tasks)
// and one of its periods.
struct MatchSource {
    std::size_t Task = 0;
    int Period = 0;
};

// PARA, DATA and the year text pointed at another task for as long as it lives: the run's
// current task comes back when it ends, whichever way the code in its scope leaves. One made
// by default points nowhere and puts nothing back.
class TaskContextSwitch {
public:
    TaskContextSwitch() = default;
    TaskContextSwitch(TaskContextSwitch&& other) noexcept;
    TaskContextSwitch& operator=(TaskContextSwitch&&) = delete;
    ~TaskContextSwitch() { End(); }
    // Puts the current task back now.
    void End();

private:
    friend class EstimationRun;
    explicit TaskContextSwitch(const ScopedTaskFolders* folders) : folders_(folders) {}
    const ScopedTaskFolders* folders_ = nullptr;
};

// A chosen database of a task's period: "QY.04C" for "QY.04C" (or any name of stem QY), the
// task of 2004 and period 12.
std::string TaskDatabaseName(std::string_view database, const TaskRecord& task, int period);

// Which formula file LoadFormulaLines reads.
inline constexpr int kExtractionLines = 310;
inline constexpr int kCriteriaLines = 330;

// The criterion of a pass that a line does not serve: 1 = 2.
inline constexpr std::string_view kNeverTrueCriterion = "[1]|[2]|=";

// Limits of a run.
inline constexpr int kMaxParticipatingTasks = 50;
inline constexpr int kMaxRunDatabases = 100;
inline constexpr int kMaxCriteriaLines = 1000;
inline constexpr int kMaxMergedFields = 4000;

// The error of a table whose formulas read more merged fields than a run holds.
inline constexpr int kMergedFieldsOverflow = -4000;

class r_open;

// How a table's task list (CSBRWB.nnn, JBBRWB.nnn of `folder`) opened into `list`: not there;
// there but the open failed (a read fault); damaged (refused, of another record length, counting
// records it does not hold or more tasks than a run holds); or sound.
enum class TaskListOpen { Opened, Missing, Unread, Damaged };
[[nodiscard]] TaskListOpen OpenTaskListFile(r_open& list, std::string_view name, std::string_view folder);

class EstimationRun {
public:
    EstimationRun();
    ~EstimationRun();
    EstimationRun(const EstimationRun&) = delete;
    EstimationRun& operator=(const EstimationRun&) = delete;

    // --- run state
    int Table = 0;
    bool Simultaneous = false;    // some extraction line combines years or periods
    bool SameEnterprise = false;  // "同户": only enterprises found in every source count
    int Scope = 0;
    ParticipatingTask Current;    // the current task, its period slot the current period
    std::vector<ParticipatingTask> Tasks;
    std::vector<MergedField> Merged;
    ResultSettingsRecord Settings;
    std::string Condition;               // compiled, whole; empty = every enterprise
    std::vector<std::string> Formulas;   // the extraction lines of the pass
    std::vector<std::string> Criteria;   // the criteria of the pass, one per group
    std::vector<FieldDescriptor> Fields; // the pass's database
    int CodeFields = 0;
    int Error = 0;                       // a message code; 0 = none
    std::string Unread;                  // a file that is there but did not read: said in its place
    std::string Damaged;                 // a file that read but is damaged: said in its place
    // Told what the run reads now ("数据库：QY.043"), for the progress window's text.
    std::function<void(std::string_view gbText)> OnLabel;

    // Saves the current task (its period slot the current period) and clears the state.
    void Begin();

    // --- formula selection by task and period
    // Reads the header of `text` ("//set.year.periods:rest"), finds the participating task of
    // that set (any case) and year and copies it into `task`, and leaves `text` holding the
    // rest. The number of periods (an empty list is the current period alone); 0 when the
    // header is not sound or names no participating task.
    int ResolveTaskHeader(std::string& text, ParticipatingTask& task, PeriodList& periods) const;
    // Whether the header of `text` names `task`: 0 when it does not (the task then holds the
    // task the header names, if any) or, with `checkPeriod`, when the task's period slot is
    // not among the header's periods; else the number of periods. `resolved` tells whether the
    // header named a participating task at all.
    int MatchTaskHeader(std::string& text, ParticipatingTask& task, bool checkPeriod, PeriodList& periods,
                        bool* resolved = nullptr) const;
    // The (year, period) of every reference "[#..." of the line whose field is not 0, an
    // omitted year or period taken from the defaults.
    std::vector<std::pair<int, int>> CollectReferences(std::string_view line, int defaultPeriod, int defaultYear) const;
    // Strict: the line has references, all of the task's year, and one of them of the task's
    // period slot. Collecting: the distinct periods of the references of the task's year.
    bool MatchLineToTask(std::string_view line, const ParticipatingTask& task, int defaultPeriod, int defaultYear) const;
    std::vector<int> CollectLinePeriods(std::string_view line, const ParticipatingTask& task, int defaultPeriod,
                                        int defaultYear) const;
    // The periods in which the task is processed, in order of first appearance; empty when it
    // takes part in none (or after error 7).
    std::vector<int> CollectTaskPeriods(const ParticipatingTask& task);
    // Loads the extraction lines (kExtractionLines) or the criteria (kCriteriaLines) that serve
    // the task's pass. The number loaded; 0 with Error 7 or 8 when there are none.
    int LoadFormulaLines(int kind, const ParticipatingTask& task);
    // The lines of the formula file `name` in ANAL; nullopt when they did not all read: Error is
    // then `missing`, a file that is there but did not read is named in Unread, and one cut
    // inside its last line in Damaged.
    std::optional<std::vector<std::string>> ReadFormulaFile(const std::string& name, int missing);

    // --- the tasks of the run and their databases
    // The participating tasks of a table: the current task, and for cross-task scope codes the
    // tasks CSBRWB names, found in CONFIG.QVF. False with Error 192, 193 or 194.
    bool LoadTaskList(const TableParamRecord& record);
    // Points PARA, DATA and the year text at the task until the switch ends.
    [[nodiscard]] TaskContextSwitch SwitchTaskContext(const ParticipatingTask& task);
    // Puts the current task back when it ends, for code that a callee points at another task
    // (a pass that PrepareTaskPeriod prepared).
    [[nodiscard]] TaskContextSwitch KeepCurrentTask() const;
    // Puts the current task's folders and year text back now.
    void RestoreTaskContext();
    // The name of a chosen database for the task and period: the merged database of its stem
    // (MergedDatabaseName) while matching, else "stem.<year's last two digits><period letter>".
    std::string SourceDatabaseName(std::string_view database, const ParticipatingTask& task, int period) const;
    // The 1-based position of the first database that exists for the task's pass, or 0.
    int FindFirstDatabase(const std::vector<std::string>& databases, const ParticipatingTask& task);
    // Loads the pass's lines and opens its database (the context left pointed at the task).
    // False with Error 7, 8, 1 or 24.
    bool PrepareTaskPeriod(std::string_view database, const ParticipatingTask& task, const TableParamRecord& record);
    void FreeWorkBuffers();
    // Puts the current task back and deletes the work files the run made for a table (the merged
    // databases, the rewritten formulas).
    void DeleteWorkFiles();
    // The name in `folder` of the run's work file that stands for `name` ("QY.###" in DATA,
    // "CSBGET##.001" in ANAL): a fresh work name ("~QVAB12C.$$$.QY.###"), the same for the same
    // file until DeleteWorkFiles. Never listed nor taken as a table's file, and removed by the
    // next start should the process end before the run does.
    std::string WorkFileName(std::string_view folder, std::string_view name) const;
    // The merged database of a chosen database ("QY.04C"): the work file of "QY.###" in DATA.
    std::string MergedDatabaseName(std::string_view database) const;

    // --- enterprise matching
    // Rewrites the table's compiled extraction formulas and criteria into the work files of
    // CSBGET##.nnn and CSBSTT##.nnn so that their references read merged fields, and `condition`
    // likewise.
    // The merged-field count; 0 with Error 7 or 8 (or 1 when the fields overflow).
    int RewriteFormulasForMerge(std::string& condition, const TableParamRecord& record);
    // Rewrites the references of a line to merged fields, registering new ones.
    std::string RewriteReferences(std::string_view line, int defaultPeriod, int defaultYear);
    // Builds the merged database of every chosen database. False with Error 12 or 1.
    bool BuildMergedDatabases(const std::vector<std::string>& databases, Progress& progress);
    // The matching behind it, for any list of sources: each chosen database's merged database
    // built from the sources in order (a source's file is the database's stem with the task's
    // year and the period's letter, in the task's DATA), the progress window captioned
    // `gbCaption`. Tasks and Merged say which tasks and fields. False with Error 12 or 1; with
    // 12 and Unread naming DMJG.QVF when it is there but did not read.
    bool MatchUnits(const std::vector<std::string>& databases, const std::vector<MatchSource>& sources,
                    std::string_view gbCaption, Progress& progress);

    // --- the run over the tables
    // Shows the error in hand, "(n表)" and its text, as a stop box.
    void ShowError() const;
    // For each table in order: passes over a slot beyond BT.CSB or without a table, else calls
    // `generate` (table, its record); deletes the table's work files after it, whatever way it
    // ends; stops after a table that failed. The results of every table are put in place together
    // when each table went through, or the person stopped the run (those finished before the
    // stop); a table that failed leaves every result as it was. The current task's folders are
    // back at the end. `held`: the caller's holds of results it asked about before the run
    // (WorkCopies::Keep), taken over by the run so that each is replaced through its hold.
    void ProduceTables(const std::vector<int>& tables,
                       const std::function<bool(int table, const TableParamRecord& record)>& generate,
                       WorkCopies* held = nullptr);
    // What a table's generation does before its first record: the participating tasks, the
    // rewritten formulas and merged databases where the table matches enterprises, the records
    // counted for the progress window ("数据库没有内容" when there are none) and the window
    // started; then each result group's passes walked: for each task and period, the first
    // database found, the pass prepared, each database's file named in the progress label,
    // the context back after each period. Writes no result yet. False after a message, or
    // when stopped.
    // Each record of a pass goes to `work` (none: the records are only read), which writes each
    // group's result: one per chosen database when the result name begins with '*', else one.
    // The results are put in place when every group went through or the run was stopped (inside
    // ProduceTables, at its end); a failure leaves every result as it was.
    bool GenerateTable(int table, const std::vector<std::string>& databases, Progress& progress, bool floating,
                       TableWork* work = nullptr);
    // The periods in which a task is processed in this table's run.
    std::vector<int> PassPeriods(const ParticipatingTask& task);
    // The file a pass reads for a chosen database (folder and name), or nothing when the pass
    // passes it over (in same-enterprise mode when the task's own file of that period is missing).
    std::optional<std::pair<std::string, std::string>> PassFile(std::string_view database, const ParticipatingTask& task,
                                                                int period);
    // The records of a pass's file, opened under the year text it needs.
    std::int32_t PassRecords(const ParticipatingTask& task, const std::pair<std::string, std::string>& file);
    // Reads every record of a pass's file into `work`, one progress step each: a stop asked for
    // ends a fixed table's file at once and a floating table's after it (`stopped` set). The
    // records read; a file that is there but does not open or read whole gives `fault` the text
    // naming it (what was read of it is then no result).
    std::int32_t ReadPassFile(const ParticipatingTask& task, const std::pair<std::string, std::string>& file,
                              Progress& progress, bool floating, TableWork* work, bool& stopped, std::string& fault);

private:
    struct LineContext;
    struct HeaderRead;
    HeaderRead ReadHeader(const std::string& line, const ParticipatingTask& task, bool checkPeriod) const;
    void Label(std::string_view gbText) const {
        if (OnLabel) OnLabel(gbText);
    }
    std::string FormulaFileName(int kind) const;
    // Puts the run's results in place together; false after "<names>写文件错!" (each as it was).
    bool PutResultsInPlace(WorkCopies& results);
    std::unique_ptr<ScopedTaskFolders> folders_;
    WorkCopies* results_ = nullptr;        // the results of ProduceTables' tables so far
    std::vector<std::string> resultNames_;  // their names in ANAL
    bool stopped_ = false;                  // the person stopped the last table
    // The work files of the table in hand, by the Windows path (upper case) they stand for; named
    // when first asked for, made by whoever writes them.
    mutable std::map<std::string, std::unique_ptr<files::ReplaceFile>> workFiles_;
};

}  // namespace qv
