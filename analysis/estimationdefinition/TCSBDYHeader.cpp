// The commands beside the grid pages: row moves, breaks, automatic pages, jumps between blocks,
// one width for the data columns, the walking direction, row numbers and the status line. The
// rules themselves work on the page's cells (core/defpages/HeaderPageCommands.h).

#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "analysis/estimationdefinition/TCSBDY.h"
#include "controls/lists/DirectionArrow.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/TUpDown.h"
#include "core/defpageui/FormulaSearch.h"
#include "core/defpages/HeaderPageCommands.h"
#include "core/headerlayout/HeaderBreaks.h"
#include "core/headerlayout/HeaderTree.h"
#include "core/messages/CodedMessage.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"

namespace orvenda {

namespace {

bool CsbdyHeaderPage(int page) { return page == TCSBDY::kColumnsPage || page == TCSBDY::kRowsPage; }

}  // namespace

qv::PageCells* TCSBDY::GridCellsOf(int page) const {
    switch (page) {
    case kColumnsPage: return columns_->Cells();
    case kRowsPage: return rows_->Cells();
    case kCriteriaPage: return criteria_->Cells();
    default: return nullptr;
    }
}

void TCSBDY::ShowBlockStatus() {
    const int page = CurrentPage();
    if (!columns_) return;
    if (page == kCriteriaPage) {
        for (int i = 1; i <= 3; ++i) SetStatus(i, {});
        return;
    }
    if (!CsbdyHeaderPage(page)) return;
    const char mark = qv::HeaderBlockMark(record_.Structure);
    std::array<int, 10> measured{};
    const int blocks = page == kColumnsPage ? columns_->MeasureBlocks(mark, measured) : rows_->MeasureBlocks(mark, measured);
    const std::array<std::string, 3> texts = qv::BlockStatusTexts(page == kColumnsPage, mark, blocks, measured);
    for (int i = 0; i < 3; ++i) SetStatus(i + 1, texts[static_cast<std::size_t>(i)]);
}

void TCSBDY::UpClick() {
    const int page = CurrentPage();
    qv::PageCells* cells = GridCellsOf(page);
    if (cells == nullptr || !edit_.EditAllowed()) return;
    const qv::HeaderRowMove move = qv::MoveHeaderRowUp(*cells, page == kColumnsPage);
    if (!move.Moved) return;
    Modified();
    if (move.BlocksChanged) ShowBlockStatus();
}

void TCSBDY::DownClick() {
    const int page = CurrentPage();
    qv::PageCells* cells = GridCellsOf(page);
    if (cells == nullptr || !edit_.EditAllowed()) return;
    const qv::HeaderRowMove move = qv::MoveHeaderRowDown(*cells, page == kColumnsPage);
    if (!move.Moved) return;
    Modified();
    if (move.BlocksChanged) ShowBlockStatus();
}

void TCSBDY::Page_AutoClick() {
    if (CurrentPage() != kColumnsPage || !edit_.EditAllowed()) return;
    if (record_.Structure != 'Y' && record_.Structure != 'N') return;
    columns_->ReadGrid();
    if (const int bad = qv::CheckHeaderLevels(columns_->Items()); bad != 0) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s%d%s", qv::Gb("第").c_str(), bad, qv::Gb("行层次错").c_str());
        SzTable->SetRow(std::clamp(bad, 1, std::max(1, SzTable->RowCount() - 1)));
        return;
    }
    std::vector<qv::HeaderColumnItem> items = columns_->Items();
    if (qv::AutoPaginateHeader(items, LS_UpDown->Position()) <= 0) return;
    columns_->Items() = std::move(items);
    columns_->ShowInGrid(SzTable->logicalDpiY(), *columns_->Cells());
    Modified();
    ShowBlockStatus();
}

void TCSBDY::Page_AddClick() {
    const int page = CurrentPage();
    if (!CsbdyHeaderPage(page) || !edit_.EditAllowed()) return;
    const char mark = qv::HeaderBlockMark(record_.Structure);
    const bool changed = page == kColumnsPage ? qv::AddHeaderBreak(*columns_, mark, SzTable->logicalDpiY())
                                              : qv::AddHeaderBreak(*rows_, mark);
    if (changed) Modified();
    ShowBlockStatus();
}

void TCSBDY::Page_DecClick() {
    const int page = CurrentPage();
    if (!CsbdyHeaderPage(page) || !edit_.EditAllowed()) return;
    const bool changed = page == kColumnsPage ? qv::RemoveHeaderBreak(*columns_, SzTable->logicalDpiY())
                                              : qv::RemoveHeaderBreak(*rows_);
    if (changed) Modified();
    ShowBlockStatus();
}

void TCSBDY::Page_UpClick() {
    const int page = CurrentPage();
    if (!CsbdyHeaderPage(page)) return;
    if (const int row = qv::PreviousBlockRow(*GridCellsOf(page))) SzTable->SetRow(row);
    ShowBlockStatus();
}

void TCSBDY::Page_DownClick() {
    const int page = CurrentPage();
    if (!CsbdyHeaderPage(page)) return;
    if (const int row = qv::NextBlockRow(*GridCellsOf(page))) SzTable->SetRow(row);
    ShowBlockStatus();
}

void TCSBDY::LKSetClick() {
    if (CurrentPage() != kColumnsPage || !edit_.EditAllowed()) return;
    qv::SetDataColumnWidths(*columns_, LK_UpDown->Position(), SzTable->logicalDpiY());
    Modified();
    ShowBlockStatus();
}

void TCSBDY::ArrowClick() { qv::TurnDirection(*SzTable, *Arrow); }

void TCSBDY::PHHClick() {
    if (CurrentPage() != kRowsPage || record_.Type == 'F' || !edit_.EditAllowed()) return;
    rows_->RenumberRows();
    Modified();
}

// Finding and replacing, on the text pages only.

void TCSBDY::Find1Click() {
    if (CurrentPage() >= kFootPage && CurrentPage() <= kComputePage) search_->Find();
}

void TCSBDY::Replace1Click() {
    if (CurrentPage() >= kFootPage && CurrentPage() <= kComputePage && !GsBox->isReadOnly()) search_->Replace();
}

void TCSBDY::FindAgin1Click() {
    if (CurrentPage() >= kFootPage && CurrentPage() <= kComputePage) search_->FindNext();
}

}  // namespace orvenda
