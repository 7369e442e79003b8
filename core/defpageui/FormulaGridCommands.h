#pragma once
// The extraction formula and criteria page on the real definition grid: showing it, taking
// formulas from another table, task or block file ("读文件") into its formula column, and
// writing its formulas into a block file ("写文件").

namespace qv {

class FH_KJ;
class ParaEditGrid;

// Binds the page to the grid (through cells the page keeps) and shows it.
void ShowInGrid(FH_KJ& page, int pixelsPerInch, ParaEditGrid& grid);

// Runs the formula source dialog into the formula column of the page's grid and gives the grid
// the focus; true when formulas were copied.
bool GetFromSource(FH_KJ& page);

// Saves the page into the work block, then asks for the block file's name and writes it
// (".LST"); 1 when a block file was written.
int WriteTempFile(FH_KJ& page);

}  // namespace qv
