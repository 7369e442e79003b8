// The header pages' own commands: breaks (a floating table's header and the vertical header only
// mark the row), automatic pages and the buttons' hints. The rules work on the page's cells and
// items (core/defpages/HeaderPageCommands.h).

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

}  // namespace qv::sumbrant
