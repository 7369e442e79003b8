#pragma once
// The marked tables of a batch run as the audit and the compute walk them: each table's record,
// letter, title, floating groups, rules and cell decimals, gathered once a run.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/evaluator/BdsQz.h"
#include "aggregation/tables/batch/AggBatchRules.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingGroups.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/TableParamRecord.h"
#include "core/progress/Progress.h"
#include "core/sort/KeptBuffer.h"

namespace qv::aggbatch {

// The tables of BT.HZB that have letters in formulas (A to Y).
inline constexpr int kBatchTableSlots = 25;
// Marked units in a row from which a fixed table's rules run over the units at once: the block
// entry costs about as much for one unit as for all of its lanes.
inline constexpr int kBatchBlockAtLeast = 4;

// The audit rules' results over units first .. first + Count - 1 of a fixed table, one mask
// pair a rule (bit k for unit first + k), and which of the units have a previous record.
struct BatchChecks {
    int First = 0;
    int Count = 0;
    std::uint64_t Loaded = 0;
    std::vector<BlockChecks> Rules;
};

struct BatchTable {
    int Number = 0;  // 0: the inter-table row
    char Letter = 0;
    TableParamRecord Record;
    std::string Title;
    int Values = 0;  // values a unit's record holds: rows x columns
    std::vector<FloatingHeaderGroup> Groups;
    std::vector<std::int8_t> Decimals;  // compute only
    AggRuleSet* Rules = nullptr;  // the run's rules; operand lists are compiled at first use
    bool Usable = false;  // false: the table is passed over (undefined, no header, no values)

    // A fixed table's value file and its own evaluator with the previous period, opened at the
    // table's first unit and kept for the run.
    bool Opened = false;
    std::string FilePath;                        // the value file, named when opened
    int HeldFd = -1;  // the value file as the compute holds it open to its commit, or -1
    std::unique_ptr<AggValueFile> File;          // null when the file is missing or damaged
    std::unique_ptr<sumbrant::BdsQz> Evaluator;  // its previous period open when a rule reads it
    bool Previous = false;                       // the previous period's file is open
    // The rules bound to the table's records once its previous period is open: they give what
    // the decoded rules give, without decoding each operand again for every unit.
    std::vector<BoundFormula> BoundAudit;
    std::vector<BoundFormula> BoundCompute;

    // Opens the value file of `resultName` once, to read it, or with `work` to compute it in a
    // work copy from `work` (read through HeldFd when the run holds the file); false when there is none to read (Unread() when it is there but did
    // not open or copy, or another program holds it; WriteBack() counts one when the copy could
    // not be written).
    [[nodiscard]] bool OpenFixed(const std::string& resultName, WorkCopies* work);
    // Loads unit u's previous record; false when there is none (Unread() when it did not read).
    bool LoadPrevious(int unit);
    // Unit u's record of the open value file (zeros where the file holds nothing), read with the
    // units after it in blocks of about a megabyte, as marked units mostly come in order.
    std::span<const double> UnitRecord(int unit);
    // The same record to be changed in place (the compute, then the inter-table formulas of the
    // same unit): it is written back with the block's other changed units, each run of
    // neighbours in one write, when a unit outside the block is asked for or at WriteBack.
    std::span<double> ChangeUnit(int unit);
    // Writes back what is changed; returns how many units could not be written since the last
    // call (their records keep what the file held).
    int WriteBack();
    // The value file did not open, a block of units did not read whole (a failing disk), or a
    // previous record did not: what was computed from it holds zeros for what was lost, so from
    // then on nothing of the table is written back; the run ends naming UnreadFile().
    bool Unread() const { return unread_ || (Evaluator != nullptr && !Evaluator->PreviousUnread().empty()); }
    const std::string& UnreadFile() const {
        return unread_ || Evaluator == nullptr ? FilePath : Evaluator->PreviousUnread();
    }
    // UnreadFile and how it is said: the value file judged damaged at its open, or not read.
    DataFileFault UnreadFault() const {
        return {UnreadFile(), unread_ ? damaged_ : Evaluator != nullptr && Evaluator->PreviousDamaged(),
                unread_ && held_};
    }

    // The audit rules over unit u and the units after it, `ahead` of them marked in a row: the
    // checks of a block of them, or of the block already checked that holds u. Null when the
    // run is too short for the block entry (the caller checks u alone).
    const BatchChecks* CheckAhead(int unit, int ahead);
    // The compute formulas of unit u, run over it and the units after it (`ahead` marked in a
    // row) at once the first time, and each of them taken in its turn; false when the run is too
    // short (the caller computes u alone). Each unit is computed once, as by unit.
    bool ComputeAhead(int unit, int ahead);

private:
    void HoldBlockOf(int unit);
    void WriteChanged();
    // Units u .. of the held block for the block entry, at most `ahead`; 0 when too few.
    int PrepareAhead(int unit, int ahead);

    // Kept from run to run, so a short run does not fault in its block afresh.
    KeptBuffer<double> block_;
    int blockFirst_ = 0;
    int blockCount_ = 0;
    std::vector<char> changed_;  // per unit of the block
    bool anyChanged_ = false;
    bool unread_ = false;
    bool damaged_ = false;  // the value file's open judged it damaged
    bool held_ = false;     // another program holds the value file: its copy was refused
    int failedUnits_ = 0;
    BatchChecks checks_;
    int computedNext_ = 0;  // the units computed ahead not yet taken: computedNext_ ..
    int computedEnd_ = 0;
};

// The marked rows of `tables` with `rules` (as LoadAggRules gave them, in the same order) and
// BT.HZB's `records` (as ReadAggTableRecords gave them). Floating tables are passed over while a
// statistics result is chosen. A header that is there but did not read names itself in `unread`.
std::vector<BatchTable> PrepareBatchTables(const std::vector<int>& tables, std::vector<AggRuleSet>& rules,
                                           const std::vector<TableParamRecord>& records,
                                           const std::string& resultName, bool withDecimals, std::string& unread);

// Ends a run's progress whatever way the run leaves.
struct BatchProgressEnd {
    Progress& progress;
    ~BatchProgressEnd() { progress.End(); }
};

// For each marked unit, how many units from it on are marked in a row (u, u + 1, ...).
std::vector<int> UnitsInARow(const std::vector<int>& units);

// The running units' names as the report shows them: the text before the first "[".
// When the list is there but did not read, `unread` names it.
std::vector<std::string> BatchUnitNames(std::string& unread);

}  // namespace qv::aggbatch
