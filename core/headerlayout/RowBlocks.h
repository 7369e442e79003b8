#pragma once
// Row blocks of a vertical header. Structure B divides the rows into pages ('@') and each page
// into parallel blocks ('#'), row numbers running page by page; every other letter divides into
// parallel blocks ('#') made of pages ('@'), so K numbers rows block by block across pages and
// N and Y give pages of one block. A data row is a row whose number is not "0".

#include <span>
#include <vector>

#include "core/layout/HeaderItems.h"

namespace qv {

struct RowSubBlock {
    int FirstDataRow = 0;  // from 1; 0 when the block has no such part
    int FirstItem = 0;     // item numbers from 1
    int LastItem = 0;
};

// One row block (a printed page of rows): its sub-blocks side by side.
struct RowBlockLayout {
    int MostItems = 0;  // the largest item count of its sub-blocks
    std::vector<RowSubBlock> SubBlocks;
};

int CountDataRows(std::span<const HeaderRowItem> items);
// B, N, Y: the pages; any other letter: the parallel blocks.
int CountRowBlocks(std::span<const HeaderRowItem> items, char structure);
// B: the parallel blocks of page n; K: the pages of parallel block n; 0 for other letters or a
// block that does not exist.
int CountSubBlocks(std::span<const HeaderRowItem> items, char structure, int n);
// Sub-block m of block n: the number of its first data row and its items; 0 (and 0, 0) when it
// does not exist.
int LocateRowSubBlock(std::span<const HeaderRowItem> items, char structure, int n, int m, int& firstItem,
                      int& lastItem);
// The row blocks of structure B, K, N or Y; the number of them (0 for another letter).
int LayoutRowPages(std::span<const HeaderRowItem> items, char structure, std::vector<RowBlockLayout>& layout);

}  // namespace qv
