/*
 * Turns the records of a pass into sums in a table's cells, for the work classes that derive from
 * it. PrepareFormulas comes first, then BeginPass for each task and period, then BeginDatabase for
 * each layout, and only then the calls that take a record. The three share one evaluator and the
 * stored layout; the condition and the criteria are bound to that layout when the first record
 * needs them. The compute formulas work on the accumulated cells, not on records.
 */
#include "analysis/estimation/TableWork.h"

#include <algorithm>

#include "analysis/estimation/EstimationRun.h"
#include "analysis/estimation/EstimationTables.h"
#include "core/context/TaskContext.h"
#include "core/layout/FieldValue.h"
#include "core/messages/PageMessages.h"

namespace qv {

namespace {

constexpr int kMostDecimals = 15;

// Program i comes from line i, so a criterion keeps the index it has in the run. The resize drops
// programs left over from a longer list.
void DecodeAll(const std::vector<std::string>& lines, std::vector<FormulaProgram>& programs) {
    programs.resize(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) programs[i].Decode(lines[i], FormulaDialect::Record);
}

}  // namespace

// For example, -2 gives 0, 7 stays 7 and 200 gives 15.
int UsableDecimals(int decimals) { return std::clamp(decimals, 0, kMostDecimals); }

EstimationTableWork::EstimationTableWork(int table) : table_(table) { evaluator_.SetContextMatch(true); }

bool EstimationTableWork::PrepareFormulas(std::string_view condition) {
    hasCondition_ = !condition.empty();
    if (hasCondition_) condition_.Decode(condition, FormulaDialect::Record);
    // A missing file has no formulas; one there that did not read would leave results uncomputed.
    if (!compute_.Read(table_) && compute_.SayUnread()) return false;
    return true;
}

void EstimationTableWork::BeginPass(const EstimationRun& run, const ParticipatingTask& task, int period) {
    evaluator_.SetYear(task.Task.YearNumber());
    evaluator_.SetPeriod(period);
    evaluator_.SetTaskId(task.Task.SetId);
    DecodeAll(run.Formulas, formulas_);
    DecodeAll(run.Criteria, criteria_);
    emptyCriteria_.assign(run.Criteria.size(), false);
    for (std::size_t k = 0; k < run.Criteria.size(); ++k) emptyCriteria_[k] = run.Criteria[k].empty();
    // Zero makes the next record bind again; without it, a record of the same length would run the
    // bound criteria of the previous pass.
    boundLength_ = 0;
}

void EstimationTableWork::BeginDatabase(std::span<const FieldDescriptor> fields, int firstValueField) {
    // Copied, so the caller's span need not outlive this call; binding, Extract and CodeText read
    // the copy later.
    fields_.assign(fields.begin(), fields.end());
    first_ = firstValueField;
    boundLength_ = 0;
}

void EstimationTableWork::BindTo(std::size_t recordLength) {
    // The condition and the criteria run for every record; bound, they skip the interpreter's
    // decoding of each operand. What cannot be bound runs as its program, with the same results.
    const int last = static_cast<int>(fields_.size());
    if (hasCondition_) evaluator_.Bind(boundCondition_, condition_, recordLength, first_, last, fields_);
    boundCriteria_.resize(criteria_.size());
    for (std::size_t k = 0; k < criteria_.size(); ++k) {
        evaluator_.Bind(boundCriteria_[k], criteria_[k], recordLength, first_, last, fields_);
    }
    boundLength_ = recordLength;
}

bool EstimationTableWork::Selected(std::span<const std::uint8_t> record) {
    if (!hasCondition_) return true;
    if (boundLength_ != record.size()) BindTo(record.size());
    FormulaResult result;
    // Any nonzero integer selects here, while Meets demands exactly -1: a result of 1 passes the
    // condition but fails a criterion.
    return evaluator_.EvaluateFormula(boundCondition_, record, result, kLogicalMode) == kResultInteger &&
           result.Integer != 0;
}

void EstimationTableWork::Extract(std::span<const std::uint8_t> record, std::span<double> cells, int rowLength) {
    FormulaResult result;
    for (const FormulaProgram& formula : formulas_) {
        if (evaluator_.EvaluateAreaFormula(formula, record, result, first_, rowLength, cells,
                                           static_cast<int>(fields_.size()), fields_) != kResultNumber) {
            continue;
        }
        // The evaluator gives only a target inside the cells.
        const std::size_t at = static_cast<std::size_t>(result.Target - 1) * static_cast<std::size_t>(rowLength) +
                               static_cast<std::size_t>(result.TargetColumn - 1);
        // Targets count from 1 and cells from 0: with 5 cells a row, target 2 and column 3 give
        // (2-1)*5 + (3-1) = 7. Adding, not assigning, lets records and formulas accumulate in one
        // cell.
        if (at < cells.size()) cells[at] += result.Number;
    }
}

bool EstimationTableWork::Meets(std::size_t k, std::span<const std::uint8_t> record) {
    // An index past the pass's criteria is not met, whereas an empty criterion is met by every
    // record.
    if (k >= criteria_.size()) return false;
    if (emptyCriteria_[k]) return true;
    if (boundLength_ != record.size()) BindTo(record.size());
    FormulaResult result;
    return evaluator_.EvaluateFormula(boundCriteria_[k], record, result, kLogicalMode) == kResultInteger &&
           result.Integer == -1;
}

void EstimationTableWork::ComputeRows(std::span<double* const> rows, int columns,
                                      const std::function<int(int, int)>& decimals) {
    compute_.ComputeRows(evaluator_, rows, columns, decimals);
}

void EstimationTableWork::ComputeColumn(std::span<double> values, std::span<const int> decimals) {
    compute_.ComputeColumn(evaluator_, values, decimals);
}

std::string EstimationTableWork::CodeText(int n, std::span<const std::uint8_t> record) const {
    // Code fields lie before the first value field: with first_ at 4, n may be 1 to 3, and 3 reads
    // fields_[2].
    if (n < 1 || n >= first_ || static_cast<std::size_t>(n) > fields_.size()) return {};
    return FieldTextAt(fields_[static_cast<std::size_t>(n - 1)], record);
}

}  // namespace qv
