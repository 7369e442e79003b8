#pragma once
// The task dialogs' messages, and how they compare identifiers.

#include <string>

#include "core/tasks/TaskList.h"

namespace qv {

// Shows `gbText` (GB2312) as an error box.
void ReportTaskError(const std::string& gbText);
// Shows a fixed text (UTF-8 literal) in a box of `kind` (MessageKind); returns the answer.
int ShowTaskMessage(int kind, const char* utf8Text);

// Task and set identifiers are compared without regard to case.
bool SameIdentifier(const std::string& a, const std::string& b);

// "任务表CONFIG.QVF不能读出(写入),任务没有改动" (CONFIG.QVH for the aggregation list): the
// list is left as it was.
void ReportTaskListNotRead(int which = kUnitTaskList);
void ReportTaskListNotWritten(int which = kUnitTaskList);

}  // namespace qv
