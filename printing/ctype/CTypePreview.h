#pragma once
// What both programs' C-type table prints add to their print preview: the unit columns and value
// rows of the table's unit pages handed to the page layout, the pages drawn a unit group at a
// time (a group's headings and values read when its first page is drawn), and 页单位数 laying
// the pages out again.

#include <span>

#include "controls/small/TUpDown.h"
#include "core/layout/HeaderItems.h"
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

    CTypeUnitPages units_;
};

}  // namespace qv
