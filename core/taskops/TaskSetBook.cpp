/*
 * Reads the set list, checks set identifiers, and edits sets and their tasks in memory until both
 * lists are saved together. Load takes a hold on each file before reading it, and the edits then
 * change only the copies in `sets_` and `list_` and mark the book changed. A task is tied to its
 * set solely by the identifier text in its record, so each change to a set's identifier or kind
 * has to be carried over to the tasks as well. Save writes both copies to work files, commits them
 * as a pair, and only then drops the holds and reloads the current task.
 */
#include "core/taskops/TaskSetBook.h"

#include <algorithm>
#include <array>

#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/taskops/TaskMessages.h"
#include "core/taskops/TaskOperations.h"
#include "core/tasks/CurrentTask.h"
#include "platform/files/FileCommit.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

constexpr std::size_t kMaxSetIdLetters = 4;

std::string SetListNotText(int which, const char* utf8What) {
    return Gb("任务集文件") + std::string(TaskSetListName(which)) + Gb(utf8What);
}

std::string SetListPath(int which) { return files::JoinWindowsPath(Context().InstallRoot, TaskSetListName(which)); }

}  // namespace

// A missing file and an unreadable one must stay apart: the first gives an empty list that may be
// saved over, the second gives nullopt, which stops Load. A family without a set list name also
// gives nullopt, but with no message.
std::optional<std::vector<TaskSetRecord>> ReadTaskSets(int which) {
    const std::string& root = Context().InstallRoot;
    const std::string_view name = TaskSetListName(which);
    if (name.empty()) return std::nullopt;
    if (!FileExistsIn(name, root)) return std::vector<TaskSetRecord>{};
    r_open file(name, root, kAccessRead);
    // The record length is checked before any read because `bytes` below has room for exactly
    // kTaskSetRecordLength bytes.
    if (!file.IsOpen() || file.RecordLength() != kTaskSetRecordLength) {
        ReportTaskError(SetListNotText(which, "不能读出"));
        return std::nullopt;
    }
    std::vector<TaskSetRecord> sets;
    std::array<std::uint8_t, kTaskSetRecordLength> bytes;
    // Records are numbered from 1. One short read gives up the whole list, since a partial list
    // saved later would drop the remaining sets.
    for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
        if (file.ReadRecord(n, bytes.data()) != kTaskSetRecordLength) {
            ReportTaskError(SetListNotText(which, "不能读出"));
            return std::nullopt;
        }
        sets.push_back(TaskSetRecord::Decode(bytes.data()));
    }
    return sets;
}

bool CheckSetId(const std::string& id, const std::string& idBefore, const std::vector<TaskSetRecord>& sets) {
    const bool letters = !id.empty() && id.size() <= kMaxSetIdLetters &&
                         std::all_of(id.begin(), id.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!letters) {
        ShowTaskMessage(kMessageError, "集标识符错");
        return false;
    }
    // The set being edited is passed over through `idBefore`, so "AB" may keep its own identifier,
    // while changing "AB" to "CD" is refused when another set is already "CD".
    const bool taken = std::any_of(sets.begin(), sets.end(), [&](const TaskSetRecord& set) {
        return !SameIdentifier(set.SetId, idBefore) && SameIdentifier(set.SetId, id);
    });
    if (taken) {
        ShowTaskMessage(kMessageError, "集标识符已存在");
        return false;
    }
    return true;
}

// May be called again on a loaded book: the earlier holds go first, and unsaved edits are replaced
// once both reads succeed.
bool TaskSetBook::Load() {
    holds_.Discard();
    const std::string setsPath = SetListPath(which_);
    switch (holds_.Keep(setsPath)) {
    case WorkCopies::Made::Ready:
    // No set list yet is no error: ReadTaskSets then gives an empty list and Save creates the
    // file.
    case WorkCopies::Made::Missing:
        break;
    case WorkCopies::Made::Held:
        ReportTaskError(FileInUseOpenText(setsPath));
        return false;
    case WorkCopies::Made::Unread:
    case WorkCopies::Made::NotWritten:
        ReportTaskError(SetListNotText(which_, "不能读出"));
        return false;
    }
    // The task list another program holds is said as the set list is, at this load; one that
    // did not read is said by its read below.
    if (const std::string listPath = TaskListPath(which_); holds_.Keep(listPath) == WorkCopies::Made::Held) {
        ReportTaskError(FileInUseOpenText(listPath));
        holds_.Discard();
        return false;
    }
    std::optional<std::vector<TaskSetRecord>> sets = ReadTaskSets(which_);
    // The task list is read only when the sets were, so a failed set list is not followed by a
    // second message. It is read through `holds_`, tying the list to the hold that Save later
    // commits with.
    std::optional<TaskList> list = sets ? ReadTaskListForUpdate(holds_, which_) : std::nullopt;
    if (!list) {
        holds_.Discard();
        return false;
    }
    // Assigned only after both reads succeeded; a failed Load leaves the earlier sets, tasks and
    // changed mark as they were.
    sets_ = std::move(*sets);
    list_ = std::move(*list);
    changed_ = false;
    return true;
}

// The positions index `list_.Tasks` and are what Join and Leave take. They stay valid until the
// next Load, as no edit here adds, removes or reorders tasks.
std::vector<int> TaskSetBook::Outside() const {
    std::vector<int> positions;
    for (std::size_t p = 0; p < list_.Tasks.size(); ++p) {
        if (list_.Tasks[p].SetId.empty()) positions.push_back(static_cast<int>(p));
    }
    return positions;
}

std::vector<int> TaskSetBook::Members(int set) const {
    std::vector<int> positions;
    if (set < 0 || set >= static_cast<int>(sets_.size())) return positions;
    const std::string& id = sets_[static_cast<std::size_t>(set)].SetId;
    for (std::size_t p = 0; p < list_.Tasks.size(); ++p) {
        if (SameIdentifier(list_.Tasks[p].SetId, id)) positions.push_back(static_cast<int>(p));
    }
    return positions;
}

bool TaskSetBook::Join(int task, int set) {
    if (task < 0 || task >= static_cast<int>(list_.Tasks.size()) || set < 0 ||
        set >= static_cast<int>(sets_.size())) {
        return false;
    }
    TaskRecord& record = list_.Tasks[static_cast<std::size_t>(task)];
    const TaskSetRecord& target = sets_[static_cast<std::size_t>(set)];
    if (record.PeriodKind != target.PeriodKind) {
        ShowTaskMessage(kMessageError, "类别不同,不能移入该集");
        return false;
    }
    // With a 2003 task already in the set, a one-per-year set refuses another 2003 task and takes
    // a 2004 one; other sets do the reverse. An empty set takes any year, and its first task then
    // decides what may follow.
    const bool onePerYear = target.Mark == TaskSetRecord::kOnePerYear;
    for (int member : Members(set)) {
        const std::string& year = list_.Tasks[static_cast<std::size_t>(member)].Year;
        if (onePerYear && year == record.Year) {
            ShowTaskMessage(kMessageError, "该年任务已存在,不能移入");
            return false;
        }
        if (!onePerYear && year != record.Year) {
            ShowTaskMessage(kMessageInformation, "不同年度任务,不能移入");
            return false;
        }
    }
    // Overwriting the identifier also takes the task out of any set it was in, so no Leave is
    // needed first.
    record.SetId = target.SetId;
    changed_ = true;
    return true;
}

void TaskSetBook::Leave(int task) {
    if (task < 0 || task >= static_cast<int>(list_.Tasks.size())) return;
    list_.Tasks[static_cast<std::size_t>(task)].SetId.clear();
    changed_ = true;
}

void TaskSetBook::AddSet(const TaskSetRecord& set) {
    sets_.push_back(set);
    changed_ = true;
}

void TaskSetBook::ModifySet(int index, const TaskSetRecord& set) {
    if (index < 0 || index >= static_cast<int>(sets_.size())) return;
    TaskSetRecord& old = sets_[static_cast<std::size_t>(index)];
    const bool kindChanged = old.PeriodKind != set.PeriodKind || old.Mark != set.Mark;
    // Must run before `old` is overwritten, because the tasks are found by the old identifier.
    // Renaming "AB" to "CD" with the same kind moves its tasks to "CD"; a changed kind empties
    // their identifier, since they were admitted under the former rule.
    SetMembersTo(old.SetId, kindChanged ? std::string() : set.SetId);
    old = set;
    changed_ = true;
}

void TaskSetBook::DeleteSet(int index) {
    if (index < 0 || index >= static_cast<int>(sets_.size())) return;
    // The tasks are released while the set's identifier can still be read. After the erase, later
    // sets move down one index, so set 2 becomes set 1 when set 0 is deleted.
    SetMembersTo(sets_[static_cast<std::size_t>(index)].SetId, {});
    sets_.erase(sets_.begin() + index);
    changed_ = true;
}

void TaskSetBook::SetMembersTo(const std::string& setId, const std::string& newId) {
    for (TaskRecord& task : list_.Tasks) {
        if (SameIdentifier(task.SetId, setId)) task.SetId = newId;
    }
}

bool TaskSetBook::Save() {
    // Both lists are written to work files and put in place as one commit, so that a failure, or
    // a run ended part way (a power cut, a kill), leaves both old or both new.
    const std::string setsPath = SetListPath(which_);
    files::ReplaceFile sets(setsPath, files::TargetWorkSuffix(setsPath));
    // The hold taken at Load is handed to the replacement, so the target stays held up to the
    // commit.
    sets.HoldsTarget(holds_.HoldOf(setsPath));
    bool written = false;
    {
        // The inner scope ends the work file's use before the commit. Close is checked too,
        // because a write error may only show there.
        r_open file(sets.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, kTaskSetRecordLength, "");
        written = file.IsOpen();
        std::array<std::uint8_t, kTaskSetRecordLength> bytes;
        for (std::size_t n = 0; written && n < sets_.size(); ++n) {
            sets_[n].Encode(bytes.data());
            written = file.WriteRecord(static_cast<std::int32_t>(n + 1), bytes.data()) == kTaskSetRecordLength;
        }
        if (file.Close() != 0) written = false;
    }
    if (!written) {
        ReportTaskError(SetListNotText(which_, "不能写入,任务集没有存盘"));
        return false;
    }
    const std::string listPath = TaskListPath(which_);
    files::ReplaceFile list(listPath, files::TargetWorkSuffix(listPath));
    list.HoldsTarget(holds_.HoldOf(listPath));
    if (!WriteTaskListWork(list_, list)) {
        ReportTaskListNotWritten(which_);
        return false;
    }
    // `failed` receives the path that stopped the commit, which selects the message: a failed
    // look-up is reported as a read fault, otherwise the list that could not be written is named.
    files::ReplaceFile* const replaces[] = {&list, &sets};
    std::string failed;
    bool lookUpFailed = false;
    if (!files::CommitWorkFiles(replaces, {}, failed, &lookUpFailed)) {
        if (lookUpFailed) {
            ReportTaskError(FileReadFaultText(failed) + "\n" + Gb("任务集没有存盘"));
        } else if (failed == setsPath) {
            ReportTaskError(SetListNotText(which_, "不能写入,任务集没有存盘"));
        } else {
            ReportTaskListNotWritten(which_);
        }
        return false;
    }
    // Reached only after the commit. Every earlier return keeps `changed_` and the holds, so Save
    // can be tried again.
    changed_ = false;
    holds_.Discard();
    LoadCurrentTask(which_);
    return true;
}

}  // namespace qv
