#pragma once
// The aggregation program's current task: its task list CONFIG.QVH and set list SET.QVH in the
// install root, its tasks' .QH3 folders (PARA, DATA, SING). The loading is the task library's
// (LoadCurrentTask) over the aggregation list; these are the names its forms call it by.

#include <string>

#include "core/context/TaskRecord.h"

namespace qv {

// Rebuilds the task context from CONFIG.QVH and SET.QVH and sets the caption; 1 when the list
// holds records, 0 when it is missing or empty (caption "汇总报表管理系统[没有任务,请设置]").
// A current task whose record is damaged (with a message), lies beyond the list or whose folder
// is gone is not current.
int LoadAggregationTask();

// The caption for the current context: "汇总报表管理系统 [S::A(2003年5月)]",
// "汇总报表管理系统 [没有入集的其他任务::A(2003年)]" or "汇总报表管理系统 [当前任务未选择]".
std::string BuildAggMainTitle();

// The kind of a path, upper-cased in place (GetPathKind): -1 empty, 0 missing, 2 a folder
// whatever its other attributes, 3 a file, 4 a read-only file. `folderFlag` not 0: folders
// count.
int GetAggPathKind(std::string& path, int folderFlag);

// Makes the folder tree of an aggregation task where its record puts it: the task folder and
// its PARA, DATA and SING, with the folders above them. Failures are not reported.
void CreateAggTaskFolders(TaskRecord task);

}  // namespace qv
