#pragma once
// The two families of tasks: the per-unit program's tasks (CONFIG.QVF) and the aggregation
// program's (CONFIG.QVH). The task operations, the list fill and the task forms are one piece of
// code for both; the family, chosen by the list number (kUnitTaskList, kAggTaskList), names all
// that differs between them.

#include <string_view>

#include "core/tasks/TaskList.h"

namespace qv {

struct TaskFamily {
    int List;                          // kUnitTaskList or kAggTaskList
    std::string_view ListName;         // "CONFIG.QVF"
    std::string_view SetListName;      // "SET.QVF"
    std::string_view FolderExtension;  // ".QF3": a task folder is ID + this
    const char* TaskRootUtf8;          // "分户任务": the install root's folder of such tasks
    std::string_view DefinitionFile;   // "BT.FHB" in PARA: which of two found twins is kept
    // A fill drops the tasks whose folder has left a fixed disk (the aggregation program keeps
    // every record until the person deletes it).
    bool DropVanishedTasks;
    // The drives the task dialogs offer: of C: to V: the fixed disks (and the network drives
    // when set), at most six, then W: to Z: when set.
    bool OfferNetworkDrives;
    bool OfferDrivesWToZ;
    // Tasks carry a transfer mark that the dialogs edit and rediscovery takes from CONFIG.OLD.
    bool HasTransferMark;
    const char* LocationCaptionsUtf8[2];  // the dialogs' choice of location 0 and 1
    const char* BadIdTextUtf8;            // a typed identifier that cannot name a folder
    const char* EmptyIdTextUtf8;          // the modify dialog's empty identifier
};

// The family of list `which`; the per-unit family for any number but kAggTaskList.
const TaskFamily& TaskFamilyOf(int which);

}  // namespace qv
