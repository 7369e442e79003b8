#pragma once
// What saving the running-unit list checks and does, without windows: the empty last row, codes
// made comparable and checked for twins, codes that must serve as upload file names, the limit
// of the list, and the store itself. The messages go through ShowPrompt.

#include <string_view>
#include <utility>
#include <vector>

#include "core/blocks/ItemRecords.h"

namespace qv {

enum class TrailingRow {
    Kept,     // the last row has a name or a code
    Dropped,  // an empty last row was removed from the list
    OnlyRow,  // the list is that one empty row (or nothing): it stores as no file
};

// Looks at the last unit only: an empty name and a code of blanks only is dropped (or, alone,
// reported as OnlyRow and left). Empty rows elsewhere stay.
TrailingRow DropTrailingEmptyUnit(std::vector<RunningUnitRecord>& units);

// Removes every blank (full-width ones too) from each code in place, then, for each unit i with a
// code, finds the first later unit j with the same code (exact comparison); the pairs (i, j),
// numbered from 1, in order of i.
std::vector<std::pair<int, int>> FindDuplicateCodes(std::vector<RunningUnitRecord>& units);

// A code becomes the base name of the unit's upload files: an empty code, or one with which
// code + ".01A" passes the outside-name check.
bool UnitCodeNamesAFile(std::string_view code);

// What saving the list did.
struct UnitSave {
    int Answer = 'Y';             // 'Y' stored (or nothing to store); 'C' refused or not written
    bool DroppedLastRow = false;  // the empty last row left the list (the grid drops it too)
};

// Saves the list read from the editor as `folder`\YXDW.QVH: the empty last row step; an empty
// list removes the file; then the limit of kMaxRunningUnits, twin codes ("第%d、%d运行单位编码相同"
// for each) and codes that cannot name a file refuse the save with their messages. The units
// are written with their codes without blanks and every CombinationOrder 0, through a work file:
// a failed write or removal says "硬盘错误/硬盘没有空间" and keeps the old file. `heldFd`: the
// file as the editor holds it since it read it, taken by the commit.
UnitSave SaveRunningUnitList(std::string_view folder, std::vector<RunningUnitRecord>& units, int heldFd = -1);

// Says that a list of `count` units is more than the limit; true when it is.
bool RefuseOverlongUnitList(std::size_t count);

// Writes the units as the work block LSWJ of `tempFolder`: the list's layout with block kind 11
// (running units) and text position 1, through a work file. False, after naming LSWJ, when it
// could not be written whole: the old block stays as it was.
bool WriteRunningUnitWorkBlock(std::string_view tempFolder, const std::vector<RunningUnitRecord>& units);

}  // namespace qv
