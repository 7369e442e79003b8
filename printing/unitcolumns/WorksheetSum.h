#pragma once
// The totals of a worksheet: every cell of one base table added up over all units of a database.

#include <span>
#include <vector>

#include "core/progress/Progress.h"
#include "core/store/RecordFileFormat.h"

namespace qv {
class r_open;
}

namespace orvenda {

enum class WorksheetSum {
    Done,
    Stopped,  // a stop was asked for: the totals are partial
    Unread,   // a block of records did not read whole: the totals are not to be shown
};

// totals[c] becomes the sum of cell c, read through cells[c], over every record of the open
// database (cells whose bytes lie outside the record add 0). Records are read in blocks; the
// progress is stepped once per record and the loop ends before the next record when a stop is
// asked for. The caller starts and ends the progress.
[[nodiscard]] WorksheetSum SumWorksheetCells(qv::r_open& database, std::span<const qv::FieldDescriptor> cells, qv::Progress& progress,
                               std::vector<double>& totals);

}  // namespace orvenda
