#pragma once
// The aggregation run without windows: the data of marked running units summed into a target
// unit, table by table, and the fixed tables' periods accumulated into statistics results. The
// form (数据汇总) collects the marks and the target and shows the progress window; everything
// else is here, behind the progress interface, speaking through ShowPrompt.
//
// Fixed tables: the marked units' records are added cell by cell, units in ascending order, and
// the sum replaces the target's record; nothing is rounded. Floating tables: per group of the
// header, the subtotals are added and the enterprise records of every unit follow, unit after
// unit, numbered anew within the group. Accumulation: every running unit of every fixed table,
// the periods' records added in period order into <first>-<last>.HZ<T>.
//
// Files are written through work files: a fixed table's file with the target's record, a merged
// floating file and an accumulated result are each written into a work file beside it, and a
// run's (or an accumulation's) work files are put in place by one commit, so a run ended part
// way (a power cut) leaves every file old or every file new. A failed write ends the run with
// "硬盘错误/硬盘没有空间" and leaves the old files as they were. Every table of a run or an
// accumulation is read and summed before the first file is written, so a read that fails in a
// later table leaves the earlier tables' files as they were too.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Progress;

enum class AggRunOutcome {
    Done,
    Skipped,   // this table was left out with a message; the run goes on
    Refused,   // the value file could not be fitted (the fit said why); the run ends
    Failed,    // a write failed ("硬盘错误/硬盘没有空间"), or a read ("<file>读文件错!") with
               // nothing written from it; the run ends
};

// A unit whose floating file was left out of a merge: damaged, or of another record length than
// the first unit's.
struct LeftOutFile {
    char Letter = 0;
    int Unit = 0;
};

// Sums the records of `units` (ascending, from 1) of the fixed table's value file `name` in
// `dataFolder` into record `target`. The file is fitted first to rows x columns and `unitCount`
// records. Records are read in blocks of consecutive units; one progress step per unit.
AggRunOutcome SumFixedTable(std::string_view dataFolder, std::string_view name, int rows, int columns, int unitCount,
                            const std::vector<int>& units, int target, Progress& progress);

// The groups of floating table n of type 'F' or 'C' in the current task: the texts of the
// items of its C column header that are value columns (N, F), or of its F row header whose level
// is not "0". Empty after "没有横表头" / "没有纵表头" when the header file holds no items, or after
// "<file>读文件错!" when it is there but did not read (then `unread`, when given, is set).
std::vector<std::string> FloatingTableGroups(char type, int n, bool* unread = nullptr);

// Merges the floating files of `units` (ascending) of table `letter`, type 'F' or 'C', for
// `period` into the target unit's file. Slot g starts as the first unit's subtotal of group g (a
// zero subtotal with groupTexts[g - 1] when that file has none) and takes every further unit's
// subtotal g; subtotals numbered beyond the groups are passed over. A missing file adds nothing;
// a damaged one, or one of another record length than the first's, is left out and listed in
// `leftOut`. The first unit without a file: "汇总表没有数据" and Skipped.
AggRunOutcome MergeFloatingTable(std::string_view dataFolder, char type, int period, char letter,
                                 const std::vector<std::string>& groupTexts, const std::vector<int>& units, int target,
                                 Progress& progress, std::vector<LeftOutFile>& leftOut);

// One fixed table of an accumulation.
struct AccumulatedTable {
    char Letter = 0;
    int Rows = 0;
    int Columns = 0;
};

// Accumulates periods first .. last of every table into "<first>-<last>.HZ<T>" for all
// `unitCount` running units. Each period's value file is fitted first (a missing one is made
// with zeros); a refused fit stops before the next table. One progress step per unit and period.
AggRunOutcome AccumulatePeriods(std::string_view dataFolder, const std::vector<AccumulatedTable>& tables, int first,
                                int last, int unitCount, Progress& progress);

// The whole run over the current task, as 开始 of 数据汇总 starts it: the marked `tables` (table
// numbers of BT.HZB in list order) of the marked `units` into `target`; fixed tables in the value
// file of `resultName` (empty: the current period), floating tables always in the current
// period's files. Undefined tables are passed over. The progress runs "数据汇总" over units x
// tables steps and is ended whatever happens; units left out of merges are named after the run.
// Nothing happens without a marked unit or table.
AggRunOutcome RunAggregation(const std::vector<int>& units, const std::vector<int>& tables, int target,
                             std::string_view resultName, int unitCount, Progress& progress);

// The accumulation over the current task (月份累计 / 季度累计): every defined X table of BT.HZB,
// periods first .. last (months for monthly tasks, quarters otherwise), all running units. The
// progress runs "按月统计" or "按季统计". A range outside the task's periods does nothing.
AggRunOutcome RunAccumulation(int first, int last, int unitCount, Progress& progress);

}  // namespace qv
