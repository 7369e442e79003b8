#include <algorithm>
#include <string>
#include <vector>

#include "aggregation/core/evaluator/BdsQz.h"
#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/batch/AggBatchTables.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "core/context/TaskContext.h"
#include "core/helpers/WorkCopies.h"
#include "core/evaluator/FormulaResult.h"
#include "core/layout/AggregationFiles.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Runs every formula over `values` in order, each number stored at its target at once, rounded
// to the target's decimals. Formulas that read the previous period are passed over without one.
// `bound` holds the formulas bound to the records, or nothing (floating records: the programs).
void ComputeValues(sumbrant::BdsQz& evaluator, const AggRuleSet& rules, std::span<const BoundFormula> bound,
                   bool previous, const std::vector<std::int8_t>& decimals, std::span<double> values) {
    for (std::size_t i = 0; i < rules.Compute.size(); ++i) {
        if (rules.Compute[i].PeriodReference && !previous) continue;
        FormulaResult result;
        const int kind = bound.empty()
                             ? evaluator.EvaluateAggFormula(rules.Compute[i].Program, values, result, kAggComputeMode)
                             : evaluator.EvaluateAggFormula(bound[i], values, result, kAggComputeMode);
        if (kind == kResultNumber) StoreAggResult(values, decimals, result);
    }
}

// Computes unit u's record in the table's block; it is written back with its neighbours. With
// `ahead` units marked in a row from u, they are computed at once.
void ComputeFixedTable(aggbatch::BatchTable& table, int unit, int ahead, const std::string& resultName,
                       WorkCopies& work) {
    if (!table.OpenFixed(resultName, &work) || unit < 1 || unit > table.File->Units()) return;
    if (table.ComputeAhead(unit, ahead)) return;
    const bool previous = table.LoadPrevious(unit);
    ComputeValues(*table.Evaluator, *table.Rules, table.BoundCompute, previous, table.Decimals, table.ChangeUnit(unit));
}

// The unit's file is computed into a work file of `work` (read from there when the run computed
// it already). False when the write failed; a file that did not read or is damaged names itself
// in `unread` (passed over, a damaged unit's file would leave the run looking whole).
bool ComputeFloatingTable(const aggbatch::BatchTable& table, int unit, sumbrant::BdsQz& evaluator, WorkCopies& work,
                          DataFileFault& unread) {
    const char type = table.Record.Type;
    FloatingTableFile file;
    const std::string path =
        Context().DataFolder + FloatingTableFile::Name(type, unit, Context().CurrentPeriod, table.Letter);
    // Held from this read to the commit: another program's save meanwhile would be lost under
    // the computed file.
    unread = KeepForRun(work, path);
    if (!unread.empty()) return true;
    const FloatingTableFile::State state = file.Read(work.Current(path), "", type);
    if (state == FloatingTableFile::State::Unread || state == FloatingTableFile::State::Damaged) {
        unread = {path, state == FloatingTableFile::State::Damaged};
    }
    if (state != FloatingTableFile::State::Open) return true;
    if (file.Values() != table.Values) return true;
    ComputeFloatingFile(file, table.Groups, *table.Rules, table.Decimals, evaluator);
    return file.WriteWork(work.Fresh(path));
}

// The run's fixed table n whose value file is open: its records are read from and written to
// the table's block (the file is held for the run, so it is not opened a second time).
aggbatch::BatchTable* HeldFixedTable(std::vector<aggbatch::BatchTable>& tables, int n) {
    for (aggbatch::BatchTable& table : tables) {
        if (table.Number == n && table.Record.Type == 'X' && table.Usable && table.File != nullptr) return &table;
    }
    return nullptr;
}

// Whether the run holds fixed table n's value file without a record block to read: a copy that
// could not be written (the run says so at its end), or a file of another shape (not computed).
// The file is not opened again behind the hold, which refuses it.
bool HeldWithoutBlock(const std::vector<aggbatch::BatchTable>& tables, int n) {
    return std::any_of(tables.begin(), tables.end(), [n](const aggbatch::BatchTable& table) {
        return table.Number == n && table.HeldFd >= 0 && table.File == nullptr;
    });
}

// The inter-table formulas over the unit's records of every fixed table: the run's own tables'
// records as computed (written back with their blocks), the others' read from their files (or
// the work copies the run made of them) and written back into work copies at once. A write that
// failed names its file in `notWritten`. A record that did not read names its file in `unread`,
// and nothing is computed or written.
void ComputeInterTable(const aggbatch::BatchTable& page, std::vector<aggbatch::BatchTable>& tables,
                       const std::vector<TableParamRecord>& records, int unit, const std::string& resultName,
                       sumbrant::BdsQz& evaluator, WorkCopies& work, DataFileFault& unread, std::string& notWritten) {
    if (page.Rules->Compute.empty()) return;
    const std::size_t slots = records.size();
    std::vector<std::vector<double>> own(slots);
    std::vector<std::span<double>> cells(slots);
    std::vector<std::vector<std::int8_t>> ownDecimals(slots);
    std::vector<const std::vector<std::int8_t>*> decimals(slots, nullptr);
    std::vector<bool> loaded(slots, false);
    std::vector<bool> held(slots, false);
    for (std::size_t t = 0; t < slots; ++t) {
        const TableParamRecord& record = records[t];
        if (!record.IsDefined() || record.Type != 'X' || record.Rows <= 0 || record.Columns <= 0) continue;
        const int n = static_cast<int>(t + 1);
        if (aggbatch::BatchTable* table = HeldFixedTable(tables, n); table != nullptr) {
            held[t] = true;
            if (unit > table->File->Units()) continue;
            // The unit's compute has changed this record already, so it is written back anyway.
            cells[t] = table->ChangeUnit(unit);
            if (table->Unread()) {
                unread = table->UnreadFault();
                return;
            }
            decimals[t] = &table->Decimals;
            loaded[t] = true;
            continue;
        }
        if (HeldWithoutBlock(tables, n)) continue;
        own[t].assign(static_cast<std::size_t>(record.Rows) * static_cast<std::size_t>(record.Columns), 0.0);
        cells[t] = own[t];
        std::string name;
        AggDataFileName(n, resultName, name);
        AggValueFile file;
        const AggValueFile::State state = file.Open(work.Current(Context().DataFolder + name), "", false);
        if (state == AggValueFile::State::Damaged) {
            unread = ValueFileFaultOf(file, state, Context().DataFolder + name);
            return;
        }
        if (state != AggValueFile::State::Open) continue;
        if (file.Cells() != static_cast<int>(own[t].size()) || unit > file.Units()) continue;
        if (!file.ReadUnit(unit, own[t])) {
            // Zeros in place of the unit's cells, written back, would lose them.
            unread.Path = Context().DataFolder + name;
            return;
        }
        loaded[t] = BuildAggCellDecimals(kAggTableKind, n, record, ownDecimals[t], &unread.Path) != 0;
        if (!unread.empty()) return;
        decimals[t] = &ownDecimals[t];
    }
    std::vector<std::span<const double>> spans(cells.begin(), cells.end());
    for (const AggComputeFormula& formula : page.Rules->Compute) {
        FormulaResult result;
        if (evaluator.EvaluateAggInterTableFormula(formula.Program, spans, result, kAggComputeMode) != kResultNumber) {
            continue;
        }
        const int letter = static_cast<unsigned char>(result.Text[0]) - 'A';
        if (letter < 0 || static_cast<std::size_t>(letter) >= slots || !loaded[static_cast<std::size_t>(letter)]) continue;
        const std::span<double> target = cells[static_cast<std::size_t>(letter)];
        StoreAggResult(target, *decimals[static_cast<std::size_t>(letter)], result);
    }
    for (std::size_t t = 0; t < slots; ++t) {
        if (!loaded[t] || held[t]) continue;
        std::string name;
        AggDataFileName(static_cast<int>(t + 1), resultName, name);
        const std::string path = Context().DataFolder + name;
        std::string copy;
        const WorkCopies::Made made = work.CopyOf(path, copy);
        if (made == WorkCopies::Made::Unread || made == WorkCopies::Made::Held) {
            unread = {path, false, made == WorkCopies::Made::Held};
            return;
        }
        AggValueFile file;
        const AggValueFile::State state =
            made == WorkCopies::Made::Ready ? file.Open(copy, "", true) : AggValueFile::State::Missing;
        if (state == AggValueFile::State::Damaged) {
            // Its copy refused for writing (a count past its end) or not opened: named as unread.
            unread.Path = path;
            return;
        }
        if (state != AggValueFile::State::Open) {
            if (notWritten.empty()) notWritten = path;
            continue;
        }
        const bool ok = file.WriteUnit(unit, own[t]);
        if (!(file.Close() && ok) && notWritten.empty()) notWritten = path;
    }
}

}  // namespace

void ComputeFloatingFile(FloatingTableFile& file, std::span<const FloatingHeaderGroup> groups, const AggRuleSet& rules,
                         std::span<const std::int8_t> decimals, sumbrant::BdsQz& evaluator) {
    const int groupCount = static_cast<int>(groups.size());
    // The groups' sums of the enterprises as read.
    FloatingGroupSums sums = SumFloatingGroups(file, groupCount);
    std::vector<double> values(static_cast<std::size_t>(file.Values()));
    const std::vector<std::int8_t> places(decimals.begin(), decimals.end());
    const auto load = [&](int i) {
        for (int k = 0; k < file.Values(); ++k) values[static_cast<std::size_t>(k)] = file.Value(i, k);
    };
    const auto store = [&](int i) {
        for (int k = 0; k < file.Values(); ++k) file.SetValue(i, k, values[static_cast<std::size_t>(k)]);
    };
    // The enterprises of leaf groups are computed; others, and records of no group, stay.
    for (const FloatingTableFile::Group& group : file.Groups()) {
        if (group.Number < 1 || group.Number > groupCount) continue;
        if (groups[static_cast<std::size_t>(group.Number - 1)].ChildCount != 0) continue;
        for (int i = group.First; i < group.First + group.Count; ++i) {
            load(i);
            ComputeValues(evaluator, rules, {}, false, places, values);
            store(i);
        }
    }
    SumFloatingHeaderGroups(groups, sums.Sums, file.Values());
    for (int g = 0; g < groupCount; ++g) {
        const int subtotal = sums.Subtotals[static_cast<std::size_t>(g)];
        if (subtotal < 0) continue;
        const std::span<double> sum = sums.Sum(g);
        std::copy(sum.begin(), sum.end(), values.begin());
        ComputeValues(evaluator, rules, {}, false, places, values);
        store(subtotal);
    }
}

AggBatchOutcome RunAggBatchCompute(const AggBatchChoice& choice, Progress& progress) {
    sumbrant::BdsQz evaluator;
    std::vector<AggRuleSet> rules;
    if (bool unread = false; !LoadAggRules(AggRuleKind::Compute, choice.Tables, rules, true, &unread)) {
        return unread ? AggBatchOutcome::Unread : AggBatchOutcome::Ended;
    }
    // A value file whose records did not read whole: the run ends there.
    DataFileFault unread;
    const std::vector<TableParamRecord> records = ReadAggTableRecords(unread.Path, &unread.Damaged);
    if (!unread.empty()) {
        unread.Show();
        return AggBatchOutcome::Unread;
    }
    std::vector<aggbatch::BatchTable> tables =
        aggbatch::PrepareBatchTables(choice.Tables, rules, records, choice.ResultName, true, unread.Path);
    if (!unread.empty()) {
        unread.Show();
        return AggBatchOutcome::Unread;
    }

    // Each fixed table's value file is held from before its first read to the commit; one held
    // elsewhere ends the run before anything is computed.
    std::vector<r_open> holds;
    std::vector<bool> computed(records.size(), false);
    for (aggbatch::BatchTable& table : tables) {
        if (table.Number <= 0 || !table.Usable || table.Rules == nullptr || table.Record.Type != 'X') continue;
        std::string name;
        AggDataFileName(table.Number, choice.ResultName, name);
        r_open& hold = holds.emplace_back();
        if (const DataFileFault fault = HoldValueFile(Context().DataFolder + name, hold); !fault.empty()) {
            fault.Show();
            return AggBatchOutcome::Unread;
        }
        table.HeldFd = HeldDescriptor(hold);
        if (static_cast<std::size_t>(table.Number) <= computed.size()) computed[static_cast<std::size_t>(table.Number - 1)] = true;
    }

    // Every file is computed in a work copy; they replace the files together when the run is whole.
    WorkCopies work;
    // The inter-table formulas read and write back every other fixed table's unit records: those
    // files are held from now to the commit too.
    const bool interTable = std::any_of(tables.begin(), tables.end(), [](const aggbatch::BatchTable& page) {
        return page.Number <= 0 && page.Rules != nullptr && !page.Rules->Compute.empty();
    });
    for (std::size_t t = 0; interTable && t < records.size(); ++t) {
        const TableParamRecord& record = records[t];
        if (computed[t] || !record.IsDefined() || record.Type != 'X' || record.Rows <= 0 || record.Columns <= 0) continue;
        std::string name;
        AggDataFileName(static_cast<int>(t + 1), choice.ResultName, name);
        if (const DataFileFault fault = KeepForRun(work, Context().DataFolder + name); !fault.empty()) {
            fault.Show();
            return AggBatchOutcome::Unread;
        }
    }
    std::string notWritten;  // the first file whose write failed
    const auto failed = [&notWritten](const std::string& path) {
        if (notWritten.empty()) notWritten = path;
    };
    progress.Start(Gb("汇总数据运算"), static_cast<int>(choice.Units.size() * choice.Tables.size()), false);
    {
        const aggbatch::BatchProgressEnd end{progress};
        const std::vector<int> ahead = aggbatch::UnitsInARow(choice.Units);
        for (std::size_t i = 0; i < choice.Units.size() && unread.empty(); ++i) {
            const int unit = choice.Units[i];
            for (aggbatch::BatchTable& table : tables) {
                if (table.Number <= 0) continue;
                progress.Step();
                if (!table.Usable || table.Rules == nullptr) continue;
                if (table.Record.Type == 'X') {
                    ComputeFixedTable(table, unit, ahead[i], choice.ResultName, work);
                    if (table.Unread()) {
                        unread = table.UnreadFault();
                        break;
                    }
                } else {
                    if (!ComputeFloatingTable(table, unit, evaluator, work, unread)) {
                        failed(Context().DataFolder + FloatingTableFile::Name(table.Record.Type, unit,
                                                                              Context().CurrentPeriod, table.Letter));
                    }
                    if (!unread.empty()) break;
                }
            }
            for (const aggbatch::BatchTable& page : tables) {
                if (page.Number > 0 || !unread.empty()) continue;
                progress.Step();
                if (page.Rules != nullptr) {
                    ComputeInterTable(page, tables, records, unit, choice.ResultName, evaluator, work, unread,
                                      notWritten);
                }
            }
        }
    }
    // The fixed tables' last changed units (none of a table that did not read).
    for (aggbatch::BatchTable& table : tables) {
        const bool back = table.WriteBack() == 0;
        const bool closed = table.File == nullptr || table.File->Close();
        if (!back || !closed) failed(table.FilePath);
    }
    if (!unread.empty()) {
        // A run that stopped part way replaces nothing: a second run starts from the same figures.
        work.Discard();
        unread.Show();
        return AggBatchOutcome::Unread;
    }
    if (notWritten.empty() && !work.Commit()) failed(work.FailedTarget());
    if (!notWritten.empty()) {
        work.Discard();
        ShowFileWriteFault(notWritten);
        return AggBatchOutcome::NotWritten;
    }
    return AggBatchOutcome::Done;
}

}  // namespace qv
