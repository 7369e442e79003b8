#pragma once
// What the grid pages share: the cells they are bound to (a real grid through core/defpageui,
// or cells of their own when none is bound) and the position remembered between showing and
// reading the grid.

#include <memory>

#include "core/defpages/PageCells.h"

namespace qv {

class GridPage {
public:
    // The cells the page fills and reads; nullptr until the page was shown.
    PageCells* Cells() const { return cells_; }
    // Binds the page to cells the caller keeps alive, or to cells the page keeps.
    void Bind(PageCells& cells);
    void Bind(std::unique_ptr<PageCells> cells);

    int RememberedCol() const { return col_; }
    int RememberedRow() const { return row_; }
    int RememberedTopRow() const { return topRow_; }

protected:
    void ResetPosition(int col = 1);
    void RememberPosition();
    // Top row, row (at most the last) and column back into the cells; the row marked.
    void RestorePosition();

private:
    std::unique_ptr<PageCells> owned_;
    PageCells* cells_ = nullptr;
    int col_ = 1;
    int row_ = 1;
    int topRow_ = 1;
};

}  // namespace qv
