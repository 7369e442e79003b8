#pragma once
// Every cell a grid shows, a line a row and a tab between cells: what a person sees, for tests
// that compare two runs of a form.

#include <string>

#include "controls/grid/TKvlCustomGrid.h"

namespace qv::test {

inline std::string GridText(const TKvlCustomGrid& grid) {
    std::string text;
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int col = 0; col < grid.ColCount(); ++col) text += (col == 0 ? "" : "\t") + grid.GetCells(col, row);
        text += '\n';
    }
    return text;
}

}  // namespace qv::test
