/*
 * Binds the task library's loading, caption and folder creation to the aggregation task list; the
 * path check needs no list and only turns its flag into a bool.
 */
#include "aggregation/core/context/AggregationTask.h"

#include "core/helpers/PathHelpers.h"
#include "core/tasks/CurrentTask.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"

namespace qv {

int LoadAggregationTask() { return LoadCurrentTask(kAggTaskList); }

std::string BuildAggMainTitle() { return BuildMainTitle(kAggTaskList); }

int GetAggPathKind(std::string& path, int folderFlag) { return GetPathKind(path, folderFlag != 0); }

void CreateAggTaskFolders(TaskRecord task) { CreateTaskFolders(kAggTaskList, task); }

}  // namespace qv
