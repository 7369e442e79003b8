#pragma once
// sumbrant::BdsQz: the evaluator of aggregation formulas (AggFormulaCompiler's compiled texts).
// It runs them over one running unit's record of a table's value file, the table's cells row by
// row as doubles, or for inter-table formulas over one record per table letter, and keeps the
// same unit's record of the previous period, which previous-period cells ("[#A3.00]") read.
//
// It is the per-unit evaluator (qv::BdsQz) in the aggregation dialect: the same walk, IF jumps
// and arithmetic. Values are numbers only (a quoted text reads 0); the target is the first cell
// of the formula and again the first after each IF: its table letter is byte 0 of the result's
// text and its cell index - 1 the result's target. A cell outside its record, a missing record
// and a previous-period cell without a previous record read 0; a formula whose target lies
// outside its record, whose text does not decode or that needs more than the stack's operands
// gives kResultNone with nothing to store.
//
// For batch runs a formula is decoded once and bound to the value file's record (Bind); a block
// of units then runs through the bound formula's block entry (PrepareBlock, CheckBlock or
// EvaluateBlock), the previous-period records read by unit number alongside.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/evaluator/BdsQz.h"
#include "core/evaluator/BoundFormula.h"
#include "core/evaluator/FormulaProgram.h"
#include "core/evaluator/FormulaResult.h"
#include "core/sort/KeptBuffer.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"

namespace qv::sumbrant {

class BdsQz : private qv::BdsQz {
public:
    BdsQz();
    ~BdsQz();

    // One unit's record of a table. Mode kLogicalMode (2): a condition, kResultInteger with the
    // truth in result.Integer; any other mode kResultNumber. kResultNone for an empty text, a
    // false IF without ELSE and the failures above.
    int EvaluateAggFormula(const FormulaProgram& program, std::span<const double> record, FormulaResult& result,
                           int mode);
    int EvaluateAggFormula(std::string_view compiled, std::span<const double> record, FormulaResult& result, int mode);

    // One record per table letter ('A' at index 0; an empty span for a table without one).
    // Previous-period cells read 0.
    int EvaluateAggInterTableFormula(const FormulaProgram& program, std::span<const std::span<const double>> tables,
                                     FormulaResult& result, int mode);
    int EvaluateAggInterTableFormula(std::string_view compiled, std::span<const std::span<const double>> tables,
                                     FormulaResult& result, int mode);

    // The previous period of table n: HZBDATA.<period - 1><letter> in the task's DATA folder,
    // kept open until CloseAggPreviousPeriod. Its unit count; 0 in an annual task, in the first
    // period, for n outside 1 .. 25 and when the file is missing or empty.
    int OpenAggPreviousPeriod(int n);
    // Reads unit u's previous record: u, or 0 (nothing loaded) when u is not in the file. A unit
    // of the block PrepareBlock took last gets the record read for it there.
    int ReadAggPreviousPeriodRecord(int u);
    // The previous period's file when it is there but could not be opened, or a record it holds
    // did not read: the units it was asked for have no answer, not "no previous record".
    const std::string& PreviousUnread() const { return previousUnread_; }
    // PreviousUnread is damaged (its header refused or not a value file's, cut short of its
    // records), not a read that failed.
    bool PreviousDamaged() const { return previousDamaged_; }
    void CloseAggPreviousPeriod();
    bool Loaded() const { return loaded_; }
    int PreviousCount() const { return previousCount_; }
    std::span<const double> PreviousRecord() const;

    // True when a compiled text holds a previous-period cell.
    using qv::BdsQz::HasPeriodReference;

    // Binds a decoded formula to records of `recordLength` bytes (cell i at byte (i - 1) x 8),
    // after OpenAggPreviousPeriod. EvaluateAggFormula on the bound formula gives what it gives
    // on the program; a formula bound before the previous period changed runs as its program.
    void Bind(BoundFormula& formula, const FormulaProgram& program, std::size_t recordLength);
    int EvaluateAggFormula(const BoundFormula& formula, std::span<const double> record, FormulaResult& result,
                           int mode);

    // Takes up to kBlockLanes records (`recordLength` bytes each, back to back) of the units
    // from `firstUnit` on for the block calls that follow, and reads their previous-period
    // records. The number taken.
    int PrepareBlock(std::span<const std::uint8_t> records, std::size_t recordLength, int firstUnit);
    // The units of the block with a previous-period record (bit k for the k-th).
    std::uint64_t BlockLoaded() const;
    // The bound formula's logical results over the block as masks; the same as
    // EvaluateAggFormula in kLogicalMode for each record, with its unit's previous record.
    BlockChecks CheckBlock(const BoundFormula& formula);
    void EvaluateBlock(const BoundFormula& formula, std::span<FormulaResult> results, std::span<int> kinds, int mode);

private:
    bool Matches(const BoundFormula& formula) const;
    int PreviousLength() const;

    FormulaProgram scratch_;
    std::vector<FieldDescriptor> cellFields_;  // Bind's layout: every cell a double of its own
    r_open previousFile_;
    std::string previousUnread_;
    bool previousDamaged_ = false;
    int previousCount_ = 0;
    std::vector<std::uint8_t> previousBytes_;  // one record of the previous file
    std::vector<double> previousRecord_;
    bool loaded_ = false;
    // Units read in order (a batch run) take their previous records from a block read ahead:
    // whole records of units aheadFirst_ on, aheadCount_ of them.
    KeptBuffer<std::uint8_t> ahead_;
    int aheadFirst_ = 0;
    int aheadCount_ = 0;
    int lastUnit_ = 0;

    struct Block {
        const std::uint8_t* Records[kBlockLanes] = {};
        const std::uint8_t* Previous[kBlockLanes] = {};
        int FirstUnit = 0;
        int Count = 0;
        std::size_t RecordLength = 0;
        KeptBuffer<std::uint8_t> PreviousBytes;  // kept from run to run, as ahead_
    };
    Block block_;
    std::unique_ptr<BoundLanes> lanes_;
};

}  // namespace qv::sumbrant
