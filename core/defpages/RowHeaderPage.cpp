/*
 * Passes row numbering and block measuring on to the shared cell walks; without attached cells
 * nothing is numbered and zero is returned.
 */
#include "core/defpages/RowHeaderPage.h"

#include "core/defpages/HeaderWalks.h"

namespace qv {

bool RowHeaderPage::RenumberRows() {
    if (Cells() != nullptr) RenumberRowCells(*Cells(), LastCol());
    return true;
}

int RowHeaderPage::MeasureBlocks(char mark, std::array<int, 10>& out) const {
    out.fill(0);
    return Cells() == nullptr ? 0 : MeasureRowBlocks(*Cells(), mark, LastCol(), out);
}

}  // namespace qv
