#pragma once
// What both programs' C-type table prints add to their print preview: the unit columns and value
// rows of the table's unit pages handed to the page layout, the pages drawn a unit group at a
// time (a group's headings and values read when its first page is drawn), and 页单位数 laying
// the pages out again.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "controls/small/TUpDown.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "printing/unitcolumns/CTypeUnitPages.h"

namespace qv {

template <class Preview>
class CTypePreview : public Preview {
public:
    using Preview::Preview;

    void RenderPages(int first, int last) override {
        this->SyncOptions();
        this->Pages().RenderUnitPages(first, last, [this](int group) { LoadUnitGroup(group); });
    }
    void PLNum_UDClick() override {
        units_.layout.SetUnitsPerPage(this->PLNum_UD->Position());
        AttachUnits();
        this->UnitPagesChanged(units_.layout.UnitsPerPage());
    }
    // The headings and values of unit group `group` (from 0), read from the data file.
    void LoadUnitGroup(int group) { this->Pages().firstDataColumnOffset = units_.LoadGroup(group); }

    const CTypeLayout& Layout() const { return units_.layout; }

protected:
    // The layout's columns, pages and value rows handed to the page layout; the value rows are
    // made anew before the page layout is pointed at them.
    void AttachUnits() {
        const std::span<HeaderColumnItem> columns = units_.Attach();
        this->AttachUnitPages(columns, units_.values, units_.layout.UnitPages());
        this->Pages().firstDataColumnOffset = 0;
    }

    // With the layout built for `units` units: the unit pages laid out under `record` and the
    // foot text, shown (`preview`) or all printed, the values read from `dataFile` in `folder`
    // as each unit group is drawn. `unitPagesInTitle`: the title counts the pages of units.
    int ShowUnitPages(const TableParamRecord& record, std::string_view footPath, std::string_view dataFile,
                      const std::string& folder, int units, bool preview, bool unitPagesInTitle) {
        this->BeginUnitPages(record, units_.layout.Rows(), 'Y', footPath);
        this->Pages().unitPagesInTitle = unitPagesInTitle;
        AttachUnits();
        if (units > 0) (void)units_.data.Open(dataFile, folder, kAccessRead);  // one that did not open prints zeros

        this->PreparePrintJob(preview);
        this->ShowUnitsPerPage(std::min(units, CTypeLayout::kUnitColumns), units_.layout.UnitsPerPage());
        if (preview) {
            this->Redraw();
            this->ShowModal();
        } else {
            this->PrintPages(1, this->totalPages_);
        }
        units_.data.Close();
        this->Pages().unitPages = 0;
        this->Pages().unitPagesInTitle = false;
        return 1;
    }

    CTypeUnitPages units_;
};

}  // namespace qv
