#pragma once
// Where a task's folders are. A per-unit task (extension QF3) and an aggregation task (QH3) lie
// either in the root of their drive or in the install root's task folder on that drive:
//   location 0: "d:\ID.QF3\"                     "d:\ID.QH3\"
//   location 1: "<root on d>分户任务\ID.QF3\"     "<root on d>汇总任务\ID.QH3\"
// where <root on d> is InstallRoot with its drive letter replaced by d. The sub-folders are
// PARA, DATA, CODE, JSTJ and ANAL (per-unit) or PARA, DATA and SING (aggregation).

#include <string>

#include "core/context/TaskRecord.h"

namespace qv {

// Kinds of UnitTaskPaths.
inline constexpr int kTaskFolderPath = 0;
inline constexpr int kParaPath = 1;
inline constexpr int kDataPath = 2;
inline constexpr int kCodePath = 3;
inline constexpr int kJstjPath = 4;
inline constexpr int kAnalPath = 5;
// AggTaskPaths has kTaskFolderPath, kParaPath, kDataPath and this one.
inline constexpr int kSingPath = 3;

// The check a task record passes before its drive and folder identifier become a path: drive
// letter 'A' to 'Z', folder identifier of 1 to 8 ASCII letters and digits. Records read from
// any file and names typed into the task dialogs go through it.
bool IsValidTaskFolder(const TaskRecord& task);

// Writes the folder of `kind` of a per-unit task into `path`, ending in a backslash. The cleared
// record (drive 0) gives the empty text. `path` is left as it was for an unknown kind, a
// location other than 0 and 1, or a record that fails IsValidTaskFolder.
void UnitTaskPaths(const TaskRecord& task, std::string& path, int kind);
// The same for an aggregation task of the second program's list (kinds 0 to 3).
void AggTaskPaths(const TaskRecord& task, std::string& path, int kind);

// The paths of a task of list `which` (kUnitTaskList, kAggTaskList): UnitTaskPaths or
// AggTaskPaths.
void TaskFolderPaths(int which, const TaskRecord& task, std::string& path, int kind);

// Creates every missing folder of a per-unit task's tree; failures are not reported (the task
// context finds the folder missing later).
void CreateTaskFolders(const TaskRecord& task);
// The same for a task of list `which`: the task folder and its sub-folders (per-unit PARA, DATA,
// CODE, JSTJ, ANAL; aggregation PARA, DATA, SING), with the folders above them. Returns the first
// folder not made because a look-up on its way failed (a read that failed, to be said so), else "".
// `in` (ending in '\'): the sub-folders are made in that folder instead (one built to become the
// task's folder), and nothing above it.
std::string CreateTaskFolders(int which, const TaskRecord& task, std::string_view in = {});

// The letter after the year's two digits in a database's name, for the context's current
// period: 0 'D', 1-9 '1'-'9', 10 '0', 11 'A', 12 'B'. A period outside 0 to 12 (only a damaged
// list holds one) gives 'D'.
char PeriodLetter();
// The same for a given period.
char PeriodLetter(int period);

}  // namespace qv
