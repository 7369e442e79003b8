// The commands beside the header pages' grid: row moves (a 'W' column and its 'H' column move
// as one), breaks, jumps between blocks, one width for the data columns, automatic pages, the
// walking direction, row numbers, the buttons' hints and the status line. The rules work on the
// page's cells and items (core/defpages/HeaderPageCommands.h).

#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "aggregation/single/form/TDBDY.h"
#include "controls/lists/DirectionArrow.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/small/TUpDown.h"
#include "core/defpages/HeaderPageCommands.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"

namespace qv::sumbrant {

namespace {

bool SingleHeaderPage(int page) { return page == TDBDY::kColumnsPage || page == TDBDY::kRowsPage; }

}  // namespace

void TDBDY::ShowBlockStatus() {
    const int page = CurrentPage();
    if (!SingleHeaderPage(page) || !columns_) return;
    const char mark = HeaderBlockMark(record_.Structure);
    std::array<int, 10> measured{};
    const int blocks = page == kColumnsPage ? columns_->MeasureBlocks(mark, measured) : rows_->MeasureBlocks(mark, measured);
    const std::array<std::string, 3> texts = BlockStatusTexts(page == kColumnsPage, mark, blocks, measured);
    for (int i = 0; i < 3; ++i) SetStatus(i + 1, texts[static_cast<std::size_t>(i)]);
}

void TDBDY::SetBlockButtons() {
    const bool allowed = edit_.EditAllowed();
    const bool pages = record_.Structure == 'Y' || record_.Structure == 'N';
    for (QToolButton* button : {Up, Down, Page_Add, Page_Dec}) button->setEnabled(allowed);
    Page_Up->setEnabled(true);
    Page_Down->setEnabled(true);
    Page_Auto->setEnabled(CurrentPage() == kColumnsPage && pages && allowed);
    Page_Add->setToolTip(ui::ToQString(Gb(pages ? "增加一页" : "增加一并列")));
    Page_Dec->setToolTip(ui::ToQString(Gb(pages ? "减少一页" : "减少一并列")));
    Page_Up->setToolTip(ui::ToQString(Gb(pages ? "到上一页" : "到上一并列")));
    Page_Down->setToolTip(ui::ToQString(Gb(pages ? "到下一页" : "到下一并列")));
}

void TDBDY::UpClick() {
    const int page = CurrentPage();
    if (!SingleHeaderPage(page) || !edit_.EditAllowed()) return;
    PageCells& cells = page == kColumnsPage ? *columns_->Cells() : *rows_->Cells();
    const HeaderRowMove move = MoveHeaderRowUp(cells, page == kColumnsPage && !Floating());
    if (!move.Moved) return;
    Modified();
    if (move.BlocksChanged) ShowBlockStatus();
}

void TDBDY::DownClick() {
    const int page = CurrentPage();
    if (!SingleHeaderPage(page) || !edit_.EditAllowed()) return;
    PageCells& cells = page == kColumnsPage ? *columns_->Cells() : *rows_->Cells();
    const HeaderRowMove move = MoveHeaderRowDown(cells, page == kColumnsPage && !Floating());
    if (!move.Moved) return;
    Modified();
    if (move.BlocksChanged) ShowBlockStatus();
}

void TDBDY::Page_AutoClick() {
    if (CurrentPage() != kColumnsPage || !edit_.EditAllowed() || Floating()) return;
    if (record_.Structure != 'Y' && record_.Structure != 'N') return;
    if (!AutoPaginateHeader(*columns_, LS_UpDown->Position(), SzTable->logicalDpiY())) return;
    Modified();
    ShowBlockStatus();
}

// A fixed table's horizontal header repeats its label columns at a break; elsewhere (the
// vertical header, a floating table's header) the row's caption only takes the mark.
void TDBDY::Page_AddClick() {
    const int page = CurrentPage();
    if (!SingleHeaderPage(page) || !edit_.EditAllowed()) return;
    const char mark = HeaderBlockMark(record_.Structure);
    const bool changed = page == kColumnsPage && !Floating()
                             ? AddHeaderBreak(*columns_, mark, SzTable->logicalDpiY())
                             : MarkHeaderBreak(page == kColumnsPage ? *columns_->Cells() : *rows_->Cells(), mark);
    if (changed) Modified();
    ShowBlockStatus();
}

void TDBDY::Page_DecClick() {
    const int page = CurrentPage();
    if (!SingleHeaderPage(page) || !edit_.EditAllowed()) return;
    const bool changed = page == kColumnsPage && !Floating()
                             ? RemoveHeaderBreak(*columns_, SzTable->logicalDpiY())
                             : UnmarkHeaderBreak(page == kColumnsPage ? *columns_->Cells() : *rows_->Cells());
    if (changed) Modified();
    ShowBlockStatus();
}

void TDBDY::LKSetClick() {
    if (CurrentPage() != kColumnsPage || !edit_.EditAllowed()) return;
    SetDataColumnWidths(*columns_, LK_UpDown->Position(), SzTable->logicalDpiY());
    Modified();
    ShowBlockStatus();
}

void TDBDY::Page_UpClick() {
    const int page = CurrentPage();
    if (!SingleHeaderPage(page)) return;
    const PageCells& cells = page == kColumnsPage ? *columns_->Cells() : *rows_->Cells();
    if (const int row = PreviousBlockRow(cells)) SzTable->SetRow(row);
    ShowBlockStatus();
}

void TDBDY::Page_DownClick() {
    const int page = CurrentPage();
    if (!SingleHeaderPage(page)) return;
    const PageCells& cells = page == kColumnsPage ? *columns_->Cells() : *rows_->Cells();
    if (const int row = NextBlockRow(cells)) SzTable->SetRow(row);
    ShowBlockStatus();
}

void TDBDY::ArrowClick() { TurnDirection(*SzTable, *Arrow); }

void TDBDY::PHHClick() {
    if (CurrentPage() != kRowsPage || !edit_.EditAllowed()) return;
    rows_->RenumberRows();
    Modified();
}

}  // namespace qv::sumbrant
