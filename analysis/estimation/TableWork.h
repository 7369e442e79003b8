#pragma once
// What a table's generation does with the records its passes read. The run (EstimationRun::
// GenerateTable) finds the tasks, periods and databases and reads every record; a fixed or a
// floating table's work turns them into the result.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/estimation/ComputeFormulas.h"
#include "core/evaluator/BdsQz.h"
#include "core/evaluator/FormulaProgram.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

class EstimationRun;
class WorkCopies;
struct ParticipatingTask;

class TableWork {
public:
    virtual ~TableWork() = default;
    // Once the tasks are known and the formulas rewritten: the table's headers read and its
    // buffers made; `condition` is the selection condition as the passes read it (compiled,
    // empty for every enterprise). False after a message: the table ends without a result.
    virtual bool Prepare(const TableParamRecord& record, std::string_view condition) = 0;
    // A result group begins: nothing counted yet. `name` is the result it makes in ANAL, which
    // its messages name. False after a message.
    virtual bool BeginGroup(const std::string& name) = 0;
    // A pass over a task's period begins: the run holds the lines that serve it.
    virtual void BeginPass(const EstimationRun& run, const ParticipatingTask& task, int period) = 0;
    // A database of the pass: its layout and where its values begin.
    virtual void BeginDatabase(std::span<const FieldDescriptor> fields, int firstValueField) = 0;
    // One enterprise record of that database.
    virtual void Record(std::span<const std::uint8_t> record) = 0;
    // The group's passes are over: its result is written whole into `results`' work file for
    // `name` in ANAL (the run puts it in place with the others). False after a message.
    virtual bool EndGroup(const std::string& name, WorkCopies& results) = 0;
    // The group was stopped: nothing of it is kept.
    virtual void Drop() = 0;
    // What to tell the user of a file a formula of the records read so far read that did not
    // read (a code's meaning list), naming it; empty while everything read.
    virtual std::string ReadFault() const { return {}; }
};

// What fixed and floating tables share: the evaluator in context-match mode set to each pass's
// year, period and task, the selection condition, the pass's extraction formulas and criteria
// decoded once per pass, the database's layout, and the compute formulas of CSBCMPJG.nnn.
class EstimationTableWork : public TableWork {
public:
    explicit EstimationTableWork(int table);

    void BeginPass(const EstimationRun& run, const ParticipatingTask& task, int period) override;
    void BeginDatabase(std::span<const FieldDescriptor> fields, int firstValueField) override;
    std::string ReadFault() const override { return evaluator_.ReadFaultText(); }

protected:
    // Keeps the condition and reads the compute formulas; false (said, naming the file) when
    // the formula file is there but did not read.
    [[nodiscard]] bool PrepareFormulas(std::string_view condition);
    // The selection condition: any value but 0 passes; a failed evaluation does not.
    bool Selected(std::span<const std::uint8_t> record);
    // Each extraction formula's number result added into its target cell of `cells`, read with
    // `rowLength` cells a row; text results and failures add nothing.
    void Extract(std::span<const std::uint8_t> record, std::span<double> cells, int rowLength);
    // Criterion k: met when empty or when it evaluates to true (-1); anything else is not met.
    bool Meets(std::size_t k, std::span<const std::uint8_t> record);
    std::size_t CriteriaCount() const { return criteria_.size(); }
    // The compute formulas in file order, each target cell := its number result rounded with
    // the cell's decimals (later lines see what earlier ones stored); a line that fails changes
    // nothing, and one that exchanges two cells leaves both rounded with their own decimals.
    // Fixed tables: over the result's rows of `columns` cells, `decimals(row, column)` from 0.
    void ComputeRows(std::span<double* const> rows, int columns, const std::function<int(int, int)>& decimals);
    // Floating tables: over one record's values as one column, `decimals[k]` for value k.
    void ComputeColumn(std::span<double> values, std::span<const int> decimals);
    bool HasCompute() const { return !compute_.Empty(); }
    // The text of code field n (from 1) of the record; empty when the database has fewer.
    std::string CodeText(int n, std::span<const std::uint8_t> record) const;

    int table_ = 0;
    BdsQz evaluator_;

private:
    // The condition and criteria bound to the layout of the records in hand, bound again when a
    // pass or a database begins (their year, period and record length).
    void BindTo(std::size_t recordLength);

    FormulaProgram condition_;
    bool hasCondition_ = false;
    std::vector<FormulaProgram> formulas_;
    std::vector<FormulaProgram> criteria_;
    BoundFormula boundCondition_;
    std::vector<BoundFormula> boundCriteria_;
    std::size_t boundLength_ = 0;  // 0: not bound for the pass and database in hand
    std::vector<bool> emptyCriteria_;
    ComputeFormulas compute_;
    std::vector<FieldDescriptor> fields_;
    int first_ = 1;
};

// The decimals a header gives, kept between 0 and 15 (a damaged header may hold any byte).
int UsableDecimals(int decimals);

}  // namespace qv
