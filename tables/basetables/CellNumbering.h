#pragma once
// The running cell numbers: the value cells of all base tables are numbered table after table,
// and every compiled formula addresses a cell by that number ("[#027]", "[#1002.2004]"). When a
// table's size changes, every table's first cell and first field number is rewritten and the
// compiled formulas of the later tables are shifted to the cells they read before.

#include <string>
#include <string_view>
#include <vector>

#include "core/layout/TableParamRecord.h"

namespace qv {

class WorkCopies;

struct CellRenumbering {
    int RecordCount = 0;      // records of BT.FHB; 0 when it could not be read (nothing changed)
    // Per record (index i - 1): the new first cell number less the one stored before, 0 for an
    // undefined slot and for every record that was not rewritten.
    std::vector<int> Shifts;
    bool Complete = true;     // false when a record could not be written (after a message)
    // A later table's compiled formulas did not read (named): nothing was renumbered, and no
    // formula is shifted or dropped.
    bool Unread = false;
};

// Rewrites the first cell and first field numbers of every record of the current task's BT.FHB
// from the tables' sizes (first field = first cell + the directory's code fields). Table n's
// new numbers are also stored in `working` when given. A directory whose records are not
// directory records, or whose numbers would not fit, is left as it was (after a message for the
// latter); so is one where a later table whose cells move has compiled formulas that are there
// but do not read (named, Unread).
// Its directory is put in place at once (nothing of it when a write failed: Complete false, no
// shift); with `work`, renumbered in `work`'s copy of the directory, put in place with the run.
CellRenumbering RenumberTableCells(int n, TableParamRecord* working);
CellRenumbering RenumberTableCells(int n, TableParamRecord* working, WorkCopies& work);

// Shifts the compiled formulas of each later defined table by its own shift, then deletes the
// compiled own formulas of table n and the compiled inter-table formulas whose sources exist
// and tells the person which to save again ("增减项目,请调整(B)表审核,运算,及表间公式"). A
// compiled file that cannot be rewritten keeps its old content and is reported.
void AdjustFormulasAfterResize(const CellRenumbering& renumbering, int n);
// The same into `work`, the message to give once the run is in place into `said` (empty when
// none); false when a file to shift or drop did not read or its work file could not be written
// (said, naming it).
bool AdjustFormulasAfterResize(const CellRenumbering& renumbering, int n, WorkCopies& work, std::string& said);

// After table n's size changed: RenumberTableCells and AdjustFormulasAfterResize put in place as
// one, so that the directory's numbers and the compiled formulas never part; when a write
// fails neither changes (after a message) and `working` keeps its numbers.
CellRenumbering ResizeTableCells(int n, TableParamRecord& working);
// The same into `work`, put in place with the run (a header save's), the message to give once
// it is in place into `said`; false when a write failed (after its message).
bool ResizeTableCells(int n, TableParamRecord& working, WorkCopies& work, std::string& said);

// Deletes the compiled own formulas of table n and the compiled inter-table formulas of the
// task whose sources exist, the files "<prefix>RLT[JG]" and "<prefix>CMP[JG]" of the current year
// ("FHB" base tables, "HZB" aggregation tables), and gives the message that asks for them to be
// saved again ("增减项目,请调整(B)表审核,运算,及表间公式"); empty when none was deleted.
std::string DropResizedTableFormulas(std::string_view prefix, int n);
// The same with the files removed by `work` when it commits (a source it removes counts as none),
// the message into `said`; false, nothing dropped, when a source's look-up failed (said, naming it).
bool DropResizedTableFormulas(std::string_view prefix, int n, WorkCopies& work, std::string& said);

// Adds `shift` to every cell number of a compiled line: a '#' after ',' or '[' followed by
// digits. A number that would fall below 1 or above 9999, or that is not three or four digits,
// is left as it stands; false when there was one.
bool ShiftCellNumbers(std::string& line, int shift);

}  // namespace qv
