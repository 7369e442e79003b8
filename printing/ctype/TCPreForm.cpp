#include "printing/ctype/TCPreForm.h"

#include <algorithm>

#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/RowBlocks.h"
#include "core/messages/CodedMessage.h"
#include "platform/print/PageCanvas.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TFont.h"
#include "printing/pagelayout/PrintSettings.h"

namespace orvenda {

using qv::Gb;

namespace {

void Say(const char* utf8Text) { qv::ShowCodedMessage(0, qv::kMessageError, "%s", Gb(utf8Text).c_str()); }

}  // namespace

TCPreForm::TCPreForm(QWidget* parent) : TPreForm(parent) {
    SetCaption(Gb("C类报表打印"));
    SetFont(qv::ui::MakeFont("宋体", -14));
    XG_hbt->setEnabled(false);
}

TCPreForm::~TCPreForm() { results_.Close(); }

int TCPreForm::LabelDataColumns() const {
    int data = 0;
    for (int i = 0; i < layout_.LabelCount(); ++i) {
        if (TakesDataField(layout_.Columns()[static_cast<std::size_t>(i)].Attrib)) ++data;
    }
    return data;
}

bool TCPreForm::BuildCTypeLayout(int table, int units) {
    switch (layout_.Build(table, qv::Context().AnalFolder, units)) {
        case CTypeLayout::Refusal::None:
            return true;
        case CTypeLayout::Refusal::NoRows:
            Say("没有纵表头");
            return false;
        case CTypeLayout::Refusal::NoDataColumn:
            Say("横表头没有数据栏");
            return false;
        case CTypeLayout::Refusal::NoRoom:
            Say("横表头太宽,放不下单位栏");
            return false;
    }
    return false;
}

void TCPreForm::Attach() {
    const std::span<qv::HeaderColumnItem> laid(layout_.Columns().data(), static_cast<std::size_t>(layout_.ColumnCount()));
    values_.assign(static_cast<std::size_t>(rows_),
                   std::vector<double>(static_cast<std::size_t>(LabelDataColumns() + layout_.UnitsPerPage()), 0.0));
    AttachUnitPages(laid, values_, layout_.UnitPages());
    Pages().firstDataColumnOffset = 0;
}

int TCPreForm::PrintCTypeTable(int table, const qv::TableParamRecord& record, bool preview,
                               const std::string& resultName, std::string_view footPath) {
    EnsureCreated();
    results_.Close();
    rows_ = std::max<int>(record.Rows, 0);
    int units = 0;
    {
        qv::r_open probe(resultName, qv::Context().AnalFolder, qv::kAccessRead);
        units = probe.IsOpen() ? std::max(probe.RecordCount(), 0) : 0;
        if (units == 0) {
            Say("结果文件没有单位数据");
            return 0;
        }
        // Records too short for the table's rows would be read past their end.
        if (!CTypeResults::RecordsHoldRows(probe, rows_)) {
            Say("结果文件与表不符");
            return 0;
        }
    }
    if (!BuildCTypeLayout(table, units)) return 0;

    footPath_ = std::string(footPath);
    BeginUnitPages(record, layout_.Rows(), 'Y', footPath_);
    Attach();
    results_.Open(resultName, qv::Context().AnalFolder, qv::kAccessRead);

    PreparePrintJob(preview);
    ShowUnitsPerPage(std::min(units, CTypeLayout::kUnitColumns), layout_.UnitsPerPage());
    if (preview) {
        Redraw();
        ShowModal();
    } else {
        PrintPages(1, totalPages_);
    }
    results_.Close();
    Pages().unitPages = 0;
    return 1;
}

void TCPreForm::LoadUnitGroup(int group) {
    const int perPage = layout_.UnitsPerPage();
    const int first = group * perPage;
    std::vector<std::string> headings;
    std::vector<std::vector<double>> values;
    CTypeResults::LoadGroup(results_, first, perPage, rows_, headings, values);
    Pages().firstDataColumnOffset = first;
    std::vector<qv::HeaderColumnItem>& columns = layout_.Columns();
    const int m = layout_.LabelCount();
    const int labelData = LabelDataColumns();
    for (int k = 0; k < perPage; ++k) {
        columns[static_cast<std::size_t>(m + k)].Caption = headings[static_cast<std::size_t>(k)];
        for (int r = 0; r < rows_; ++r) {
            values_[static_cast<std::size_t>(r)][static_cast<std::size_t>(labelData + k)] =
                values[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)];
        }
    }
}

void TCPreForm::RenderPages(int first, int last) {
    SyncOptions();
    Pages().RenderUnitPages(first, last, [this](int group) { LoadUnitGroup(group); });
}

void TCPreForm::PLNum_UDClick() { ApplyUnitsPerPage(); }

void TCPreForm::ApplyUnitsPerPage() {
    layout_.SetUnitsPerPage(PLNum_UD->Position());
    Attach();
    UnitPagesChanged(layout_.UnitsPerPage());
}

QV_REGISTER_FORM(TCPreForm)

}  // namespace orvenda
