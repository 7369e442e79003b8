// The header tab's page breaks: a simple table pages its columns only ('@' marks). The rules
// work on the page's cells (core/defpages/HeaderPageCommands.h).

#include "analysis/simpleform/TJBBDY.h"
#include "core/defpages/HeaderPageCommands.h"

namespace orvenda {

void TJBBDY::Page_AddClick() {
    if (CurrentTab() != kHeaderTab || !edit_.EditAllowed()) return;
    if (qv::MarkHeaderBreak(*columns_->Cells(), '@')) Modified();
    ShowBlockStatus();
}

void TJBBDY::Page_DecClick() {
    if (CurrentTab() != kHeaderTab || !edit_.EditAllowed()) return;
    if (qv::UnmarkHeaderBreak(*columns_->Cells())) Modified();
    ShowBlockStatus();
}

}  // namespace orvenda
