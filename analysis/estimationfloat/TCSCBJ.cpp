/*
 * Builds, shapes and prints the column layout of an estimation result, with an enterprise to a
 * grid column and a value to a row. BuildColumnGrid comes first: it reads the headings and sets
 * the fixed lines and valueRows_ that the two shaping methods use. ShapeColumns then fits the grid
 * to the model's records, while ShapeNoColumns leaves a few blank columns. PrintColumns takes its
 * own path, printing from a temporary copy of the result that it removes afterwards.
 */
#include "analysis/estimationfloat/TCSCBJ.h"

#include <algorithm>
#include <optional>
#include <string>

#include <QtGui/QFontMetrics>

#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimationmanager/ManagerLists.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/CaptionLines.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "printing/ctype/TCPreForm.h"

namespace orvenda {

using qv::Gb;

namespace {

// Counts the two fixed columns as well, so three blank enterprise columns are shown.
constexpr int kColumnsWithoutResult = 5;

}  // namespace

TCSCBJ::TCSCBJ(QWidget* parent) : FloatingEstimationEditor('C', parent) {}

bool FloatingEstimationEditor::BuildColumnGrid() {
    qv::TKvlDataGrid& grid = *SzTable;
    grid.SetMyModify(false);
    ShowResultTitles();
    // Must be set before LayOutValueRows, which multiplies it into column widths: an 'A' of 7
    // pixels gives 8, and a first column of 38 * 8 = 304.
    charWidth_ = QFontMetrics(grid.font()).horizontalAdvance('A') + 1;
    const std::vector<qv::HeaderRowItem> rows = RowHeader("CSBZBT", qv::kMsgNoVerticalHeader);
    if (rows.empty()) return false;
    // The enterprise heading: a missing one keeps the plain captions, one that did not read stops.
    bool unread = false;
    enterpriseHeader_ = ColumnHeader("CSBHBTC", 0, &unread);
    if (unread) return false;
    LayOutValueRows(rows, record_.Structure, kColumnsWithoutResult);
    return true;
}

void FloatingEstimationEditor::ShapeColumns() {
    qv::TKvlDataGrid& grid = *SzTable;
    std::string rowCaption = Gb("行号");
    bool firstHead = true;
    for (const qv::HeaderColumnItem& item : enterpriseHeader_) {
        if (item.Attrib == 'W') {
            // The two '\r' fill the caption up to three lines, in step with the heading row made
            // three rows high below.
            grid.SetCells(0, 0, item.Caption + "\r\r");
            // Widths from 1 to 37 narrow the column; anything else leaves the 38 characters set by
            // LayOutValueRows.
            if (item.Width > 0 && item.Width < 38) grid.SetColWidths(0, item.Width * charWidth_);
        } else if (item.Attrib == 'L') {
            rowCaption = item.Caption;
        } else if (firstHead) {
            // The first remaining heading item sets one width for all enterprise columns, held
            // within 1 to 16: a width of 20 becomes 16.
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

void FloatingEstimationEditor::ShapeNoColumns() {
    qv::TKvlDataGrid& grid = *SzTable;
    // Cutting the grid to five columns first leaves only columns 2 to 4 to empty.
    grid.SetColCount(kColumnsWithoutResult);
    for (int c = fixedCols_; c < kColumnsWithoutResult; ++c) {
        for (int r = 0; r < grid.RowCount(); ++r) {
            if (r == 0 || std::find(valueRows_.begin(), valueRows_.end(), r) != valueRows_.end()) grid.SetCells(c, r, "");
        }
    }
}

void FloatingEstimationEditor::PrintColumns() {
    const std::string& anal = qv::Context().AnalFolder;
    // The titles print from the record: one that did not read is said, and nothing printed.
    const std::optional<qv::TableParamRecord> read = qv::ReadEstimationRecordOrSay(table_);
    if (!read) return;
    record_ = *read;
    if (RowHeader("CSBZBT", qv::kMsgNoVerticalHeader).empty()) return;
    // The headers are read here only as a check. A missing column header stops printing, though
    // BuildColumnGrid accepts one.
    if (ColumnHeader("CSBHBTC", qv::kMsgNoHorizontalHeader).empty()) return;
    const std::string copyName = std::string(qv::files::kPrintCopyName);
    if (SaveResult(copyName, false) != 0) return;
    bool hasRecords = false;
    {
        // The inner block ends the life of this reader before the copy is printed and removed.
        qv::r_open saved;
        const int opened = saved.Open(copyName, anal, qv::kAccessRead);
        if (opened <= 0) {
            // The copy just written did not open again: said, not taken for a result of none.
            qv::ShowFileOpenFault(anal + copyName, opened);
            (void)qv::files::RemoveFile(anal + copyName);
            return;
        }
        hasRecords = saved.RecordCount() > 0;
    }
    // A result without records prints nothing, but the copy is still removed below.
    if (hasRecords) {
        auto form = qv::ui::NewForm<TCPreForm>();
        form->PrintCTypeTable(table_, record_, true, copyName, anal + qv::EstimationFileName("CSBBDS", table_));
    }
    (void)qv::files::RemoveFile(anal + copyName);
}

QV_REGISTER_FORM(TCSCBJ)

}  // namespace orvenda
