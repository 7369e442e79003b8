#pragma once
// The commands beside a header page's grid: moving the current row up or down (a label column
// 'W' and its row-number column 'H' move as one block and nothing moves in between them),
// putting and taking away page ('@') and parallel ('#') breaks, jumping between blocks, one
// width for every data column, and the status line that measures the blocks. They work on the
// page's cells and items, so they run without widgets; the form shows what they return.

#include <array>
#include <string>

#include "core/defpages/HeaderPage.h"
#include "core/defpages/PageCells.h"
#include "core/layout/HeaderItems.h"

namespace qv {

class ColumnHeaderPage;
class RowHeaderPage;

// '@' (pages) for structures 'Y' and 'N', '#' (parallel blocks) for the others.
char HeaderBlockMark(char structure);

struct HeaderRowMove {
    bool Moved = false;
    bool BlocksChanged = false;  // a marked row or a label pair moved: the status is out of date
};

// 上移一行 / 下移一行 on the current row. `columnHeader`: the horizontal header, whose label
// pairs keep together.
HeaderRowMove MoveHeaderRowUp(PageCells& cells, bool columnHeader);
HeaderRowMove MoveHeaderRowDown(PageCells& cells, bool columnHeader);

// 到上一页: the nearest row above the current one that begins with a mark, else row 1; 0 when
// the current row is row 1. 到下一页: the nearest such row below; 0 when there is none.
int PreviousBlockRow(const PageCells& cells);
int NextBlockRow(const PageCells& cells);

// 增加一页 at the current row: true when the header changed. The horizontal header repeats its
// label columns in front of the break (refused with a message when its first row is no 'W'
// column, at an 'H' column or for a level fault, the grid then on the faulty row; refused
// quietly when the copies would pass the page's item limit); the vertical header marks the
// row's text. The page is shown again in its cells. The horizontal header of either program.
bool AddHeaderBreak(ColumnHeaderPage& page, char mark, int pixelsPerInch);
bool AddHeaderBreak(RowHeaderPage& page, char mark);
// The same on any header's cells where a break is only a mark in front of the row's caption (a
// vertical header, a header without label columns): from row 3, once.
bool MarkHeaderBreak(PageCells& cells, char mark);
// 减少一页 at the current row, which must begin with a mark: true when the header changed.
bool RemoveHeaderBreak(ColumnHeaderPage& page, int pixelsPerInch);
bool RemoveHeaderBreak(RowHeaderPage& page);
bool UnmarkHeaderBreak(PageCells& cells);

// 设数据栏宽: every 'F' and 'N' column gets `width`; the page is shown again.
void SetDataColumnWidths(ColumnHeaderPage& page, int width, int pixelsPerInch);
// 自动分页 of the horizontal header into pages of at most `perPage` data columns, the page shown
// again: true when the breaks were put; false after "第%d行层次错" (the grid on the faulty row)
// or when none could be put (`perPage` below 3, fewer than 3 items, no label first, past the
// item limit), the items then as they were.
bool AutoPaginateHeader(ColumnHeaderPage& page, int perPage, int pixelsPerInch);

// The three status panels from MeasureBlocks' block count and figures.
std::array<std::string, 3> BlockStatusTexts(bool columnHeader, char mark, int blocks, const std::array<int, 10>& measured);

}  // namespace qv
