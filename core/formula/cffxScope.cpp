// What a batch of formulas is compiled against: the table sizes and code fields of the current
// task, and for cross-task estimation and simple tables the participating tasks, the qualifier
// lines that name them and the task list that records which ones the formulas use.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/formula/FormulaNumbers.h"
#include "core/formula/cffx.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/tasks/TaskList.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Fills Tables, CodeFields and the first taskCount_ entries of tasks_, then matches qualifier
// lines and stored task lists against those entries, giving 1-based numbers in
// CurrentParticipatingTask and used_. LoadParticipatingTasks has to run before CheckTaskQualifier
// and LoadTableTaskList, because both depend on the ScopeCode and tasks it sets. File reads first
// ask MayRead, and unreadFile_ names a file that was refused or did not read, which the callers
// treat as a failure, unlike a table directory that does not exist. LoadScopeDefinitions joins the
// loading steps and finishes with the definitions of the current task.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return text::UpperCase(a) == text::UpperCase(b);
}

int CurrentYear() {
    return formula::LeadingInt(Context().CurrentYearText);
}

}  // namespace

// With n = 0 it loads every table, with n > 0 only that one. The result 0 covers both a missing
// directory and a failed read; only unreadFile_ tells them apart. With load false it just clears
// the sizes.
int cffx::LoadTableParameters(int n, bool load) {
    Tables = {};
    unreadFile_.clear();
    if (!load) {
        return 1;
    }
    const std::string path = files::JoinWindowsPath(Context().ParaFolder, kBaseTableDirectory);
    if (!MayRead(path)) return 0;
    r_open directory;
    if (directory.Open(kBaseTableDirectory, Context().ParaFolder, kAccessRead) <= 0 || !directory.IsOpen()) {
        // A task without tables yet has no directory; one that is there and refused is a fault.
        if (files::FileExists(path)) unreadFile_ = path;
        return 0;
    }
    if (directory.RecordCount() < n) {
        return 0;
    }
    // n = 3 gives the range 3 to 3; n = 0 with 5 records gives 1 to 5. A number above kTableCount
    // makes last smaller than first, so nothing is written past Tables.
    const int first = n > 0 ? n : 1;
    const int last = std::min(n > 0 ? n : directory.RecordCount(), kTableCount);
    for (int t = first; t <= last; ++t) {
        TableParamRecord record;
        // One bad record clears the tables already read, so no formula is compiled against half a
        // directory.
        if (!ReadTableParams(directory, t, record)) {
            Tables = {};
            unreadFile_ = path;
            return 0;
        }
        // An undefined table has no value fields in the database, whatever its record says.
        if (record.IsDefined()) {
            Tables[t - 1] = {std::max<std::int16_t>(record.Rows, 0), std::max<std::int16_t>(record.Columns, 0),
                             record.ValueA};
        }
    }
    return 1;
}

int cffx::LoadCodeStructure(bool load) {
    CodeFields = {};
    unreadFile_.clear();
    if (load) {
        if (!MayRead(CodeStructurePath())) return 0;
        bool unread = false;
        const std::vector<CodeStructureRecord> records = ReadCodeStructure(kAccessRead, kCodeFieldCount, &unread);
        if (unread) {
            unreadFile_ = CodeStructurePath();
            return 0;
        }
        for (std::size_t k = 0; k < records.size(); ++k) {
            CodeFields[k] = {std::max<std::int16_t>(records[k].Width, 0), records[k].EnumerableDigits};
        }
    }
    return 1;
}

namespace {
// One chain of hooks per thread: a hook set on one thread does not affect reads on another.
thread_local const cffx::ReadHook* innermostHook = nullptr;
}  // namespace

cffx::ReadHook::ReadHook(std::function<bool(const std::string& winPath)> hook)
    : hook_(std::move(hook)), outer_(innermostHook) {
    innermostHook = this;
}

// Restoring outer_ is right only if hooks end in the reverse order of their creation and on the
// same thread, as local variables do.
cffx::ReadHook::~ReadHook() { innermostHook = outer_; }

// Only the innermost hook is asked; it replaces the outer ones while it lives. An empty function
// allows every path.
bool cffx::ReadHook::Allows(const std::string& winPath) {
    return innermostHook == nullptr || !innermostHook->hook_ || innermostHook->hook_(winPath);
}

bool cffx::MayRead(const std::string& winPath) {
    if (ReadHook::Allows(winPath)) return true;
    unreadFile_ = winPath;
    return false;
}

// The result of LoadTableParameters is ignored, since a task without tables also gives 0.
// unreadFile_ must be looked at before LoadCodeStructure, which clears it.
bool cffx::LoadDefinitions(int n) {
    LoadTableParameters(n, true);
    if (!unreadFile_.empty()) {
        return false;
    }
    return LoadCodeStructure(true) == 1;
}

// Below 1000 no task takes part, from 1000 only the current one, from 10000 the listed tasks of
// the current year, and from 20000 the listed tasks with the current SetId in whatever year.
int cffx::LoadParticipatingTasks(int scope) {
    ScopeCode = scope;
    taskCount_ = 0;
    unreadFile_.clear();
    if (scope < 1000) {
        return 1;
    }
    const TaskRecord& current = Context().CurrentTask;
    if (scope < 10000) {
        ParticipatingTask& only = tasks_[taskCount_++];
        only.Task = current;
        only.Tables = Tables;
        std::copy_n(CodeFields.begin(), kTaskCodeFieldCount, only.CodeFields.begin());
        return 1;
    }
    if (!MayRead(TaskListPath(kUnitTaskList))) return 0;
    const std::optional<TaskList> list = ReadTaskList(kUnitTaskList);
    if (!list) {
        return 0;
    }
    for (const TaskRecord& task : list->Tasks) {
        if (taskCount_ == kMaxParticipatingTasks) {
            break;
        }
        const bool takesPart = !task.SetId.empty() && (scope < 20000 ? task.YearNumber() == current.YearNumber()
                                                                     : task.SetId == current.SetId);
        if (takesPart) {
            tasks_[taskCount_++] = ParticipatingTask{task, {}, {}};
        }
    }
    // Fewer than two tasks gives 0 with unreadFile_ empty, which LoadScopeDefinitions does not
    // count as a failure.
    if (taskCount_ < 2) {
        return 0;
    }
    // Each task's definitions are read through the context's folders, pointed at it for the
    // time being; the current task's folders and this context's own sizes come back after.
    const auto ownTables = Tables;
    const auto ownCodeFields = CodeFields;
    // Kept apart from unreadFile_ because the next loads would clear that; it also ends the loop
    // at the first task that did not read.
    std::string unread;
    {
        ScopedTaskFolders folders;
        for (int i = 0; i < taskCount_ && unread.empty(); ++i) {
            ParticipatingTask& slot = tasks_[i];
            if (folders.PointAt(slot.Task)) {
                // A task's definitions that did not read are no task without tables or code fields.
                if (!LoadDefinitions(0)) unread = unreadFile_;
            } else {
                // A task whose folders cannot be reached gets zero sizes; otherwise the slot would
                // inherit those of the task before it.
                Tables = {};
                CodeFields = {};
            }
            slot.Tables = Tables;
            std::copy_n(CodeFields.begin(), kTaskCodeFieldCount, slot.CodeFields.begin());
        }
    }
    Tables = ownTables;
    CodeFields = ownCodeFields;
    unreadFile_ = unread;
    if (!unread.empty()) {
        // Drops the slots filled so far, so later searches cannot find a partly loaded set of
        // tasks.
        taskCount_ = 0;
        return 0;
    }
    return 1;
}

bool cffx::LoadScopeDefinitions(int scope) {
    if (LoadParticipatingTasks(scope) != 1 && !unreadFile_.empty()) {
        return false;
    }
    return LoadDefinitions(0);
}

// Any mismatch between line and scope leaves the preset state 20; wrong use of periods gives 26,
// 27 or 28, and a task outside a fixed list 41. On success CurrentParticipatingTask is the task
// that CompileTableElement uses for elements without a year in scopes from 10000 on.
bool cffx::CheckTaskQualifier(std::string_view line, std::string& normalised, int& periodCount) {
    CurrentParticipatingTask = 0;
    error_ = 20;
    normalised = line;
    std::string setId;
    int year = 0;
    PeriodList periods{};
    if (!NormaliseCrossTaskHeader(normalised, setId, year, periodCount, periods)) {
        return false;
    }
    if (IsMonthlyTask() || IsQuarterlyTask()) {
        if (periodCount == 0) {
            error_ = IsMonthlyTask() ? 26 : 27;
            return false;
        }
    } else if (periodCount > 0) {
        error_ = 28;
        return false;
    }
    if (ScopeCode >= 10000 && taskCount_ == 0) {
        return false;
    }

    const TaskRecord& current = Context().CurrentTask;
    const auto findTask = [&](auto matches) {
        const auto found = std::find_if(tasks_.begin(), tasks_.begin() + taskCount_,
                                        [&](const ParticipatingTask& t) { return matches(t.Task); });
        return found == tasks_.begin() + taskCount_ ? -1 : static_cast<int>(found - tasks_.begin());
    };
    // Zero stands for the first slot, so scopes that do not search end up with task 1.
    int index = 0;
    switch (ScopeCode) {
    case 1000:
    case 1100:
        if (!SameIgnoringCase(setId, current.SetId) || year != CurrentYear()) {
            return false;
        }
        break;
    case 10000:
    case 11000:
        index = year == CurrentYear() ? findTask([&](const TaskRecord& t) { return SameIgnoringCase(t.SetId, setId); })
                                      : -1;
        break;
    case 20000:
    case 20100:
    case 21000:
    case 21100:
        // Here the set is fixed and the year chooses: in scope 20100 a line with the current SetId
        // and 2002 selects the loaded task of 2002.
        index = SameIgnoringCase(setId, current.SetId)
                    ? findTask([&](const TaskRecord& t) { return t.YearNumber() == year; })
                    : -1;
        break;
    default:
        break;
    }
    if (index < 0) {
        return false;
    }
    CurrentParticipatingTask = index + 1;
    if (!MarkUsed(CurrentParticipatingTask)) {
        return false;
    }
    error_ = 0;
    return true;
}

// A reference without a year leaves 0 and fits any task; [#001.2003] fits only a task of 2003. The
// search goes on two characters further, past the mark just found.
bool cffx::ReferencesMatchYear(std::string_view compiled, const TaskRecord& task) {
    for (std::size_t at = compiled.find("[#"); at != std::string_view::npos; at = compiled.find("[#", at + 2)) {
        int year = 0;
        int period = 0;
        ParseTableRef(compiled.substr(at), year, period);
        if (year > 0 && year != task.YearNumber()) {
            return false;
        }
    }
    return true;
}

// Returns the file's third user integer, which may itself be 0, so failure is told by error_
// staying at 40.
int cffx::LoadTableTaskList(std::string_view fullPath) {
    usedCount_ = 0;
    CurrentParticipatingTask = 0;
    error_ = 40;
    const std::size_t slash = fullPath.rfind('\\');
    // The folder keeps its trailing backslash; a path without one is all name.
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : fullPath.substr(0, slash + 1);
    const std::string_view name = slash == std::string_view::npos ? fullPath : fullPath.substr(slash + 1);
    if (!MayRead(std::string(fullPath))) return 0;
    r_open file(name, folder, kAccessRead);
    if (!file.IsOpen() || file.RecordCount() <= 0 || file.RecordLength() < kTaskRecordLength) {
        return 0;
    }
    const std::int32_t userInt3 = file.GetUserInt(3);
    if (ScopeCode < 10000) {
        used_[usedCount_++] = 1;
        error_ = 0;
        return userInt3;
    }
    // Sized by the file's own record length, which may exceed kTaskRecordLength.
    std::vector<std::uint8_t> bytes(file.RecordLength());
    for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
        if (file.ReadRecord(n, bytes.data()) != file.RecordLength()) {
            return 0;
        }
        const TaskRecord listed = TaskRecord::Decode(bytes.data());
        const auto match = std::find_if(tasks_.begin(), tasks_.begin() + taskCount_, [&](const ParticipatingTask& t) {
            return SameIgnoringCase(t.Task.SetId, listed.SetId) && t.Task.Year == listed.Year;
        });
        if (match == tasks_.begin() + taskCount_) {
            // One listed task that is not among the loaded ones refuses the whole list, though
            // used_ keeps the numbers entered before it.
            return 0;
        }
        const int task = static_cast<int>(match - tasks_.begin()) + 1;
        // A task listed twice is entered once, so used_ cannot grow past taskCount_ entries here.
        if (std::find(used_.begin(), used_.begin() + usedCount_, task) == used_.begin() + usedCount_) {
            used_[usedCount_++] = task;
        }
    }
    CurrentParticipatingTask = 0;
    error_ = 0;
    return userInt3;
}

}  // namespace qv
