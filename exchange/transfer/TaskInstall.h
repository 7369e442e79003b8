#pragma once
// Installing a per-unit task on this computer from what another one unloaded: a parameter set
// "QF3PARA" on a floppy or a parameter package ".FPR" in a folder. The task's name, folder id,
// period kind, year and transfer mark come from the carrier; the drive and the place of its
// folder from the person. A task is registered only when its parameters came in whole; a
// failed install removes the folder it made. Each function shows its own messages.
// `which` names the task family (TaskFamily): the aggregation program installs "QH3PARA" sets
// and ".HPR" packages into CONFIG.QVH and .QH3 folders the same way.

#include <cstdint>
#include <string>

#include "core/tasks/TaskList.h"

namespace qv {

class Progress;

// The fixed disks among C: to F:, in order ("CE").
std::string InstallDrives();

// From the floppy set on `drive` (1 A:) onto `targetDrive` at `location` (kLocationDriveRoot or
// kLocationInstallRoot). 1 when installed and registered.
int InstallFromFloppies(int drive, char targetDrive, std::int16_t location, Progress& progress,
                        int which = kUnitTaskList);

// From the package `name` of `folder`. 1 when installed and registered.
int InstallFromPackage(const std::string& folder, const std::string& name, char targetDrive, std::int16_t location,
                       int which = kUnitTaskList);

}  // namespace qv
