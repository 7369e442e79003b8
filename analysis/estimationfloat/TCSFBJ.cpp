/*
 * Shapes and prints the estimation grid that holds one record per row under columns read from the
 * CSBHBT header. The functions belong to the shared base editor; TCSFBJ itself only passes it the
 * type letter 'F'. BuildRowGrid sets the fixed row and column counts that ShapeRows and
 * ShapeNoRows build on, so it has to succeed first. PrintRows reads the header again and prints
 * from a temporary copy of the result, not from the grid's cells.
 */
#include "analysis/estimationfloat/TCSFBJ.h"

#include <algorithm>

#include <QtGui/QFontMetrics>

#include "analysis/estimation/EstimationTables.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/FloatingPrintFields.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/tablegrid/HeaderColumnLayout.h"
#include "platform/files/FileInfo.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "printing/preview/TPreForm.h"

namespace orvenda {

using qv::Gb;

namespace {


}  // namespace

TCSFBJ::TCSFBJ(QWidget* parent) : FloatingEstimationEditor('F', parent) {}

bool FloatingEstimationEditor::BuildRowGrid() {
    qv::TKvlDataGrid& grid = *SzTable;
    grid.SetMyModify(false);
    ShowResultTitles();
    charWidth_ = QFontMetrics(grid.font()).horizontalAdvance('A') + 1;
    qv::HeaderColumnLayout layout;
    // Each fault shows its own message and returns false before the grid's rows and columns are
    // reshaped.
    const qv::HeaderColumnLayout::Fault fault =
        layout.Read(qv::EstimationFileName("CSBHBT", table_), qv::Context().AnalFolder, record_.Columns, charWidth_,
                    grid.viewport()->width(), grid.DefaultColWidth());
    if (fault == qv::HeaderColumnLayout::Fault::NoHeader) {
        qv::ShowCodedMessage(qv::kMsgNoHorizontalHeader, qv::kMessageError);
        return false;
    }
    if (fault == qv::HeaderColumnLayout::Fault::Unread) {
        qv::ShowFileReadFault(qv::JoinPath(qv::EstimationFileName("CSBHBT", table_), qv::Context().AnalFolder));
        return false;
    }
    if (fault == qv::HeaderColumnLayout::Fault::Levels) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb("横表头错").c_str());
        return false;
    }
    // Structure 'Y' adds a second fixed row for column numbers.
    fixedRows_ = record_.Structure == 'Y' ? 2 : 1;
    grid.SetRowCount(fixedRows_ + 1);
    layout.Apply(grid);
    grid.SetFixedRows(fixedRows_);
    fixedCols_ = layout.FixedColumns();
    rowNumbers_ = layout.rowNumbers;
    for (int c = 0; c < fixedCols_; ++c) grid.SetEditCol(c, false);
    if (fixedRows_ == 2) {
        // Numbering starts at the first value column: with two fixed columns, column 2 shows 1 and
        // column 4 shows 3.
        for (int c = fixedCols_; c < grid.ColCount(); ++c) grid.SetCells(c, 1, std::to_string(c - fixedCols_ + 1));
    }
    return true;
}

void FloatingEstimationEditor::ShapeRows() {
    qv::TKvlDataGrid& grid = *SzTable;
    // An empty model still gets one body row; nine records under two fixed rows make 11 rows.
    grid.SetRowCount(fixedRows_ + std::max(1, model_.Count()));
    grid.SetTopRow(fixedRows_);
    grid.FocusCell(fixedCols_, fixedRows_, true);
    windowStart_ = fixedRows_;
}

void FloatingEstimationEditor::ShapeNoRows() {
    qv::TKvlDataGrid& grid = *SzTable;
    grid.SetRowCount(fixedRows_ + 1);
    grid.SetTopRow(fixedRows_);
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCells(c, fixedRows_, "");
}

void FloatingEstimationEditor::PrintRows() {
    if (!model_.IsLoaded()) return;
    const std::string& anal = qv::Context().AnalFolder;
    std::vector<qv::HeaderColumnItem> columns = ColumnHeader("CSBHBT", qv::kMsgNoHorizontalHeader);
    if (columns.empty()) return;
    // Converts the items in place, so it comes before the print fields and labels derived from
    // them.
    for (qv::HeaderColumnItem& item : columns) qv::ConvertHeaderItemNumber(item, true);
    const std::vector<qv::FieldDescriptor> fields = qv::FloatingPrintFields(columns);
    const std::string copyName = std::string(qv::files::kPrintCopyName);
    // The copy carries edits not yet saved, while the editor stays marked as modified; a nonzero
    // return ends the print.
    if (SaveResult(copyName, false) != 0) return;
    {
        // The form's scope closes before the copy it prints from is removed.
        auto form = qv::ui::NewForm<TPreForm>();
        form->SetLabelFields(qv::FloatingLabelFields(columns));
        form->PrintTableFromFile(record_, columns, true, fields, anal + copyName,
                                 anal + qv::EstimationFileName("CSBBDS", table_), {});
    }
    (void)qv::files::RemoveFile(anal + copyName);
}

QV_REGISTER_FORM(TCSFBJ)

}  // namespace orvenda
