#pragma once
// The lists the upload manager and the transfer dialog share: the running units with their codes
// (" %03d. %-40s", the task's identifier for an empty code), the tables of BT.HZB and the period
// entries (the current period, then the statistics results).

#include <optional>
#include <string>
#include <vector>

#include "aggregation/tables/upload/UploadSet.h"

class QComboBox;

namespace qv {
class TMyStringGrid;
}

namespace qv::sumbrant {

// Fills `grid` with the current task's running units, nothing marked, and `units` with the
// units by row. A YXDW.QVH that did not read is said, naming it: false, the grid and `units`
// empty.
bool FillUploadUnits(TMyStringGrid& grid, std::vector<UploadUnit>& units);
// Fills `grid` with the tables of BT.HZB, nothing marked, and `tables` with the table number by
// row. A BT.HZB that did not read is said, naming it: false, the grid and `tables` empty.
bool FillUploadTables(TMyStringGrid& grid, std::vector<int>& tables);
// Fills `box` with the period entries, the first chosen, hidden for a task without periods
// (announcing nothing); the result name by entry. A DATA that did not list is said, naming it:
// nullopt, the box left as it was.
std::optional<std::vector<std::string>> FillPeriodEntries(QComboBox& box);
// The items of `byRow` whose rows are marked in `grid`, in row order.
template <class T>
std::vector<T> MarkedItems(const TMyStringGrid& grid, const std::vector<T>& byRow);

}  // namespace qv::sumbrant
