#pragma once
// What the aggregation run says, the units it works on, and the tables read before any is written.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/tables/run/AggregationRun.h"
#include "core/helpers/WorkCopies.h"
#include "core/store/r_open.h"

namespace qv::aggrun {

// The units of a run: ascending, each once, from 1 to `most`.
std::vector<int> OrderedUnits(const std::vector<int>& units, int most);
// Records read at once: about a megabyte of records of `recordBytes` each, at least one, and no
// more than the `records` there are (a short file's block is no larger than the file).
int RecordsPerBlock(int recordBytes, int records);

// A table's write, made only once every table of the run has read and summed: a later table's
// read that fails then leaves the earlier tables' files as they were. Each write goes into work
// files of the run's WorkCopies (a fixed table's target record into a copy of its file), all put
// in place by one commit.
struct TableWrite {
    std::function<bool(WorkCopies&)> Write;  // false when it failed
    std::string Target;                      // the file written, named when its write failed
};

// The writes made when `read` is Done, every file or none: the work files put in place together
// ("<file>写文件错!" and Failed when a write or the commit fails, every file as it was); else
// `read`.
AggRunOutcome WriteWhenRead(AggRunOutcome read, const std::vector<TableWrite>& writes);

// Holds a fixed table's value file `name` through `hold` from before the run's first read to its
// commit (HoldValueFile): Done when held or not there; else its fault said, and Refused (damaged)
// or Failed (held elsewhere, not read).
AggRunOutcome HoldFixedTable(std::string_view dataFolder, std::string_view name, r_open& hold);

// SumFixedTable and MergeFloatingTable without their write: on Done, `write` makes it. `heldFd`
// is the fixed table's file as the run holds it to its commit (HoldValueFile), -1 when there is
// none: it is read through the hold.
AggRunOutcome ReadFixedTable(std::string_view dataFolder, std::string_view name, int rows, int columns, int unitCount,
                             const std::vector<int>& units, int target, Progress& progress, TableWrite& write,
                             int heldFd);
AggRunOutcome ReadFloatingTable(std::string_view dataFolder, char type, int period, char letter,
                                const std::vector<std::string>& groupTexts, const std::vector<int>& units, int target,
                                Progress& progress, std::vector<LeftOutFile>& leftOut, TableWrite& write);

}  // namespace qv::aggrun
