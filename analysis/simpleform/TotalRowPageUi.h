#pragma once
// The total-row page on the definition grid: showing it binds the page to the grid (and the
// flag column's key filter to the grid's keys), the source dialog copies total rows in from
// another simple table or a block file, and the block prompt turns the work block into one.

#include <memory>

#include "analysis/simple/JB_HJH.h"
#include "core/defpages/MemoryCells.h"
#include "core/defpageui/OwnGridPage.h"

namespace qv {

class ParaEditGrid;

// The page takes the grid's OnKeyPress for its flag filter; the grid must not outlive the page
// while the binding stands.
void ShowInGrid(JB_HJH& page, int pixelsPerInch, ParaEditGrid& grid);

// Runs the source dialog for total rows over the page's grid; true (the rows it copied now the
// page's) when something was copied. The grid gets the focus on column 1 either way.
bool GetFromSource(JB_HJH& page);

// Saves the page to the work block and asks for the block file's name; 1 when the block file
// (".BLK") was written.
int WriteTempFile(JB_HJH& page);

// The total rows as a grid page of the definition form's own: on cells of their own while
// another page is shown; a failed save puts the shown grid on the bad row.
class TotalRowGridPage : public OwnGridPageOf<JB_HJH> {
public:
    explicit TotalRowGridPage(const std::unique_ptr<JB_HJH>& page);

    void Park(ParaEditGrid& grid) override;
    void Show(int pixelsPerInch, ParaEditGrid& grid) override;
    int Save(ParaEditGrid* shown) override;
    bool FromSource() override;
    bool FilterKey(char& key) override;
    bool SourceUnread() const override { return page_->SourceUnread(); }

private:
    MemoryCells parked_;
};

}  // namespace qv
