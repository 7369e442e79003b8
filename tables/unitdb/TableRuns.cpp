/*
 * Audits or computes one table on values held in memory. Both runs load that table's rules into a
 * local RuleStore, look the unit up in the previous period if a rule needs it, then evaluate the
 * rules in store order. The audit leaves the values alone and puts each failing rule to the
 * caller's question, with text from FormatTableDisplayValues. The compute works on a copy that
 * replaces the caller's values only at the end. Either run stops with a message when the evaluator
 * reports a failed read.
 */
#include "tables/unitdb/TableRuns.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/formula/cffx.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/FieldValue.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/files/HostPath.h"
#include "tables/unitdb/BatchRuns.h"
#include "tables/unitdb/RuleStore.h"

namespace qv {

namespace {

constexpr std::size_t kDisplayLineWidth = 54;

// Wraps the shown table as a list of one for the store's loaders. If its parameters are not
// defined, the store drops it and the load comes back Empty.
std::vector<ChosenTable> Chosen(const ShownTable& table) {
    ChosenTable chosen;
    chosen.Table = table.Table;
    chosen.Params = table.Params;
    return {chosen};
}

// Says the file an evaluation read that did not read (another period's database, a code's
// meaning list); nullopt.
std::nullopt_t EvaluatorUnread(const BdsQz& evaluator) {
    (void)evaluator.SayReadFault();
    return std::nullopt;
}

// Opens the previous period's database when a rule reads it; whether the unit is there. nullopt
// after naming it when it is there and did not read: the unit may be there, so no rule that
// reads it is skipped or run as if it were not.
std::optional<bool> FoundInPreviousPeriod(BdsQz& evaluator, const RuleStore& store, const ShownTable& table) {
    // The database is not opened when no rule needs it. The false does no harm then, since callers
    // look at it only for rules with a period reference.
    if (!store.PeriodReference()) return false;
    evaluator.OpenPreviousPeriodDatabase(table.Database);
    evaluator.FindEnterpriseRecord(table.Record);
    if (evaluator.ReadFailed()) return EvaluatorUnread(evaluator);
    return evaluator.Found();
}

// Runs `load`, which reads the rules; false when it found none or memory ran out (said).
template <class Load>
bool Loaded(const Load& load) {
    // Only the loading is covered: memory that runs out later, during evaluation, is not caught
    // here.
    try {
        return load();
    } catch (const std::bad_alloc&) {
        ShowCodedMessage(kMsgNoMemory, kMessageError);
        return false;
    }
}

}  // namespace

// Compiles and evaluates each piece anew on every call. A list "x;y" with the values 1.5 and 2
// gives " x=1.5 y=2".
std::string FormatTableDisplayValues(cffx& compiler, BdsQz& evaluator, std::span<const double> values,
                                     std::string_view list, const ShownTable& table) {
    std::string text;
    if (list.find_first_not_of(' ') == std::string_view::npos) return text;
    // Counts from 1 and adds three more than each piece's length. Two pieces of 24 characters do
    // not share a line: the first moves the position to 28, and 28 + 24 + 3 = 55 exceeds 54.
    std::size_t position = 1;
    std::size_t start = 0;
    FormulaResult result;
    // After a trailing ';' the start equals the size; substr still accepts that and gives an empty
    // piece, which ends the loop.
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        const std::string piece(list.substr(start, end - start));
        if (piece.empty()) break;
        // The compiler gets its own copy, so the text printed before '=' stays as written in the
        // list.
        std::string source = piece;
        std::string compiled;
        if (compiler.CompileFormula(source, compiled, kValueFormula) != 1) return {};
        result = FormulaResult{};
        const int kind = evaluator.EvaluateFormulaForTable(compiled, values, result, 1, table.Params.ValueA,
                                                           table.Fields, table.CodeFields, table.Record);
        std::string formatted;
        if (kind == kResultText) {
            formatted = " " + piece + "=" + std::string(result.TextView());
        } else if (kind == kResultNumber) {
            formatted = " " + piece + "=" + AuditValueText(result.Number);
        }
        if (!formatted.empty()) {
            // The test on position keeps a piece too long for any line from being preceded by an
            // empty one.
            if (position + formatted.size() + 3 > kDisplayLineWidth && position > 1) {
                text += '\n';
                position = 1;
            }
            text += formatted;
            position += formatted.size() + 3;
        }
        start = end + 1;
    }
    return text;
}

TableAuditOutcome AuditTableValues(const ShownTable& table, std::span<const double> values,
                                   const FailingRuleQuestion& ask) {
    TableAuditOutcome outcome;
    RuleStore store;
    cffx compiler;
    const bool loaded = Loaded([&] {
        if (store.LoadAudit(Chosen(table)) != RuleLoad::Loaded) return false;
        // The compiler serves only the values lines; the conditions come already decoded from the
        // store.
        compiler.FormulaUse = kPerUnitFormulaUse;
        if (!compiler.LoadDefinitions(table.Table)) {
            ShowFileReadFault(compiler.UnreadFile());
            return false;
        }
        return true;
    });
    if (!loaded) return outcome;
    BdsQz evaluator;
    const std::optional<bool> found = FoundInPreviousPeriod(evaluator, store, table);
    if (!found) return outcome;
    // Ran stays true from here on, even when the audit is cut short; Ended tells that case apart.
    outcome.Ran = true;
    FormulaResult result;
    for (RuleSlot& slot : store.Slots()) {
        for (AuditRule& rule : slot.Rules) {
            // A rule skipped here is not counted in NotEvaluated.
            if (rule.PeriodReference && !*found) continue;
            result = FormulaResult{};
            const int kind = evaluator.EvaluateFormulaForTable(rule.Condition, values, result, kLogicalMode,
                                                               table.Params.ValueA, table.Fields, table.CodeFields,
                                                               table.Record);
            // Another period's figure or a code's meaning that did not read was taken as 0 or
            // empty: nothing more is judged.
            if (evaluator.ReadFailed()) {
                EvaluatorUnread(evaluator);
                outcome.Ended = true;
                return outcome;
            }
            if (kind == kResultNone) {
                ++outcome.NotEvaluated;
                continue;
            }
            // Any non-zero integer means the condition holds; zero is a failure.
            if (result.Integer != 0) continue;
            // Built before the rule is counted, so a read fault in a value expression ends the
            // audit with this rule neither counted nor asked about.
            const std::string shown = FormatTableDisplayValues(compiler, evaluator, values, rule.Values, table);
            if (evaluator.ReadFailed()) {
                EvaluatorUnread(evaluator);
                outcome.Ended = true;
                return outcome;
            }
            // Counted before the question, so a rule answered No is included.
            ++outcome.Failed;
            if (!ask(rule.Message, shown)) {
                outcome.Ended = true;
                return outcome;
            }
        }
    }
    return outcome;
}

TableComputeOutcome ComputeTableValues(const ShownTable& table, std::span<double> values) {
    TableComputeOutcome outcome;
    RuleStore store;
    if (!Loaded([&] { return store.LoadCompute(Chosen(table)) == RuleLoad::Loaded; })) return outcome;
    BdsQz evaluator;
    const std::optional<bool> found = FoundInPreviousPeriod(evaluator, store, table);
    if (!found) return outcome;
    // Computed into a copy: a figure from another period that did not read changes nothing.
    std::vector<double> computed(values.begin(), values.end());
    FormulaResult result;
    for (const RuleSlot& slot : store.Slots()) {
        for (const ComputeFormula& formula : slot.Formulas) {
            if (formula.PeriodReference && !*found) continue;
            result = FormulaResult{};
            const int kind = evaluator.EvaluateFormulaForTable(formula.Program, computed, result, 1, table.Params.ValueA,
                                                               table.Fields, table.CodeFields, table.Record);
            if (evaluator.ReadFailed()) {
                EvaluatorUnread(evaluator);
                // A fresh outcome, because the counts gathered so far belong to results that are
                // now dropped.
                return TableComputeOutcome{};
            }
            // Text has no place among the numbers and is counted neither as stored nor as not
            // computed.
            if (kind == kResultText) continue;
            // A target outside the shown values would land in another table or past the record.
            if (kind != kResultNumber || !std::isfinite(result.Number) || result.Target < 0 || static_cast<std::size_t>(result.Target) >= values.size()) {
                // Infinite and NaN results end here too. With 12 values the last valid target is
                // 11.
                ++outcome.NotComputed;
                continue;
            }
            // ValueB numbers fields from 1 and Target counts from 0: ValueB 5 with Target 3 is
            // field 8, described by Fields[7]. A field outside the descriptors is rounded to whole
            // numbers.
            const int field = table.Params.ValueB + result.Target;
            const int decimals = field >= 1 && field <= static_cast<int>(table.Fields.size())
                                     ? std::clamp<int>(table.Fields[static_cast<std::size_t>(field - 1)].Decimals, 0, 15)
                                     : 0;
            computed[static_cast<std::size_t>(result.Target)] = RoundToDecimals(result.Number, decimals);
            ++outcome.Stored;
        }
    }
    std::copy(computed.begin(), computed.end(), values.begin());
    // Set only after the copy back, since false tells the caller that the values are unchanged.
    outcome.Ran = true;
    return outcome;
}

}  // namespace qv
