/*
 * Moves one JB_HJH page between an on-screen grid and cells in memory. Show and Park each leave
 * the page bound to the cells they fill, and GetFromSource finds the grid again through that
 * binding, so it works only after a show.
 */
#include "analysis/simpleform/TotalRowPageUi.h"

#include <memory>

#include "analysis/simple/JB_HJH.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/blocks/BlockFile.h"
#include "core/blocks/ItemKind.h"
#include "core/defpageui/GridCells.h"
#include "core/sources/TDataSour.h"
#include "core/sources/WriteTempBlockFile.h"
#include "platform/ui/TForm.h"

namespace qv {

void ShowInGrid(JB_HJH& page, int pixelsPerInch, ParaEditGrid& grid) {
    auto* bound = dynamic_cast<GridCells*>(page.Cells());
    // A repeated show on the same grid keeps its binding; Bind may replace the cells, so the next
    // line asks the page for them afresh.
    if (bound == nullptr || &bound->Grid() != &grid) page.Bind(std::make_unique<GridCells>(grid));
    page.ShowInGrid(pixelsPerInch, *page.Cells());
    grid.OnKeyPress = [&page](char& key) {
        if (!page.FilterFlagKey(key)) key = 0;
    };
}

bool GetFromSource(JB_HJH& page) {
    auto* cells = dynamic_cast<GridCells*>(page.Cells());
    // A parked or unbound page ends here, before the dialog opens.
    if (cells == nullptr) return false;
    ParaEditGrid& grid = cells->Grid();
    const int copied =
        ui::NewForm<TDataSour>()->CopyFromSource(JB_HJH::kSimpleTableKind, kItemTotalRows, true, &grid, page.Count());
    if (copied > 0) page.SetCount(copied);
    grid.setFocus();
    cells->SetCol(1);
    return copied > 0;
}

// Save(true) answers 1 for success, while Save(false), used below, answers 0 for success and
// otherwise the bad row.
int WriteTempFile(JB_HJH& page) { return page.Save(true) == 1 ? WriteTempBlockFile(kRecordBlockExtension) : 0; }

TotalRowGridPage::TotalRowGridPage(const std::unique_ptr<JB_HJH>& page) : OwnGridPageOf(page) {}

void TotalRowGridPage::Park(ParaEditGrid&) {
    page_->Bind(parked_);
    page_->ShowInGrid(ui::kPixelsPerInch, parked_);
}

void TotalRowGridPage::Show(int pixelsPerInch, ParaEditGrid& grid) { ShowInGrid(*page_, pixelsPerInch, grid); }

int TotalRowGridPage::Save(ParaEditGrid* shown) {
    // With no grid shown, the bad row is only returned.
    const int bad = page_->Save(false);
    if (bad != 0 && shown != nullptr) ShowBadRow(*shown, bad);
    return bad;
}

// What the grid holds now is what the source dialog adds to.
bool TotalRowGridPage::FromSource() {
    page_->ReadGrid();
    return GetFromSource(*page_);
}

bool TotalRowGridPage::FilterKey(char& key) { return page_->FilterFlagKey(key); }

}  // namespace qv
