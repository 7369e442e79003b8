// The commands beside the header pages' grid: row moves, breaks, jumps between blocks, one
// width for the data columns, the walking direction, row numbers and the status line. The
// rules themselves work on the page's cells (core/defpages/HeaderPageCommands.h).

#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "controls/lists/DirectionArrow.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/small/TUpDown.h"
#include "core/defpages/HeaderPageCommands.h"
#include "platform/ui/QtText.h"
#include "tables/basetableform/TFHBDY.h"

namespace orvenda {

namespace {

bool HeaderPage(int page) { return page == TFHBDY::kColumnsPage || page == TFHBDY::kRowsPage; }

}  // namespace

void TFHBDY::ShowBlockStatus() {
    const int page = CurrentPage();
    // The page objects are made separately from the form, so columns_ can still be null when the
    // status is asked for; then there is nothing to measure.
    if (!HeaderPage(page) || !columns_) return;
    const char mark = qv::HeaderBlockMark(record_.Structure);
    std::array<int, 10> measured{};
    // MeasureBlocks returns the number of blocks and writes their sizes into measured, which has
    // room for ten.
    const int blocks = page == kColumnsPage ? columns_->MeasureBlocks(mark, measured) : rows_->MeasureBlocks(mark, measured);
    const std::array<std::string, 3> texts = qv::BlockStatusTexts(page == kColumnsPage, mark, blocks, measured);
    // The status fields used here start at 1: text 0 goes to field 1 and text 2 to field 3.
    for (int i = 0; i < 3; ++i) SetStatus(i + 1, texts[static_cast<std::size_t>(i)]);
}

// Moves the current row up within the page's own cells, which are taken by reference, so the
// change is made in place. DownClick is its mirror image.
void TFHBDY::UpClick() {
    const int page = CurrentPage();
    if (!HeaderPage(page) || !edit_.EditAllowed()) return;
    qv::PageCells& cells = page == kColumnsPage ? *columns_->Cells() : *rows_->Cells();
    const qv::HeaderRowMove move = qv::MoveHeaderRowUp(cells, page == kColumnsPage);
    // A row that cannot move leaves the page unmarked, so nobody is asked to save a change that
    // did not happen.
    if (!move.Moved) return;
    Modified();
    // The blocks are measured again only when the move carried a row across a break; a move inside
    // one block leaves their sizes alone.
    if (move.BlocksChanged) ShowBlockStatus();
}

void TFHBDY::DownClick() {
    const int page = CurrentPage();
    if (!HeaderPage(page) || !edit_.EditAllowed()) return;
    qv::PageCells& cells = page == kColumnsPage ? *columns_->Cells() : *rows_->Cells();
    const qv::HeaderRowMove move = qv::MoveHeaderRowDown(cells, page == kColumnsPage);
    if (!move.Moved) return;
    Modified();
    if (move.BlocksChanged) ShowBlockStatus();
}

void TFHBDY::Page_AddClick() {
    const int page = CurrentPage();
    if (!HeaderPage(page) || !edit_.EditAllowed()) return;
    const char mark = qv::HeaderBlockMark(record_.Structure);
    // Only the column page needs the grid's vertical resolution; a break among the rows does
    // without it.
    const bool changed = page == kColumnsPage ? qv::AddHeaderBreak(*columns_, mark, SzTable->logicalDpiY())
                                              : qv::AddHeaderBreak(*rows_, mark);
    if (changed) Modified();
    ShowBlockStatus();
}

void TFHBDY::Page_DecClick() {
    const int page = CurrentPage();
    if (!HeaderPage(page) || !edit_.EditAllowed()) return;
    const bool changed = page == kColumnsPage ? qv::RemoveHeaderBreak(*columns_, SzTable->logicalDpiY())
                                              : qv::RemoveHeaderBreak(*rows_);
    if (changed) Modified();
    ShowBlockStatus();
}

// Jumping only moves the cursor, so it does not ask whether editing is allowed and does not mark
// the page.
void TFHBDY::Page_UpClick() {
    const int page = CurrentPage();
    if (!HeaderPage(page)) return;
    const qv::PageCells& cells = page == kColumnsPage ? *columns_->Cells() : *rows_->Cells();
    // Row 0 means there is no earlier block, and the cursor then stays where it is.
    if (const int row = qv::PreviousBlockRow(cells)) SzTable->SetRow(row);
    ShowBlockStatus();
}

void TFHBDY::Page_DownClick() {
    const int page = CurrentPage();
    if (!HeaderPage(page)) return;
    const qv::PageCells& cells = page == kColumnsPage ? *columns_->Cells() : *rows_->Cells();
    if (const int row = qv::NextBlockRow(cells)) SzTable->SetRow(row);
    ShowBlockStatus();
}

void TFHBDY::LKSetClick() {
    if (CurrentPage() != kColumnsPage || !edit_.EditAllowed()) return;
    // One width, taken from the up-down control, is given to the data columns. The page is marked
    // as changed even if the widths were already the same.
    qv::SetDataColumnWidths(*columns_, LK_UpDown->Position(), SzTable->logicalDpiY());
    Modified();
    ShowBlockStatus();
}

void TFHBDY::ArrowClick() { qv::TurnDirection(*SzTable, *Arrow); }

void TFHBDY::PHHClick() {
    // F7 reaches this command too, and FormKeyDown checks only the page, so the question whether
    // editing is allowed has to be asked here.
    if (CurrentPage() != kRowsPage || !edit_.EditAllowed()) return;
    rows_->RenumberRows();
    Modified();
}

}  // namespace orvenda
