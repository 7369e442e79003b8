#pragma once
// Finding tasks again from their folders when the task list was lost or tasks were copied onto
// the machine: the roots of drives C to G and the install root's "分户任务" on each of them are
// searched for task folders (ID.QF3), and each folder's CONFIG.OLD gives the task's record.
// Nothing is written before the person confirms the tasks to keep; the task folders themselves
// are never changed. `which` names the family (TaskFamily): the aggregation family searches
// "汇总任务" for ID.QH3, writes CONFIG.QVH and keeps twins by PARA\BT.HZB.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/progress/Progress.h"
#include "core/tasks/TaskList.h"

namespace qv {

// The tasks in the folders found, in the order found: drive by drive (C to G, the fixed,
// removable and network drives present), the drive root before the install root's task folder,
// each listing in name order. A found task has the name, year, transfer mark and period kind of
// its CONFIG.OLD (the aggregation family: no transfer mark), the drive searched, the folder's own name as identifier and the location of
// the folder; it belongs to no set. A folder whose name is not a task identifier followed by
// ".QF3", or whose CONFIG.OLD is missing, is no task. Each folder entry examined counts one step
// of `progress` (started here with "正在寻找已存在的任务", no stop; its end is left to the
// caller). nullopt when a searched folder did not list, or a CONFIG.OLD did not open or read or
// is there without a sound record (each said, naming it; damage as damage): a list rebuilt from
// that search would lose the tasks it could not see.
[[nodiscard]] std::optional<std::vector<TaskRecord>> FindTaskFolders(Progress& progress, int which = kUnitTaskList);

// The found tasks sorted by identifier (without regard to case, equal identifiers in the order
// found), keeping the first task of each identifier and a further one only when its PARA folder
// holds BT.FHB. nullopt, the PARA folder named, when a look-up of BT.FHB failed: the twin may be
// the defined one, and a list rebuilt without it would lose it.
[[nodiscard]] std::optional<std::vector<TaskRecord>> KeepDistinctTasks(std::vector<TaskRecord> found,
                                                                       int which = kUnitTaskList);

// An identifier that more than one of `tasks` has (without regard to case); empty when none.
std::string DuplicateTaskId(std::span<const TaskRecord> tasks);

// Replaces CONFIG.QVF by `tasks` sorted newest year first (SortNewestYearFirst, as a fill of the
// task grids keeps the list), with no current task and period 0, and clears the context's
// current task number and period. False, with a message and the old list kept, when it could
// not be written. `heldFd`: the list as held since the search began (HoldTaskList), so that no
// other program's save into it meanwhile goes under the new list unseen; the commit takes it.
bool ReplaceTaskList(const std::vector<TaskRecord>& tasks, int which = kUnitTaskList, int heldFd = -1);

}  // namespace qv
