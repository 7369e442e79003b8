// The fixed tables' part of the aggregation run and the accumulation of periods.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/StatisticsResultFile.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "aggregation/tables/run/AggregationRun.h"
#include "aggregation/tables/run/RunMessages.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/AggregationFiles.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

namespace {

// sum[i] += add[i]: the additions of every cell in the order the run makes them.
void AddFixedCells(double* __restrict sum, const double* __restrict add, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) sum[i] += add[i];
}

}  // namespace

AggRunOutcome aggrun::HoldFixedTable(std::string_view dataFolder, std::string_view name, r_open& hold) {
    const DataFileFault fault = HoldValueFile(files::JoinWindowsPath(dataFolder, name), hold);
    fault.Show();
    return fault.empty() ? AggRunOutcome::Done : fault.Damaged ? AggRunOutcome::Refused : AggRunOutcome::Failed;
}

AggRunOutcome aggrun::ReadFixedTable(std::string_view dataFolder, std::string_view name, int rows, int columns,
                                     int unitCount, const std::vector<int>& units, int target, Progress& progress,
                                     TableWrite& write, int heldFd) {
    // A file of another shape is fitted in a work file, read and written there and put in place
    // with the run's other files: the fit too is part of the run, every file or none.
    auto copies = std::make_shared<WorkCopies>();
    const std::string path = files::JoinWindowsPath(dataFolder, name);
    std::string copy;
    const auto copyTarget = [&](int fd) {
        switch (copies->CopyOf(path, copy, fd)) {
            case WorkCopies::Made::Ready: return AggRunOutcome::Done;
            case WorkCopies::Made::NotWritten:
            case WorkCopies::Made::Held: ShowFileWriteFault(path); return AggRunOutcome::Failed;
            case WorkCopies::Made::Missing:  // the fit read it just now
            case WorkCopies::Made::Unread: break;
        }
        ShowFileReadFault(path);
        return AggRunOutcome::Failed;
    };
    // A file the run holds is copied through its hold first and the fit fits the copy: the hold
    // refuses an open of the fit's own.
    if (heldFd >= 0) {
        if (const AggRunOutcome made = copyTarget(heldFd); made != AggRunOutcome::Done) return made;
    }
    const std::string at = AggValueFile::FitForRun(rows, columns, unitCount, name, dataFolder, *copies);
    if (at.empty()) return AggRunOutcome::Refused;
    const std::vector<int> ordered = aggrun::OrderedUnits(units, unitCount);
    if (target < 1 || target > unitCount) return AggRunOutcome::Skipped;
    // The target's record goes into a work copy of the file (the fitted one when it was fitted),
    // put in place with the run's other files: a cut while they go in leaves all old or all new.
    // The sum is read from the copy too: it holds the file's bytes.
    if (const AggRunOutcome made = copyTarget(-1); made != AggRunOutcome::Done) return made;
    auto opened = std::make_shared<AggValueFile>();
    AggValueFile& file = *opened;
    if (file.Open(copy, "", true) != AggValueFile::State::Open) {
        // The fit just read it whole: a header that does not read now is a failing disk.
        ShowFileReadFault(path);
        return AggRunOutcome::Failed;
    }
    const std::size_t cells = static_cast<std::size_t>(file.Cells());
    const int perBlock = aggrun::RecordsPerBlock(file.Cells() * 8, unitCount);
    std::vector<double> sum(cells, 0.0);
    std::vector<double> block(cells * static_cast<std::size_t>(perBlock));
    // Each read covers the marked units of a window of perBlock records, from its first marked
    // unit to its last.
    for (std::size_t i = 0; i < ordered.size();) {
        const int first = ordered[i];
        std::size_t j = i;
        while (j < ordered.size() && ordered[j] - first < perBlock) ++j;
        const int k = ordered[j - 1] - first + 1;
        if (file.ReadUnits(first, k, block) != file.HeldUnits(first, k)) {
            // The units lost would be summed as zeros into the target.
            ShowFileReadFault(path);
            return AggRunOutcome::Failed;
        }
        for (std::size_t k = i; k < j; ++k) {
            AddFixedCells(sum.data(), block.data() + static_cast<std::size_t>(ordered[k] - first) * cells, cells);
        }
        progress.Step(static_cast<int>(j - i));
        i = j;
    }
    write.Target = path;
    write.Write = [opened, copies, target, sum = std::move(sum)](WorkCopies& work) {
        const bool written = opened->WriteUnit(target, sum) && opened->Close();
        work.Take(*copies);
        return written;
    };
    return AggRunOutcome::Done;
}

AggRunOutcome SumFixedTable(std::string_view dataFolder, std::string_view name, int rows, int columns, int unitCount,
                            const std::vector<int>& units, int target, Progress& progress) {
    r_open hold;
    if (const AggRunOutcome held = aggrun::HoldFixedTable(dataFolder, name, hold); held != AggRunOutcome::Done) return held;
    std::vector<aggrun::TableWrite> write(1);
    return aggrun::WriteWhenRead(aggrun::ReadFixedTable(dataFolder, name, rows, columns, unitCount, units, target,
                                                        progress, write[0], HeldDescriptor(hold)),
                                 write);
}

AggRunOutcome AccumulatePeriods(std::string_view dataFolder, const std::vector<AccumulatedTable>& tables, int first,
                                int last, int unitCount, Progress& progress) {
    if (first < 1 || last < first || last > 12 || unitCount < 0) return AggRunOutcome::Skipped;
    // Every table's result is made before any replaces its old one: a later table's read that
    // fails, or a write, leaves every result as it was.
    WorkCopies made;
    // Each result is held, or claimed where there is none, and each period's file not there is
    // claimed (a fit makes it), before the first read: another program's save or new file there
    // meanwhile is refused as in use, never written over. A period's file there is only read.
    for (const AccumulatedTable& table : tables) {
        for (int p = first; p <= last; ++p) {
            const std::string period = files::JoinWindowsPath(dataFolder, AggValueFileName(p, table.Letter));
            if (files::LookUpPath(period).Missing()) (void)made.Keep(period);
        }
        const DataFileFault fault =
            KeepForRun(made, files::JoinWindowsPath(dataFolder, StatisticsResultFile::Name(first, last, table.Letter)));
        if (!fault.empty()) {
            fault.Show();
            return AggRunOutcome::Failed;
        }
    }
    for (const AccumulatedTable& table : tables) {
        std::vector<AggValueFile> periods(static_cast<std::size_t>(last - first + 1));
        for (int p = first; p <= last; ++p) {
            const std::string name = AggValueFileName(p, table.Letter);
            // A period's file of another shape is fitted in a work file, put in place with the results.
            const std::string at = AggValueFile::FitForRun(table.Rows, table.Columns, unitCount, name, dataFolder, made);
            if (at.empty()) return AggRunOutcome::Refused;
            if (periods[static_cast<std::size_t>(p - first)].Open(at, "", false) != AggValueFile::State::Open) {
                ShowFileReadFault(files::JoinWindowsPath(dataFolder, name));
                return AggRunOutcome::Failed;
            }
        }
        // The result is made beside its name and replaces the old one only when whole.
        const std::string resultPath =
            files::JoinWindowsPath(dataFolder, StatisticsResultFile::Name(first, last, table.Letter));
        files::ReplaceFile& replace = made.Fresh(resultPath);
        AggValueFile result;
        if (!result.Create(replace.WorkPath(), "", table.Rows, table.Columns)) {
            ShowFileWriteFault(resultPath);
            return AggRunOutcome::Failed;
        }
        const std::size_t cells = static_cast<std::size_t>(result.Cells());
        const int perBlock = aggrun::RecordsPerBlock(result.Cells() * 8, unitCount);
        std::vector<double> sum(cells * static_cast<std::size_t>(perBlock));
        std::vector<double> block(sum.size());
        for (int unit = 1; unit <= unitCount; unit += perBlock) {
            const int k = std::min(perBlock, unitCount - unit + 1);
            const std::size_t count = cells * static_cast<std::size_t>(k);
            std::fill_n(sum.begin(), count, 0.0);
            for (int p = first; p <= last; ++p) {
                AggValueFile& period = periods[static_cast<std::size_t>(p - first)];
                if (period.ReadUnits(unit, k, block) != period.HeldUnits(unit, k)) {
                    // The result is not made: the old one, if any, stays.
                    ShowFileReadFault(files::JoinWindowsPath(dataFolder, AggValueFileName(p, table.Letter)));
                    return AggRunOutcome::Failed;
                }
                AddFixedCells(sum.data(), block.data(), count);
                progress.Step(k);
            }
            if (!result.WriteUnits(unit, k, sum)) {
                ShowFileWriteFault(resultPath);
                return AggRunOutcome::Failed;
            }
        }
        if (!result.Close() || !replace.Flush()) {
            ShowFileWriteFault(resultPath);
            return AggRunOutcome::Failed;
        }
    }
    if (!made.Commit()) {
        ShowFileWriteFault(made.FailedTarget());
        return AggRunOutcome::Failed;
    }
    return AggRunOutcome::Done;
}

}  // namespace qv
