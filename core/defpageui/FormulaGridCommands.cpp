/*
 * Ties a formula page to the definition grid and runs its transfers: the page reaches the grid
 * through the GridCells bound on showing, which taking formulas from a source needs, while writing
 * a block file goes through the page's own save.
 */
#include "core/defpageui/FormulaGridCommands.h"

#include <memory>

#include "controls/lists/ParaEditGrid.h"
#include "core/blocks/BlockFile.h"
#include "core/defpages/FH_KJ.h"
#include "core/defpageui/GridCells.h"
#include "core/sources/TGSLY.h"
#include "core/sources/WriteTempBlockFile.h"
#include "platform/ui/TForm.h"

namespace qv {

void ShowInGrid(FH_KJ& page, int pixelsPerInch, ParaEditGrid& grid) {
    auto* bound = dynamic_cast<GridCells*>(page.Cells());
    // A page without cells gives null here too, so the first showing binds as well; showing on the
    // same grid again keeps the cells the page has.
    if (bound == nullptr || &bound->Grid() != &grid) {
        page.Bind(std::make_unique<GridCells>(grid));
    }
    page.ShowInGrid(pixelsPerInch, *page.Cells());
}

bool GetFromSource(FH_KJ& page) {
    auto* cells = dynamic_cast<GridCells*>(page.Cells());
    if (cells == nullptr) {
        return false;
    }
    const int copied = ui::NewForm<TGSLY>()->CopyFormulasToGrid(static_cast<int>(page.Kind()), &cells->Grid());
    cells->Focus();
    return copied > 0;
}

int WriteTempFile(FH_KJ& page) {
    page.Save(true);
    return WriteTempBlockFile(kTextBlockExtension);
}

}  // namespace qv
