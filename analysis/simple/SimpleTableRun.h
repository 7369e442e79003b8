#pragma once
// The run that produces simple-table results, without windows: for each chosen table and each
// chosen database, every unit's extraction formulas into a result record, the units counted
// under every total row whose criterion they meet, the referenced fields summed per total row,
// and each total line the same formulas over those sums. Results go to JSTJ\<stem>.nnn through
// a work file, sorted into total-row order. Cross-task tables first take their tasks from
// JBBRWB, number every (year, period, field) their formulas read and match the units of every
// source into a work database in DATA (the estimation run's matching engine), which generation
// then reads.
//
// Messages go to the person through the coded messages; the run keeps its state in public
// members, as the simple-table manager reads them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/estimation/EstimationRun.h"
#include "analysis/simple/ResultFields.h"
#include "core/blocks/ItemRecords.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

class Progress;
class WorkCopies;

class SimpleTableRun {
public:
    SimpleTableRun();
    ~SimpleTableRun();
    SimpleTableRun(const SimpleTableRun&) = delete;
    SimpleTableRun& operator=(const SimpleTableRun&) = delete;

    // --- run state
    int Table = 0;
    TableParamRecord Record;
    int Scope = 0;
    std::vector<ParticipatingTask> Tasks;  // the current task first when alone
    bool Matching = false;                 // JBBRWB asks for the units to be matched
    std::vector<TotalRowItem> TotalRows;   // criteria compiled by LoadRunTotalRows
    SimpleResultLayout Fields;             // the key field first
    std::vector<std::string> Lines;        // the compiled formula lines, whole
    int Error = 0;                         // a message code; 0 = none
    std::string Unread;                    // a file there that did not read: said in Error's place
    std::string Damaged;                   // a file there that is damaged: said in Error's place
    // Told what the run reads now ("数据库：QY"), for the progress window's text.
    std::function<void(std::string_view gbText)> OnLabel;
    // Seconds the run spent reading units into the work file, sorting it and copying it into
    // the results, for the benchmark that sets them beside a hand-written pass.
    double PassSeconds = 0;
    double SortSeconds = 0;
    double CopySeconds = 0;
    // Bytes of work records a database may keep in memory, ordered by total row there; a
    // database whose units might need more goes through the work file and its sort.
    std::size_t WorkMemoryBudget = std::size_t{256} << 20;
    // The reference table of a cross-task run: (year, period, field) numbered from 1.
    const std::vector<MergedField>& References() const { return matcher_.Merged; }

    // Saves the current task (the run always puts it back) and clears the state; the entries
    // below other than GenerateSimpleTables, which does it itself, expect it.
    void Begin();

    // Produces every table of `tables` (numbers of BT.JBB) from every database of `databases`
    // (names of DATA with their extensions), in order. A database whose name cannot name a
    // result is refused with a message and gives none. Stops after a message that ends the run.
    // The results are put in place together when the run went through, or was stopped (those
    // finished before the stop); a failure leaves every result as it was.
    void GenerateSimpleTables(const std::vector<int>& tables, const std::vector<std::string>& databases,
                              Progress& progress);

    // The table's total rows with their criteria compiled: the implicit "合    计" for a table
    // of one total row. 0 after "合计行没有定义" or "合计行统计口径有错,请检查" (or a damaged file).
    int LoadRunTotalRows(const TableParamRecord& record);
    // The result fields of table n from its header, key first. The field count, or 0 after a
    // message.
    int BuildResultFields(int table);

    // --- cross-task tables
    // The participating tasks: the current task alone below scope 1000; else JBBRWB.nnn read
    // (Matching from its user integer 3) and, from scope 10000, each listed task replaced by the
    // task of the current set with its year in CONFIG.QVF. False with Error 192, 193 or 194.
    bool LoadSimpleTableTasks(const TableParamRecord& record);
    // JBBGETJG.nnn rewritten into the work file of JBBGET##.nnn ("//" lines dropped, empty ones
    // kept) and the criteria of `rows` in place, every "[#" operand numbered in the reference
    // table. The number of references.
    int RemapSimpleTableFormulas(std::vector<TotalRowItem>& rows);
    // The name in JSTJ of the table's remapped formulas: a work file of the run, gone when the
    // table is done (and at the next start should the process end first).
    std::string RemappedFormulasName() const;
    // One text's operands as "[#%03d]" of their (year, period, field) in the reference table,
    // a year or period not given taken from the defaults.
    std::string RemapOperands(std::string_view text, int defaultPeriod, int defaultYear);
    // The periods in which a task is read: the current period alone in an annual task or below
    // scope 1000; else the periods of the operands of the task's year in JBBGETJG.nnn, in order
    // of first appearance (Error 7 and none when the file is missing).
    std::vector<int> CollectFormulaPeriods(const ParticipatingTask& task);
    // Adds to `periods` the periods of the line's operands of the task's year not yet there.
    void CollectTaskPeriods(std::string_view line, const ParticipatingTask& task, std::vector<int>& periods) const;
    // The (year, period) of every operand of a line, the current year and period where not given.
    std::vector<std::pair<int, int>> ListOperandYearPeriods(std::string_view line) const;
    // The matched database of every database (a work file of the run in DATA, its stem's
    // "<stem>.###") from every participating task's periods. False with Error 12 or 1.
    bool MatchUnitsForSimpleTable(const std::vector<std::string>& databases, Progress& progress);

    // Shows the error in hand with "(%03d)" of the table.
    void ShowError() const;

private:
    // The table's results written into `results` (put in place with the run's others). False
    // when the run ends (stopped, or a failure said).
    bool GenerateTable(int table, const std::vector<std::string>& databases, Progress& progress, WorkCopies& results);
    // One database into its result's work file; false when the run ends (stopped, or a failure said).
    bool GenerateDatabase(std::string_view database, std::string_view source, Progress& progress, bool& stopped,
                          WorkCopies& results);
    void Label(std::string_view gbText) const {
        if (OnLabel) OnLabel(gbText);
    }

    EstimationRun matcher_;  // the matching engine, its task folders and reference table
    std::vector<std::string> resultNames_;  // the run's results so far, in JSTJ
    bool stopped_ = false;                  // the person stopped the run
};

}  // namespace qv
