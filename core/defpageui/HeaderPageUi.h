#pragma once
// The header pages on the definition grid: showing a page binds it to the grid (and the
// attribute column's key filter to the grid's keys), the source dialog fills the grid from
// another table, task or block file, and the block prompt turns the work block into a block
// file.

#include <memory>

#include "controls/lists/ParaEditGrid.h"
#include "core/defpageui/GridCells.h"

namespace qv {

class ColumnHeaderPage;
class FH_HBT;
class FH_ZBT;
class RowHeaderPage;

// Binds a grid page to `grid` (once; a page already on it keeps its cells) and shows it there.
template <class Page>
void ShowPageInGrid(Page& page, int pixelsPerInch, ParaEditGrid& grid) {
    auto* bound = dynamic_cast<GridCells*>(page.Cells());
    if (bound == nullptr || &bound->Grid() != &grid) page.Bind(std::make_unique<GridCells>(grid));
    page.ShowInGrid(pixelsPerInch, *page.Cells());
}

// Runs a source dialog over the grid the page is shown in: `copy(grid, itemCount)` returns the
// grid's new item count (0 when nothing was copied). The page reads the grid back when something
// came; the grid gets the focus on column 1 either way. False for a page never shown in a grid.
template <class Page, class Copy>
bool CopyPageFromSource(Page& page, Copy copy) {
    auto* cells = dynamic_cast<GridCells*>(page.Cells());
    if (cells == nullptr) return false;
    ParaEditGrid& grid = cells->Grid();
    const int copied = copy(grid, page.Count());
    if (copied > 0) page.ReadGrid();
    grid.setFocus();
    cells->SetCol(1);
    return copied > 0;
}

// A header page of either program on the grid. The horizontal page takes the grid's
// OnKeyPress for its attribute filter; the grid must not outlive the page while the binding
// stands.
void ShowInGrid(ColumnHeaderPage& page, int pixelsPerInch, ParaEditGrid& grid);
void ShowInGrid(RowHeaderPage& page, int pixelsPerInch, ParaEditGrid& grid);

// The same for a header page of either program, as a definition form's profile names it.
bool ColumnsFromSource(ColumnHeaderPage& page);
bool RowsFromSource(RowHeaderPage& page);
// The same, except that a page without items yet opens the dialog on the base tables.
bool NewColumnsFromSource(ColumnHeaderPage& page);
bool NewRowsFromSource(RowHeaderPage& page);

// Runs the parameter source dialog over the page's grid; true (the page reading the grid) when
// something was copied. The grid gets the focus on column 1 either way. False for a page that
// was never shown in a grid.
bool GetFromSource(FH_HBT& page);
bool GetFromSource(FH_ZBT& page);

// Saves the page to the work block and asks for the block file's name; 1 when the block file
// (".BLK") was written.
int WriteTempFile(FH_HBT& page);
int WriteTempFile(FH_ZBT& page);

}  // namespace qv
