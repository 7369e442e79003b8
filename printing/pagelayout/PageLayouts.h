#pragma once
// How a table's items fall on pages, as the page driver walks them: per column page its column
// groups, per row block its sub-blocks. Item and row numbers count from 1.

#include <vector>

namespace orvenda {

struct ColumnGroup {
    int FirstDataColumn = 0;  // ordinal across the table of the group's first data column
    int FirstItem = 0;
    int LastItem = 0;
};

struct ColumnPageLayout {
    std::vector<ColumnGroup> Groups;
};

struct RowSubBlock {
    int FirstDataRow = 0;  // 0 with FirstItem 0: the block has no such sub-block
    int FirstItem = 0;
    int LastItem = 0;
};

struct RowBlockLayout {
    int MostItems = 0;  // the most items of one sub-block
    std::vector<RowSubBlock> SubBlocks;
};

}  // namespace orvenda
