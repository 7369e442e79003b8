#pragma once
// Analysis tables on floppy sets. An unload numbers the marked tables 1..k on the disks: every
// file of table t goes under the number of t's place among the marked tables, and disk 1 carries
// the directory of the k records unlisted. A load appends the set's tables after the task's own
// (m -> m + e): the files come in whole with the directory's new records, as one commit, or
// not at all. Each function shows its own messages.

#include <vector>

#include "analysis/tablemove/TableMoveMode.h"

namespace qv {

class Progress;

// At most this many files are listed on one disk.
inline constexpr std::size_t kMostTableFilesPerDisk = 220;

// Unloads the marked tables (numbers in list order) to drive `drive` (1 A:, 2 B:), wiping each
// disk first when `wipe`; with `withResults` every file of a table, else its definition files.
// 1 when the set is whole; 0 when nothing is marked, the marked tables have no files (nothing
// asked), the directory is damaged, or the set was not finished.
int UnloadTables(const TableMoveMode& mode, int drive, bool wipe, bool withResults, const std::vector<int>& marked,
                 Progress& progress);

// Loads a set from drive `drive`: the period kind must be the task's, the person confirms the
// set's task, disk 1's directory must hold 185-byte records and every file name be a bare 8.3
// name numbered 1..k ("软盘内容不对,不能装入"). 1 when the tables were added; 0 when the load
// ended with the task as it was. `follow` writes what follows the numbers into the new directory,
// in the load's one commit.
int LoadTables(const TableMoveMode& mode, int drive, Progress& progress, const DirectoryFollow& follow = {});

}  // namespace qv
