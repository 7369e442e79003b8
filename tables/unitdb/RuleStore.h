#pragma once
// The rules of one batch run: the compiled audit rules (three lines each: condition, message,
// values) or compute formulas (one per line) of the chosen tables, read once from PARA and
// shared by every unit of every database of the run. Tables come in the order chosen, the
// inter-table rules last. Each rule is decoded once; the store has no fixed room.

#include <cstdint>
#include <string>
#include <vector>

#include "core/evaluator/FormulaProgram.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

// A table chosen for a run: its number (0 = the inter-table rules) and its parameters.
struct ChosenTable {
    int Table = 0;
    TableParamRecord Params;
};

// A compiled value expression of a values line, compiled at its first use in a run.
struct AuditValueItem {
    std::string Text;  // the item as written
    FormulaProgram Program;
    bool Compiled = false;  // false: the line ends before this item
};

struct AuditRule {
    FormulaProgram Condition;
    bool PeriodReference = false;
    std::string Message;
    std::string Values;
    bool ValuesPrepared = false;
    std::vector<AuditValueItem> Items;
    std::int64_t NotEvaluated = 0;  // units whose condition could not be evaluated
};

struct ComputeFormula {
    FormulaProgram Program;
    bool PeriodReference = false;
};

struct RuleSlot {
    int Table = 0;       // 0: inter-table
    std::string Title;   // the table's title, macros expanded; empty for the inter-table slot
    std::vector<AuditRule> Rules;
    std::vector<ComputeFormula> Formulas;
};

enum class RuleLoad {
    Loaded,   // at least one rule
    Empty,    // no table has rules: nothing to do, nothing said
    Refused,  // a rule file is not compiled or is damaged; the message has been shown
};

class RuleStore {
public:
    // Audit rules (FHBRLTJG.<yy><letter>). A table whose compiled file is missing while its
    // source exists, or whose lines do not make whole rules, refuses the run with
    // "%c表审核公式有错,请检查".
    RuleLoad LoadAudit(const std::vector<ChosenTable>& chosen);
    // Compute formulas (FHBCMPJG.<yy><letter>); a missing compiled file beside its source
    // refuses the run with "运算公式有错".
    RuleLoad LoadCompute(const std::vector<ChosenTable>& chosen);

    std::vector<RuleSlot>& Slots() { return slots_; }
    const std::vector<RuleSlot>& Slots() const { return slots_; }
    // Some rule reads the previous period.
    bool PeriodReference() const { return periodReference_; }

private:
    // The chosen slots in run order: complete tables as chosen, then the inter-table slot.
    static std::vector<const ChosenTable*> RunOrder(const std::vector<ChosenTable>& chosen);

    std::vector<RuleSlot> slots_;
    bool periodReference_ = false;
};

// The table's title in report lines: the subtitle, or the main title when it is empty, with
// its macros expanded for the current year and period.
std::string TableTitle(const TableParamRecord& params);

}  // namespace qv
