#pragma once
// "参数来源" of the aggregation program: a header page of an aggregation or single table takes
// its items from a header of any per-unit or aggregation table, the code field names or
// meanings of a per-unit task, the running units, or a block file. The shared parameter source
// dialog with this program's differences: its list is narrower, it starts on this program's
// current task, the code tab has no print format row, a simple table has no vertical header to
// give, only single tables take a row's level, and a block of a kind it does not know is texts
// from its first byte.

#include "core/sources/TDataSour.h"

namespace qv {
class TKvlStringGrid;
}

namespace qv::sumbrant {

class TReadHZbt : public TDataSour {
public:
    explicit TReadHZbt(QWidget* parent = nullptr);

    // `kind` 40 or 50 (the calling page's table kind, which also opens that tab); `header` 0 for
    // the horizontal-header page, 1 for the vertical one (any other value leaves the header
    // choice disabled); `grid` the page's header grid holding `itemCount` items. Items of the
    // page's own kind bring every field (horizontal: text, level, decimals, attribute with L
    // shown as H, width; vertical: text, row number, decimals and for single tables the level);
    // other sources bring their texts into column 1 (at most 41 bytes on a horizontal page, 61
    // on a vertical one). "覆盖方式写入" replaces the items, else they go in before the current
    // row. Returns the grid's new item count; 0, the grid untouched, when cancelled or the
    // source is missing, empty or damaged.
    int CopyHeaderItems(int kind, int header, TKvlStringGrid* grid, int itemCount);
};

}  // namespace qv::sumbrant
