#include "analysis/estimationfloat/TCSFBJ.h"

#include <algorithm>

#include <QtGui/QFontMetrics>

#include "analysis/estimation/EstimationTables.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/context/TaskContext.h"
#include "core/layout/FloatingPrintFields.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/tablegrid/HeaderColumnLayout.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "printing/preview/TPreForm.h"

namespace orvenda {

using qv::Gb;

namespace {

constexpr const char* kRowsPrintName = "MMM.PRN";

}  // namespace

TCSFBJ::TCSFBJ(QWidget* parent) : FloatingEstimationEditor('F', parent) { SzTable->SetFileGrid(true); }

bool TCSFBJ::BuildGrid() {
    qv::TKvlDataGrid& grid = *SzTable;
    grid.SetMyModify(false);
    ShowTitles();
    charWidth_ = QFontMetrics(grid.font()).horizontalAdvance('A') + 1;
    qv::HeaderColumnLayout layout;
    const qv::HeaderColumnLayout::Fault fault =
        layout.Read(qv::EstimationFileName("CSBHBT", table_), qv::Context().AnalFolder, record_.Columns, charWidth_,
                    grid.viewport()->width(), grid.DefaultColWidth());
    if (fault == qv::HeaderColumnLayout::Fault::NoHeader) {
        qv::ShowCodedMessage(qv::kMsgNoHorizontalHeader, qv::kMessageError);
        return false;
    }
    if (fault == qv::HeaderColumnLayout::Fault::Levels) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb("横表头错").c_str());
        return false;
    }
    fixedRows_ = record_.Structure == 'Y' ? 2 : 1;
    grid.SetRowCount(fixedRows_ + 1);
    layout.Apply(grid);
    grid.SetFixedRows(fixedRows_);
    fixedCols_ = layout.FixedColumns();
    rowNumbers_ = layout.rowNumbers;
    for (int c = 0; c < fixedCols_; ++c) grid.SetEditCol(c, false);
    if (fixedRows_ == 2) {
        for (int c = fixedCols_; c < grid.ColCount(); ++c) grid.SetCells(c, 1, std::to_string(c - fixedCols_ + 1));
    }
    return true;
}

void TCSFBJ::ShapeForRecords() {
    qv::TKvlDataGrid& grid = *SzTable;
    grid.SetRowCount(fixedRows_ + std::max(1, model_.Count()));
    grid.SetTopRow(fixedRows_);
    grid.FocusCell(fixedCols_, fixedRows_, true);
    windowStart_ = fixedRows_;
}

void TCSFBJ::ShapeForNoResult() {
    qv::TKvlDataGrid& grid = *SzTable;
    grid.SetRowCount(fixedRows_ + 1);
    grid.SetTopRow(fixedRows_);
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCells(c, fixedRows_, "");
}

int TCSFBJ::WindowStart() const { return SzTable->TopRow(); }

void TCSFBJ::ShowWindow() {
    if (!model_.IsLoaded()) return;
    qv::TKvlDataGrid& grid = *SzTable;
    const int top = grid.TopRow();
    const int first = top - fixedRows_;
    const int n = model_.ValueCount();
    std::vector<double> values(static_cast<std::size_t>(kWindowRows) * static_cast<std::size_t>(n));
    model_.ReadValues(first, kWindowRows, values);
    const std::vector<std::string> names = model_.Names(std::max(first, 0), kWindowRows);
    for (int row = top; row < top + kWindowRows && row < grid.RowCount(); ++row) {
        const int k = row - fixedRows_;
        if (k < 0 || k >= model_.Count()) continue;
        const auto name = static_cast<std::size_t>(k - std::max(first, 0));
        grid.SetCells(0, row, name < names.size() ? names[name] : std::string());
        if (rowNumbers_) grid.SetCells(1, row, model_.IsHead(k) ? std::string() : std::to_string(model_.Group(k)));
        for (int c = 0; c < n && fixedCols_ + c < grid.ColCount(); ++c) {
            grid.SetCells(fixedCols_ + c, row, ValueText(values[static_cast<std::size_t>((row - top) * n + c)], c));
        }
    }
    windowStart_ = top;
}

void TCSFBJ::CommitWindow() {
    if (!model_.IsLoaded()) return;
    const qv::TKvlDataGrid& grid = *SzTable;
    const int n = model_.ValueCount();
    // The window's records lie together: they are written in one go.
    const int top = std::max(windowStart_, fixedRows_);
    const int end = std::min({windowStart_ + kWindowRows, grid.RowCount(), fixedRows_ + model_.Count()});
    if (end <= top) return;
    std::vector<double> values(static_cast<std::size_t>(end - top) * static_cast<std::size_t>(n));
    for (int row = top; row < end; ++row) {
        for (int c = 0; c < n; ++c) {
            values[static_cast<std::size_t>((row - top) * n + c)] = qv::CellLeadingNumber(grid.GetCells(fixedCols_ + c, row));
        }
    }
    model_.WriteValues(top - fixedRows_, end - top, values);
}

int TCSFBJ::CurrentRecord() const {
    const int k = SzTable->Row() - fixedRows_;
    return k >= 0 && k < model_.Count() ? k : -1;
}

int TCSFBJ::CurrentValue() const {
    const int k = SzTable->Col() - fixedCols_;
    return k >= 0 && k < model_.ValueCount() ? k : -1;
}

void TCSFBJ::SelectedBlock(std::vector<int>& lines, std::vector<int>& across) const {
    const qv::TGridRect selection = SzTable->GetSelection();
    for (int r = std::max(selection.Top, fixedRows_); r <= selection.Bottom && r - fixedRows_ < model_.Count(); ++r) {
        lines.push_back(r - fixedRows_);
    }
    for (int c = std::max(selection.Left, fixedCols_); c <= selection.Right && c - fixedCols_ < model_.ValueCount(); ++c) {
        across.push_back(c - fixedCols_);
    }
}

void TCSFBJ::RecordsChanged(int record) {
    SzTable->SetRowCount(fixedRows_ + std::max(1, model_.Count()));
    SzTable->SetRow(fixedRows_ + std::max(record, 0));
}

void TCSFBJ::PRNClick() {
    if (!model_.IsLoaded()) return;
    const std::string& anal = qv::Context().AnalFolder;
    std::vector<qv::HeaderColumnItem> columns = qv::ReadHeaderColumnItems(qv::EstimationFileName("CSBHBT", table_), anal);
    for (qv::HeaderColumnItem& item : columns) qv::ConvertHeaderItemNumber(item, true);
    if (columns.empty()) {
        qv::ShowCodedMessage(qv::kMsgNoHorizontalHeader, qv::kMessageError);
        return;
    }
    const std::vector<qv::FieldDescriptor> fields = qv::FloatingPrintFields(columns);
    if (SaveResult(kRowsPrintName, false) != 0) return;
    {
        auto form = qv::ui::NewForm<TPreForm>();
        form->PrintTableFromFile(record_, columns, true, fields, anal + kRowsPrintName,
                                 anal + qv::EstimationFileName("CSBBDS", table_), {});
    }
    qv::files::RemoveFile(anal + kRowsPrintName);
}

QV_REGISTER_FORM(TCSFBJ)

}  // namespace orvenda
