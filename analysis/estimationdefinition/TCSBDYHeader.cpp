// The grid pages' buttons as an estimation table allows them (no blocks on the criteria page or
// on the horizontal header of a floating-column table, automatic pages only for a paged
// structure), the automatic pages and the row numbers.

#include <QtWidgets/QToolButton>

#include "analysis/estimationdefinition/TCSBDY.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/small/TUpDown.h"
#include "core/headerlayout/HeaderBreaks.h"
#include "core/headerlayout/HeaderTree.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"

namespace orvenda {

void TCSBDY::SetPageButtonHints() {
    const bool pages = record_.Structure == 'Y' || record_.Structure == 'N';
    Page_Add->setToolTip(qv::ui::ToQString(qv::Gb(pages ? "增加一页" : "增加一并列")));
    Page_Dec->setToolTip(qv::ui::ToQString(qv::Gb(pages ? "减少一页" : "减少一并列")));
    Page_Up->setToolTip(qv::ui::ToQString(qv::Gb(pages ? "到上一页" : "到上一并列")));
    Page_Down->setToolTip(qv::ui::ToQString(qv::Gb(pages ? "到下一页" : "到下一并列")));
}

void TCSBDY::SetBlockButtons(bool allowed) {
    const int page = CurrentPage();
    Arrow->setVisible(page != kCriteriaPage);
    SetPageButtonHints();
    const bool pages = record_.Structure == 'Y' || record_.Structure == 'N';
    const bool noBlocks = page == kCriteriaPage || (page == kColumnsPage && (record_.Type == 'C' || record_.Type == 'V'));
    Up->setEnabled(allowed);
    Down->setEnabled(allowed);
    Page_Auto->setEnabled(!noBlocks && page == kColumnsPage && allowed && pages);
    Page_Add->setEnabled(!noBlocks && allowed);
    Page_Dec->setEnabled(!noBlocks && allowed);
    Page_Up->setEnabled(!noBlocks);
    Page_Down->setEnabled(!noBlocks);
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

void TCSBDY::PHHClick() {
    // A floating-row table numbers its rows itself.
    if (record_.Type == 'F') return;
    TableDefinitionForm::PHHClick();
}

}  // namespace orvenda
