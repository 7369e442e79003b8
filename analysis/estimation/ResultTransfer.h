#pragma once
// Passing estimation results of the current task into an aggregation task as the data of one
// running unit: a fixed result into a fixed (X) table's value file as the unit's record, a
// floating result, copied unchanged, as the unit's file of an F or C table of its own type
// letter and value count (core/layout/AggregationFiles.h reads its records' tail past). A result passes
// only where it fits; every pair passed over is named with its reason, so a transfer that did
// nothing does not look done. A pair that fails (a file that did not read, a damaged one, one not
// written) passes no pair: every file stays as it was. No other unit's data changes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskRecord.h"

namespace qv {

class Progress;

// An estimation table and the aggregation table (from 1; 0 none) it passes into.
struct TransferPair {
    int Estimation = 0;
    int Aggregation = 0;
};

// Why a pair was passed over.
enum class TransferSkip {
    NoAggregationTable,  // none paired, undefined, or without rows or columns
    ResultMissing,       // no such result of the estimation table
    ResultUnreadable,    // does not open, or its record length fits neither layout
    Misfit,              // another kind or size than the aggregation table
    TooLarge,            // an aggregation table of more than 8191 cells
    TargetNotWritten,    // the aggregation file could not be fitted, opened or written
    UnitNotListed,       // the running unit is not one of the task's listed units
    FileUnread,          // File is there but did not read (refused, a failing disk)
    TargetDamaged,       // File, the aggregation file, is cut short of its records
    TargetInUse,         // File, the aggregation file, is held by another program (nothing written)
    UnitsChanged,        // File, the running unit list, is no longer the one the unit was chosen from
    UnitsInUse,          // File, the running unit list, is held by another program (its unit editor)
};

struct PassedOver {
    TransferPair Pair;
    TransferSkip Reason = TransferSkip::ResultMissing;
    std::string File;  // the file a reason is about (ResultUnreadable and after), as a Windows path
};

struct TransferOutcome {
    int Written = 0;
    std::vector<PassedOver> Skipped;
    bool OutOfMemory = false;  // the transfer ended there ("内存空间不够" shown)
    bool Undone = false;       // a pair failed (or memory ran out): no pair passed, every file as it was
};

// The running units of an aggregation task's PARA\YXDW.QVH, by number from 1 (at most 999: unit
// numbers are three digits); names as stored. Empty when the file is missing or not one of
// 52-byte records; nullopt when it is there but did not read to its count (a failing disk, a
// file cut short, a header counting records it does not hold), which is never a shorter list.
std::optional<std::vector<std::string>> ReadRunningUnitNames(const TaskRecord& aggregationTask);

// Passes the results "<stem>.%03d" of the pairs' estimation tables (the current task's ANAL)
// into running unit `unit` (from 1) of `shownUnits`, the running units (ReadRunningUnitNames) the
// person chose it from; their count shapes the value files. The list is held from the start of
// the transfer to its commit and read again: one another program changed since the choice (a unit
// added, removed or renamed) or holds now passes no pair, named (the figures would go to another
// unit, the value files be cut to the old count). File names carry the current task's period.
// One progress step a pair under "测算结果传递" (10000 steps, no stop button). `label` is told the
// result file in hand.
TransferOutcome TransferEstimationResults(const TaskRecord& aggregationTask, const std::vector<TransferPair>& pairs,
                                          int unit, const std::vector<std::string>& shownUnits, std::string_view stem,
                                          Progress& progress,
                                          const std::function<void(std::string_view gbText)>& label = {});

// The pairs passed over, one line each: "(测算表%d→汇总表%c)" and the reason; empty for none.
std::string DescribePassedOver(const std::vector<PassedOver>& skipped);

}  // namespace qv
