#pragma once
// A vertical header page of either program: the per-unit and estimation tables' or the
// aggregation and single tables'. What both do alike on their cells: numbering the rows again
// and measuring the blocks, up to the page's last column of items.

#include <array>

#include "core/defpages/HeaderPage.h"
#include "core/layout/HeaderItems.h"

namespace qv {

class RowHeaderPage : public HeaderPage<HeaderRowItem> {
public:
    // Numbers the rows below the current row on from its number; rows numbered "0" and empty
    // rows keep theirs.
    bool RenumberRows();
    int MeasureBlocks(char mark, std::array<int, 10>& out) const override;

protected:
    using HeaderPage::HeaderPage;

    // The last column the page's items fill on the grid.
    virtual int LastCol() const = 0;
};

}  // namespace qv
