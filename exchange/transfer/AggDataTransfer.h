#pragma once
// The whole DATA folder of the current aggregation task (value files, floating-table files,
// results) moved to a floppy set "QH3DATA" on A: or B: and back, and deleted; without windows.
// Each function shows its own messages. A load lands whole or not at all.

#include <optional>
#include <string>
#include <vector>

namespace qv {

class Progress;

// The files of the task's DATA folder, sorted by name; every one of them travels. nullopt, said
// naming DATA, when it did not list.
std::optional<std::vector<std::string>> AggDataFiles();

// Writes the set on `drive` (1 A:, 2 B:), header line 3 the period kind alone. 0 when DATA has
// no file or the set is unfinished; 1 when whole.
int UnloadAggData(int drive, bool wipe, Progress& progress);

// Loads a set into DATA under the files' own names: the set's period kind must be the task's,
// the person confirms the set's task; without `overwrite` existing files stay. 1 when the whole
// set came in.
int LoadAggData(int drive, bool overwrite, Progress& progress);

// Deletes every file of DATA after the question, into the desktop's trash when `toTrash`. 0 when
// deleted; 1 when DATA has no file, the person said No or a file could not be removed (said).
int DeleteAggData(bool toTrash);

}  // namespace qv
