#pragma once
// Process-wide values of the current task that every command reads. Start-up and the task
// picker refill them; the record store reads CurrentYearText for the keys of new files.

#include <string>

namespace qv {

struct TaskContext {
    std::string InstallRoot = "C:\\QV3\\";       // drive letter replaced at start
    std::string TempFolder = "C:\\QV3\\TEMP\\";
    int CurrentTaskNumber = 0;                   // 0: no current task
    int CurrentPeriod = 0;
    std::string CurrentYearText;                 // "2004"; empty without a current task
    std::string ParaFolder;
    std::string DataFolder;
    std::string CodeFolder;
    std::string JstjFolder;
    std::string AnalFolder;
};

// The one context of this process.
TaskContext& Context();

}  // namespace qv
