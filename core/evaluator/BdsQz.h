#pragma once
// BdsQz: the formula evaluator. Runs compiled formulas (postfix texts of the formula compiler)
// over one enterprise record of a database, the values of one table of an enterprise, or the
// cells of an estimation table. One object serves every formula and record of one run: it is
// created on the caller's stack and opens the databases of other periods, which period-qualified
// operands read, once per run.
//
// Every entry takes the compiled text, or a FormulaProgram decoded from it once per run (the
// form for runs over many records: nothing is parsed or allocated per record). A run over a
// database binds its programs to the database's layout once (Bind) and evaluates the bound
// formulas record by record or, fastest, by blocks of records (PrepareBlock, then EvaluateBlock
// for every record's result or CheckBlock for an audit's checks as masks), with the same
// results. Indices that the text names are checked against the record, the cells and the rows
// before anything is read or written: a bad text is a failed evaluation (kResultNone), never an
// overrun.
//
// A period-qualified [#n] reads the same enterprise's record in the database of the period it
// names ("03" period 3, "-2" two periods back, "00" the previous one, "MM" the current one):
// the current record for the current period, 0 before the first period of the year, for an
// enterprise or database that is not there, and for a year qualifier other than Year().
// "!" and "^" take the root and the power, as the row and column operations do.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/evaluator/BoundFormula.h"
#include "core/evaluator/FormulaProgram.h"
#include "core/evaluator/FormulaResult.h"
#include "core/evaluator/PeriodDatabase.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

class BdsQz {
public:
    // Year and period of the current task, and its folder identifier.
    BdsQz();
    ~BdsQz();
    BdsQz(const BdsQz&) = delete;
    BdsQz& operator=(const BdsQz&) = delete;

    // One enterprise record: [#n] is field firstValueField + n - 1 (0 outside firstValueField
    // .. lastField), code operands are the fields below firstValueField. With mode kLogicalMode
    // the result is the logical integer; otherwise the first [#n] is the target (result.Target =
    // n) and an assignment to a target outside the value fields fails.
    int EvaluateFormula(const FormulaProgram& program, std::span<const std::uint8_t> record, FormulaResult& result,
                        int mode, int firstValueField, int lastField, std::span<const FieldDescriptor> fields);
    int EvaluateFormula(std::string_view compiled, std::span<const std::uint8_t> record, FormulaResult& result,
                        int mode, int firstValueField, int lastField, std::span<const FieldDescriptor> fields);

    // A formula bound to the layout of the database a run goes over (records of `recordLength`
    // bytes), after OpenPreviousPeriodDatabase and any SetYear or SetPeriod of the run. Evaluated
    // by the entries below with the results EvaluateFormula gives; a formula bound before a change
    // of year, period or database name is run as its decoded program.
    void Bind(BoundFormula& formula, const FormulaProgram& program, std::size_t recordLength, int firstValueField,
              int lastField, std::span<const FieldDescriptor> fields);
    int EvaluateFormula(const BoundFormula& formula, std::span<const std::uint8_t> record, FormulaResult& result,
                        int mode);

    // The block entry: up to kBlockLanes records of `recordLength` bytes each, back to back, are
    // taken for the EvaluateBlock calls that follow, and their enterprises looked up in the
    // previous period's database (by the first field of `fields`) as the records come, in
    // main-code order. The number of records taken: fewer when the look-ups of the next ones
    // would read another block of that database; the caller goes on after them.
    int PrepareBlock(std::span<const std::uint8_t> records, std::size_t recordLength,
                     std::span<const FieldDescriptor> fields);
    // For each record taken by PrepareBlock, its result and result kind as EvaluateFormula gives
    // them (results and kinds hold at least as many entries).
    void EvaluateBlock(const BoundFormula& formula, std::span<FormulaResult> results, std::span<int> kinds,
                       int mode);
    // The logical results of the records taken by PrepareBlock as masks (bit k for the k-th),
    // as EvaluateBlock in kLogicalMode gives them: Evaluated where the kind is kResultInteger,
    // Holds where the integer is not 0. Writes nothing per record: the entry for audits.
    BlockChecks CheckBlock(const BoundFormula& formula);
    // The records taken by PrepareBlock whose enterprise it found in the previous period's
    // database (bit k for the k-th): FindEnterpriseRecord's found flag for each, where that
    // database's main code lies where the first field of `fields` does.
    std::uint64_t BlockFound() const;

    // An estimation extraction formula: as EvaluateFormula (never logical), the first [AA(r,c)]
    // being the target (row and column into the result) and the others reading `cells` (rows x
    // columns, row after row). 1 text (kept with a leading "$"), 2 number, 0 failure or a
    // target outside the cells.
    int EvaluateAreaFormula(const FormulaProgram& program, std::span<const std::uint8_t> record,
                            FormulaResult& result, int firstValueField, int columns, std::span<const double> cells,
                            int lastField, std::span<const FieldDescriptor> fields);
    int EvaluateAreaFormula(std::string_view compiled, std::span<const std::uint8_t> record, FormulaResult& result,
                            int firstValueField, int columns, std::span<const double> cells, int lastField,
                            std::span<const FieldDescriptor> fields);

    // An estimation compute formula over cells held in memory, row after row (matrix) or as
    // row pointers of `columns` doubles each. Every operand with "(" is a cell (r,c); the first
    // is the target. 1 with the value in result.Number; 0 on failure, for a cell outside the
    // cells, and after a cell exchange (the two cells swapped).
    int EvaluateOnMatrix(const FormulaProgram& program, std::span<double> cells, FormulaResult& result, int columns);
    int EvaluateOnMatrix(std::string_view compiled, std::span<double> cells, FormulaResult& result, int columns);
    int EvaluateOnRowArrays(const FormulaProgram& program, std::span<double* const> rows, FormulaResult& result,
                            int columns);
    int EvaluateOnRowArrays(std::string_view compiled, std::span<double* const> rows, FormulaResult& result,
                            int columns);

    // A per-unit formula over the values of one table of an enterprise (the table editor):
    // [#n] is values[n - base] (0 outside), and its first one the target (n - base); a period-
    // or year-qualified [#n] reads field n + fieldsBefore of that period's record; code operands
    // read `record`, whose code fields lie below field fieldsBefore + 1.
    int EvaluateFormulaForTable(const FormulaProgram& program, std::span<const double> values, FormulaResult& result,
                                int mode, int base, std::span<const FieldDescriptor> fields, int fieldsBefore,
                                std::span<const std::uint8_t> record);
    int EvaluateFormulaForTable(std::string_view compiled, std::span<const double> values, FormulaResult& result,
                                int mode, int base, std::span<const FieldDescriptor> fields, int fieldsBefore,
                                std::span<const std::uint8_t> record);

    // An aggregation formula (FormulaDialect::Aggregation) over one unit's cells of a table, the
    // same unit's cells of the previous period beside them (empty: none) for "[#Ti.<suffix>]";
    // a cell outside either reads 0. The first cell, and again the first after each IF, is the
    // target: its table letter in result.Text[0], its index - 1 in result.Target; an assignment
    // to a target outside the cells fails. kResultInteger in kLogicalMode, else kResultNumber.
    int EvaluateAggregationFormula(const FormulaProgram& program, std::span<const double> cells,
                                   std::span<const double> previous, FormulaResult& result, int mode);
    // The same over one record per table letter ('A' first; an empty span for a table without
    // one); previous-period cells read 0.
    int EvaluateAggregationTables(const FormulaProgram& program, std::span<const std::span<const double>> tables,
                                  FormulaResult& result, int mode);

    // Writes the value number after every "[#" of the texts into `out` (empty texts skipped);
    // returns how many were written, at most out.size().
    static int CollectReferencedTables(std::span<const std::string_view> texts, std::span<int> out);
    // True when an "[#" operand of the text names a year or a period.
    static bool HasPeriodReference(std::string_view compiled);

    // Keeps the name of the current period's database (the other periods' databases are named
    // with its last character replaced by their period letter) and opens the previous period's.
    // Its unit count; 0 in the first period, in annual tasks and when it does not exist. Called
    // once per run; a later call returns the same count.
    int OpenPreviousPeriodDatabase(std::string_view databaseName);

    // Looks the enterprise of `record` (which begins with its main code) up in the previous
    // period's database and sets the found flag. The last record number probed; 0 without that
    // database.
    int FindEnterpriseRecord(std::span<const std::uint8_t> record);

    int Year() const { return year_; }
    void SetYear(int year) { year_ = year; }
    int Period() const { return period_; }
    void SetPeriod(int period) { period_ = period; }
    const std::string& TaskId() const { return taskId_; }
    void SetTaskId(std::string_view id) { taskId_ = id; }
    // Context-match mode, for runs that go over several tasks and periods one pass at a time (the
    // estimation tables): a reference with a year or period part reads the current record when
    // both are this evaluator's year and period, else 0. "MM", "00" and negative periods count
    // from the current task's current period, as formula selection reads them, not from the
    // pass's; a period of 0 or below so counted is period 1. No other period's database is opened.
    void SetContextMatch(bool on) { contextMatch_ = on; }
    bool ContextMatch() const { return contextMatch_; }
    // The enterprise of the last FindEnterpriseRecord is in the previous period's database, whose
    // record PreviousRecord() then holds.
    bool Found() const { return found_; }
    // Empty when not found. Looked up again when a lookup since (an evaluation's, a block's) has
    // moved the database's record.
    std::span<const std::uint8_t> PreviousRecord();
    // Another period's database that is there but did not read (its header, or a record a lookup
    // needed) since ClearPeriodReadFault: its file. What was read of it then is no figure (0, or
    // "not found"). Empty when every lookup read.
    const std::string& PeriodReadFault() const { return periodFault_; }
    void ClearPeriodReadFault() { periodFault_.clear(); }
    // Anything an evaluation read since ClearReadFault that did not read: another period's
    // database (PeriodReadFault), or a code's meaning list ([$Zn], PARA\DMJG.00n) that is there
    // and did not read or is damaged, whose meaning was then taken as empty. What was evaluated
    // over it is no answer: nothing of it is shown, selected, written or printed.
    bool ReadFailed() const { return !periodFault_.empty() || !meaningFault_.empty(); }
    // What to tell the user of it, naming the file (the other period's first); empty when
    // everything read.
    std::string ReadFaultText() const;
    // ReadFaultText in an error box when there is one; whether there was.
    bool SayReadFault() const;
    void ClearReadFault() {
        periodFault_.clear();
        meaningFault_.clear();
    }
    // The lanes of the block whose previous-period lookup did not read (bit k for the k-th).
    std::uint64_t BlockUnread() const;

    struct Operands;  // what one evaluation reads and writes

private:
    static constexpr int kMaxPeriod = 12;

    struct PeriodSlot {
        PeriodDatabase Database;
        bool Tried = false;
    };

    template <int kEntry>
    int Run(const FormulaProgram& program, Operands& operands, FormulaResult& result, int mode);
    double ReadQualifiedValue(const Operands& operands, const FormulaInstruction& instruction);
    // The database of period t (1 .. 12), opened at its first use; nullptr when there is none
    // (or it did not open: PeriodReadFault).
    PeriodDatabase* PeriodSource(int period);
    // Find, a lookup that did not read kept in PeriodReadFault.
    bool Look(PeriodDatabase& database, std::string_view code);
    const FormulaProgram& Decoded(std::string_view compiled, FormulaDialect dialect);
    // The bound steps describe this evaluator's year, period and databases.
    bool Matches(const BoundFormula& formula) const;
    // The previous period's database was tried and is there but did not open.
    bool PreviousUnread() const;
    // The record of the enterprise (main code in bytes first..last of `record`) in the previous
    // period's database; nullptr when it is not there.
    const std::uint8_t* PreviousOf(std::span<const std::uint8_t> record, const FieldDescriptor* mainCode);

    int year_ = 0;
    int period_ = 0;
    std::string taskId_;
    bool contextMatch_ = false;
    bool found_ = false;
    std::string foundCode_;  // the code FindEnterpriseRecord looked up
    std::string periodFault_;
    std::string baseName_;
    std::array<PeriodSlot, kMaxPeriod + 1> periods_;
    std::unique_ptr<Operands> operands_;  // kept for the run: an evaluation sets what it uses
    FormulaProgram scratch_;  // the text entries decode into it; its buffers are reused
    std::string meaning_;     // the last code meaning looked up
    std::string meaningFault_;  // what to say of the first meaning list that did not read

    // The records taken by PrepareBlock and their previous-period records.
    struct Block {
        const std::uint8_t* Records[kBlockLanes] = {};
        const std::uint8_t* Previous[kBlockLanes] = {};
        int Count = 0;
        std::size_t RecordLength = 0;
        bool Looked = false;  // the previous period's database was searched
        std::uint64_t Unread = 0;  // lanes whose lookup did not read
        std::uint16_t CodeFirst = 0;
        std::uint16_t CodeLast = 0;
        std::vector<std::uint8_t> Copies;  // previous records copied out of the database's blocks
        bool Kept = false;                 // every previous record is a copy
    };
    // Copies the previous records of the block before a look-up that could read over them.
    void KeepBlock();
    // The block's records can be run by the steps of `formula` together.
    bool RunsAsBlock(const BoundFormula& formula) const;
    std::unique_ptr<Block> block_;
    std::unique_ptr<BoundLanes> lanes_;
};

}  // namespace qv
