#pragma once
// The walks over header items and header cells that the header pages of both programs share:
// the level order of a column header, the child counts of a floating (type C or F) header, the
// row fields of a vertical header, the blocks of the status line and the row renumbering. The
// texts of the faults are the caller's, since each program words them its own way.

#include <array>
#include <vector>

#include "core/defpages/PageCells.h"
#include "core/layout/HeaderItems.h"

namespace qv {

// A column header's levels: the first item of level 1, no group head (Z) last, after a head the
// next one level deeper, after a level-1 item another of level 1, after a deeper item nothing
// deeper. The first bad row after `levelFault`, or 0.
int CheckColumnLevelOrder(const std::vector<HeaderColumnItem>& items, const char* levelFault);

// A type-C column header: W only first and L only second, the rest F or N (upper-cased here),
// page and block marks removed from the captions; the labels and the first value column of
// level 1; then levels 1 .. 20 and each item's child count (kept in DEC, 0 .. 127) matched by
// items of the next level. The first bad row after `attribFault` or `levelFault`, or 0.
int CheckFloatingColumnLevels(std::vector<HeaderColumnItem>& items, const char* attribFault, const char* levelFault);

// A type-F row header: the number column holds levels (1 .. 20, the first 1) and the decimals
// column child counts, each matched by rows of the next level. The first bad row after
// `levelFault` or `childFault`, or 0.
int CheckFloatingRowLevels(const std::vector<HeaderRowItem>& items, const char* levelFault, const char* childFault);

// The fields of a row header's valued rows: the row number (blanks removed, upper-cased) must not
// be empty, the decimals lie in 0 .. 4, the precision or print attribute in 0 .. `maxLev`
// (`zeroLevIsOne`: an empty one counts as 1, and 1 .. `maxLev`). Rows numbered "0" are not
// checked. The first bad row, its faults in the order number, decimals, precision.
int CheckRowFields(std::vector<HeaderRowItem>& items, int maxLev, bool zeroLevIsOne);

// The status line's blocks of a column header in `cells` (caption column 1, attribute 4, width
// 5), split at captions starting with `mark` once a block holds a data column. out[0] the block
// of the current row, out[1..3] the data columns of the block before it, its own and the one
// after; with '@' out[4..6] their printed widths (each column's width + 2, group heads none),
// with '#' out[5] the width of all. `labelHidesH`: when the first attribute is W, H columns are
// no data columns. Returns the number of blocks.
int MeasureColumnBlocks(const PageCells& cells, char mark, bool labelHidesH, std::array<int, 10>& out);

// The same for a row header's rows (captions in column 1, cells 1 .. `lastCol`): with '@' the
// rows of the page before, of the current page and of the next; with '#' the parallel blocks of
// the current page, out[4] the rows of the pages before, out[5] the page's rows, out[7] the page.
int MeasureRowBlocks(const PageCells& cells, char mark, int lastCol, std::array<int, 10>& out);

// Numbers the rows below the current row on from its number (row numbers in column 2); rows
// numbered "0" and rows empty in cells 1 .. `lastCol` keep theirs.
void RenumberRowCells(PageCells& cells, int lastCol);

}  // namespace qv
