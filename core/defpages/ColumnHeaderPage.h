#pragma once
// A horizontal header page of either program: the per-unit tables' (500 items) or the
// aggregation and single tables' (1000 items). What the header commands and the printed-header
// editor use of a page beyond its items: filling the cells, measuring its blocks, the attribute
// key filter and how many items it may hold.

#include <array>

#include "core/defpages/HeaderPage.h"
#include "core/layout/HeaderItems.h"

namespace qv {

class ColumnHeaderPage : public HeaderPage<HeaderColumnItem> {
public:
    // Keeps the table number and the record; reads the header file unless the table has no
    // structure. Returns the count.
    virtual int Load(int table, const TableParamRecord& record) = 0;
    // Lays the cells out (widths for 96 pixels per inch scaled to `pixelsPerInch`) and fills
    // them; restores the remembered position.
    virtual void ShowInGrid(int pixelsPerInch, PageCells& cells) = 0;
    // Blocks of the grid's rows for the status line; the number of blocks.
    virtual int MeasureBlocks(char mark, std::array<int, 10>& out) const = 0;
    // The attribute column's key filter; false for a refused key.
    virtual bool FilterAttributeKey(char& key) const = 0;
    // The most items the page holds; a break that would pass it is refused.
    virtual int MaxItems() const = 0;

protected:
    using HeaderPage::HeaderPage;
};

}  // namespace qv
