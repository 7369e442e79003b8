// Cross-task simple tables: the tasks of JBBRWB found among the current set's tasks, every
// operand of another period or year numbered into the reference table, the formulas and
// criteria rewritten to read those numbers, and the units of every source matched into the
// work databases in DATA by the estimation run's matching engine.

#include <algorithm>
#include <array>

#include "analysis/estimation/EstimationTables.h"
#include "analysis/simple/SimpleTableFiles.h"
#include "analysis/simple/SimpleTableRun.h"
#include "core/context/TaskContext.h"
#include "core/formula/RuleFile.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskList.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kListScopeUserInt = 2;
constexpr int kListMatchUserInt = 3;
constexpr std::string_view kCommentMark = "//";

bool SameSet(std::string_view a, std::string_view b) { return text::UpperCase(a) == text::UpperCase(b); }

}  // namespace

bool SimpleTableRun::LoadSimpleTableTasks(const TableParamRecord& record) {
    Matching = false;
    Scope = SimpleScopeCode(record);
    Tasks = {matcher_.Current};
    Tasks.front().Period = Context().CurrentPeriod;
    matcher_.Tasks = Tasks;
    if (Scope < kScopePeriods) return true;

    std::vector<TaskRecord> listed;
    {
        const std::string name = SimpleTableFileName(kSimpleTaskListStem, Table);
        const std::string& jstj = Context().JstjFolder;
        r_open list;
        const TaskListOpen opened = OpenTaskListFile(list, name, jstj);
        if (opened != TaskListOpen::Opened) {
            Error = kMsgNoCrossTaskNote;
            // A list that is there is named in the note's place: it did not read or is damaged.
            if (opened == TaskListOpen::Unread) Unread = JoinPath(name, jstj);
            if (opened == TaskListOpen::Damaged) Damaged = JoinPath(name, jstj);
            return false;
        }
        const std::int32_t written = list.GetUserInt(kListScopeUserInt);
        if (written != Scope && written != record.ValueA) {
            Error = kMsgFormulaTitleMismatch;
            return false;
        }
        Matching = list.GetUserInt(kListMatchUserInt) > 0;
        const std::int32_t count = list.RecordCount();
        if (count <= 0) {
            Error = kMsgNoCrossTaskNote;
            return false;
        }
        if (Scope < kScopeSameYear) return true;
        if (!ReadTaskRecords(list, count, listed)) {
            Error = kMsgNoCrossTaskNote;
            Unread = JoinPath(name, jstj);
            return false;
        }
    }

    // A listed task is only a year: the task of the current set with that year in CONFIG.QVF
    // takes its place, so only the program's own checked records point at folders.
    const std::optional<TaskList> config = ReadTaskList(kUnitTaskList);
    // A list that is there and did not read is not one without the noted tasks.
    if (!config && FileExistsIn(TaskListName(kUnitTaskList), Context().InstallRoot)) {
        Error = kMsgNoCrossTaskNote;
        Unread = files::JoinWindowsPath(Context().InstallRoot, TaskListName(kUnitTaskList));
        return false;
    }
    const std::string& currentSet = matcher_.Current.Task.SetId;
    std::vector<ParticipatingTask> found;
    for (const TaskRecord& slot : listed) {
        if (!config || currentSet.empty()) break;
        for (const TaskRecord& task : config->Tasks) {
            if (!task.SetId.empty() && SameSet(task.SetId, currentSet) && task.Year == slot.Year) {
                found.push_back({task, Context().CurrentPeriod});
                break;
            }
        }
    }
    if (found.size() < listed.size()) {
        Error = kMsgNotedSetOrYearMissing;
        return false;
    }
    Tasks = std::move(found);
    matcher_.Tasks = Tasks;
    return true;
}

std::string SimpleTableRun::RemapOperands(std::string_view text, int defaultPeriod, int defaultYear) {
    return matcher_.RewriteReferences(text, defaultPeriod, defaultYear);
}

int SimpleTableRun::RemapSimpleTableFormulas(std::vector<TotalRowItem>& rows) {
    matcher_.Merged.clear();
    matcher_.Error = 0;
    matcher_.SameEnterprise = false;
    const int year = matcher_.Current.Task.YearNumber();
    const int period = Context().CurrentPeriod;
    const std::string& jstj = Context().JstjFolder;
    const FormulaLineContent compiled = ReadFormulaLineFile(SimpleTableFileName(kSimpleCompiledStem, Table), jstj);
    // Lines that did not read would be remapped into a file of fewer formulas; a last line cut
    // short (each is written with its line break) into one that computes something else.
    const bool cut = compiled.State == RuleFileState::Read && !compiled.Ended;
    if (compiled.State != RuleFileState::Read || cut) {
        Error = kMsgNoExtractionFormula;
        if (compiled.State == RuleFileState::Incomplete) {
            Unread = JoinPath(SimpleTableFileName(kSimpleCompiledStem, Table), jstj);
        }
        if (cut) Damaged = JoinPath(SimpleTableFileName(kSimpleCompiledStem, Table), jstj);
        return 0;
    }
    std::string bytes;
    for (const std::string& line : compiled.Lines) {
        if (line.starts_with(kCommentMark)) continue;
        bytes += (line.empty() ? line : RemapOperands(line, period, year)) + "\r\n";
    }
    for (TotalRowItem& row : rows) {
        if (!row.Dec.empty()) row.Dec = RemapOperands(row.Dec, period, year);
    }
    if (matcher_.Error == kMergedFieldsOverflow) {
        Error = kMsgNoMemory;
        return 0;
    }
    if (!files::WriteFileReplacing(files::JoinWindowsPath(jstj, RemappedFormulasName()), bytes)) {
        Error = kMsgNoExtractionFormula;
        return 0;
    }
    return static_cast<int>(matcher_.Merged.size());
}

std::string SimpleTableRun::RemappedFormulasName() const {
    return matcher_.WorkFileName(Context().JstjFolder, SimpleTableFileName(kSimpleRemappedStem, Table));
}

std::vector<std::pair<int, int>> SimpleTableRun::ListOperandYearPeriods(std::string_view line) const {
    return matcher_.CollectReferences(line, Context().CurrentPeriod, matcher_.Current.Task.YearNumber());
}

void SimpleTableRun::CollectTaskPeriods(std::string_view line, const ParticipatingTask& task,
                                        std::vector<int>& periods) const {
    const int year = task.Task.YearNumber();
    for (const auto& [y, p] : ListOperandYearPeriods(line)) {
        if (y == year && std::find(periods.begin(), periods.end(), p) == periods.end()) periods.push_back(p);
    }
}

std::vector<int> SimpleTableRun::CollectFormulaPeriods(const ParticipatingTask& task) {
    const int current = Context().CurrentPeriod;
    if (current == 0 || Scope < kScopePeriods) return {current};
    const FormulaLineContent compiled =
        ReadFormulaLineFile(SimpleTableFileName(kSimpleCompiledStem, Table), Context().JstjFolder);
    if (compiled.State == RuleFileState::Missing) {
        Error = kMsgNoExtractionFormula;
        return {};
    }
    if (compiled.State != RuleFileState::Read) {
        Error = kMsgNoExtractionFormula;
        Unread = JoinPath(SimpleTableFileName(kSimpleCompiledStem, Table), Context().JstjFolder);
        return {};
    }
    std::vector<int> periods;
    for (const std::string& line : compiled.Lines) {
        if (!line.starts_with(kCommentMark)) CollectTaskPeriods(line, task, periods);
    }
    return periods;
}

bool SimpleTableRun::MatchUnitsForSimpleTable(const std::vector<std::string>& databases, Progress& progress) {
    std::vector<MatchSource> sources;
    for (std::size_t t = 0; t < Tasks.size(); ++t) {
        for (int p : CollectFormulaPeriods(Tasks[t])) sources.push_back({t, p});
    }
    if (Error != 0) return false;
    matcher_.Tasks = Tasks;
    matcher_.Error = 0;
    matcher_.Unread.clear();
    matcher_.Damaged.clear();
    matcher_.OnLabel = OnLabel;
    const bool matched = matcher_.MatchUnits(databases, sources, Gb("产生简表结果--正在进行企业对照"), progress);
    if (!matched) {
        Error = matcher_.Error;
        Unread = matcher_.Unread;
        Damaged = matcher_.Damaged;
    }
    Tasks = {matcher_.Current};
    return matched;
}

}  // namespace qv
