// The fixed estimation-table editor's commands beyond typing and saving: compute, print, the
// workbook and the grid menu's block paste and row/column command. They work on the values as
// they stand in the grid; none writes the result.

#include <algorithm>
#include <new>

#include <QtWidgets/QLabel>

#include "analysis/estimation/ComputeFormulas.h"
#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimation/FixedCompute.h"
#include "analysis/estimationedit/TCSBBJ.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/CellNumbers.h"
#include "core/context/TaskContext.h"
#include "core/defpages/HeaderFiles.h"
#include "core/formula/RuleFile.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/rowcol/THLYS.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/QtText.h"
#include "platform/xlsx/XLSWrite.h"
#include "printing/preview/TPreForm.h"

namespace orvenda {

using qv::Gb;

// Estimation headers hold at most this many items on either side.
static constexpr int kMostEstimationHeaderItems = 500;

// The formulas run on a copy of the grid's values and come back only through ShowComputedValues,
// so every early return leaves the grid and its modified flag as they were.
void TCSBBJ::CMPClick() {
    if (shownTable_ == 0) return;
    if (qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNo, "%s", Gb("是否运算?").c_str()) != qv::kAnswerYes) return;
    const qv::FormulaLineContent compute =
        qv::ReadFormulaLineFile(qv::EstimationFileName("CSBCMPJG", shownTable_), qv::Context().AnalFolder);
    // Missing has to be tested before the general check below: it is not Read either, and a table
    // without formulas would be reported as a file that failed to read.
    if (compute.State == qv::RuleFileState::Missing) {
        qv::ShowCodedMessage(qv::kMsgNoComputeFormula, qv::kMessageError);
        return;
    }
    // Formulas that did not read, or were cut inside a line, compute nothing, and the grid must
    // not look computed.
    if (compute.State != qv::RuleFileState::Read) {
        qv::ShowFileReadFault(qv::ComputeFormulas::FileOf(shownTable_));
        return;
    }
    if (!compute.Ended) {
        qv::ShowFileStructureFault(qv::ComputeFormulas::FileOf(shownTable_));
        return;
    }
    qv::FixedTableGrid grid = ValueGrid();
    std::vector<double> values = grid.Values();
    const std::size_t columns = static_cast<std::size_t>(dataColumns_);
    std::vector<double*> rows;
    // Each entry points at the start of one value row inside values: 9 values in 3 columns give
    // offsets 0, 3 and 6. values must not grow or be reassigned while rows is in use. The test for
    // columns above 0 also keeps a zero step from looping forever.
    for (std::size_t k = 0; columns > 0 && k < values.size(); k += columns) rows.push_back(values.data() + k);
    // Each result is rounded to its cell's decimals before the next line reads it: 1.26 + 2 is
    // kept as 3.3 in a one-decimal cell, and a following line doubling it gets 6.6, not 6.52.
    qv::ComputeFixedCells(compute.Lines, rows, dataColumns_, [&grid](int r, int c) {
        return grid.Decimals(static_cast<std::size_t>(r), static_cast<std::size_t>(c));
    });
    if (!ShowComputedValues(values)) return;
    // Nothing is written here; the flag is what makes leaving the result ask whether to save.
    SzTable->SetMyModify(true);
    ShowCurrentCell(SzTable->Col(), SzTable->Row());
}

void TCSBBJ::PRNClick() {
    if (shownTable_ == 0) return;
    const std::string& anal = qv::Context().AnalFolder;
    int read = 1;
    std::vector<qv::HeaderColumnItem> columns = qv::ReadHeaderItems<qv::HeaderColumnItem>(
        qv::EstimationFileName("CSBHBT", shownTable_), anal, qv::kHeaderColumnItemLength, kMostEstimationHeaderItems,
        &read);
    // Tested before the empty check, so that a header file that was refused is not also reported
    // as a missing header.
    if (qv::HeaderFileRefused(read)) return;  // said, naming the file
    if (columns.empty()) {
        qv::ShowCodedMessage(qv::kMsgNoHorizontalHeader, qv::kMessageError);
        return;
    }
    std::vector<qv::HeaderRowItem> rows = qv::ReadHeaderItems<qv::HeaderRowItem>(
        qv::EstimationFileName("CSBZBT", shownTable_), anal, qv::kHeaderRowItemLength, kMostEstimationHeaderItems,
        &read);
    if (qv::HeaderFileRefused(read)) return;  // said, naming the file
    if (rows.empty()) {
        qv::ShowCodedMessage(qv::kMsgNoVerticalHeader, qv::kMessageError);
        return;
    }
    // Only these local copies are changed; columnItems_ keeps the captions the grid was laid out
    // with.
    for (qv::HeaderColumnItem& item : columns) item.Caption = qv::PrintedHeaderCaption(item.Caption, false);
    for (qv::HeaderRowItem& item : rows) item.Caption = qv::PrintedHeaderCaption(item.Caption, true);
    const std::size_t width = static_cast<std::size_t>(dataColumns_);
    TPreForm::ValueRows values;
    try {
        values.assign(rows.size(), std::vector<double>(width, 0.0));
    } catch (const std::bad_alloc&) {
        qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError);
        return;
    }
    const std::vector<double> shown = ValueGrid().Values();
    // The flat list is split by width: with 3 columns, value 7 goes to row 2, column 1, counted
    // from 0. The bounds drop values beyond the header's rows, and rows without a value stay 0.
    for (std::size_t k = 0; width > 0 && k < shown.size() && k / width < values.size(); ++k) {
        values[k / width][k % width] = shown[k];
    }
    auto preview = qv::ui::NewForm<TPreForm>();
    preview->PrintTableFromMemory(table_, columns, true, anal + qv::EstimationFileName("CSBBDS", shownTable_), &values, rows);
}

void TCSBBJ::WriExcelClick() {
    if (shownTable_ == 0) return;
    const std::optional<std::string> path = qv::ui::WorkbookSaveDialog(qv::Context().TempFolder);
    if (!path) return;
    qv::XLSWrite writer;
    writer.FileName = *path;
    writer.SheetName = Gb("企业测算表");
    // A failed open gives no message here; control falls through to CloseFile, whose false result
    // brings the single error message.
    if (writer.OpenFile()) {
        std::string title;
        qv::ui::TryFromQString(Zbt->text(), title);
        writer.WriteString(1, 0, title);
        // The header: each item at its level's row, a group head sharing its column with the
        // item after it.
        int depth = 1;
        // The deepest header level sets how far the grid moves down: with depth 2, grid row 1
        // lands on sheet row 3, counted from 0.
        for (const qv::HeaderColumnItem& item : columnItems_) depth = std::max<int>(depth, item.Layer);
        int column = 0;
        for (const qv::HeaderColumnItem& item : columnItems_) {
            writer.WriteString(column, item.Layer, item.Caption);
            // A 'Z' item is a group head and takes no column of its own, so a head at column 2 has
            // its first sub-item below it in column 2 and the next in column 3.
            if (item.Attrib != 'Z') ++column;
        }
        const qv::TKvlDataGrid& grid = *SzTable;
        // Grid row 0 is skipped because the captions were already written from columnItems_.
        for (int r = 1; r < grid.RowCount(); ++r) {
            for (int c = 0; c < grid.ColCount(); ++c) {
                const std::string text = grid.GetCells(c, r);
                if (text.empty()) continue;
                // Numbers are taken from the cell's text, so the workbook gets them with the
                // decimals shown.
                if (const std::optional<double> number = qv::CellWholeNumber(text)) {
                    writer.WriteNumber(c, r + depth, *number);
                } else {
                    writer.WriteString(c, r + depth, text);
                }
            }
        }
    }
    if (!writer.CloseFile()) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "(%s)%s", path->c_str(), Gb("写文件错!").c_str());
    }
}

}  // namespace orvenda
