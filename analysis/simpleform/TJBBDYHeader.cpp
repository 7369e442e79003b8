// The commands beside the grid tabs: single rows exchanged on every grid tab, page breaks and
// jumps and one width for the data columns on the header tab, the walking direction, the page
// status, and the search of the foot text. The rules work on the page's cells
// (core/defpages/HeaderPageCommands.h).

#include <QtWidgets/QToolButton>

#include "analysis/simpleform/TJBBDY.h"
#include "controls/lists/DirectionArrow.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/TUpDown.h"
#include "core/defpageui/FormulaSearch.h"
#include "core/defpages/HeaderPageCommands.h"

namespace orvenda {

qv::PageCells* TJBBDY::GridCellsOf(int tab) const {
    switch (tab) {
    case kHeaderTab: return header_->Cells();
    case kTotalRowsTab: return totals_->Cells();
    case kExtractionTab: return extraction_->Cells();
    default: return nullptr;
    }
}

void TJBBDY::ShowPageStatus() {
    if (!header_) return;
    if (CurrentTab() != kHeaderTab) {
        for (int i = 1; i <= 3; ++i) SetStatus(i, {});
        return;
    }
    std::array<int, 10> measured{};
    const int blocks = header_->MeasureBlocks('@', measured);
    const std::array<std::string, 3> texts = qv::BlockStatusTexts(true, '@', blocks, measured);
    for (int i = 0; i < 3; ++i) SetStatus(i + 1, texts[static_cast<std::size_t>(i)]);
}

void TJBBDY::UpClick() {
    qv::PageCells* cells = GridCellsOf(CurrentTab());
    if (cells == nullptr || !edit_.EditAllowed()) return;
    const qv::HeaderRowMove move = qv::MoveHeaderRowUp(*cells, false);
    if (!move.Moved) return;
    Modified();
    if (move.BlocksChanged) ShowPageStatus();
}

void TJBBDY::DownClick() {
    qv::PageCells* cells = GridCellsOf(CurrentTab());
    if (cells == nullptr || !edit_.EditAllowed()) return;
    const qv::HeaderRowMove move = qv::MoveHeaderRowDown(*cells, false);
    if (!move.Moved) return;
    Modified();
    if (move.BlocksChanged) ShowPageStatus();
}

void TJBBDY::Page_AddClick() {
    if (CurrentTab() != kHeaderTab || !edit_.EditAllowed()) return;
    if (qv::MarkHeaderBreak(*header_->Cells(), '@')) Modified();
    ShowPageStatus();
}

void TJBBDY::Page_DecClick() {
    if (CurrentTab() != kHeaderTab || !edit_.EditAllowed()) return;
    if (qv::UnmarkHeaderBreak(*header_->Cells())) Modified();
    ShowPageStatus();
}

void TJBBDY::Page_UpClick() {
    if (CurrentTab() != kHeaderTab) return;
    if (const int row = qv::PreviousBlockRow(*header_->Cells())) SzTable->SetRow(row);
    ShowPageStatus();
}

void TJBBDY::Page_DownClick() {
    if (CurrentTab() != kHeaderTab) return;
    if (const int row = qv::NextBlockRow(*header_->Cells())) SzTable->SetRow(row);
    ShowPageStatus();
}

void TJBBDY::LKSetClick() {
    if (CurrentTab() != kHeaderTab || !edit_.EditAllowed()) return;
    qv::SetDataColumnWidths(*header_, LK_UpDown->Position(), SzTable->logicalDpiY());
    Modified();
    ShowPageStatus();
}

void TJBBDY::ArrowClick() { qv::TurnDirection(*SzTable, *Arrow); }

void TJBBDY::Find1Click() {
    if (CurrentTab() == kFootTab) search_->Find();
}

void TJBBDY::Replace1Click() {
    if (CurrentTab() == kFootTab && !GsBox->isReadOnly()) search_->Replace();
}

void TJBBDY::FindAgin1Click() {
    if (CurrentTab() == kFootTab) search_->FindNext();
}

}  // namespace orvenda
