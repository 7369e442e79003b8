/*
 * Gathers the tables of a batch run and gives it access, block by block, to each fixed table's
 * value file. PrepareBatchTables settles which tables are usable; OpenFixed must then return true
 * before UnitRecord or ChangeUnit is called, as they use the open file without testing it. Reads,
 * block checks and computing share one held block of neighbouring units: HoldBlockOf fills it,
 * ChangeUnit and ComputeAhead mark units in it as changed, and WriteChanged writes those back when
 * the block moves or at WriteBack. The run has to end with WriteBack, or the last block's changes
 * stay in memory.
 */
#include "aggregation/tables/batch/AggBatchTables.h"

#include <algorithm>
#include <utility>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "core/layout/AggregationFiles.h"
#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/store/r_open.h"

namespace qv::aggbatch {

std::vector<BatchTable> PrepareBatchTables(const std::vector<int>& tables, std::vector<AggRuleSet>& rules,
                                           const std::vector<TableParamRecord>& records,
                                           const std::string& resultName, bool withDecimals, std::string& unread) {
    const std::string para = Context().ParaFolder;
    std::vector<BatchTable> out;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        BatchTable table;
        table.Number = tables[i];
        // Points into the caller's vector, which must outlive the returned tables and not be
        // resized meanwhile.
        table.Rules = i < rules.size() ? &rules[i] : nullptr;
        if (table.Number <= 0) {
            table.Letter = '@';
            table.Usable = true;
            out.push_back(std::move(table));
            continue;
        }
        if (table.Number > kBatchTableSlots) {
            // Skipped tables are added too, with Usable still false, so the result keeps one entry
            // per marked table in the same order.
            out.push_back(std::move(table));
            continue;
        }
        table.Letter = static_cast<char>('A' + table.Number - 1);
        // The records must hold an entry for each table number up to the largest one marked; the
        // index is not checked.
        table.Record = records[static_cast<std::size_t>(table.Number - 1)];
        const TableParamRecord& record = table.Record;
        table.Values = record.Rows * record.Columns;
        table.Title = AggTableTitle(record);
        bool usable = record.IsDefined() && table.Values > 0;
        if (usable && (record.Type == 'F' || record.Type == 'C')) {
            if (!resultName.empty()) {
                usable = false;
            } else {
                const std::string header = record.Type == 'F' ? AggRowHeaderName(kAggTableKind, table.Number, 'F')
                                                              : AggColumnHeaderName(kAggTableKind, table.Number, 'C');
                bool whole = true;
                table.Groups = record.Type == 'F' ? FloatingGroupsOfRowHeader(ReadHeaderRowItems(header, para, &whole))
                                                  : FloatingGroupsOfColumnHeader(ReadHeaderColumnItems(header, para, &whole));
                // The loop goes on after a header that did not read, so with several of them
                // `unread` names the last; the caller has to look at it before using the tables.
                if (!whole) unread = para + header;
            }
            usable = usable && !table.Groups.empty();
        }
        if (usable && withDecimals) {
            // A table needs decimals for at least as many cells as it has values, since
            // StoreAggResult rounds to whole numbers where the list ends.
            usable = BuildAggCellDecimals(kAggTableKind, table.Number, record, table.Decimals, &unread) != 0 &&
                     static_cast<int>(table.Decimals.size()) >= table.Values;
        }
        table.Usable = usable;
        out.push_back(std::move(table));
    }
    return out;
}

bool BatchTable::OpenFixed(const std::string& resultName, WorkCopies* work) {
    if (!Opened) {
        // Set before the attempt, so a file that failed to open is not tried again for each unit;
        // later calls answer from File alone.
        Opened = true;
        std::string name;
        AggDataFileName(Number, resultName, name);
        FilePath = Context().DataFolder + name;
        File = std::make_unique<AggValueFile>();
        AggValueFile::State state = AggValueFile::State::Missing;
        bool opened = true;
        if (work == nullptr) {
            state = File->Open(name, Context().DataFolder, false);
        } else {
            // Computed in a copy that replaces the file only when the whole run went through.
            std::string copy;
            switch (work->CopyOf(FilePath, copy, HeldFd)) {
            case WorkCopies::Made::Ready:
                state = File->Open(copy, "", true);
                break;
            case WorkCopies::Made::Missing:
                // The state stays Missing: the table has no file to compute, and that is no fault.
                break;
            case WorkCopies::Made::Unread:
                opened = false;
                state = AggValueFile::State::Damaged;
                break;
            case WorkCopies::Made::NotWritten:
                // The state stays Missing, so File is dropped below, yet WriteBack still returns
                // this one failure.
                ++failedUnits_;
                break;
            case WorkCopies::Made::Held:
                // Another program holds it: the run ends naming it as in use.
                opened = false;
                held_ = true;
                state = AggValueFile::State::Damaged;
                break;
            }
        }
        // A file that is there but did not open is no table to pass over.
        unread_ = state == AggValueFile::State::Damaged;
        // Only the file's own open judges it damaged; a copy that did not read is not.
        damaged_ = unread_ && opened && ValueFileFaultOf(*File, state, FilePath).Damaged;
        // Units are found in the block by multiples of Values, so a file with another number of
        // cells per unit would give shifted records; it is dropped like a missing one.
        if (state != AggValueFile::State::Open || File->Cells() != Values) {
            File.reset();
        }
        Evaluator = std::make_unique<sumbrant::BdsQz>();
        Previous = Rules != nullptr && Rules->PeriodReference && Evaluator->OpenAggPreviousPeriod(Number) > 0;
        if (Rules != nullptr) {
            const std::size_t length = static_cast<std::size_t>(Values) * sizeof(double);
            // Entry i of the bound lists belongs to entry i of the rule lists; ComputeAhead relies
            // on that when it looks up a formula's PeriodReference.
            BoundAudit.resize(Rules->Audit.size());
            for (std::size_t i = 0; i < BoundAudit.size(); ++i) {
                Evaluator->Bind(BoundAudit[i], Rules->Audit[i].Condition, length);
            }
            BoundCompute.resize(Rules->Compute.size());
            for (std::size_t i = 0; i < BoundCompute.size(); ++i) {
                Evaluator->Bind(BoundCompute[i], Rules->Compute[i].Program, length);
            }
        }
    }
    return File != nullptr;
}

bool BatchTable::LoadPrevious(int unit) { return Previous && Evaluator->ReadAggPreviousPeriodRecord(unit) != 0; }

void BatchTable::HoldBlockOf(int unit) {
    if (unit >= blockFirst_ && unit < blockFirst_ + blockCount_) return;
    // Has to come before blockFirst_ and the buffer change, as the pending units are written from
    // the old block at its old position.
    WriteChanged();
    const std::size_t cells = static_cast<std::size_t>(Values);
    // A record of 100 cells takes 800 bytes, so 1310 units make a block. A record larger than a
    // megabyte divides to 0 and is raised to one unit. Values must be above 0.
    const int most = std::max(1, static_cast<int>((1 << 20) / (cells * sizeof(double))));
    const int held = File->Units();
    blockFirst_ = unit;
    // The block stops at the file's last unit: with 5200 units held, one starting at 5000 has at
    // most 201. A unit outside the file gets a block of its own, filled with zeros.
    blockCount_ = unit >= 1 && unit <= held ? std::min(most, held - unit + 1) : 1;
    // ReadUnits zeroes what the file does not hold, so the block is not cleared first.
    block_.resize_for_overwrite(static_cast<std::size_t>(blockCount_) * cells);
    if (unit < 1 || unit > held) {
        std::fill(block_.begin(), block_.end(), 0.0);
    } else if (File->ReadUnits(unit, blockCount_, block_) != File->HeldUnits(unit, blockCount_)) {
        // The count read is compared with HeldUnits and not with the block's size, so units the
        // file does not hold are not taken for a failed read.
        unread_ = true;
    }
    changed_.assign(static_cast<std::size_t>(blockCount_), 0);
}

void BatchTable::WriteChanged() {
    if (!anyChanged_) return;
    anyChanged_ = false;
    if (Unread()) {
        // Computed from zeros where the read failed: written back, the units' cells were lost.
        std::fill(changed_.begin(), changed_.end(), 0);
        return;
    }
    const std::size_t cells = static_cast<std::size_t>(Values);
    for (int i = 0; i < blockCount_;) {
        if (changed_[static_cast<std::size_t>(i)] == 0) {
            ++i;
            continue;
        }
        // Finds the end of a run of changed units and clears their marks on the way. Marks 1, 1,
        // 0, 1 give two writes: units 0 and 1 of the block together, then unit 3.
        int end = i;
        while (end < blockCount_ && changed_[static_cast<std::size_t>(end)] != 0) changed_[static_cast<std::size_t>(end++)] = 0;
        const std::span<const double> run =
            std::span<const double>(block_).subspan(static_cast<std::size_t>(i) * cells, static_cast<std::size_t>(end - i) * cells);
        if (!File->WriteUnits(blockFirst_ + i, end - i, run)) failedUnits_ += end - i;
        i = end;
    }
}

// The span points into the held block, so it is good only until a unit outside that block is asked
// for; a caller needing two distant units must copy the first.
std::span<const double> BatchTable::UnitRecord(int unit) {
    HoldBlockOf(unit);
    const std::size_t cells = static_cast<std::size_t>(Values);
    return std::span<const double>(block_).subspan(static_cast<std::size_t>(unit - blockFirst_) * cells, cells);
}

std::span<double> BatchTable::ChangeUnit(int unit) {
    HoldBlockOf(unit);
    // Marked when the record is handed out, so the unit is written back even if the caller alters
    // nothing. The span lasts no longer than UnitRecord's.
    changed_[static_cast<std::size_t>(unit - blockFirst_)] = 1;
    anyChanged_ = true;
    const std::size_t cells = static_cast<std::size_t>(Values);
    return std::span<double>(block_).subspan(static_cast<std::size_t>(unit - blockFirst_) * cells, cells);
}

int BatchTable::PrepareAhead(int unit, int ahead) {
    if (File == nullptr || ahead < kBatchBlockAtLeast || unit < 1 || unit > File->Units()) return 0;
    HoldBlockOf(unit);
    // The block entry takes the smallest of the units marked in a row, the lanes and what is left
    // of the held block. With 40 marked in a row but 3 left in the block the count is 3, below the
    // least, and the caller handles the unit alone.
    const int count = std::min({ahead, kBlockLanes, blockFirst_ + blockCount_ - unit});
    if (count < kBatchBlockAtLeast) return 0;
    const std::size_t length = static_cast<std::size_t>(Values) * sizeof(double);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block_.data()) +
                        static_cast<std::size_t>(unit - blockFirst_) * length;
    return Evaluator->PrepareBlock({bytes, static_cast<std::size_t>(count) * length}, length, unit);
}

const BatchChecks* BatchTable::CheckAhead(int unit, int ahead) {
    if (unit >= checks_.First && unit < checks_.First + checks_.Count) return &checks_;
    // Emptied first, so that when the preparation fails no later call takes the old block's checks
    // for valid. The pointer returned earlier refers to this same object and now shows the new
    // state.
    checks_.Count = 0;
    const int count = PrepareAhead(unit, ahead);
    if (count == 0) return nullptr;
    checks_.Rules.resize(BoundAudit.size());
    for (std::size_t i = 0; i < BoundAudit.size(); ++i) checks_.Rules[i] = Evaluator->CheckBlock(BoundAudit[i]);
    checks_.Loaded = Evaluator->BlockLoaded();
    checks_.First = unit;
    checks_.Count = count;
    return &checks_;
}

bool BatchTable::ComputeAhead(int unit, int ahead) {
    // Units computed ahead must be asked for in order. After a block of 6 from unit 10, calls for
    // 11 to 15 only step on and 16 starts a new block; another unit drops what was left to take.
    if (unit == computedNext_ && unit < computedEnd_) {
        ++computedNext_;
        return true;
    }
    computedNext_ = computedEnd_ = 0;
    const int count = PrepareAhead(unit, ahead);
    if (count == 0) return false;
    // One bit per unit: a count of 6 gives binary 111111. Shifting a 64-bit value by 64 is
    // undefined, hence the separate case.
    const std::uint64_t all = count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    const std::uint64_t loaded = Evaluator->BlockLoaded();
    const std::size_t cells = static_cast<std::size_t>(Values);
    double* const first = block_.data() + static_cast<std::size_t>(unit - blockFirst_) * cells;
    FormulaResult results[kBlockLanes];
    int kinds[kBlockLanes];
    // Formula by formula over the units, each result stored before the next formula reads it:
    // a unit's records are its own, so this is the order unit by unit gives.
    for (std::size_t i = 0; i < BoundCompute.size(); ++i) {
        // A formula that reads the previous period runs only for units whose previous record was
        // loaded; the cells of the others stay as they are.
        const std::uint64_t lanes = Rules->Compute[i].PeriodReference ? all & loaded : all;
        if (lanes == 0) continue;
        Evaluator->EvaluateBlock(BoundCompute[i], results, kinds, kAggComputeMode);
        // Clearing the lowest set bit at each step visits just the wanted units: binary 1011 gives
        // k = 0, 1 and 3.
        for (std::uint64_t m = lanes; m != 0; m &= m - 1) {
            const int k = __builtin_ctzll(m);
            if (kinds[k] != kResultNumber) continue;
            // The span covers unit k's cells only, so StoreAggResult's bounds test keeps a target
            // from reaching into the next unit.
            StoreAggResult({first + static_cast<std::size_t>(k) * cells, cells}, Decimals, results[k]);
        }
    }
    std::fill_n(changed_.begin() + (unit - blockFirst_), count, 1);
    anyChanged_ = true;
    computedNext_ = unit + 1;
    computedEnd_ = unit + count;
    return true;
}

int BatchTable::WriteBack() {
    if (File != nullptr) WriteChanged();
    // The count is reset as it is returned, so a caller that adds up the returns counts each
    // failure once.
    return std::exchange(failedUnits_, 0);
}

std::vector<int> UnitsInARow(const std::vector<int>& units) {
    std::vector<int> ahead(units.size(), 1);
    // Goes from the end so that each unit can build on the next one's count: units 3, 4, 5, 9 give
    // 3, 2, 1, 1. An empty list or a single unit does not enter the loop.
    for (std::size_t i = units.size(); i-- > 1;) {
        if (units[i] == units[i - 1] + 1) ahead[i - 1] = ahead[i] + 1;
    }
    return ahead;
}

std::vector<std::string> BatchUnitNames(std::string& unread) {
    std::vector<std::string> names;
    const RunningUnitList list = ReadRunningUnitFile(Context().ParaFolder);
    // Only a refused list sets `unread`; the names of whatever units it returned are still
    // gathered, in list order.
    if (list.State == UnitFileState::Refused) unread = Context().ParaFolder + std::string(kRunningUnitFile);
    for (const RunningUnitRecord& unit : list.Units) {
        names.push_back(UnitListName(unit.Name));
    }
    return names;
}

}  // namespace qv::aggbatch
