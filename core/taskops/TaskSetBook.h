#pragma once
// The task-set manager's working copy of the program's set list and task list (SET.QVF and
// CONFIG.QVF, or SET.QVH and CONFIG.QVH): the sets, the tasks in list order, and the rules by
// which a task joins or leaves a set. Nothing reaches the disk before Save, which rewrites both
// files whole and reloads the current task. Both files are held from Load until Save commits
// them (or the book goes), so that no other program saves into either meanwhile: Save would put
// the lists read at Load back over that save.
//
// Set kinds, by a set's final byte: 'K' holds at most one task of each year; any other letter
// holds tasks of one and the same year. Only tasks of the set's period kind join it.

#include <optional>
#include <string>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/helpers/WorkCopies.h"
#include "core/tasks/TaskList.h"

namespace qv {

// The sets of SET.QVF in file order: empty when there is none; nullopt, with a message, when it
// exists but cannot be read, so that saving never replaces sets it could not see.
std::optional<std::vector<TaskSetRecord>> ReadTaskSets(int which = kUnitTaskList);

// The check of a set as the set dialog made it (identifier already upper-cased, blanks
// removed): not empty and letters A to Z only, at most 4 ("集标识符错"), and not the identifier
// of another set, one whose identifier differs from `idBefore` ("集标识符已存在"). False, with
// the message, otherwise.
bool CheckSetId(const std::string& id, const std::string& idBefore, const std::vector<TaskSetRecord>& sets);

class TaskSetBook {
public:
    // The book of list `which` (kUnitTaskList, kAggTaskList).
    explicit TaskSetBook(int which = kUnitTaskList) : which_(which) {}

    // Holds and reads both files; false (with a message) when either exists and cannot be read,
    // or another program holds either ("...正被其它程序使用..."): nothing is held then.
    [[nodiscard]] bool Load();

    const std::vector<TaskSetRecord>& Sets() const { return sets_; }
    const std::vector<TaskRecord>& Tasks() const { return list_.Tasks; }
    bool Changed() const { return changed_; }

    // Positions of the tasks outside every set, and of the tasks of set `set` (compared without
    // regard to case), in list order.
    std::vector<int> Outside() const;
    std::vector<int> Members(int set) const;

    // Task `task` joins set `set`; refused with the rule's message ("类别不同,不能移入该集",
    // "该年任务已存在,不能移入", "不同年度任务,不能移入").
    bool Join(int task, int set);
    // Task `task` leaves its set.
    void Leave(int task);

    void AddSet(const TaskSetRecord& set);
    // Replaces set `index`: when its period kind or kind byte changed its tasks leave it, else
    // they follow its (possibly new) identifier.
    void ModifySet(int index, const TaskSetRecord& set);
    // Removes set `index`; its tasks leave it.
    void DeleteSet(int index);

    // Writes SET.QVF and CONFIG.QVF (record order, current task and period as read) through
    // work files put in place as one commit, and reloads the current task; the holds go with the
    // commit. False, with a message, when a file could not be written; the files then keep their
    // old lists, still held, and the changes stay here, unsaved.
    bool Save();

private:
    void SetMembersTo(const std::string& setId, const std::string& newId);

    int which_;
    WorkCopies holds_;  // both files, from Load to Save
    std::vector<TaskSetRecord> sets_;
    TaskList list_;
    bool changed_ = false;
};

}  // namespace qv
