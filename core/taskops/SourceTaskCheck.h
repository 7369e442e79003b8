#pragma once
// Whether a task may be the source or target of a cross-task operation of the current task.

#include "core/context/TaskRecord.h"

namespace qv {

// Modes of the source-task picker.
inline constexpr int kSourceSamePeriodKind = 0;  // a task of the current task's period kind
inline constexpr int kSourceCodeLibrary = 1;     // a task with a code structure and a code library of its year

// True when `task` may be chosen in `mode`. Otherwise false after the message that says why:
// "不能选择当前任务" (the current task itself), "来源任务没有代码库结构" (no record in its
// PARA\DMJG.QVF), "来源任务代码库不存在" (no <name>.<yy>C in its CODE folder), "任务类别不同"
// (another period kind); a structure that did not open or a CODE folder that did not list is
// named as not read.
bool CheckSourceTask(const TaskRecord& task, int mode);

}  // namespace qv
