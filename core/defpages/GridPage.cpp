/*
 * Binds a page to its cells and carries column, row and top row from one showing to the next.
 */
#include "core/defpages/GridPage.h"

#include <algorithm>

namespace qv {

void GridPage::Bind(PageCells& cells) {
    // Binding the page's own cells again must not free them, so they are released just when others
    // come in.
    if (&cells != owned_.get()) owned_.reset();
    cells_ = &cells;
}

void GridPage::Bind(std::unique_ptr<PageCells> cells) {
    owned_ = std::move(cells);
    cells_ = owned_.get();
}

void GridPage::ResetPosition(int col) {
    col_ = col;
    row_ = 1;
    topRow_ = 1;
}

void GridPage::RememberPosition() {
    if (cells_ == nullptr) return;
    col_ = cells_->Col();
    row_ = cells_->Row();
    topRow_ = cells_->TopRow();
}

void GridPage::RestorePosition() {
    if (cells_ == nullptr) return;
    const int lastRow = std::max(cells_->RowCount() - 1, 1);
    cells_->SetTopRow(std::min(topRow_, lastRow));
    cells_->SetRow(std::min(row_, lastRow));
    cells_->SetCol(col_);
    cells_->SetMark(cells_->Row());
}

}  // namespace qv
