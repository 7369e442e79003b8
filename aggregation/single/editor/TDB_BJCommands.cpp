// The single-table editor's commands on the values on screen: audit, compute, extraction, the
// row/column command, the grid menu's block paste, and printing. None writes the result; lines
// that could not be run and sources that could not be read are named after the run, so that a
// passed-over formula is never taken for one that held.

#include <algorithm>
#include <cstdio>
#include <optional>

#include <QtWidgets/QComboBox>

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/core/rowcol/THLYS.h"
#include "aggregation/single/SingleFormulaCompiler.h"
#include "aggregation/single/SingleFormulaFile.h"
#include "aggregation/single/SingleFormulaRun.h"
#include "core/picklists/SingleTableFiles.h"
#include "aggregation/single/editor/TDB_BJ.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/files/WorkNames.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace dbbj_commands_detail {

// The most lines one message names.
constexpr std::size_t kMostNamed = 12;

// A formula file's lines that are formulas (comment lines "//" are kept in the file only). A
// file that is there but did not read, or was cut short, is said, naming it, and gives no lines:
// it is no file without formulas, and a cut formula is none to name as not run.
std::vector<std::string> FormulaLines(SingleFile file, int table) {
    const std::string name = SingleFileName(file, table);
    bool ended = true;
    // The read can fall short in two ways: no value at all, or ended turned false. Both give an
    // empty list here, which stops the calling command before it runs anything.
    std::optional<std::vector<std::string>> read = ReadSingleFormulas(name, Context().SingFolder, &ended);
    if (!read || !ended) {
        ShowFileReadFault(Context().SingFolder + name);
        return {};
    }
    std::vector<std::string> lines = std::move(*read);
    // Blanks are removed from a copy, so an indented "//" line is recognised as a comment while
    // the lines kept stay as written for the compiler and the messages.
    std::erase_if(lines, [](const std::string& line) {
        std::string bare = line;
        NormaliseBlanks(bare, kBlanksRemoveAll);
        return bare.empty() || bare.starts_with("//");
    });
    return lines;
}

// The pointers reach straight into values, and formulas write their results through them. They
// hold only while values stays alive and no row is resized.
std::vector<double*> RowPointers(std::vector<std::vector<double>>& values) {
    std::vector<double*> rows;
    for (std::vector<double>& row : values) rows.push_back(row.data());
    return rows;
}


}  // namespace dbbj_commands_detail


// Gives values[record][field]. Fields that are not double keep their place with 0.0, so that a
// field's index is also its index in the row.
std::vector<std::vector<double>> TDB_BJ::NumberRows(const std::vector<int>& rows) const {
    const TKvlAutoStringGrid& grid = ShownGrid();
    std::vector<std::vector<double>> values(rows.size(), std::vector<double>(layout_.Fields.size(), 0.0));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t f = 0; f < layout_.Fields.size() && f < fieldColumn_.size(); ++f) {
            if (layout_.Fields[f].Type != kFieldDouble) continue;
            std::string cell = grid.GetCells(fieldColumn_[f], rows[i]);
            NormaliseBlanks(cell, kBlanksRemoveAll);
            // strtod gives 0 for an empty cell, so a blank computes as zero; "12.50" gives 12.5.
            values[i][f] = std::strtod(cell.c_str(), nullptr);
        }
    }
    return values;
}

void TDB_BJ::ShowNumberRows(const std::vector<int>& rows, const std::vector<std::vector<double>>& values) {
    TKvlAutoStringGrid& grid = ShownGrid();
    bool changed = false;
    for (std::size_t i = 0; i < rows.size() && i < values.size(); ++i) {
        for (std::size_t f = 0; f < layout_.Fields.size() && f < fieldColumn_.size(); ++f) {
            if (layout_.Fields[f].Type != kFieldDouble) continue;
            // Values are compared as the cell would show them, so a difference too small for the
            // cell's decimals is no change.
            const std::string text = FixedTableCellText(values[i][f], Decimals(f, i));
            if (grid.GetCells(fieldColumn_[f], rows[i]) == text) continue;
            grid.SetCells(fieldColumn_[f], rows[i], text);
            changed = true;
        }
    }
    // A command that left every cell as it was leaves the result unchanged: closing asks nothing.
    if (changed) grid.SetMyModify(true);
    ShowCurrentCell(grid.Col(), grid.Row());
}

// Up to twelve lines are named: fifteen give the first twelve and a line of dots, exactly twelve
// give no dots.
void TDB_BJ::NameUnrunLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::string text = Gb("下列公式没有执行或数据来源不能读取:");
    for (std::size_t i = 0; i < lines.size() && i < dbbj_commands_detail::kMostNamed; ++i) text += "\n  " + lines[i];
    if (lines.size() > dbbj_commands_detail::kMostNamed) text += "\n  ...";
    ShowPrompt(kPromptPlain, kMessageInformation, "%s", text.c_str());
}

// Runs the rules in order and stops at the first that does not hold. No value goes back to the
// grid, so an audit does not mark the result as modified.
void TDB_BJ::RLTClick() {
    // Cleared before the early returns, so CommandRan cannot report an earlier run.
    commandRan_ = false;
    if (layout_.Floating) return;
    const std::vector<std::string> lines = dbbj_commands_detail::FormulaLines(SingleFile::Audit, table_);
    if (lines.empty()) return;
    commandRan_ = true;
    const std::vector<int> rows = RecordRows(false);
    std::vector<std::string> unrun;
    for (const std::string& line : lines) {
        // Taken afresh from the grid for each rule, so whatever one rule writes through the
        // pointers cannot reach the next.
        std::vector<std::vector<double>> values = NumberRows(rows);
        std::vector<double*> pointers = dbbj_commands_detail::RowPointers(values);
        THLYS thlys;
        std::string command = line;
        std::string prepared;
        if (PrepareAggRowColOperation(thlys, command, prepared, static_cast<int>(layout_.Fields.size()),
                                      static_cast<int>(rows.size()), 1) != 1) {
            unrun.push_back(line);
            continue;
        }
        // Below zero the rule could not be carried out, zero means it held, and a positive number
        // is where it failed. For a row rule that is the column, so 3 is shown as 第(3)栏; for a
        // column rule it is the row.
        const int failed = ExecuteAggRowColOperation(thlys, pointers, columnDecimals_, rowDecimals_);
        if (failed < 0) {
            unrun.push_back(line);
            continue;
        }
        if (failed == 0) continue;
        // The rule as the user wrote it; its compiled form means nothing to them.
        const std::string& rule = thlys.RuleText();
        if (thlys.Operation() == kRowColRow) {
            ShowPrompt(kPromptPlain, kMessageError, Gb("%s 第(%d)栏不满足").c_str(), rule.c_str(), failed);
        } else if (thlys.Operation() == kRowColColumn) {
            ShowPrompt(kPromptPlain, kMessageError, Gb("%s 第(%d)行不满足").c_str(), rule.c_str(), failed);
        } else {
            ShowPrompt(kPromptPlain, kMessageError, Gb("%s 不满足").c_str(), rule.c_str());
        }
        // Rules passed over before the failing one are still named; those after it have not been
        // tried.
        NameUnrunLines(unrun);
        ShownGrid().setFocus();
        return;
    }
    NameUnrunLines(unrun);
    ShownGrid().setFocus();
}

// All formulas work on one copy of the values, so a later line sees what earlier lines computed
// and the order of the file matters. The grid is written once, at the end.
void TDB_BJ::CMPClick() {
    commandRan_ = false;
    if (layout_.Floating) return;
    const std::vector<std::string> lines = dbbj_commands_detail::FormulaLines(SingleFile::Compute, table_);
    if (lines.empty()) return;
    commandRan_ = true;
    const std::vector<int> rows = RecordRows(false);
    std::vector<std::vector<double>> values = NumberRows(rows);
    std::vector<double*> pointers = dbbj_commands_detail::RowPointers(values);
    std::vector<std::string> unrun;
    for (const std::string& line : lines) {
        THLYS thlys;
        std::string command = line;
        std::string prepared;
        // The execution is tried only if the preparation gave 1. A failing line is noted and the
        // rest still run.
        if (PrepareAggRowColOperation(thlys, command, prepared, static_cast<int>(layout_.Fields.size()),
                                      static_cast<int>(rows.size()), 2) != 1 ||
            ExecuteAggRowColOperation(thlys, pointers, columnDecimals_, rowDecimals_) < 0) {
            unrun.push_back(line);
        }
    }
    ShowNumberRows(rows, values);
    NameUnrunLines(unrun);
}

// Follows the pattern of CMPClick, but each line is compiled first and can name operands that have
// to be read from elsewhere.
void TDB_BJ::GETClick() {
    commandRan_ = false;
    if (layout_.Floating) return;
    const std::vector<std::string> lines = dbbj_commands_detail::FormulaLines(SingleFile::Extraction, table_);
    if (lines.empty()) return;
    commandRan_ = true;
    const std::vector<int> rows = RecordRows(false);
    std::vector<std::vector<double>> values = NumberRows(rows);
    std::vector<double*> pointers = dbbj_commands_detail::RowPointers(values);
    SingleFormulaCompiler cx;
    ResetSingleFormulaCompiler(cx);
    std::vector<std::string> unrun;
    // One object serves the whole run, so what it holds carries over from one formula to the next.
    SingleFormulaSources sources;
    for (const std::string& line : lines) {
        std::string source = line;
        std::string compiled;
        if (CompileSingleFormula(cx, source, compiled) != 1) {
            unrun.push_back(line);
            continue;
        }
        const SingleFormulaOutcome outcome = ApplySingleFormula(compiled, pointers, static_cast<int>(layout_.Fields.size()),
                                                                static_cast<int>(rows.size()), sources);
        // A formula can be usable and still have operands that did not read. Each such operand
        // adds its own line, so a usable formula with two of them is named twice.
        if (!outcome.Usable) unrun.push_back(line);
        for (const SingleUnreadOperand& operand : outcome.Unread) {
            unrun.push_back(line + "  " + SingleOperandFaultText(operand));
        }
    }
    ShowNumberRows(rows, values);
    NameUnrunLines(unrun);
}

// Also works on a floating table, unlike the three formula commands. A command that fails returns
// before ShowNumberRows, so values already altered in the local copy do not reach the grid.
void TDB_BJ::HLYSClick() {
    SingleFormulaCompiler cx;
    ResetSingleFormulaCompiler(cx);
    std::string command = FixedTableGrid::AskRowColCommand();
    std::string bare = command;
    NormaliseBlanks(bare, kBlanksRemoveAll);
    if (bare.empty()) return;
    const std::vector<int> rows = RecordRows(false);
    const int columns = static_cast<int>(layout_.Fields.size());
    std::vector<std::vector<double>> values = NumberRows(rows);
    std::vector<double*> pointers = dbbj_commands_detail::RowPointers(values);
    // toupper is undefined for most negative char values, which the bytes of Chinese text can be,
    // hence the cast through unsigned char.
    const char head = static_cast<char>(std::toupper(static_cast<unsigned char>(bare[0])));
    std::vector<std::string> unrun;
    // A command starting with T or t goes through the formula compiler; anything else is taken as
    // a row or column operation.
    if (head == 'T') {
        std::string compiled;
        SingleFormulaOutcome outcome;
        if (CompileSingleFormula(cx, bare, compiled) != 1 ||
            !(outcome = ApplySingleFormula(compiled, pointers, columns, static_cast<int>(rows.size()))).Usable) {
            ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("命令错").c_str());
            return;
        }
        for (const SingleUnreadOperand& operand : outcome.Unread) {
            unrun.push_back(command + "  " + SingleOperandFaultText(operand));
        }
    } else {
        THLYS thlys;
        std::string prepared;
        const std::vector<std::int8_t> noRowDecimals;
        // rowDecimals_ belongs to a fixed table's value rows; a floating table passes an empty
        // list and has only columnDecimals_.
        if (PrepareAggRowColOperation(thlys, bare, prepared, columns, static_cast<int>(rows.size()), 2) != 1 ||
            ExecuteAggRowColOperation(thlys, pointers, columnDecimals_,
                                      layout_.Floating ? std::span<const std::int8_t>() : std::span<const std::int8_t>(rowDecimals_)) < 0) {
            ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("命令错").c_str());
            return;
        }
    }
    ShowNumberRows(rows, values);
    NameUnrunLines(unrun);
}

void TDB_BJ::SzTableMenuClick(int value, int, int, bool&) {
    if (value == mvHLYS) {
        HLYSClick();
        return;
    }
    // ValueGrid covers SzTable only, so a floating table is turned away, as is a table without
    // field columns, which has nowhere to paste to.
    if (value != mvPaste || layout_.Floating || fieldColumn_.empty()) return;
    if (ValueGrid().PasteBlock()) SzTable->SetMyModify(true);
    ShowCurrentCell(SzTable->Col(), SzTable->Row());
}

// Prints what is on screen, saved or not: the values go into a work file that the preview reads,
// and the result file is not written. The headers are read first, so one that fails ends the
// command before the work file exists.
void TDB_BJ::PRNClick() {
    const std::string& sing = Context().SingFolder;
    // A header that did not read is named: never a table without one, nor one printed short.
    const std::string columnHeader = SingleFileName(SingleFile::HorizontalHeader, table_);
    std::vector<HeaderColumnItem> columns;
    if (ReadHeaderColumnItems(columnHeader, sing, columns) == HeaderRead::Unread) {
        ShowFileReadFault(sing + columnHeader);
        return;
    }
    if (columns.empty()) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("没有横表头").c_str());
        return;
    }
    for (HeaderColumnItem& item : columns) {
        if (layout_.Floating && item.Attrib == 'L') item.Attrib = 'V';
        item.Caption = PrintedHeaderCaption(item.Caption, false);
    }
    std::vector<HeaderRowItem> rows;
    if (!layout_.Floating) {
        const std::string rowHeader = SingleFileName(SingleFile::VerticalHeader, table_);
        if (ReadHeaderRowItems(rowHeader, sing, rows) == HeaderRead::Unread) {
            ShowFileReadFault(sing + rowHeader);
            return;
        }
        if (rows.empty()) {
            ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("没有纵表头").c_str());
            return;
        }
        for (HeaderRowItem& item : rows) item.Caption = PrintedHeaderCaption(item.Caption, true);
    }
    const std::string printImage = std::string(files::kPrintCopyName);
    // Asks nothing. Anything but 0 means the copy was not written, which SaveGridToFile has
    // already said.
    if (SaveGridToFile(printImage, false) != 0) return;
    {
        // The inner block ends the preview's life before its file is removed.
        auto preview = ui::NewForm<TPreForm>();
        preview->PrintTableFromFile(record_, columns, rows, layout_.Fields, sing + printImage,
                                    sing + SingleFileName(SingleFile::FootText, table_), true);
    }
    (void)files::RemoveFile(sing + printImage);
}

}  // namespace qv::sumbrant
