#pragma once
// What both programs' C-type table prints add to their print preview: the unit columns and value
// rows of the table's unit pages handed to the page layout, the pages drawn a unit group at a
// time (a group's headings and values read when its first page is drawn), and 页单位数 laying
// the pages out again.

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <string_view>

#include "controls/small/TUpDown.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "printing/unitcolumns/CTypeUnitPages.h"

namespace qv {

template <class Preview>
class CTypePreview : public Preview {
public:
    using Preview::Preview;

    void RenderPages(int first, int last) override {
        this->SyncOptions();
        this->Pages().RenderUnitPages(first, last, [this](int group) { return LoadUnitGroup(group); });
    }
    void PLNum_UDClick() override {
        units_.layout.SetUnitsPerPage(this->PLNum_UD->Position());
        AttachUnits();
        this->UnitPagesChanged(units_.layout.UnitsPerPage());
    }
    // The headings and values of unit group `group` (from 0), read from the data file; false
    // when they did not read.
    [[nodiscard]] bool LoadUnitGroup(int group) {
        int offset = 0;
        if (!units_.LoadGroup(group, offset)) return false;
        this->Pages().firstDataColumnOffset = offset;
        return true;
    }
    std::string ValuesPath() const override { return units_.data.Path(); }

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
    // 1, or 0 when the file could not be opened or a group drawn did not read (said, nothing
    // shown or printed).
    int ShowUnitPages(const TableParamRecord& record, std::string_view footPath, std::string_view dataFile,
                      const std::string& folder, int units, bool preview, bool unitPagesInTitle) {
        this->BeginUnitPages(record, units_.layout.Rows(), 'Y', footPath);
        this->Pages().unitPagesInTitle = unitPagesInTitle;
        AttachUnits();
        if (units > 0) {
            const int opened = units_.data.Open(dataFile, folder, kAccessRead);
            if (opened <= 0) {
                ShowFileOpenFault(files::JoinWindowsPath(folder, dataFile), opened);
                return 0;
            }
        }

        this->PreparePrintJob(preview);
        this->ShowUnitsPerPage(std::min(units, CTypeLayout::kUnitColumns), units_.layout.UnitsPerPage());
        if (preview) {
            this->Redraw();
            if (!this->Unread()) this->ShowModal();
        } else {
            this->PrintPages(1, this->totalPages_);
        }
        units_.data.Close();
        this->Pages().unitPages = 0;
        this->Pages().unitPagesInTitle = false;
        return this->Unread() ? 0 : 1;
    }

    // Opens the data file read-only into `probe`. False after a message when it is there but
    // did not open or is cut short of its records: such a file is not one without units.
    static bool ProbeDataFile(r_open& probe, std::string_view dataFile, const std::string& folder) {
        const int opened = probe.Open(dataFile, folder, kAccessRead);
        if (opened <= 0 && opened != -ENOENT) {
            ShowFileOpenFault(files::JoinWindowsPath(folder, dataFile), opened);
            return false;
        }
        if (opened > 0 && !probe.HoldsItsRecords()) {
            ShowFileStructureFault(files::JoinWindowsPath(folder, dataFile));
            return false;
        }
        return true;
    }

    CTypeUnitPages units_;
};

}  // namespace qv
