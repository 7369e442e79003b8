/*
 * Pairs a per-unit task with an aggregation task and turns the pair into the rows the source
 * dialogs show. One side is filled from the running program's context, the other by expanding a
 * task of the other program's list into folder paths, and the listing functions then work from
 * those folders. An empty folder string is the shared sign for a side with nothing to offer and is
 * tested before a directory is opened. Failures are reported by message while the rows gathered so
 * far or none come back, so an empty result alone does not tell a missing directory from a damaged
 * one.
 */
#include "core/blocks/SourceTasks.h"

#include <array>
#include <cerrno>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/FilePickList.h"
#include "core/picklists/TablePickList.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// DirectoryFolder returns a reference, so its default case needs an empty string that outlives the
// call; a temporary would dangle.
const std::string kNoFolder;


}  // namespace

SourceTasks SourceTasks::Current(int program) {
    // The list read here is the opposite program's, since the running program's own task comes
    // from the context. When it cannot be had, task number 0 makes Of leave that side empty.
    const std::optional<TaskList> list = ReadTaskList(program == kAggTaskList ? kUnitTaskList : kAggTaskList);
    return list ? Of(program, list->Tasks, list->CurrentTaskNumber) : Of(program, {}, 0);
}

SourceTasks SourceTasks::Of(int program, const std::vector<TaskRecord>& otherTasks, int otherNumber) {
    const TaskContext& context = Context();
    SourceTasks tasks;
    // Any value other than kAggTaskList becomes kUnitTaskList, so later tests of Program have just
    // two cases.
    tasks.Program = program == kAggTaskList ? kAggTaskList : kUnitTaskList;
    const bool agg = tasks.Program == kAggTaskList;
    // Without a current task the context's folders are not taken, even if it holds some, and that
    // side stays empty.
    if (context.CurrentTaskNumber > 0) {
        if (agg) {
            tasks.Agg = context.CurrentTask;
            tasks.AggPara = context.ParaFolder;
            tasks.AggSing = context.SingFolder;
        } else {
            tasks.Unit = context.CurrentTask;
            tasks.UnitPara = context.ParaFolder;
            tasks.UnitAnal = context.AnalFolder;
            tasks.UnitJstj = context.JstjFolder;
        }
    }
    // Task numbers start at 1: with three tasks, 3 picks index 2, while 0 or 4 leaves the other
    // side without a task.
    if (otherNumber >= 1 && otherNumber <= static_cast<int>(otherTasks.size())) {
        const TaskRecord& other = otherTasks[static_cast<std::size_t>(otherNumber - 1)];
        if (agg) {
            tasks.SetUnitTask(other);
        } else {
            tasks.SetAggTask(other);
        }
    }
    return tasks;
}

void SourceTasks::SetUnitTask(const TaskRecord& task) {
    Unit = task;
    // Cleared first because nothing here checks whether the calls below filled a path; one left
    // unfilled must be empty, not a folder of the previous task.
    UnitPara.clear();
    UnitAnal.clear();
    UnitJstj.clear();
    UnitTaskPaths(task, UnitPara, kParaPath);
    UnitTaskPaths(task, UnitAnal, kAnalPath);
    UnitTaskPaths(task, UnitJstj, kJstjPath);
}

void SourceTasks::SetAggTask(const TaskRecord& task) {
    Agg = task;
    AggPara.clear();
    AggSing.clear();
    AggTaskPaths(task, AggPara, kParaPath);
    AggTaskPaths(task, AggSing, kSingPath);
}

std::string_view SourceTasks::DirectoryName(int kind) const {
    switch (kind) {
    case kSourceBaseTables: return kBaseTableDirectory;
    case kSourceSimpleTables: return kSimpleTableDirectory;
    case kSourceEstimationTables: return kEstimationTableDirectory;
    case kSourceAggregationTables: return kAggregationTableDirectory;
    case kSourceSingleTables: return kAggregationSingleDirectory;
    default: return {};
    }
}

// The reference points into this object, so it changes with the next SetUnitTask or SetAggTask and
// must not outlive the object.
const std::string& SourceTasks::DirectoryFolder(int kind) const {
    switch (kind) {
    case kSourceBaseTables: return UnitPara;
    case kSourceSimpleTables: return UnitJstj;
    case kSourceEstimationTables: return UnitAnal;
    case kSourceAggregationTables: return AggPara;
    case kSourceSingleTables: return AggSing;
    default: return kNoFolder;
    }
}

std::string SourceTasks::YearDigits(int kind) const {
    const bool agg = kind == kSourceAggregationTables || kind == kSourceSingleTables;
    // Every kind but the two aggregation ones, the code and block tabs included, falls to the
    // per-unit task's year.
    return (agg ? Agg : Unit).YearSuffix();
}

bool LetteredTables(int kind) { return kind == kSourceBaseTables || kind == kSourceAggregationTables; }

std::vector<std::string> TableListRows(const SourceTasks& tasks, int kind) {
    // The aggregation program's titles name no period.
    return TableListRows(tasks, kind, tasks.Unit.Year, tasks.Program == kAggTaskList ? 0 : Context().CurrentPeriod);
}

std::vector<std::string> TableListRows(const SourceTasks& tasks, int kind, std::string_view yearText, int period) {
    std::vector<std::string> rows;
    const std::string& folder = tasks.DirectoryFolder(kind);
    if (folder.empty()) return rows;
    r_open directory;
    const int opened = directory.Open(tasks.DirectoryName(kind), folder, kAccessRead);
    if (opened <= 0) {
        // A directory that is there but did not open is not one without tables.
        if (opened != -ENOENT) ShowFileOpenFault(files::JoinWindowsPath(folder, tasks.DirectoryName(kind)), opened);
        return rows;
    }
    if (directory.RecordLength() != kTableParamLength || !directory.HoldsItsRecords()) {
        // Damaged: its tables would be listed undefined, or some of them not at all.
        ShowFileStructureFault(directory.Path());
        return rows;
    }
    const bool lettered = LetteredTables(kind);
    const int count = RecordsOnDisk(directory);
    for (int i = 1; i <= count; ++i) {
        TableParamRecord table;
        if (!ReadTableParams(directory, i, table)) {
            // Not offered as a table without a definition; the tables after it are left out too.
            ShowFileReadFault(directory.Path());
            return rows;
        }
        // Record i lands in row i, and CopyTitlesFrom takes the row as the record number. Skipping
        // a record here would shift every later choice by one.
        rows.push_back(TableEntry(lettered, i, table, yearText, period));
    }
    return rows;
}

std::vector<BlockListRow> BlockListRows(std::string_view extension) {
    std::vector<BlockListRow> rows;
    const std::string& temp = Context().TempFolder;
    if (temp.empty()) return rows;
    // The pattern is joined without a separator, so TempFolder has to end in one. SIZE_MAX lifts
    // the limit on the number of files.
    for (const FileFindRecord& file : ListFiles(temp + "*" + std::string(extension), SIZE_MAX)) {
        const std::array<std::string, 4> texts = FileRowTexts(file);
        rows.push_back({file.name, {texts.begin(), texts.end()}});
    }
    return rows;
}

int FixedCodeRows(const SourceTasks& tasks) { return tasks.Program == kAggTaskList ? 2 : 3; }

std::vector<std::string> CodeSourceRows(const SourceTasks& tasks, std::vector<int>& fieldNumbers) {
    std::vector<std::string> rows = {Gb(" 分户表代码结构"), Gb(" 代码表打印格式"), Gb(" 汇总表运行单位")};
    // Removing the middle row moves the running units from row 3 to row 2 in the aggregation
    // program; code that maps a row to a file has to allow for that.
    if (FixedCodeRows(tasks) == 2) rows.erase(rows.begin() + 1);
    fieldNumbers.clear();
    if (tasks.UnitPara.empty()) return rows;
    // A structure that is there but did not read offers none of its fields, after naming it: a
    // field left out is not one the structure does not hold.
    r_open structure;
    const int opened = structure.Open(kCodeStructureFile, tasks.UnitPara, kAccessRead);
    if (opened <= 0) {
        if (opened != -ENOENT) ShowFileOpenFault(files::JoinWindowsPath(tasks.UnitPara, kCodeStructureFile), opened);
        return rows;
    }
    // Longer records are accepted here, unlike the exact match in TableListRows, and the buffer
    // below takes the file's own record length.
    if (structure.RecordLength() < kCodeStructureLength) {
        ShowFileStructureFault(structure.Path());
        return rows;
    }
    const std::size_t fixed = rows.size();
    std::vector<std::uint8_t> bytes(structure.RecordLength());
    for (std::int32_t k = 1; k <= structure.RecordCount(); ++k) {
        if (structure.ReadRecord(k, bytes.data()) != static_cast<int>(bytes.size())) {
            ShowFileReadFault(structure.Path());
            // A failure midway also drops the field rows already added, and clears their numbers
            // with them, so the two lists stay in step.
            rows.resize(fixed);
            fieldNumbers.clear();
            return rows;
        }
        const CodeStructureRecord field = CodeStructureRecord::Decode(bytes.data());
        // Only the low eight bits decide whether a field is enumerable.
        if ((field.EnumerableDigits & 0xFF) == 0) continue;
        rows.push_back(Gb(" 代码字段含义---") + field.Name);
        // The number kept is the record's, not the row's. If only field 2 is enumerable,
        // fieldNumbers is {2} and its row follows the fixed ones directly, so row r belongs to
        // fieldNumbers[r - fixed - 1].
        fieldNumbers.push_back(k);
    }
    return rows;
}

}  // namespace qv
