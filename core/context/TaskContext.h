#pragma once
// Process-wide values of the current task that every command reads. LoadCurrentTask
// (core/tasks) refills them; start-up replaces the drive letters of the two roots; the record
// store reads CurrentYearText for the keys of files in task DATA folders.

#include <cstdint>
#include <functional>
#include <string>

#include "core/context/TaskRecord.h"

namespace qv {

struct TaskContext {
    std::string InstallRoot = "C:\\QV3\\";       // drive letter replaced at start
    std::string TempFolder = "C:\\QV3\\TEMP\\";
    std::int32_t CurrentTaskNumber = 0;          // record number in the program's list; 0: none current
    std::int32_t CurrentPeriod = 0;              // month 1-12, quarter 1-4, 0 for annual tasks
    TaskRecord CurrentTask;                      // cleared while no task is current
    TaskSetRecord CurrentTaskSet;                // cleared when the task is in no set
    std::string CurrentYearText = "1994";        // the current task's year; empty without one
    std::string ParaFolder = "C:\\QV3\\PARA\\";  // the current task's folders, ending in '\';
    std::string DataFolder = "C:\\QV3\\DATA\\";  // empty while no task is current
    std::string CodeFolder = "C:\\QV3\\CODE\\";
    std::string JstjFolder = "C:\\QV3\\JSTJ\\";
    std::string AnalFolder = "C:\\QV3\\ANAL\\";
    std::string SingFolder = "C:\\QV3\\SING\\";  // an aggregation task's single tables
    // The last load of the program's task list said a fault (the list, the current task's record
    // or folder, or its set did not read or is damaged): what the program knows of its tasks is
    // not whole, and no task is added to the list until a load reads it.
    bool TaskListFault = false;

    // The main window's caption (GB2312) as last set by LoadCurrentTask. The main window shows
    // it: it reads MainCaption once it exists and sets CaptionChanged to hear of every change.
    std::string MainCaption;
    std::function<void(const std::string&)> CaptionChanged;
};

// The one context of this process.
TaskContext& Context();

// Stores the caption in the context and hands it to CaptionChanged when one is set.
void SetMainCaption(const std::string& caption);

}  // namespace qv
