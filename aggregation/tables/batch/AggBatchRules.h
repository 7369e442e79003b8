#pragma once
// The rules of one batch audit or compute of aggregation tables: the compiled audit rules (three
// lines each: condition, formula text, operand list) or compute formulas (one a line) of the
// marked tables and of the inter-table page, read and decoded once a run and shared by every
// unit. Also what both runs share: a table's title in report lines, the rounding of a computed
// value and the operand line of a failing rule.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/evaluator/FormulaProgram.h"
#include "core/evaluator/FormulaResult.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

class AggFormulaCompiler;
namespace sumbrant {
class BdsQz;
}

// One expression of an operand list, compiled at its first use in a run.
struct AggOperand {
    std::string Text;
    FormulaProgram Program;
};

struct AggAuditRule {
    FormulaProgram Condition;
    bool PeriodReference = false;
    std::string Text;      // the formula as the report shows it
    std::string Operands;  // expressions separated by ';'
    bool Prepared = false;  // Items compiled
    std::vector<AggOperand> Items;
};

struct AggComputeFormula {
    FormulaProgram Program;
    bool PeriodReference = false;
};

// The rules of table n (0: the inter-table page, letter '@').
struct AggRuleSet {
    int Table = 0;
    std::vector<AggAuditRule> Audit;
    std::vector<AggComputeFormula> Compute;
    bool PeriodReference = false;  // some rule reads the previous period
};

enum class AggRuleKind { Audit, Compute };

// Reads the compiled files of `tables` (numbers of BT.HZB, 0 for the inter-table page) in the
// current task's PARA. A table whose compiled file cannot be opened while its source is there
// asks "表间审核公式可能有错,请检查" / "%s审核公式可能有错,请检查" ("运算" for compute; "%c表")
// as a Yes/No question and, whatever the answer, the run ends: false. A table with neither file
// has no rules. A compiled file that is there but did not read ends the run with
// "<file>读文件错!": false, and *unread true.
// Without `ask` (the editors) a table whose compiled file cannot be opened has no rules and
// nothing is asked; one that did not read is said as above all the same.
[[nodiscard]] bool LoadAggRules(AggRuleKind kind, const std::vector<int>& tables, std::vector<AggRuleSet>& out,
                                bool ask = true, bool* unread = nullptr);

// The subtitle, or the main title when it is empty, with its macros expanded.
std::string AggTableTitle(const TableParamRecord& record);

// floor(v x 10^d + 0.5001) / 10^d.
double RoundAggValue(double value, int decimals);

// The mode of the compute formulas and the operand lists: a number or a text.
inline constexpr int kAggComputeMode = 1;

// A compute formula's number stored at its target in `values`, rounded to the target's
// decimals (0 past them); nothing for a target outside the record.
void StoreAggResult(std::span<double> values, std::span<const std::int8_t> decimals, const FormulaResult& result);

// The operand line of a failing rule: "  " and "<expression>=<value>  " for each operand,
// values "%.4lf" without trailing zeros, evaluated over `record` (one table) or `tables` (the
// inter-table page). A compile error ends the list; an operand that does not evaluate is left
// out. A rule without operands repeats its formula text.
std::string FormatAuditOperands(AggFormulaCompiler& compiler, sumbrant::BdsQz& evaluator, AggAuditRule& rule,
                                std::span<const double> record);
std::string FormatInterTableOperands(AggFormulaCompiler& compiler, sumbrant::BdsQz& evaluator, AggAuditRule& rule,
                                     std::span<const std::span<const double>> tables);

// A number as the report and the questions show it: "%.4lf" without trailing zeros.
std::string AggReportNumber(double value);

// The detail an editor's audit question shows for a failing rule: each expression of the
// operand list `list` (separated by ';') computed over `values`, " <expression>=<value>" (a
// text result shows the text) side by side, a new line before one that would take a line past
// 54 characters. Empty when an expression does not compile.
std::string BuildAggAuditDetail(AggFormulaCompiler& compiler, sumbrant::BdsQz& evaluator, std::string_view list,
                                std::span<const double> values);

}  // namespace qv
