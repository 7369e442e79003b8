/*
 * Turns the compiled rule files of a batch run into decoded rule sets, and holds the helpers that
 * store computed values and word the operand lines. LoadAggRules gives one AggRuleSet per
 * requested table, in the order asked for, or false with an emptied list, so a caller is not left
 * with part of a run's rules. Operand lists stay plain text until a rule's line is first
 * formatted: OperandLine then has PrepareOperands compile them into the rule itself, which is why
 * the formatters take a rule they may change. BuildAggAuditDetail keeps nothing and compiles its
 * list at each call.
 */
#include "aggregation/tables/batch/AggBatchRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aggregation/core/context/NumberText.h"
#include "aggregation/core/evaluator/BdsQz.h"
#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "core/context/TaskContext.h"
#include "core/evaluator/FormulaResult.h"
#include "core/formula/RuleFile.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kAggOperandKind = 3;

// The extension is the last two characters of the year text and the table's letter: with the year
// text "2024", table 3 gives "<stem>.24C" and table 0 "<stem>.24@". A year text of fewer than two
// characters gives an empty name.
std::string RuleFileName(const char* stem, int table) {
    const std::string& year = Context().CurrentYearText;
    if (year.size() < 2) return {};
    const char letter = table <= 0 ? '@' : static_cast<char>('A' + table - 1);
    return std::string(stem) + "." + year.substr(year.size() - 2) + letter;
}

// Asks the formula check's question; the run ends whatever the answer.
void AskRuleFault(AggRuleKind kind, int table) {
    const std::string what = kind == AggRuleKind::Audit ? Gb("审核公式可能有错,请检查") : Gb("运算公式可能有错,请检查");
    if (table <= 0) {
        ShowPrompt(kPromptPlain, kMessageYesNo, "%s", (Gb("表间") + what).c_str());
        return;
    }
    char letterTable[16];
    std::snprintf(letterTable, sizeof letterTable, "%c%s", static_cast<char>('A' + table - 1), Gb("表").c_str());
    ShowPrompt(kPromptPlain, kMessageYesNo, "%s%s", letterTable, what.c_str());
}

void PrepareOperands(AggFormulaCompiler& compiler, AggAuditRule& rule) {
    if (rule.Prepared) return;
    // Set before compiling, so a list that stops at a compile error is not tried again for the
    // next unit; the operands compiled before the error stay in Items.
    rule.Prepared = true;
    std::size_t start = 0;
    const std::string& list = rule.Operands;
    while (start <= list.size()) {
        // Without a further ';' the piece runs to the end of the list, and start then lands one
        // past the size, which ends the loop. "A;B" is cut at starts 0 and 2, and start 4 stops
        // it; a ';' at the end leaves an empty piece, skipped below.
        const std::size_t end = std::min(list.find(';', start), list.size());
        std::string text = list.substr(start, end - start);
        start = end + 1;
        std::string blanks = text;
        if (NormaliseBlanks(blanks, kBlanksRemoveAll) == 0) continue;
        // The compiler works on a copy, so the operand's text stays as written for the report
        // line.
        std::string source = text;
        std::string compiled;
        compiler.ClearError();
        if (!CompileAggFormula(compiler, source, compiled, kAggOperandKind)) break;
        AggOperand operand;
        operand.Text = text;
        operand.Program.Decode(compiled, FormulaDialect::Aggregation);
        rule.Items.push_back(std::move(operand));
    }
}

// The body both formatters share: `evaluate` runs one operand's program over whatever records the
// caller bound to it and returns the kind of result.
template <typename Evaluate>
std::string OperandLine(AggFormulaCompiler& compiler, AggAuditRule& rule, Evaluate evaluate) {
    std::string blanks = rule.Operands;
    if (NormaliseBlanks(blanks, kBlanksRemoveAll) == 0) return "  " + rule.Text;
    PrepareOperands(compiler, rule);
    std::string line = "  ";
    for (const AggOperand& operand : rule.Items) {
        FormulaResult result;
        // Only numbers get into this line; an operand that gives a text is left out as well.
        if (evaluate(operand.Program, result) != kResultNumber) continue;
        line += operand.Text + "=" + AggReportNumber(result.Number) + "  ";
    }
    return line;
}

}  // namespace

bool LoadAggRules(AggRuleKind kind, const std::vector<int>& tables, std::vector<AggRuleSet>& out, bool ask,
                  bool* unread) {
    out.clear();
    const std::string folder = Context().ParaFolder;
    const bool audit = kind == AggRuleKind::Audit;
    for (const int table : tables) {
        AggRuleSet set;
        set.Table = table;
        const std::string compiled = RuleFileName(audit ? "HZBRLTJG" : "HZBCMPJG", table);
        const FormulaLineContent content = ReadFormulaLineFile(compiled, folder);
        // A rule file there that did not read, or was cut inside a line, is no table without
        // rules nor one of fewer.
        if (content.State == RuleFileState::Incomplete || !content.Ended) {
            ShowFileReadFault(folder + compiled);
            // The sets of the tables read before this one go too, so false comes with an empty
            // list.
            out.clear();
            if (unread != nullptr) *unread = true;
            return false;
        }
        if (content.State != RuleFileState::Read) {
            // The formulas' source, whose presence asks for the check: a look-up of it that
            // failed is said as what it is, not as formulas in error.
            const std::string source = folder + RuleFileName(audit ? "HZBRLT" : "HZBCMP", table);
            const files::PathLookup sourceLookup = files::LookUpPath(source);
            if (ask && content.State == RuleFileState::Missing && sourceLookup.Failed()) {
                ShowFileReadFault(source);
                out.clear();
                if (unread != nullptr) *unread = true;
                return false;
            }
            if (ask && (content.State != RuleFileState::Missing || sourceLookup.Found())) {
                // *unread is left as it was here, which lets the caller tell a run ended by the
                // question from one ended by a failed read.
                AskRuleFault(kind, table);
                out.clear();
                return false;
            }
            // A table without rules still gets its empty set: PrepareBatchTables pairs tables and
            // sets by index, so leaving one out would shift the rules of the tables after it.
            out.push_back(std::move(set));
            continue;
        }
        const std::vector<std::string>& lines = content.Lines;
        if (audit) {
            // A last rule cut short keeps an empty text or operand list.
            for (std::size_t r = 0; 3 * r < lines.size(); ++r) {
                AggAuditRule rule;
                const std::string& condition = lines[3 * r];
                rule.Condition.Decode(condition, FormulaDialect::Aggregation);
                rule.PeriodReference = sumbrant::BdsQz::HasPeriodReference(condition);
                rule.Text = 3 * r + 1 < lines.size() ? lines[3 * r + 1] : std::string();
                rule.Operands = 3 * r + 2 < lines.size() ? lines[3 * r + 2] : std::string();
                // One such rule is enough to mark the set; BatchTable::OpenFixed opens the
                // previous period's file only when this is set.
                set.PeriodReference = set.PeriodReference || rule.PeriodReference;
                set.Audit.push_back(std::move(rule));
            }
        } else {
            for (const std::string& line : lines) {
                AggComputeFormula formula;
                formula.Program.Decode(line, FormulaDialect::Aggregation);
                formula.PeriodReference = sumbrant::BdsQz::HasPeriodReference(line);
                set.PeriodReference = set.PeriodReference || formula.PeriodReference;
                set.Compute.push_back(std::move(formula));
            }
        }
        out.push_back(std::move(set));
    }
    return true;
}

std::string AggTableTitle(const TableParamRecord& record) {
    std::string title;
    ExpandTitleMacros(record.Subtitle.empty() ? record.MainTitle : record.Subtitle, title, Context().CurrentYearText,
                      Context().CurrentPeriod);
    return title;
}

double RoundAggValue(double value, int decimals) {
    // The powers a double holds exactly, as pow gives them, without a call a cell.
    static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Decimals outside 0 to 22 go to pow, so the table is not read out of its bounds.
    const double scale = decimals >= 0 && decimals <= 22 ? kExact[decimals] : std::pow(10.0, decimals);
    // The extra 0.0001 lifts halves that binary fractions put slightly too low: 1.005 x 100 comes
    // out just under 100.5, and adding 0.5001 still gives a floor of 101, so 1.01. Negative halves
    // go up: -2.5 at 0 decimals becomes floor(-1.9999) = -2.
    return std::floor(value * scale + 0.5001) / scale;
}

void StoreAggResult(std::span<double> values, std::span<const std::int8_t> decimals, const FormulaResult& result) {
    if (result.Target < 0 || static_cast<std::size_t>(result.Target) >= values.size()) return;
    const std::size_t at = static_cast<std::size_t>(result.Target);
    // The kind of the result is not looked at here, so a caller must first make sure it is
    // kResultNumber, as ComputeAhead does.
    values[at] = RoundAggValue(result.Number, at < decimals.size() ? decimals[at] : 0);
}

std::string AggReportNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4lf", value);
    std::string number = text;
    TrimTrailingZeros(number);
    return number;
}

std::string FormatAuditOperands(AggFormulaCompiler& compiler, sumbrant::BdsQz& evaluator, AggAuditRule& rule,
                                std::span<const double> record) {
    // The lambda holds references to the evaluator and the record, which is enough because
    // OperandLine calls it only before returning.
    return OperandLine(compiler, rule, [&](const FormulaProgram& program, FormulaResult& result) {
        return evaluator.EvaluateAggFormula(program, record, result, kAggComputeMode);
    });
}

std::string FormatInterTableOperands(AggFormulaCompiler& compiler, sumbrant::BdsQz& evaluator, AggAuditRule& rule,
                                     std::span<const std::span<const double>> tables) {
    return OperandLine(compiler, rule, [&](const FormulaProgram& program, FormulaResult& result) {
        return evaluator.EvaluateAggInterTableFormula(program, tables, result, kAggComputeMode);
    });
}

std::string BuildAggAuditDetail(AggFormulaCompiler& compiler, sumbrant::BdsQz& evaluator, std::string_view list,
                                std::span<const double> values) {
    // A display line holds at most this many characters.
    constexpr std::size_t kDetailWidth = 54;
    std::string out;
    // Counts from 1 at the start of a line and grows by each item's length plus 3, so a line
    // breaks a little before its characters alone would fill it.
    std::size_t position = 1;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        const std::string item(list.substr(start, end - start));
        start = end + 1;
        if (item.empty()) continue;
        std::string source = item;
        std::string compiled;
        // One expression that does not compile discards the items already built, unlike
        // PrepareOperands, which keeps them.
        if (CompileAggFormula(compiler, source, compiled, kAggOperandKind) != 1) return {};
        FormulaResult result;
        const int kind = evaluator.EvaluateAggFormula(compiled, values, result, kAggComputeMode);
        std::string shown;
        if (kind == kResultText) {
            shown = " " + item + "=" + std::string(result.TextView());
        } else if (kind == kResultNumber) {
            shown = " " + item + "=" + AggReportNumber(result.Number);
        }
        if (shown.empty()) continue;
        // With items of 20 characters, position goes 1, 24, 47; the third would reach 70, past 54,
        // and starts a new line. The test for position > 1 keeps an overlong first item from being
        // preceded by an empty line.
        if (position + shown.size() + 3 > kDetailWidth && position > 1) {
            out += '\n';
            position = 1;
        }
        out += shown;
        position += shown.size() + 3;
    }
    return out;
}

}  // namespace qv
