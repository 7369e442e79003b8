#pragma once
// A grid page that a table definition form keeps of its own in place of a standard page
// (criteria, total rows, formulas on the grid): what the shared form asks of it as it reads,
// parks, shows, loads, saves, checks and fills the page. The form owns it, and the page object
// behind it lives while the form edits a table.

#include <memory>

#include "core/defpages/FH_KJ.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

class PageCells;
class ParaEditGrid;

class OwnGridPage {
public:
    virtual ~OwnGridPage() = default;

    // The grid back into the page object.
    virtual void ReadGrid() = 0;
    // Off `grid` while another page is shown there.
    virtual void Park(ParaEditGrid& grid) = 0;
    virtual void Show(int pixelsPerInch, ParaEditGrid& grid) = 0;
    virtual void Load(int table, const TableParamRecord& record) = 0;
    // Writes the page's files; 0 when written. `shown`: the grid the page is on, when shown.
    virtual int Save(ParaEditGrid* shown) = 0;
    // The bad row (from 1) after its message, or 0.
    virtual int Check() = 0;
    // The source dialog over the grid; true when something was copied.
    virtual bool FromSource() = 0;
    virtual PageCells* Cells() const = 0;
    // The page's copy of the table's record.
    virtual TableParamRecord& Record() = 0;
    // The grid's key filter while the page is shown; false for a refused key.
    virtual bool FilterKey(char& /*key*/) { return true; }
    // The page's file is there but did not read (named): the grid takes no typing.
    virtual bool SourceUnread() const { return false; }
};

// What an own grid page passes straight to its page object.
template <class Page>
class OwnGridPageOf : public OwnGridPage {
public:
    void ReadGrid() override { page_->ReadGrid(); }
    void Load(int table, const TableParamRecord& record) override { page_->Load(table, record); }
    int Check() override { return page_->Check(); }
    PageCells* Cells() const override { return page_->Cells(); }
    TableParamRecord& Record() override { return page_->Record(); }

protected:
    explicit OwnGridPageOf(const std::unique_ptr<Page>& page) : page_(page) {}

    const std::unique_ptr<Page>& page_;
};

// Puts the grid on the bad row a failed save returned (a positive row; others are no row).
void ShowBadRow(ParaEditGrid& grid, int bad);

// Formulas typed against the header's items (criteria, extraction). While parked the formulas
// stay in the object: a grid of their own would need the header that names them, which may not
// exist yet.
class FormulaGridPage : public OwnGridPageOf<FH_KJ> {
public:
    // `showsBadRow`: a failed save puts the shown grid on the failing entry.
    FormulaGridPage(const std::unique_ptr<FH_KJ>& page, bool showsBadRow);

    void Park(ParaEditGrid& grid) override;
    void Show(int pixelsPerInch, ParaEditGrid& grid) override;
    int Save(ParaEditGrid* shown) override;
    bool FromSource() override;
    bool SourceUnread() const override { return page_->SourceUnread(); }

private:
    bool showsBadRow_;
};

}  // namespace qv
