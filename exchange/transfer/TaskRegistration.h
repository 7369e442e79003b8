#pragma once
// What registers an installed task on this computer, written whole beside its place but not yet
// put there: the task's CONFIG.OLD in its folder and the task list with the task added. They go
// in place in the same commit as the task's parameters, so that a task is found (in the list, or
// by 寻找 through its CONFIG.OLD) only with all its parameters, a power cut part way too.

#include <memory>
#include <string>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/helpers/WorkCopies.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

class TaskRegistration {
public:
    // `holds`: the caller's holds of the run, holding the list since the run first read it
    // (ReadTaskListForUpdate), until the commit that puts these files in place ends.
    TaskRegistration(const TaskRecord& task, int which, WorkCopies& holds);

    // Writes both work files; false, said as the task's addition says it, when the list does
    // not read, is held by another program, already holds the task, or a file does not write.
    // The list is held in `holds` from this read on (when it was not already), and its work file
    // hands the hold to the commit: no other program's save into it meanwhile goes under it.
    [[nodiscard]] bool Write();
    // The work files, to be put in place with the caller's (PlaceLoadedFiles).
    std::vector<files::ReplaceFile*> Files() const { return {copy_.get(), list_.get()}; }
    // Says why the task is not registered when the commit stopped at `target` (a Windows path);
    // false when `target` is none of these files.
    bool SayNotPlaced(const std::string& target) const;

private:
    TaskRecord task_;
    int which_;
    std::string folder_;
    std::unique_ptr<files::ReplaceFile> copy_;
    std::unique_ptr<files::ReplaceFile> list_;
    WorkCopies& holds_;
};

}  // namespace qv
