#pragma once
// The task list as the task picker and the task manager show it. Every fill tidies CONFIG.QVF:
// tasks whose folder has vanished from a fixed disk are dropped (a task on a removable, network
// or absent drive stays: its medium may only be missing; the aggregation family drops none,
// TaskFamily), the rest are sorted newest year first
// and written back whole, and the current task number follows its task. Then the tasks of one
// entry of the set list are chosen for the rows. Choosing a row makes that task current and
// stores it, with its period, in CONFIG.QVF. No window code: the forms show what this returns.

#include <cstdint>
#include <string>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/tasks/ShownTaskList.h"
#include "core/tasks/TaskList.h"

namespace qv {

// The entries of the set list: the sets of SET.QVF in file order, then "没有入集的其他任务"
// (the tasks in no set) and "所有任务" (every task), both with an empty identifier and no period
// kind. A missing SET.QVF gives the two entries alone; so does one that did not read, said
// (ReadTaskSets). `which` is the program's
// list (kUnitTaskList: CONFIG.QVF and SET.QVF; kAggTaskList: CONFIG.QVH and SET.QVH), here and
// below.
std::vector<TaskSetRecord> ReadTaskSetEntries(int which = kUnitTaskList);
// An entry as the drop-down list shows it: "%-20s %-4s" (name, identifier).
std::string SetEntryText(const TaskSetRecord& entry);

// The texts of columns 1 to 5 of a task's row: name, drive ("D:" wherever on it the task lies),
// folder identifier, period kind, year.
std::vector<std::string> TaskRowTexts(const TaskRecord& task);

struct TaskListFill {
    std::vector<TaskRecord> Tasks;  // the list as CONFIG.QVF now holds it: Tasks[p] is record p + 1
    std::vector<int> Rows;          // the shown tasks: row r (from 1) is Tasks[Rows[r - 1]]
    int SetEntry = 0;               // the entry whose tasks are shown
    int SelectedRow = 0;            // the row to select, from 1; 0 when no row is shown
    ShownTaskList Shown;            // the records as this fill read them, for the changes that follow
};

// Tidies CONFIG.QVF and chooses the rows (the fill shared by the picker and the task manager).
//   entries       the set list (ReadTaskSetEntries)
//   entry         the selected entry; with selectCurrent the current task's entry replaces it
//   rememberedRow the row selected before, taken when the current task is not shown
//   skip          a record number left out of the list (a deleted task), 0 for none
// Record numbers count in the list as read: damaged records are left out with a message.
// When a task is current and shown, its re-read record becomes the context's CurrentTask. When
// the list cannot be written back a message says so and the list is shown as the file holds it;
// so it is, not written back, when a task folder could not be looked up (said, naming it).
// The list holds any number of tasks.
//   shown         the records as a fill before showed them (the manager's refill after a change):
//                 a task is then dropped only with its record as shown, and a list leaving out a
//                 record the show did not is shown as it reads, not written back: what another
//                 program saved into the list since is never tidied away unseen
TaskListFill FillTaskList(const std::vector<TaskSetRecord>& entries, int entry, int rememberedRow, int skip,
                          bool selectCurrent, int which = kUnitTaskList, const ShownTaskList* shown = nullptr);

// Makes record `number` of CONFIG.QVF the current task. A task whose folder is not there gets
// "该任务不存在" and false, and nothing changes; a folder that could not be looked up is said
// instead, naming it, and a list that did not read as damaged (DamagedTaskListText). Otherwise
// the period CONFIG.QVF stores is fitted to the task's kind (a quarter 1 to 4, a month 1 to 12,
// 1 in place of any other value; 0 for an annual task), CONFIG.QVF takes the task number and
// the period (and an empty title), and only then does the context take them with the record.
// False, with a message, when the list could not be written. The caller reloads the context
// (LoadCurrentTask).
bool ChooseTask(std::int32_t number, int which = kUnitTaskList);

// Stores the period as CONFIG.QVF's current period (the month or quarter menu). False, with a
// message, when the list could not be written.
[[nodiscard]] bool StoreCurrentPeriod(std::int32_t period, int which = kUnitTaskList);

}  // namespace qv
