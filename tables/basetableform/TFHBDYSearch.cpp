// Finding and replacing in the formula editor: on the text pages only, through the shared
// search over the editor (core/defpageui/FormulaSearch).

#include "core/defpageui/FormulaSearch.h"
#include "tables/basetableform/TFHBDY.h"

namespace orvenda {

namespace {

bool TextPage(int page) { return page >= TFHBDY::kFootPage && page < TFHBDY::kPageCount; }

}  // namespace

void TFHBDY::Find1Click() {
    if (TextPage(CurrentPage())) search_->Find();
}

void TFHBDY::Replace1Click() {
    if (TextPage(CurrentPage())) search_->Replace();
}

void TFHBDY::FindAgin1Click() {
    if (TextPage(CurrentPage())) search_->FindNext();
}

void TFHBDY::FindNextInFormulaBox() { search_->FindNext(); }

void TFHBDY::ReplaceAllInFormulaBox() { search_->ReplaceAll(); }

}  // namespace orvenda
