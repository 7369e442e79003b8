#pragma once
// The audit and compute of one table of one unit on the values a table editor shows, saved or
// not: the table's compiled rules run over the values in memory, the unit's stored record giving
// the code operands and, through the previous period's database, the period-qualified ones.
// Nothing is written to a database here; the editor stores what it shows when the user saves.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

class BdsQz;
class cffx;

// The table shown and the unit it belongs to.
struct ShownTable {
    int Table = 0;                            // 1 = A
    TableParamRecord Params;                  // ValueA: first cell number; ValueB: first field number
    std::string Database;                     // its name in DATA, for the previous period's database
    std::span<const FieldDescriptor> Fields;  // the database's fields
    int CodeFields = 0;
    std::span<const std::uint8_t> Record;     // the unit's record as stored (code fields first)
};

// Asked about each rule that fails, with its message and the display text; false ends the audit.
using FailingRuleQuestion = std::function<bool(const std::string& message, const std::string& values)>;

struct TableAuditOutcome {
    bool Ran = false;      // false: no rules, the rule file was refused, or the previous period's
                           // database did not read (said)
    bool Ended = false;    // a question was answered No, or another period's database or a
                           // code's meaning list did not read (said): the rules after it were
                           // not judged
    int Failed = 0;        // rules asked about
    int NotEvaluated = 0;  // rules whose condition could not be evaluated
};

// Runs the table's audit rules (FHBRLTJG.<yy><letter> of PARA) in file order on `values` (row
// after row of the valued rows, value k being the cell of running number first cell + k). A rule
// that reads the previous period is skipped when the unit is not there; when that database is
// there and did not read, it is named and no rule passes for want of it.
TableAuditOutcome AuditTableValues(const ShownTable& table, std::span<const double> values,
                                   const FailingRuleQuestion& ask);

struct TableComputeOutcome {
    bool Ran = false;      // false: no formulas, the formula file was refused, or another
                           // period's database or a code's meaning list did not read (said; the
                           // values are unchanged)
    int Stored = 0;        // results stored into the values
    int NotComputed = 0;   // formulas that could not be evaluated or aimed outside the values
};

// Runs the table's compute formulas (FHBCMPJG.<yy><letter>) in file order on `values`: each
// number result is rounded to its target field's decimals and stored into the values, where the
// later formulas read it. Text results change nothing.
TableComputeOutcome ComputeTableValues(const ShownTable& table, std::span<double> values);

// The display list of a failing rule (value expressions separated by ';') with the values:
// " expr=value" per piece, numbers with up to four decimals and no trailing zeros, lines broken
// before 54 characters. An empty piece ends the list; a piece that does not compile empties the
// whole text; a piece that cannot be evaluated adds nothing.
std::string FormatTableDisplayValues(cffx& compiler, BdsQz& evaluator, std::span<const double> values,
                                     std::string_view list, const ShownTable& table);

}  // namespace qv
