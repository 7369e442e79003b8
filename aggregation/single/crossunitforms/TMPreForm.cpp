/*
 * Lays out one aggregation table as a detail table with the running units as rows, and shows it in
 * a modal print preview. PrintDetailTable reads the headers and units, opens the value file,
 * builds layout_ from them and attaches the pages; RenderPages then takes indicator pages from
 * layout_ as they are asked for. The value file stays open while the preview is up and is closed
 * after it. The width buttons and the spin go through Relayout, which attaches the pages anew so
 * that the preview follows the changed layout.
 */
#include "aggregation/single/crossunitforms/TMPreForm.h"

#include <algorithm>
#include <vector>

#include <QtWidgets/QLabel>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/printedits/TXGHBT.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/single/crossunit/AggUnitColumns.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/messages/PageMessages.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "platform/print/PageCanvas.h"
#include "printing/pagelayout/TablePages.h"
#include "printing/preview/PreviewControls.h"
#include "printing/unitcolumns/HeaderItemFiles.h"

namespace qv::sumbrant {

namespace {

// The printed-header editor's kind for the worksheet and detail previews.
constexpr int kDetailHeaderKind = 40;

}  // namespace

TMPreForm::TMPreForm(QWidget* parent) : TPreForm(parent) {
    SetCaption(Gb("明细表打印"));
    SetHelpContext(23200);
    ACWidth = MakePreviewButton(this, "ACWidth", "自动调整栏宽", nullptr, QRect(766, 4, 84, 24), &TMPreForm::ACWidthClick);
    RCWidch = MakePreviewButton(this, "RCWidch", "人工调整栏宽", nullptr, QRect(852, 4, 84, 24), &TMPreForm::RCWidchClick);
    SunSpace = MakePreviewButton(this, "SunSpace", "-", "减少栏宽", QRect(938, 4, 26, 24), &TMPreForm::SunSpaceClick);
    AddSpace = MakePreviewButton(this, "AddSpace", "+", "增加栏宽", QRect(966, 4, 26, 24), &TMPreForm::AddSpaceClick);
    // The two step buttons stay off until ACWidthClick turns them on, and RCWidchClick turns them
    // off again once an edited header is taken.
    SunSpace->setEnabled(false);
    AddSpace->setEnabled(false);
}

void TMPreForm::FormCreate() {
    TPreForm::FormCreate();
    // 改横表头 has nothing to do here: 人工调整栏宽 edits the detail table's header.
    XG_hbt->setEnabled(false);
}

// Hands the parts of layout_ to the page object and counts the pages anew. It has to run after a
// change to layout_, or the page total would still be that of the former layout.
void TMPreForm::Attach() {
    AttachUnitPages(layout_.Printed(), layout_.Values(), layout_.IndicatorPages());
    Pages().unitPagesAcrossColumnPages = true;
    totalPages_ = Pages().TotalPages();
}

void TMPreForm::ShowSpin() {
    const DetailLayout::Spin spin = layout_.SpinSetting(Pages().ColumnPageCount());
    PLNum_UD->SetMin(1);
    PLNum_UD->SetMax(spin.most);
    // The position is cut to the limit: 6 with a limit of 4 is shown as 4.
    PLNum_UD->SetPosition(std::min(spin.position, spin.most));
    PLNum_UD->setEnabled(true);
    PLNumLabel->setText(ui::ToQString(Gb(spin.utf8Label)));
}

int TMPreForm::PrintDetailTable(int table, TableParamRecord& record, const std::string& valueFile) {
    EnsureCreated();
    // record is a reference, so the caller's record changes too. The copy below is taken
    // afterwards and therefore carries 'N' as well.
    record.Structure = 'N';
    record_ = record;
    std::vector<HeaderColumnItem> columns;
    std::vector<HeaderRowItem> rows;
    const std::string columnHeader = AggColumnHeaderName(kAggTableKind, table, record.Type);
    const std::string rowHeader = AggRowHeaderName(kAggTableKind, table, record.Type);
    bool columnsWhole = true;
    bool rowsWhole = true;
    ::orvenda::ReadColumnItemFile(columnHeader, Context().ParaFolder, columns, &columnsWhole);
    ::orvenda::ReadRowItemFile(rowHeader, Context().ParaFolder, rows, &rowsWhole);
    if (!columnsWhole || !rowsWhole) {
        // When neither header read whole, the column header is the one named, because columnsWhole
        // is tested first.
        ShowFileReadFault(files::JoinWindowsPath(Context().ParaFolder, columnsWhole ? rowHeader : columnHeader));
        return 0;
    }
    std::vector<RunningUnitRecord> units;
    if (!ReadShownUnits(Context().ParaFolder, units)) return 0;
    layout_.BuildUnitRows(units);
    // A file that is not there prints no values; one that is there and did not read prints
    // nothing.
    const AggValueFile::State state = file_.Open(valueFile, Context().DataFolder, false);
    if (ShowValueFileFault(file_, state, Context().DataFolder, valueFile)) return 0;
    if (!layout_.Build(record_, columns, rows, file_)) {
        ShowFileReadFault(file_.Path());
        file_.Close();
        return 0;
    }

    BeginUnitPages(record_, layout_.UnitRows(), 'N', "");
    // Attach comes before ShowSpin, which asks the pages for their column page count to find the
    // spin's limit.
    Attach();
    PreparePrintJob(true);
    ShowSpin();
    Redraw();
    // The first drawing shows whether the records could be read. If not, the dialog is not opened,
    // but the closing and resetting below still run and the result is 0.
    if (!Unread()) ShowModal();
    file_.Close();
    Pages().unitPages = 0;
    Pages().unitPagesAcrossColumnPages = false;
    return Unread() ? 0 : 1;
}

std::string TMPreForm::ValuesPath() const { return file_.Path(); }

void TMPreForm::RenderPages(int first, int last) {
    SyncOptions();
    Pages().RenderUnitPages(first, last, [this](int i) { return layout_.LoadIndicatorPage(i); });
}

void TMPreForm::Relayout(bool setWidths, bool automatic) {
    // The spin is read here, before ShowSpin sets it again: the layout gets the user's number, and
    // the number shown is then cut to what the new layout allows.
    layout_.Relayout(setWidths, automatic, PLNum_UD->Position());
    Attach();
    FollowTotalPages();
    Canvas().Clear();
    PreparePrintJob(false);
    ShowSpin();
    Redraw();
}

void TMPreForm::PLNum_UDClick() { Relayout(false, true); }

void TMPreForm::ACWidthClick() {
    AddSpace->setEnabled(true);
    SunSpace->setEnabled(true);
    Relayout(true, true);
}

void TMPreForm::AddSpaceClick() {
    layout_.Widen();
    Relayout(true, true);
}

void TMPreForm::SunSpaceClick() {
    layout_.Narrow();
    Relayout(true, true);
}

void TMPreForm::RCWidchClick() {
    // The editor works on a copy, so leaving it without confirming changes nothing in layout_ or
    // on the pages.
    std::vector<HeaderColumnItem> items = layout_.EditableHeader();
    auto editor = ui::NewForm<TXGHBT>();
    const int count = editor->LoadAggHeader(kDetailHeaderKind, static_cast<int>(items.size()), 0, items);
    if (!editor->Confirmed()) return;
    // The count returned by the editor sets the length: 7 of 10 items drops the last three, and a
    // negative count gives an empty list.
    items.resize(static_cast<std::size_t>(std::max(count, 0)));
    layout_.TakeEditedHeader(std::move(items));
    AddSpace->setEnabled(false);
    SunSpace->setEnabled(false);
    Relayout(false, false);
}

QV_REGISTER_FORM(TMPreForm)

}  // namespace qv::sumbrant
