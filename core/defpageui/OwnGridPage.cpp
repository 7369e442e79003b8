/*
 * Moves formulas typed on the shared grid in and out of their page object, and puts the grid on
 * the failing entry when a save is refused.
 */
#include "core/defpageui/OwnGridPage.h"

#include <algorithm>

#include "controls/lists/ParaEditGrid.h"
#include "core/defpages/FH_KJ.h"
#include "core/defpageui/FormulaGridCommands.h"

namespace qv {

void ShowBadRow(ParaEditGrid& grid, int bad) {
    // Row 0 is never chosen: with RowCount 5, bad 9 gives row 4, and a grid of one row still asks
    // for row 1.
    if (bad > 0) grid.SetRow(std::clamp(bad, 1, std::max(1, grid.RowCount() - 1)));
}

FormulaGridPage::FormulaGridPage(const std::unique_ptr<FH_KJ>& page, bool showsBadRow)
    : OwnGridPageOf(page), showsBadRow_(showsBadRow) {}

void FormulaGridPage::Park(ParaEditGrid& grid) {
    page_->Bind(std::unique_ptr<PageCells>{});
    grid.AfterLastCellEdit = lc_newcolrow;
}

void FormulaGridPage::Show(int pixelsPerInch, ParaEditGrid& grid) {
    grid.AfterLastCellEdit = lc_stop;
    ShowInGrid(*page_, pixelsPerInch, grid);
}

int FormulaGridPage::Save(ParaEditGrid* shown) {
    const int bad = page_->Save(false);
    if (bad != 0 && showsBadRow_ && shown != nullptr) ShowBadRow(*shown, bad);
    return bad;
}

bool FormulaGridPage::FromSource() { return GetFromSource(*page_); }

}  // namespace qv
