#include "analysis/estimationfloat/TCSCBJ.h"

#include <algorithm>

#include <QtGui/QFontMetrics>

#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimationmanager/ManagerLists.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/CaptionLines.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "printing/ctype/TCPreForm.h"

namespace orvenda {

using qv::Gb;

namespace {

constexpr const char* kColumnsPrintName = "MMM.PRN";
constexpr int kColumnsWithoutResult = 5;

}  // namespace

TCSCBJ::TCSCBJ(QWidget* parent) : FloatingEstimationEditor('C', parent) {}

bool TCSCBJ::BuildGrid() {
    qv::TKvlDataGrid& grid = *SzTable;
    grid.SetMyModify(false);
    ShowTitles();
    charWidth_ = QFontMetrics(grid.font()).horizontalAdvance('A') + 1;
    const std::vector<qv::HeaderRowItem> rows =
        qv::ReadHeaderRowItems(qv::EstimationFileName("CSBZBT", table_), qv::Context().AnalFolder);
    if (rows.empty()) {
        qv::ShowCodedMessage(qv::kMsgNoVerticalHeader, qv::kMessageError);
        return false;
    }
    fixedRows_ = record_.Structure == 'Y' ? 2 : 1;
    fixedCols_ = 2;
    grid.SetRowCount(fixedRows_ + static_cast<int>(rows.size()));
    grid.SetColCount(kColumnsWithoutResult);
    grid.SetFixedRows(fixedRows_);
    grid.SetFixedCols(fixedCols_);
    grid.SetColWidths(0, 38 * charWidth_);
    grid.SetColWidths(1, 4 * charWidth_);
    grid.SetEditCol(0, false);
    grid.SetEditCol(1, false);
    grid.SetAlignCol(0, qv::myLeft);
    grid.SetAlignCol(1, qv::myCenter);
    valueRows_.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = fixedRows_ + static_cast<int>(i);
        std::string caption = rows[i].Caption;
        if (!caption.empty() && (caption[0] == '#' || caption[0] == '@')) caption.erase(0, 1);
        const bool text = rows[i].IsCaptionRow();
        grid.SetCells(0, row, caption);
        grid.SetCells(1, row, text ? std::string() : rows[i].Number);
        grid.SetEditRow(row, !text);
        if (!text) valueRows_.push_back(row);
    }
    return true;
}

void TCSCBJ::ShapeForRecords() {
    qv::TKvlDataGrid& grid = *SzTable;
    std::string rowCaption = Gb("行次");
    bool firstHead = true;
    for (const qv::HeaderColumnItem& item :
         qv::ReadHeaderColumnItems(qv::EstimationFileName("CSBHBTC", table_), qv::Context().AnalFolder)) {
        if (item.Attrib == 'W') {
            grid.SetCells(0, 0, item.Caption + "\r\r");
            if (item.Width > 0 && item.Width < 38) grid.SetColWidths(0, item.Width * charWidth_);
        } else if (item.Attrib == 'L') {
            rowCaption = item.Caption;
        } else if (firstHead) {
            enterpriseWidth_ = std::clamp<int>(item.Width, 1, 16);
            firstHead = false;
        }
    }
    grid.SetCells(1, 0, rowCaption + "\r\r");
    grid.SetColCount(fixedCols_ + std::max(1, model_.Count()));
    grid.SetRowHeights(0, grid.DefaultRowHeight() * 3);
    grid.SetLeftCol(fixedCols_);
    if (!valueRows_.empty()) grid.FocusCell(fixedCols_, valueRows_.front(), true);
    windowStart_ = fixedCols_;
}

void TCSCBJ::ShapeForNoResult() {
    qv::TKvlDataGrid& grid = *SzTable;
    grid.SetColCount(kColumnsWithoutResult);
    for (int c = fixedCols_; c < kColumnsWithoutResult; ++c) {
        for (int r = 0; r < grid.RowCount(); ++r) {
            if (r == 0 || std::find(valueRows_.begin(), valueRows_.end(), r) != valueRows_.end()) grid.SetCells(c, r, "");
        }
    }
}

int TCSCBJ::WindowStart() const { return SzTable->LeftCol(); }

void TCSCBJ::ShowWindow() {
    if (!model_.IsLoaded()) return;
    qv::TKvlDataGrid& grid = *SzTable;
    // The cells of the window left behind are emptied: only the window shown holds values.
    for (int col = windowStart_; col < windowStart_ + kWindowColumns && col < grid.ColCount(); ++col) {
        for (const int row : valueRows_) grid.SetCells(col, row, "");
    }
    const int left = grid.LeftCol();
    const int n = model_.ValueCount();
    std::vector<double> values(static_cast<std::size_t>(kWindowColumns) * static_cast<std::size_t>(n));
    model_.ReadValues(left - fixedCols_, kWindowColumns, values);
    const int first = std::max(left - fixedCols_, 0);
    const std::vector<std::string> names = model_.Names(first, kWindowColumns);
    for (int col = left; col < left + kWindowColumns && col < grid.ColCount(); ++col) {
        const int k = col - fixedCols_;
        if (k < 0 || k >= model_.Count()) continue;
        grid.SetColWidths(col, enterpriseWidth_ * charWidth_);
        std::string lines;
        const auto name = static_cast<std::size_t>(k - first);
        qv::SplitCaptionLines(name < names.size() ? names[name] : std::string(), lines, 3, enterpriseWidth_);
        grid.SetCells(col, 0, lines);
        if (fixedRows_ == 2) grid.SetCells(col, 1, std::to_string(k + 1));
        for (std::size_t v = 0; v < valueRows_.size() && v < static_cast<std::size_t>(n); ++v) {
            grid.SetCells(col, valueRows_[v],
                          ValueText(values[static_cast<std::size_t>(col - left) * n + v], static_cast<int>(v)));
        }
    }
    windowStart_ = left;
}

void TCSCBJ::CommitWindow() {
    if (!model_.IsLoaded()) return;
    const qv::TKvlDataGrid& grid = *SzTable;
    const int n = model_.ValueCount();
    // The window's records lie together: they are written in one go.
    const int left = std::max(windowStart_, fixedCols_);
    const int end = std::min({windowStart_ + kWindowColumns, grid.ColCount(), fixedCols_ + model_.Count()});
    if (end <= left) return;
    std::vector<double> values(static_cast<std::size_t>(end - left) * static_cast<std::size_t>(n), 0.0);
    for (int col = left; col < end; ++col) {
        for (std::size_t v = 0; v < valueRows_.size() && v < static_cast<std::size_t>(n); ++v) {
            values[static_cast<std::size_t>(col - left) * n + v] = qv::CellLeadingNumber(grid.GetCells(col, valueRows_[v]));
        }
    }
    model_.WriteValues(left - fixedCols_, end - left, values);
}

int TCSCBJ::CurrentRecord() const {
    const int k = SzTable->Col() - fixedCols_;
    return k >= 0 && k < model_.Count() ? k : -1;
}

int TCSCBJ::CurrentValue() const {
    const auto at = std::find(valueRows_.begin(), valueRows_.end(), SzTable->Row());
    const int v = at == valueRows_.end() ? -1 : static_cast<int>(at - valueRows_.begin());
    return v < model_.ValueCount() ? v : -1;
}

void TCSCBJ::SelectedBlock(std::vector<int>& lines, std::vector<int>& across) const {
    const qv::TGridRect selection = SzTable->GetSelection();
    for (std::size_t v = 0; v < valueRows_.size() && static_cast<int>(v) < model_.ValueCount(); ++v) {
        if (valueRows_[v] >= selection.Top && valueRows_[v] <= selection.Bottom) lines.push_back(static_cast<int>(v));
    }
    for (int c = std::max(selection.Left, fixedCols_); c <= selection.Right && c - fixedCols_ < model_.Count(); ++c) {
        across.push_back(c - fixedCols_);
    }
}

void TCSCBJ::RecordsChanged(int record) {
    SzTable->SetColCount(fixedCols_ + std::max(1, model_.Count()));
    SzTable->SetCol(fixedCols_ + std::max(record, 0));
}

void TCSCBJ::PRNClick() {
    const std::string& anal = qv::Context().AnalFolder;
    record_ = qv::ReadEstimationRecord(table_);
    if (qv::ReadHeaderRowItems(qv::EstimationFileName("CSBZBT", table_), anal).empty()) {
        qv::ShowCodedMessage(qv::kMsgNoVerticalHeader, qv::kMessageError);
        return;
    }
    if (qv::ReadHeaderColumnItems(qv::EstimationFileName("CSBHBTC", table_), anal).empty()) {
        qv::ShowCodedMessage(qv::kMsgNoHorizontalHeader, qv::kMessageError);
        return;
    }
    if (SaveResult(kColumnsPrintName, false) != 0) return;
    bool hasRecords = false;
    {
        qv::r_open saved(kColumnsPrintName, anal, qv::kAccessRead);
        hasRecords = saved.IsOpen() && saved.RecordCount() > 0;
    }
    if (hasRecords) {
        auto form = qv::ui::NewForm<TCPreForm>();
        form->PrintCTypeTable(table_, record_, true, kColumnsPrintName, anal + qv::EstimationFileName("CSBBDS", table_));
    }
    qv::files::RemoveFile(anal + kColumnsPrintName);
}

QV_REGISTER_FORM(TCSCBJ)

}  // namespace orvenda
