// The fixed-table editor's commands beyond typing and saving: audit, compute and print on the
// values on screen, and the grid menu's block paste and row/column command. None writes the
// value file.

#include <algorithm>
#include <cstdio>
#include <new>

#include <QtWidgets/QComboBox>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/evaluator/BdsQz.h"
#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/tables/HZ_GS.h"
#include "aggregation/tables/batch/AggBatchRules.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "aggregation/tables/editor/THZBBJ.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/formula/RuleFile.h"
#include "core/layout/FieldValue.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableDirectoryRecords.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {

// Runs the shown table's compiled formulas over the figures on screen, and prints those figures
// under the table's headers. RLTClick and CMPClick share one path: read the compiled file, let
// PreparePreviousPeriod settle once whether last period's data is needed and readable, then hand
// the lines to the evaluator one by one. Unread stops the command, while Without lets it go on
// past the lines that refer to another period. In period 1, or when no line has such a reference,
// last period's file is not opened. commandRan_ is cleared on entry to both and set when a run
// completes or the user stops an audit.
THZBBJ::PreviousPeriod THZBBJ::PreparePreviousPeriod(BdsQz& evaluator, const std::vector<std::string>& compiled) const {
    if (Context().CurrentPeriod <= 1) return PreviousPeriod::Ready;
    const bool reads = std::any_of(compiled.begin(), compiled.end(),
                                   [](const std::string& line) { return BdsQz::HasPeriodReference(line); });
    if (!reads) return PreviousPeriod::Ready;
    const int unit = PreviousPeriodUnit();
    if (unit > 0 && evaluator.OpenAggPreviousPeriod(ShownTable()) > 0) {
        (void)evaluator.ReadAggPreviousPeriodRecord(unit);  // not loaded is told below
    }
    // A previous period that did not read is no previous period without this unit.
    if (!evaluator.PreviousUnread().empty()) {
        DataFileFault{evaluator.PreviousUnread(), evaluator.PreviousDamaged()}.Show();
        return PreviousPeriod::Unread;
    }
    return evaluator.Loaded() ? PreviousPeriod::Ready : PreviousPeriod::Without;
}

void THZBBJ::BuildAuditDetail(AggFormulaCompiler& compiler, BdsQz& evaluator, std::string& out,
                              std::span<const double> values, std::string_view list) {
    out = BuildAggAuditDetail(compiler, evaluator, list, values);
}

void THZBBJ::RLTClick() {
    commandRan_ = false;
    const int table = ShownTable();
    if (table == 0) return;
    const RuleFileContent rules =
        ReadRuleFile(HZ_GS::CompiledFileName(HZ_GS::kAuditKind, table), Context().ParaFolder);
    // No compiled audit file means nothing to check, so the click ends without a word and
    // commandRan_ stays false. CMPClick does tell the user in the same case.
    if (rules.State == RuleFileState::Missing) return;
    // Rules that did not read, or were cut short, must not pass the table as right.
    if (rules.State != RuleFileState::Read || !rules.Ended) {
        ShowFileReadFault(Context().ParaFolder + HZ_GS::CompiledFileName(HZ_GS::kAuditKind, table));
        return;
    }
    AggFormulaCompiler compiler;
    ResetAggFormulaCompiler(compiler);
    // The sizes give the failing formulas' detail: without them every detail would show empty.
    if (TableDirectoryRecords refused; LoadAggTableSizes(compiler, table, true, &refused) != 1) {
        // The general read fault is the fallback for when SayTableDirectoryRefused returns false.
        if (!SayTableDirectoryRefused(refused)) {
            ShowFileReadFault(Context().ParaFolder + std::string(kAggregationTableDirectory));
        }
        return;
    }
    BdsQz evaluator;
    const std::vector<double> values = ValueGrid().Values();
    std::vector<std::string> conditions;
    // Part 0 of a rule is its condition, part 1 the message and part 2 the list of cells to show.
    // Only conditions are evaluated, so only they are searched for period references.
    for (const FormulaParts& rule : rules.Rules) conditions.push_back(rule[0]);
    const PreviousPeriod previous = PreparePreviousPeriod(evaluator, conditions);
    if (previous == PreviousPeriod::Unread) {
        SzTable->setFocus();
        return;
    }
    const bool withoutPrevious = previous == PreviousPeriod::Without;
    int passedOver = 0;
    for (const FormulaParts& rule : rules.Rules) {
        if (withoutPrevious && BdsQz::HasPeriodReference(rule[0])) {
            ++passedOver;
            continue;
        }
        FormulaResult result;
        // A rule is reported only when its condition comes out as the integer 0. A nonzero
        // integer, or a result of another kind, moves on to the next rule.
        if (evaluator.EvaluateAggFormula(rule[0], values, result, kLogicalMode) != kResultInteger || result.Integer != 0) {
            continue;
        }
        std::string shown;
        BuildAuditDetail(compiler, evaluator, shown, values, rule[2]);
        // The rule's text goes in as an argument and not as the format, so a percent sign in it
        // prints as it stands. The message is padded to 54 characters but not cut when longer.
        const int answer = ShowPrompt(kPromptPlain, kMessageYesNo, "%-54s\n%s\n%s", rule[1].c_str(), shown.c_str(),
                                      Gb("是否继续").c_str());
        // Any answer but Yes ends the audit at this rule. It still counts as run, but the notice
        // about passed-over formulas is not reached.
        if (answer != 'Y') {
            commandRan_ = true;
            SzTable->setFocus();
            return;
        }
    }
    // Formulas that were not run must not pass for formulas that held.
    if (passedOver > 0) {
        ShowPrompt(kPromptPlain, kMessageInformation, Gb("(%c)表有%d条审核公式没有上期数据,未审核").c_str(),
                   AggTableLetter(table), passedOver);
    }
    commandRan_ = true;
    SzTable->setFocus();
}

void THZBBJ::CMPClick() {
    commandRan_ = false;
    const int table = ShownTable();
    if (table == 0) return;
    if (ShowPrompt(kPromptPlain, kMessageYesNo, "%s", Gb("是否运算?").c_str()) != 'Y') return;
    const FormulaLineContent lines =
        ReadFormulaLineFile(HZ_GS::CompiledFileName(HZ_GS::kComputeKind, table), Context().ParaFolder);
    if (lines.State == RuleFileState::Missing) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("没有运算公式").c_str());
        return;
    }
    if (lines.State != RuleFileState::Read || !lines.Ended) {
        ShowFileReadFault(Context().ParaFolder + HZ_GS::CompiledFileName(HZ_GS::kComputeKind, table));
        return;
    }
    const FixedTableGrid grid = ValueGrid();
    // One slot per cell, row by row: 3 rows by 2 columns give 6. The size comes from the table
    // record and the figures from the grid, so the copy below takes the smaller count and leaves
    // the remaining slots at zero.
    std::vector<double> values(static_cast<std::size_t>(std::max(table_.Rows * table_.Columns, 0)), 0.0);
    {
        const std::vector<double> shown = grid.Values();
        std::copy_n(shown.begin(), std::min(shown.size(), values.size()), values.begin());
    }
    BdsQz evaluator;
    const PreviousPeriod previous = PreparePreviousPeriod(evaluator, lines.Lines);
    if (previous == PreviousPeriod::Unread) return;
    const bool withoutPrevious = previous == PreviousPeriod::Without;
    // At least 1, so that the division and remainder below stay defined for a table without
    // columns.
    const int columns = std::max<int>(table_.Columns, 1);
    for (const std::string& line : lines.Lines) {
        // The target cell of a skipped line keeps the figure it shows; unlike the audit, no count
        // is kept.
        if (withoutPrevious && BdsQz::HasPeriodReference(line)) continue;
        FormulaResult result;
        if (evaluator.EvaluateAggFormula(line, values, result, 1) != kResultNumber) continue;
        if (result.Target < 0 || static_cast<std::size_t>(result.Target) >= values.size()) continue;
        // Target counts cells from 0 along the rows: with 2 columns, target 5 is row 2, column 1,
        // the last cell of a 3 by 2 table.
        const int row = result.Target / columns;
        const int column = result.Target % columns;
        // The result goes back into the vector the evaluator reads, so later lines work on earlier
        // results as rounded here. The order of the lines therefore matters. A negative decimal
        // count rounds to whole numbers.
        values[static_cast<std::size_t>(result.Target)] =
            RoundToDecimals(result.Number, std::max(grid.Decimals(static_cast<std::size_t>(row), static_cast<std::size_t>(column)), 0));
    }
    if (!ShowComputedValues(values)) return;
    // Computing changes only the screen. Without this mark a save would take the grid as unchanged
    // and not write the new figures.
    SzTable->SetMyModify(true);
    commandRan_ = true;
    ShowCurrentCell(SzTable->Col(), SzTable->Row());
}

void THZBBJ::PRNClick() {
    const int table = ShownTable();
    if (table == 0) return;
    // A header that did not read whole is named: printed, it would lose rows or columns, and it
    // is no missing header either.
    const std::string columnHeader = AggColumnHeaderName(kAggTableKind, table, 'X');
    bool whole = true;
    std::vector<HeaderColumnItem> columns = ReadHeaderColumnItems(columnHeader, Context().ParaFolder, &whole);
    if (!whole) {
        ShowFileReadFault(Context().ParaFolder + columnHeader);
        return;
    }
    if (columns.empty()) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("没有横表头").c_str());
        return;
    }
    const std::string rowHeader = AggRowHeaderName(kAggTableKind, table, 'X');
    std::vector<HeaderRowItem> rows = ReadHeaderRowItems(rowHeader, Context().ParaFolder, &whole);
    if (!whole) {
        ShowFileReadFault(Context().ParaFolder + rowHeader);
        return;
    }
    if (rows.empty()) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("没有纵表头").c_str());
        return;
    }
    for (HeaderColumnItem& item : columns) item.Caption = PrintedHeaderCaption(item.Caption, false);
    for (HeaderRowItem& item : rows) item.Caption = PrintedHeaderCaption(item.Caption, true);
    // The last two digits of the year go into the foot file's name: "2004" gives "04", followed by
    // the table's letter. A text shorter than two characters gives "00".
    const std::string year = Context().CurrentYearText.size() >= 2
                                 ? Context().CurrentYearText.substr(Context().CurrentYearText.size() - 2)
                                 : std::string("00");
    const std::string foot = Context().ParaFolder + "HZBBDS." + year + AggTableLetter(table);
    // One value row per data row, as the grid shows them.
    TablePreviewForm::ValueRows values = ScreenValueRows();
    // A copy, so the unit name set for this printout does not stay in the editor's own record.
    TableParamRecord record = table_;
    // The outside-data editor disables the unit list and empties units_, so its printout keeps the
    // compiling unit of the table record.
    if (DWList->isEnabled() && shownUnit_ >= 0 && shownUnit_ < static_cast<int>(units_.size())) {
        const std::string& name = units_[static_cast<std::size_t>(shownUnit_)].Name;
        // A bracketed remark replaces the whole name: "二厂[第二分厂]" prints as "第二分厂". Without a
        // closing bracket the rest of the name is taken, and empty brackets leave the record's
        // compiling unit in place.
        const std::size_t open = name.find('[');
        if (open == std::string::npos) {
            record.CompilingUnit = name;
        } else {
            const std::size_t close = name.find(']', open + 1);
            const std::string inside = name.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
            if (!inside.empty()) record.CompilingUnit = inside;
        }
    }
    auto preview = ui::NewForm<TPreForm>();
    preview->PrintTableFromMemory(record, columns, rows, &values, foot, true);
}

}  // namespace qv::sumbrant
