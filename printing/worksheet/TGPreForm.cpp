#include "printing/worksheet/TGPreForm.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/RowBlocks.h"
#include "platform/print/PageCanvas.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/preview/PreviewControls.h"
#include "printing/printedits/TXGHBT.h"
#include "printing/unitcolumns/HeaderItemFiles.h"

namespace orvenda {

using qv::Gb;

namespace {

// The header editor's kind for a worksheet's labels and unit block.
constexpr int kWorksheetHeaderKind = 10;
constexpr int kMostUnitsPerPage = 20;

}  // namespace

TGPreForm::TGPreForm(QWidget* parent) : TPreForm(parent) {
    SetCaption(Gb("工作表打印"));
    SetHelpContext(13200);
    RCWidch = MakePreviewButton(this, "RCWidch", "人工调整栏宽", nullptr, QRect(766, 4, 84, 24), &TGPreForm::RCWidchClick);
    ACWidth = MakePreviewButton(this, "ACWidth", "自动调整栏宽", nullptr, QRect(852, 4, 84, 24), &TGPreForm::ACWidthClick);
    AddSpace = MakePreviewButton(this, "AddSpace", "+", "增加栏宽", QRect(938, 4, 26, 24), &TGPreForm::AddSpaceClick);
    SunSpace = MakePreviewButton(this, "SunSpace", "-", "减少栏宽", QRect(966, 4, 26, 24), &TGPreForm::SunSpaceClick);
    AddSpace->setEnabled(false);
    SunSpace->setEnabled(false);
    JMWZ->hide();
    JMTS->hide();
    // The worksheet's header is its own layout: it is changed through 人工调整栏宽.
    XG_hbt->setEnabled(false);
}

TGPreForm::~TGPreForm() { database_.Close(); }

void TGPreForm::Attach() { AttachUnitPages(layout_.Columns(), layout_.Values(), layout_.UnitPages()); }

int TGPreForm::PrintWorksheet(int table, const qv::TableParamRecord& record, std::span<const double> totals,
                              std::span<const qv::HeaderColumnItem> columns, const std::string& database,
                              std::span<const qv::FieldDescriptor> cells, std::span<const int> indicators) {
    EnsureCreated();
    database_.Close();
    database_.Open(database, qv::Context().DataFolder, qv::kAccessRead);
    const int units = database_.IsOpen() ? std::max(database_.RecordCount(), 0) : 0;
    nameField_ = qv::FieldDescriptor{};
    if (database_.IsOpen() && database_.FieldCount() >= 2) database_.ReadField(2, nameField_);

    std::vector<qv::HeaderRowItem> rows;
    ReadRowItemFile(qv::BaseRowHeaderName(qv::CurrentYearDigits(), qv::BaseTableLetter(table)),
                    qv::Context().ParaFolder, rows);
    layout_.Build(record, columns, std::move(rows), totals, cells, indicators, units);

    BeginUnitPages(record, layout_.Rows(), 'N', "");
    // The worksheet's pages carry no column numbers.
    Pages().record.Structure = 'N';
    Attach();

    PreparePrintJob(true);
    ShowUnitsPerPage(kMostUnitsPerPage, layout_.UnitsPerPage());
    const bool single = layout_.IndicatorCount() == 1;
    AddSpace->setEnabled(single);
    SunSpace->setEnabled(single);

    Redraw();
    ShowModal();
    database_.Close();
    Pages().unitPages = 0;
    return 1;
}

void TGPreForm::RenderPages(int first, int last) {
    SyncOptions();
    Pages().RenderUnitPages(first, last, [this](int u) { layout_.FillUnitPage(u, database_, nameField_); });
}

void TGPreForm::Relayout() {
    layout_.RebuildColumns();
    Attach();
    UnitPagesChanged(layout_.UnitsPerPage());
}

void TGPreForm::PLNum_UDClick() {
    if (!layout_.SetUnitsPerPage(PLNum_UD->Position())) {
        PLNum_UD->SetPosition(layout_.UnitsPerPage());
        return;
    }
    Relayout();
}

void TGPreForm::RCWidchClick() {
    std::vector<qv::HeaderColumnItem> items = layout_.EditableHeader(Gb("单位名称"));
    auto editor = qv::ui::NewForm<TXGHBT>();
    const int count = editor->Execute(kWorksheetHeaderKind, static_cast<int>(items.size()), items);
    if (!editor->Confirmed()) return;
    items.resize(static_cast<std::size_t>(std::max(count, 0)));
    if (!layout_.TakeEditedHeader(items)) return;
    AddSpace->setEnabled(false);
    SunSpace->setEnabled(false);
    Relayout();
}

void TGPreForm::ACWidthClick() {
    layout_.ApplyCurrentWidth();
    layout_.UnitsPerPageFromWidths();
    AddSpace->setEnabled(true);
    SunSpace->setEnabled(true);
    Relayout();
}

void TGPreForm::AddSpaceClick() {
    if (!layout_.Widen()) return;
    layout_.ApplyCurrentWidth();
    layout_.UnitsPerPageFromWidths();
    Relayout();
}

void TGPreForm::SunSpaceClick() {
    if (!layout_.Narrow()) return;
    layout_.ApplyCurrentWidth();
    layout_.UnitsPerPageFromWidths();
    Relayout();
}

QV_REGISTER_FORM(TGPreForm)

}  // namespace orvenda
