#pragma once
// The columns of a table grid laid out from a horizontal header file, as the fixed-table editors
// and the floating-row estimation editor lay them out: the label column, the row-number column
// when the second item is an 'L' item, then the data columns; each item WIDTH characters wide,
// the first column taking what is left of the grid's client width beside the columns that fit;
// the captions of every level in row 0.

#include <string>
#include <string_view>
#include <vector>

#include "core/headerlayout/HeaderCellText.h"
#include "core/layout/HeaderItems.h"

namespace qv {

class TKvlDataGrid;

struct HeaderColumnLayout {
    enum class Fault {
        None,
        NoHeader,  // "没有横表头"
        Levels,    // "横表头错"
    };

    std::vector<HeaderColumnItem> columns;  // the items kept
    std::vector<HeaderCellText> captions;   // one per grid column from 0
    int lines = 0;                          // caption lines of row 0
    bool rowNumbers = false;
    int fitted = 0;                         // data columns that fit the client width
    std::vector<int> widths;                // per grid column
    std::vector<int> columnDecimals;        // per data column, `dataColumns` of them

    int FixedColumns() const { return rowNumbers ? 2 : 1; }

    // Reads header `name` of `folder` for `dataColumns` data columns, `charWidth` pixels a
    // character on a grid `clientWidth` pixels wide whose columns default to `defaultWidth`.
    Fault Read(std::string_view name, std::string_view folder, int dataColumns, int charWidth, int clientWidth,
               int defaultWidth);
    // Column count, fixed columns, alignment, widths, row 0's height and captions.
    void Apply(TKvlDataGrid& grid) const;
};

}  // namespace qv
