#pragma once
// Filling the task context from the task list, and the main window's caption. The caption goes
// to the context (SetMainCaption: MainCaption and CaptionChanged), which the main window reads.

#include <string>

#include "core/tasks/TaskList.h"

namespace qv {

// Converts old task lists, reloads the context from the program's list `which` (CONFIG.QVF and
// SET.QVF, or CONFIG.QVH and SET.QVH) and sets the caption. 1 when the task list holds records;
// 0 when it is missing, empty or unreadable (the caption then says there are no tasks, and only
// the task number and period are reset). Task 0 is none chosen. A current task whose record is
// damaged, that lies outside the list, or whose period its kind cannot have (each said as a
// damaged list), or whose folder is not there is treated as not chosen; the list itself is not
// changed. A set list of records of another length is said damaged. The folders of the list's kind are filled (per-unit PARA, DATA,
// CODE, JSTJ, ANAL; aggregation PARA, DATA, SING), the others emptied. TaskContext::TaskListFault tells
// whether it said any of these faults.
int LoadCurrentTask(int which = kUnitTaskList);

// The caption for the current context (GB2312), with the program's title T of list `which`
// ("zozurazo" for the per-unit list, "汇总报表管理系统" for the aggregation list):
//   "T [S::A(2003年5月)]"            the task is in set S
//   "T [没有入集的其他任务::A(2003年)]"  a task is current, in no set
//   "T [当前任务未选择]"              no task is current
// with "%s(%s年%d月)", "%s(%s年%d季度)" or "%s(%s年)" by the task's period kind.
std::string BuildMainTitle(int which = kUnitTaskList);

}  // namespace qv
