#pragma once
// The columns of a table grid laid out from a horizontal header file the per-unit program's way,
// as its fixed-table editors and its floating-row estimation editor show them.

#include "core/headerlayout/ColumnLayout.h"

namespace qv {

class TKvlDataGrid;

struct HeaderColumnLayout : ColumnLayout {
    // Column count, fixed columns, alignment, widths, row 0's height and captions.
    void Apply(TKvlDataGrid& grid) const;
};

}  // namespace qv
