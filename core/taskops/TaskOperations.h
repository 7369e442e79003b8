#pragma once
// What the task manager does to tasks, without windows: adding a task with its folders, putting
// a new task into the selected set, modifying a task (its folder moves with it), and deleting a
// task's folder to the desktop's trash. Each shows its own messages and changes nothing when it
// fails: CONFIG.QVF is rewritten whole through a work file, a task's folder moves only when the
// list can follow, and a task keeps its record when its folder could not be moved or removed.
// Tasks are found in the list by their folder identifier, which is unique in a sound list; a
// change of a task the manager showed finds it by its place as shown (`shownPlace`, a position in
// the list's Tasks), so that of two records of one identifier it acts on the one shown.
// `shown`: the records as the manager showed them. A change then refuses, writing nothing and
// saying that the list changed since it was shown, when the record it replaces or removes, or one
// the list leaves out as damaged, is not as shown: another program saved into it meanwhile. The
// records left out as damaged stay in the list, after its tasks.

#include <optional>
#include <string>

#include "core/context/TaskRecord.h"
#include "core/tasks/ShownTaskList.h"
#include "core/tasks/TaskList.h"

namespace qv {

class WorkCopies;

// The drives the task dialogs offer, in order: no A: or B:; of C: to V: the fixed disks and
// network drives present, at most 6; W: to Z: when present. The aggregation family
// (TaskFamily) offers the fixed disks of C: to V: alone, at most 6.
std::string TaskDriveLetters(int which = kUnitTaskList);

// The check of a typed folder identifier (already upper-cased, blanks removed) before it
// names a folder: letters and digits, at most 8. False, with the family's message, otherwise.
bool CheckTypedTaskId(const std::string& id, int which = kUnitTaskList);

// True when a task of `list` other than the one at `except` (a position, -1 for none) has this
// folder identifier, compared without regard to case.
bool TaskIdInUse(const TaskList& list, const std::string& id, int except = -1);

// Holds the program's task list (`which`: kUnitTaskList CONFIG.QVF with .QF3 folders,
// kAggTaskList CONFIG.QVH with .QH3 folders, here and below) in `holds` (WorkCopies::Keep) from
// now until the change is committed or `holds` lets go, so that no other program saves into it
// meanwhile: its commit would put the list read here back over that save. The commit takes the
// hold as the run's own (holds.HoldOf(TaskListPath(which))). True when held or there is no list
// yet (nothing held); false, with a message, when another program holds it ("...正被其它程序
// 使用...") or its look-up failed.
[[nodiscard]] bool HoldTaskList(WorkCopies& holds, int which = kUnitTaskList);

// The program's task list for a change, read under HoldTaskList's hold: an empty list when there
// is none yet; nullopt, with a message, when it is held by another program, or exists but cannot
// be read (so that it is never overwritten by a list that lost its tasks).
std::optional<TaskList> ReadTaskListForUpdate(WorkCopies& holds, int which = kUnitTaskList);

// Adds `task` to CONFIG.QVF, after the tasks of its year and before older ones (newest year
// first, as the lists are kept), with its folder tree and its CONFIG.OLD. Refused with a
// message when its identifier is taken ("任务已存在,不能增加"), its folder cannot be made, or
// its CONFIG.OLD (written first) or the list cannot be written (a folder made for it is removed
// again).
bool AddTask(const TaskRecord& task, int which = kUnitTaskList, const ShownTaskList* shown = nullptr);

// After a task was added while set entry `entry` was selected (`rowsShown`: the entry listed at
// least one task): the task with identifier `folderId` joins the set, or stays outside every
// set, with "该任务增加到其他任务集" where the set cannot take it. Returns the task's record
// as it stands (nullopt when it is not in the list).
std::optional<TaskRecord> JoinSetAfterAdd(const TaskSetRecord& entry, bool rowsShown, const std::string& folderId,
                                          int which = kUnitTaskList, const ShownTaskList* shown = nullptr);

// Replaces the task `before` by `after`: its folder is renamed or copied to where `after` has it,
// the list is rewritten, CONFIG.OLD is written in the (new) folder, and after a copy to another
// drive the old folder is removed. False, with a message, when anything of that failed; the
// disks and the list are then as they were.
bool ModifyTask(const TaskRecord& before, const TaskRecord& after, int which = kUnitTaskList,
                const ShownTaskList* shown = nullptr, int shownPlace = -1);

// Moves the task's folder, when it exists, into the desktop's trash. False, with a message, when
// it exists and could not be moved, or could not be looked up.
bool TrashTaskFolder(const TaskRecord& task, int which = kUnitTaskList);

// Deletes `task`: its record leaves the list (the current task and period become none when it
// was the current one) and its folder goes, as one commit; then the folder's files go into the
// trash (a second name of each was kept beside it). False, with a message, when the list did not
// read whole, or the list or folder could not change (both are then as they were); true with a
// message when only the trash did not take the folder.
bool DeleteTask(const TaskRecord& task, int which = kUnitTaskList, const ShownTaskList* shown = nullptr,
                int shownPlace = -1);

}  // namespace qv
