/*
 * Lays out, loads and prints the grid of a table whose rows vary by unit while its columns come
 * from a header file. PrepareGrid has to succeed before LoadUnitFile, because it sets the fixed
 * row and column counts that loading uses to place the first record. Loading opens the unit's data
 * in work_, and printing does nothing unless that is open. Printing goes through a temporary copy
 * in the data folder, not the unit's own file.
 */
#include "aggregation/tables/floatform/THZFBJ.h"

#include <algorithm>
#include <cstdio>

#include <QtGui/QFontMetrics>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/headers/AggColumnLayout.h"
#include "aggregation/core/headers/AggHeaderItems.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/FloatingPrintFields.h"
#include "core/messages/CodedMessage.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

namespace {

void HzfbjStop(const char* utf8) { ShowPrompt(kPromptPlain, kMessageError, "%s", Gb(utf8).c_str()); }

}  // namespace

THZFBJ::THZFBJ(QWidget* parent) : THZCBJ('F', parent) {}

bool THZFBJ::PrepareGrid() {
    SzTable->SetMyModify(false);
    ShowTitles(record_.MoneyUnit);
    charWidth_ = QFontMetrics(SzTable->font()).horizontalAdvance('A') + 1;
    // The columns as the fixed-table editor lays them out, with the multi-level heading.
    const std::string header = AggColumnHeaderName(kAggTableKind, table_, 'F');
    // A column count of zero or less in the table record is raised to 1 before layout.
    const AggColumnLayout layout = LayOutAggColumns(header, Context().ParaFolder, std::max<int>(record_.Columns, 1),
                                                    record_.Structure, charWidth_, SzTable->viewport()->width());
    if (layout.Result == AggColumnLayout::Outcome::Unread) {
        SayNoHeader(HeaderRead::Unread, header, "没有横表头");
        return false;
    }
    if (layout.Result != AggColumnLayout::Outcome::Laid) {
        HzfbjStop(layout.Result == AggColumnLayout::Outcome::NoHeader ? "没有横表头" : "横表头错");
        return false;
    }
    columnHeader_ = layout.Columns;
    rowNumbers_ = layout.RowNumbers;
    fixedCols_ = layout.FixedColumns;
    // A number row adds a second heading row, so the first record sits at grid row 2 instead of 1.
    fixedRows_ = layout.NumberRow ? 2 : 1;
    // The fixed counts drop to zero first, so those of an earlier layout cannot clash with the new
    // sizes; they are set again only once the grid has its new dimensions.
    SzTable->SetFixedRows(0);
    SzTable->SetFixedCols(0);
    for (int r = 0; r < SzTable->RowCount(); ++r) {
        for (int c = 0; c < SzTable->ColCount(); ++c) SzTable->SetCells(c, r, "");
    }
    SzTable->SetColCount(layout.GridColumns);
    // One row is kept below the heading even before any unit is loaded.
    SzTable->SetRowCount(fixedRows_ + 1);
    SzTable->SetFixedCols(fixedCols_);
    SzTable->SetFixedRows(fixedRows_);
    SzTable->SetAlignCol(0, myLeft);
    SzTable->SetEditCol(0, false);
    if (rowNumbers_) {
        SzTable->SetAlignCol(1, myCenter);
        SzTable->SetEditCol(1, false);
    }
    ShowAggColumnLayout(*SzTable, layout);
    decimals_.assign(layout.ColumnDecimals.begin(), layout.ColumnDecimals.end());
    return true;
}

bool THZFBJ::LoadUnitFile() {
    // Closing first means a load that stops at the header leaves no earlier unit's data open to
    // print.
    work_.Close();
    notLoaded_ = nullptr;
    const std::string header = AggRowHeaderName(kAggTableKind, table_, 'F');
    std::vector<HeaderRowItem> rows;
    const HeaderRead read = ReadAggHeaderItems(header, Context().ParaFolder, rows);
    // A unit shown without its file keeps nothing of the unit before on the grid.
    const auto showNothing = [this] {
        SzTable->SetRowCount(fixedRows_ + 1);
        for (int c = 0; c < SzTable->ColCount(); ++c) SzTable->SetCells(c, fixedRows_, "");
    };
    if (rows.empty()) {
        // The message is kept as a callable that can be repeated later, so it captures its values
        // by copy rather than referring to locals.
        notLoaded_ = [read, header] { SayNoHeader(read, header, "没有纵表头"); };
        notLoaded_();
        showNothing();
        return false;
    }
    // The load is attempted only if NoteUnitFile succeeds; either failure blanks the grid.
    if (!NoteUnitFile() || !Loaded(work_.LoadF(UnitFileName(), std::max<int>(record_.Columns, 1), rows))) {
        showNothing();
        return false;
    }
    // With one heading row, 4 records give 5 grid rows, and 0 records still give 2.
    SzTable->SetRowCount(fixedRows_ + std::max(1, work_.Count()));
    SetModified(false);
    SzTable->SetTopRow(fixedRows_);
    // Set before ShowWindow so the display starts from the first record, not from the previous
    // unit's scroll position.
    windowStart_ = fixedRows_;
    SzTable->FocusCell(fixedCols_, fixedRows_, true);
    ShowWindow();
    return true;
}

void THZFBJ::PRNClick() {
    if (!work_.IsOpen()) return;
    const std::string header = AggColumnHeaderName(kAggTableKind, table_, 'F');
    std::vector<HeaderColumnItem> columns;
    const HeaderRead read = ReadAggHeaderItems(header, Context().ParaFolder, columns);
    if (columns.empty()) {
        SayNoHeader(read, header, "没有横表头");
        return;
    }
    const std::vector<FieldDescriptor> fields = FloatingPrintFields(columns);
    const std::string copyName = std::string(files::kPrintCopyName);
    // A failed save ends the print before any form is created.
    if (!SaveToFile(copyName)) return;
    const TableParamRecord copy = PrintedRecord();
    {
        // The form lives in its own block, so it is destroyed before the copy it prints from is
        // removed.
        auto form = ui::NewForm<TPreForm>();
        form->SetLabelFields(FloatingLabelFields(columns));
        form->PrintTableFromFile(copy, columns, {}, fields, Context().DataFolder + copyName,
                                 Context().ParaFolder + FootTextFileName(DefinitionPageKind::AggregationTable, table_), true);
    }
    (void)files::RemoveFile(Context().DataFolder + copyName);
}

QV_REGISTER_FORM(THZFBJ)

}  // namespace qv::sumbrant
