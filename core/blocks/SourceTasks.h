#pragma once
// The two tasks the source dialogs read from: a per-unit task of CONFIG.QVF and an aggregation
// task of CONFIG.QVH, with the folders of each that the dialogs list. The program the dialogs
// run in starts on its current task (the context's); the other side starts on the current task
// of the other program's list. A side with no task has empty folders, and an empty folder lists
// nothing: it never stands for the working directory.

#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/tasks/TaskList.h"

namespace qv {

// The kind of source a tab of the dialogs stands for.
enum SourceKind : int {
    kSourceBaseTables = 10,         // BT.FHB in the per-unit PARA
    kSourceSimpleTables = 20,       // BT.JBB in JSTJ
    kSourceEstimationTables = 30,   // BT.CSB in ANAL
    kSourceAggregationTables = 40,  // BT.HZB in the aggregation PARA
    kSourceSingleTables = 50,       // BT.DBB in SING
    kSourceCode = 70,               // code structure, print formats, running units, meanings
    kSourceBlocks = 80,             // block files in TEMP
};

struct SourceTasks {
    TaskRecord Unit;
    TaskRecord Agg;
    std::string UnitPara, UnitAnal, UnitJstj;
    std::string AggPara, AggSing;
    // The program the dialogs run in (kUnitTaskList or kAggTaskList). The aggregation program
    // lists titles for period 0, has no code print format row on the code tab, takes no total
    // rows from simple tables and reads a block of a kind it does not know as texts from byte 1.
    int Program = kUnitTaskList;

    // The running program's current task with the context's folders, and the other program's
    // current task (none when its list is missing or names no task).
    static SourceTasks Current(int program = kUnitTaskList);
    // The same with the other program's tasks given: task `otherNumber` (from 1) of `otherTasks`,
    // none when out of range.
    static SourceTasks Of(int program, const std::vector<TaskRecord>& otherTasks, int otherNumber);
    void SetUnitTask(const TaskRecord& task);
    void SetAggTask(const TaskRecord& task);

    // The table directory of a table kind (10 to 50) and its folder; empty texts for others.
    std::string_view DirectoryName(int kind) const;
    const std::string& DirectoryFolder(int kind) const;
    // The year digits that name the tables' files: the aggregation task's for 40 and 50.
    std::string YearDigits(int kind) const;
};

// Base and aggregation tables are named by letters, the others by numbers.
bool LetteredTables(int kind);

// One row per table of the kind's directory: " %c.%s %s" or " %03d.%s %s" with the report
// number and the title (the subtitle, else the main title, macros expanded for the per-unit
// task's year and the current period), or " %c." / " %03d." for a table not yet defined.
// A missing directory lists nothing; one that is there but does not open, or is damaged, lists
// nothing after naming it; a table record that does not read is said ("<file>读文件错!") and
// ends the list there.
std::vector<std::string> TableListRows(const SourceTasks& tasks, int kind);
// The same with the titles' macros expanded for `yearText` and `period`.
std::vector<std::string> TableListRows(const SourceTasks& tasks, int kind, std::string_view yearText, int period);

// The block files "*<extension>" of TEMP, sorted by name, every one of them.
struct BlockListRow {
    std::string Name;                // the file's name
    std::vector<std::string> Cells;  // "%-8s %-3s" name, "%9ld" size, "%02d-%02d-%02d" date, "%2d:%02d" time
};
std::vector<BlockListRow> BlockListRows(std::string_view extension);

// The rows of the code tab: the code structure, the code print format (not in the aggregation
// program), the running units, then one row per enumerable code field of the per-unit task
// (" 代码字段含义---%s"). `fieldNumbers` gets, for each of those rows, the number of its code
// field (from 1). A code structure (DMJG.QVF) that is there but does not read whole is named and
// gives no field rows.
std::vector<std::string> CodeSourceRows(const SourceTasks& tasks, std::vector<int>& fieldNumbers);
// The fixed rows of the code tab before the code fields' meanings: 3, or 2 in the aggregation
// program.
int FixedCodeRows(const SourceTasks& tasks);

}  // namespace qv
