#pragma once
// What registers an installed task on this computer, written whole beside its place but not yet
// put there: the task's CONFIG.OLD in its folder and the task list with the task added. They go
// in place in the same commit as the task's parameters, so that a task is found (in the list, or
// by 寻找 through its CONFIG.OLD) only with all its parameters, a power cut part way too.

#include <memory>
#include <string>
#include <vector>

#include "core/context/TaskRecord.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

class TaskRegistration {
public:
    TaskRegistration(const TaskRecord& task, int which);

    // Writes both work files; false, said as the task's addition says it, when the list does
    // not read, already holds the task, or a file does not write.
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
};

}  // namespace qv
