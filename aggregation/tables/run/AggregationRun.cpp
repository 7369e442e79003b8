// The aggregation run and the accumulation over the current task: the tables of BT.HZB, the
// progress and what is said after the run.

#include "aggregation/tables/run/AggregationRun.h"

#include <string>
#include <utility>
#include <vector>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "aggregation/tables/run/RunMessages.h"
#include "core/context/TaskContext.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// The progress is ended however the run ends.
class RunProgressEnd {
public:
    explicit RunProgressEnd(Progress& progress) : progress_(progress) {}
    ~RunProgressEnd() { progress_.End(); }
    RunProgressEnd(const RunProgressEnd&) = delete;
    RunProgressEnd& operator=(const RunProgressEnd&) = delete;

private:
    Progress& progress_;
};

// One message after the run names the units whose floating files were left out.
void ShowLeftOutFiles(const std::vector<LeftOutFile>& leftOut) {
    if (leftOut.empty()) return;
    const RunningUnitList list = ReadRunningUnitFile(Context().ParaFolder);
    std::string text = Gb("以下运行单位的浮动表文件已损坏或与第一个单位的格式不同,没有汇总:");
    for (const LeftOutFile& file : leftOut) {
        const std::size_t at = static_cast<std::size_t>(file.Unit - 1);
        const std::string name = at < list.Units.size() ? UnitListName(list.Units[at].Name) : std::string();
        text += FormatText("\n(%c) %03d. %s", file.Letter, file.Unit, name.c_str());
    }
    ShowPrompt(kPromptPlain, kMessageError, "%s", text.c_str());
}

}  // namespace

AggRunOutcome RunAggregation(const std::vector<int>& units, const std::vector<int>& tables, int target,
                             std::string_view resultName, int unitCount, Progress& progress) {
    const std::vector<int> ordered = aggrun::OrderedUnits(units, unitCount);
    if (ordered.empty() || tables.empty()) return AggRunOutcome::Done;
    const TaskContext& context = Context();
    // A directory that did not read would pass every table over as undefined.
    std::string unread;
    const std::vector<TableParamRecord> records = ReadAggTableRecords(unread);
    if (!unread.empty()) {
        ShowFileReadFault(unread);
        return AggRunOutcome::Failed;
    }
    // Each fixed table's value file is held as its in-place writes opened it from before the
    // first read to the commit, so that another program's figure is never lost under the run's
    // copy; one held elsewhere ends the run before anything is summed.
    std::vector<r_open> holds(tables.size());
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const int n = tables[i];
        if (AggTableLetter(n) == 0 || n > static_cast<int>(records.size())) continue;
        const TableParamRecord& record = records[static_cast<std::size_t>(n - 1)];
        if (!record.IsDefined() || record.Type != 'X') continue;
        std::string name;
        AggDataFileName(n, resultName, name);
        if (const AggRunOutcome held = aggrun::HoldFixedTable(context.DataFolder, name, holds[i]);
            held != AggRunOutcome::Done) {
            return held;
        }
    }
    progress.Start(Gb("数据汇总"), static_cast<int>(ordered.size() * tables.size()), false);
    std::vector<LeftOutFile> leftOut;
    AggRunOutcome outcome = AggRunOutcome::Done;
    std::vector<aggrun::TableWrite> writes;
    {
        const RunProgressEnd end(progress);
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const int n = tables[i];
            const char letter = AggTableLetter(n);
            if (letter == 0 || n > static_cast<int>(records.size())) continue;
            const TableParamRecord& record = records[static_cast<std::size_t>(n - 1)];
            if (!record.IsDefined()) continue;
            AggRunOutcome table = AggRunOutcome::Skipped;
            aggrun::TableWrite write;
            if (record.Type == 'X') {
                std::string name;
                AggDataFileName(n, resultName, name);
                table = aggrun::ReadFixedTable(context.DataFolder, name, record.Rows, record.Columns, unitCount,
                                               ordered, target, progress, write, HeldDescriptor(holds[i]));
            } else if (record.Type == 'F' || record.Type == 'C') {
                bool unreadHeader = false;
                const std::vector<std::string> groups = FloatingTableGroups(record.Type, n, &unreadHeader);
                if (unreadHeader) {
                    // The table left out, the run would write the others as if whole.
                    outcome = AggRunOutcome::Failed;
                    break;
                }
                if (groups.empty()) continue;
                table = aggrun::ReadFloatingTable(context.DataFolder, record.Type, context.CurrentPeriod, letter,
                                                  groups, ordered, target, progress, leftOut, write);
            }
            if (table == AggRunOutcome::Refused || table == AggRunOutcome::Failed) {
                outcome = table;
                break;
            }
            if (table == AggRunOutcome::Done) writes.push_back(std::move(write));
        }
        // Written only when every table read, every file or none: a failed read or write leaves
        // every file as it was.
        outcome = aggrun::WriteWhenRead(outcome, writes);
    }
    ShowLeftOutFiles(leftOut);
    return outcome;
}

AggRunOutcome RunAccumulation(int first, int last, int unitCount, Progress& progress) {
    const TaskContext& context = Context();
    const char kind = context.CurrentTask.PeriodKind;
    const int most = kind == kPeriodMonthly ? 12 : 4;
    if (kind == kPeriodAnnual || first < 1 || last < first || last > most) return AggRunOutcome::Done;
    std::vector<AccumulatedTable> tables;
    std::string unread;
    const std::vector<TableParamRecord> records = ReadAggTableRecords(unread);
    if (!unread.empty()) {
        ShowFileReadFault(unread);
        return AggRunOutcome::Failed;
    }
    for (int n = 1; n <= static_cast<int>(records.size()) && AggTableLetter(n) != 0; ++n) {
        const TableParamRecord& record = records[static_cast<std::size_t>(n - 1)];
        if (record.IsDefined() && record.Type == 'X') tables.push_back({AggTableLetter(n), record.Rows, record.Columns});
    }
    progress.Start(Gb(kind == kPeriodMonthly ? "按月统计" : "按季统计"),
                   static_cast<int>(tables.size()) * std::max(unitCount, 0) * (last - first + 1), false);
    const RunProgressEnd end(progress);
    const AggRunOutcome outcome = AccumulatePeriods(context.DataFolder, tables, first, last, unitCount, progress);
    return outcome == AggRunOutcome::Skipped ? AggRunOutcome::Done : outcome;
}

}  // namespace qv
