#pragma once
// "工作表打印": the worksheet preview both programs show, on each program's own print preview
// (`Base`). The worksheet layout lays one table out with a group of columns per unit; each unit
// page is filled from the layout's unit-column source just before it is drawn. The
// rows-per-page spin counts units per page here ("页单位数"); 人工调整栏宽 runs the program's
// printed-header editor (`HeaderEditor`, the shared editor with the program's profile) on the
// labels and one unit block, 自动调整栏宽 and the +/- buttons set the data columns' widths.

#include <algorithm>
#include <vector>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolButton>

#include "controls/small/TUpDown.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"
#include "printing/preview/PreviewControls.h"
#include "printing/printedits/TXGHBT.h"
#include "printing/unitcolumns/WorksheetLayout.h"

namespace qv {

template <class Base, class HeaderEditor>
class WorksheetPreview : public Base {
public:
    // Units per page at most.
    static constexpr int kMostUnitsPerPage = 20;

    void RenderPages(int first, int last) override {
        this->SyncOptions();
        this->Pages().RenderUnitPages(first, last, [this](int u) { return layout_.FillUnitPage(u); });
    }

    // 页单位数: a count whose columns would pass 100 springs back.
    void PLNum_UDClick() override {
        if (!layout_.SetUnitsPerPage(this->PLNum_UD->Position())) {
            this->PLNum_UD->SetPosition(layout_.UnitsPerPage());
            return;
        }
        Relayout();
    }

    void RCWidchClick() {
        std::vector<HeaderColumnItem> items = layout_.EditableHeader(Gb("单位名称"));
        if (!EditHeader(items)) return;
        if (!layout_.TakeEditedHeader(items)) return;
        AddSpace->setEnabled(false);
        SunSpace->setEnabled(false);
        Relayout();
    }

    void ACWidthClick() {
        AddSpace->setEnabled(true);
        SunSpace->setEnabled(true);
        FitWidths();
    }

    void AddSpaceClick() {
        if (layout_.Widen()) FitWidths();
    }

    void SunSpaceClick() {
        if (layout_.Narrow()) FitWidths();
    }

    const ::orvenda::WorksheetLayout& Layout() const { return layout_; }

protected:
    // `headerKind`: the kind the printed-header editor is called with.
    WorksheetPreview(QWidget* parent, ::orvenda::WorksheetProfile profile, int headerKind)
        : Base(parent), layout_(profile), headerKind_(headerKind) {
        this->SetCaption(Gb("工作表打印"));
        RCWidch = MakePreviewButton(this, "RCWidch", "人工调整栏宽", nullptr, QRect(766, 4, 84, 24), &WorksheetPreview::RCWidchClick);
        ACWidth = MakePreviewButton(this, "ACWidth", "自动调整栏宽", nullptr, QRect(852, 4, 84, 24), &WorksheetPreview::ACWidthClick);
        AddSpace = MakePreviewButton(this, "AddSpace", "+", "增加栏宽", QRect(938, 4, 26, 24), &WorksheetPreview::AddSpaceClick);
        SunSpace = MakePreviewButton(this, "SunSpace", "-", "减少栏宽", QRect(966, 4, 26, 24), &WorksheetPreview::SunSpaceClick);
        AddSpace->setEnabled(false);
        SunSpace->setEnabled(false);
        this->JMWZ->hide();
        this->JMTS->hide();
        // The worksheet's header is its own layout: it is changed through 人工调整栏宽.
        this->XG_hbt->setEnabled(false);
    }

    // The program's printed-header editor over the labels and one unit block; true when
    // confirmed, `items` then the edited list.
    bool EditHeader(std::vector<HeaderColumnItem>& items) {
        auto editor = ui::NewForm<HeaderEditor>();
        const int count = editor->Execute(headerKind_, static_cast<int>(items.size()), items);
        if (!editor->Confirmed()) return false;
        items.resize(static_cast<std::size_t>(std::max(count, 0)));
        return true;
    }

    // After the layout was built: the pages, the spin and the +/- buttons set, the current page
    // drawn and the form shown modally; 1, or 0 when the first page's values did not read (said,
    // nothing shown).
    int ShowWorksheet(const TableParamRecord& record) {
        this->BeginUnitPages(record, layout_.Rows(), 'N', "");
        // The worksheet's pages carry no column numbers.
        this->Pages().record.Structure = 'N';
        Attach();
        this->PreparePrintJob(true);
        this->ShowUnitsPerPage(kMostUnitsPerPage, layout_.UnitsPerPage());
        const bool single = layout_.IndicatorCount() == 1;
        AddSpace->setEnabled(single);
        SunSpace->setEnabled(single);
        this->Redraw();
        if (!this->Unread()) this->ShowModal();
        this->Pages().unitPages = 0;
        return this->Unread() ? 0 : 1;
    }

    ::orvenda::WorksheetLayout layout_;
    QToolButton* RCWidch;
    QToolButton* ACWidth;
    QToolButton* AddSpace;
    QToolButton* SunSpace;

private:
    int headerKind_;

    void Attach() { this->AttachUnitPages(layout_.Columns(), layout_.Values(), layout_.UnitPages()); }

    // The layout's pages and spins after any change, and the current page drawn again.
    void Relayout() {
        layout_.RebuildColumns();
        Attach();
        this->UnitPagesChanged(layout_.UnitsPerPage());
    }

    void FitWidths() {
        layout_.ApplyCurrentWidth();
        layout_.UnitsPerPageFromWidths();
        Relayout();
    }
};

}  // namespace qv
