#include "aggregation/tables/floatform/THZFBJ.h"

#include <algorithm>
#include <cstdio>

#include <QtGui/QFontMetrics>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/headers/AggColumnLayout.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/FloatingPrintFields.h"
#include "core/messages/CodedMessage.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

namespace {

constexpr const char* kRowPrintWorkName = "MMM.PRN";

void HzfbjStop(const char* utf8) { ShowPrompt(kPromptPlain, kMessageError, "%s", Gb(utf8).c_str()); }

}  // namespace

THZFBJ::THZFBJ(QWidget* parent) : THZCBJ(parent) {
    SetCaption(Gb("汇总F类表编辑"));
    SzTable->SetFileGrid(true);
}

bool THZFBJ::PrepareGrid() {
    SzTable->SetMyModify(false);
    ShowTitles();
    charUnit_ = QFontMetrics(SzTable->font()).horizontalAdvance('A') + 1;
    // The columns as the fixed-table editor lays them out, with the multi-level heading.
    const AggColumnLayout layout =
        LayOutAggColumns(AggColumnHeaderName(kAggTableKind, table_, 'F'), Context().ParaFolder,
                         std::max<int>(record_.Columns, 1), record_.Structure, charUnit_, SzTable->viewport()->width());
    if (layout.Result != AggColumnLayout::Outcome::Laid) {
        HzfbjStop(layout.Result == AggColumnLayout::Outcome::NoHeader ? "没有横表头" : "横表头错");
        return false;
    }
    columnHeader_ = layout.Columns;
    rowNumbers_ = layout.RowNumbers ? 1 : 0;
    fixedCols_ = layout.FixedColumns;
    fixedRows_ = layout.NumberRow ? 2 : 1;
    SzTable->SetFixedRows(0);
    SzTable->SetFixedCols(0);
    for (int r = 0; r < SzTable->RowCount(); ++r) {
        for (int c = 0; c < SzTable->ColCount(); ++c) SzTable->SetCells(c, r, "");
    }
    SzTable->SetColCount(layout.GridColumns);
    SzTable->SetRowCount(fixedRows_ + 1);
    SzTable->SetFixedCols(fixedCols_);
    SzTable->SetFixedRows(fixedRows_);
    SzTable->SetAlignCol(0, myLeft);
    SzTable->SetEditCol(0, false);
    if (rowNumbers_ == 1) {
        SzTable->SetAlignCol(1, myCenter);
        SzTable->SetEditCol(1, false);
    }
    ShowAggColumnLayout(*SzTable, layout);
    columnDecimals_ = layout.ColumnDecimals;
    return true;
}

void THZFBJ::LoadUnitFile() {
    work_.Close();
    const std::vector<HeaderRowItem> rows = ReadHeaderRowItems(AggRowHeaderName(kAggTableKind, table_, 'F'), Context().ParaFolder);
    if (rows.empty()) {
        HzfbjStop("没有纵表头");
        SzTable->SetRowCount(fixedRows_ + 1);
        for (int c = 0; c < SzTable->ColCount(); ++c) SzTable->SetCells(c, fixedRows_, "");
        return;
    }
    const FloatingWorkFiles::Load load = work_.LoadF(UnitFileName(), std::max<int>(record_.Columns, 1), rows);
    if (load == FloatingWorkFiles::Load::Mismatch) {
        HzfbjStop("参数与文件不匹配");
        return;
    }
    if (load != FloatingWorkFiles::Load::Loaded) {
        ShowPrompt(kPromptNoMemory, kMessageError, "%s", "");
        return;
    }
    SzTable->SetRowCount(fixedRows_ + std::max(1, work_.Count()));
    SetModified(false);
    SzTable->SetTopRow(fixedRows_);
    firstWindow_ = fixedRows_;
    SzTable->FocusCell(fixedCols_, fixedRows_, true);
    ShowWindow();
}

void THZFBJ::ShowWindow() {
    if (!work_.IsOpen()) return;
    const int top = SzTable->TopRow();
    for (int row = top; row < top + kWindowRows && row < SzTable->RowCount(); ++row) {
        const int k = row - fixedRows_ + 1;
        if (k < 1 || k > work_.Count()) continue;
        SzTable->SetCells(0, row, work_.Name(k));
        if (rowNumbers_ == 1) SzTable->SetCells(1, row, work_.NumberText(k));
        const std::vector<double> values = work_.ValuesOf(k);
        for (std::size_t c = 0; c < values.size(); ++c) {
            SzTable->SetCells(fixedCols_ + static_cast<int>(c), row, ValueCell(values[c], columnDecimals_[c]));
        }
    }
    firstWindow_ = top;
}

void THZFBJ::StoreWindow() {
    if (!work_.IsOpen()) return;
    for (int row = firstWindow_; row < firstWindow_ + kWindowRows && row < SzTable->RowCount(); ++row) {
        const int k = row - fixedRows_ + 1;
        if (k < 1 || k > work_.Count()) continue;
        std::vector<double> values(static_cast<std::size_t>(work_.Values()), 0.0);
        for (std::size_t c = 0; c < values.size(); ++c) {
            values[c] = CellLeadingNumber(SzTable->GetCells(fixedCols_ + static_cast<int>(c), row));
        }
        work_.WriteValues(k, values);
    }
}

void THZFBJ::SzTableTopLeftChanged() {
    if (SzTable->TopRow() != firstWindow_) ShowWindow();
}

void THZFBJ::RLTClick() {
    if (!work_.IsOpen()) return;
    const bool modified = Modified();
    StoreWindow();
    AuditRecords("栏");
    ShowWindow();
    SetModified(modified);
}

void THZFBJ::PRNClick() {
    if (!work_.IsOpen()) return;
    std::vector<HeaderColumnItem> columns =
        ReadHeaderColumnItems(AggColumnHeaderName(kAggTableKind, table_, 'F'), Context().ParaFolder);
    if (columns.empty()) {
        HzfbjStop("没有横表头");
        return;
    }
    const std::vector<FieldDescriptor> fields = FloatingPrintFields(columns);
    if (!SaveToFile(kRowPrintWorkName)) {
        HzfbjStop("硬盘错误/硬盘没有空间");
        return;
    }
    const TableParamRecord copy = PrintedRecord();
    {
        auto form = ui::NewForm<TPreForm>();
        form->PrintTableFromFile(copy, columns, {}, fields, Context().DataFolder + kRowPrintWorkName,
                                 Context().ParaFolder + FootTextFileName(DefinitionPageKind::AggregationTable, table_), true);
    }
    files::RemoveFile(Context().DataFolder + kRowPrintWorkName);
}

int THZFBJ::CurrentRecord() const {
    const int k = SzTable->Row() - fixedRows_;
    return k >= 0 && k < work_.Count() ? k : -1;
}

int THZFBJ::CurrentValue() const {
    const int p = SzTable->Col() - fixedCols_;
    return p >= 0 && p < work_.Values() ? p : -1;
}

void THZFBJ::SelectedBlock(std::vector<int>& lines, std::vector<int>& across) const {
    const TGridRect selection = SzTable->GetSelection();
    for (int r = std::max(selection.Top - fixedRows_, 0); r <= std::min(selection.Bottom - fixedRows_, work_.Count() - 1); ++r) {
        lines.push_back(r);
    }
    for (int q = std::max(selection.Left - fixedCols_, 0); q <= std::min(selection.Right - fixedCols_, work_.Values() - 1); ++q) {
        across.push_back(q);
    }
}

QV_REGISTER_FORM(THZFBJ)

}  // namespace qv::sumbrant
