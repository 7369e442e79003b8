#pragma once
// What a C-type table's print holds while its pages are drawn: the layout, the open data file
// and the value rows of the unit group on the page. A group's headings and values are read
// when its first page is drawn, so only the groups printed are read. No window code.

#include <span>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/store/r_open.h"
#include "printing/unitcolumns/CTypeLayout.h"

namespace qv {

class CTypeUnitPages {
public:
    ~CTypeUnitPages() { data.Close(); }

    CTypeLayout layout;
    r_open data;                   // the data file, open while the pages are drawn
    int rows = 0;                  // the table's rows, each one value row
    int nameBytes = CTypeLayout::kNameBytes;
    std::vector<std::vector<double>> values;  // row r: the labels' data columns, then the units'

    // The laid-out columns (labels and the units of a page); the value rows sized for them.
    std::span<HeaderColumnItem> Attach();
    // The headings and values of unit group `group` (from 0) taken into the columns and value
    // rows; `offset` the number of the group's first unit less one, the columns' number offset.
    // False when the group's records did not read: nothing is taken.
    [[nodiscard]] bool LoadGroup(int group, int& offset);

private:
    // The labels that take a data column of their own (a C label would).
    int LabelDataColumns() const;
};

}  // namespace qv
