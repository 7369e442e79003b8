/*
 * Adds up the value fields of unit databases into one set of totals, merges stored totals, copies
 * totals into a database record, and takes table cells out of totals or puts them back. Production
 * opens the databases in two rounds: the first compares layouts and counts records, the second
 * tests the condition and adds the values, so a layout mismatch ends the run before any unit is
 * summed. Production and merging both accumulate in the Totals of the outcome they return. Only
 * production writes a result file, after the last database has been passed, so every earlier
 * return leaves the old result alone.
 */
#include "analysis/statistics/StatisticsRun.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>
#include <optional>

#include "core/evaluator/BdsQz.h"
#include "core/evaluator/BoundFormula.h"
#include "core/evaluator/FormulaProgram.h"
#include "core/evaluator/FormulaResult.h"
#include "core/evaluator/UnitPass.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/layout/ValueFieldReader.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"

namespace qv {

namespace {

// Starts from a fresh outcome, so an ending through here never hands out half-made sums: its
// Totals are empty.
StatisticsOutcome StatisticsEnd(StatisticsStatus status, std::string name = {}) {
    StatisticsOutcome outcome;
    outcome.Status = status;
    outcome.Name = std::move(name);
    return outcome;
}

// The value fields of a layout: its fields after the code fields; 0 when the counts make none.
int ValueFieldCount(const UnitDatabaseLayout& layout) {
    // The bounds are tested before the subtraction: 120 fields with 3 code fields give 117, while
    // 3 fields with 3 code fields give 0, which both callers refuse as fewer than 1.
    if (layout.CodeFields < 0 || layout.CodeFields >= static_cast<std::int32_t>(layout.Fields.size())) return 0;
    return static_cast<int>(layout.Fields.size()) - layout.CodeFields;
}

}  // namespace

StatisticsOutcome ProduceStatistics(const StatisticsProduction& run, Progress& progress) {
    // The layout every database must have: the first one that opens.
    // A database that is not there is passed over; one that is there but does not open (a read
    // that failed, a damaged header) ends the run by name: its units would be missing from the sums.
    const auto open = [&](r_open& database, std::size_t i) {
        const int opened = database.Open(run.Databases[i], run.DataFolder, kAccessRead);
        // True for an absent database as well, so callers must still ask IsOpen() before using it.
        return database.IsOpen() || opened == -ENOENT;
    };
    // A layout that did not read, or a header that does not hold together, is said as such,
    // never as a layout unlike the first one's.
    const auto fault = [](const r_open& database, const UnitDatabaseLayout& read) -> std::optional<StatisticsStatus> {
        // Tested first, because the counts of a layout that did not read say nothing about the
        // header.
        if (!read.Read) return StatisticsStatus::ReadFailed;
        if (!read.CodeFieldsSound() || !database.HoldsItsRecords()) return StatisticsStatus::DatabaseDamaged;
        return std::nullopt;
    };
    UnitDatabaseLayout layout;
    std::size_t first = 0;
    // `first` stays at the first database present; the later loops start there, as those before it
    // were absent.
    for (; first < run.Databases.size(); ++first) {
        r_open database;
        if (!open(database, first)) return StatisticsEnd(StatisticsStatus::ReadFailed, run.Databases[first]);
        if (database.IsOpen()) {
            layout = ReadUnitDatabaseLayout(database);
            if (const auto status = fault(database, layout)) return StatisticsEnd(*status, run.Databases[first]);
            break;
        }
    }
    // An empty list ends here too.
    if (first == run.Databases.size()) return StatisticsEnd(StatisticsStatus::NoDatabase);
    const int n = ValueFieldCount(layout);
    // The upper limit is 8191 values: 8 x 8191 = 65528 bytes still fits a 16-bit record length, 8
    // x 8192 = 65536 does not.
    if (n < 1 || n > kMostStatisticsValues) return StatisticsEnd(StatisticsStatus::TooManyValues, run.Databases[first]);

    std::int64_t total = 0;
    for (std::size_t i = first; i < run.Databases.size(); ++i) {
        r_open database;
        if (!open(database, i)) return StatisticsEnd(StatisticsStatus::ReadFailed, run.Databases[i]);
        if (!database.IsOpen()) continue;
        const UnitDatabaseLayout other = ReadUnitDatabaseLayout(database);
        if (const auto status = fault(database, other)) return StatisticsEnd(*status, run.Databases[i]);
        // The code-field count decides which field is value 1, so databases that split their
        // fields differently cannot share one set of sums.
        if (!SameUnitDatabaseLayout(layout, other) || other.CodeFields != layout.CodeFields) {
            return StatisticsEnd(StatisticsStatus::LayoutDiffers, run.Databases[i]);
        }
        // The total only sets the progress range; a negative count adds nothing.
        total += std::max(database.RecordCount(), 0);
    }

    StatisticsOutcome outcome;
    // An alias of the outcome's own vector: the sums are built where they are returned.
    std::vector<double>& sums = outcome.Totals.Values;
    try {
        sums.assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        return StatisticsEnd(StatisticsStatus::NoMemory);
    }
    // A view into `layout.Fields`, so `layout` must stay alive and unchanged while the passes run.
    const std::span<const FieldDescriptor> valueFields(layout.Fields.data() + layout.CodeFields,
                                                       static_cast<std::size_t>(n));
    const ValueFieldReader reader(valueFields, layout.RecordLength);
    const bool everyUnit = run.CompiledCondition.empty();
    FormulaProgram condition;
    if (!everyUnit) condition.Decode(run.CompiledCondition, FormulaDialect::Record);

    std::int64_t counted = 0;
    // The 64-bit total is cut to what an int holds. From here on every return calls progress.End()
    // first.
    progress.Start(run.ProgressText, static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max())),
                   true);
    for (std::size_t i = first; i < run.Databases.size(); ++i) {
        r_open database;
        if (!open(database, i)) {
            progress.End();
            return StatisticsEnd(StatisticsStatus::ReadFailed, run.Databases[i]);
        }
        if (!database.IsOpen()) continue;
        UnitPass pass(database, run.Databases[i]);
        // The pass reads the layout again: one that did not read this time is not the one compared.
        if (!SameUnitDatabaseLayout(layout, pass.Layout())) {
            progress.End();
            return StatisticsEnd(StatisticsStatus::ReadFailed, run.Databases[i]);
        }
        // Bound anew for each database, since the evaluator belongs to that database's pass; the
        // decoded condition is shared by all of them.
        BoundFormula bound;
        if (!everyUnit) {
            pass.Evaluator().Bind(bound, condition, layout.RecordLength, layout.FirstValueField(), layout.LastField(),
                                  layout.Fields);
        }
        const UnitPassStatus status = pass.Run(progress, [&](std::int32_t, std::span<const std::uint8_t> record) {
            if (!everyUnit) {
                FormulaResult result;
                // A unit counts only when the condition gives an integer other than 0; a result of
                // another kind leaves it out, just as 0 does.
                if (pass.Evaluator().EvaluateFormula(bound, record, result, kLogicalMode) != kResultInteger ||
                    result.Integer == 0) {
                    return;
                }
            }
            // Kept in 64 bits because the units of several databases together may pass the 32-bit
            // limit, which is tested before writing.
            ++counted;
            reader.AddTo(sums.data(), record, valueFields);
        });
        if (status == UnitPassStatus::Stopped) {
            progress.End();
            return StatisticsEnd(StatisticsStatus::Stopped);
        }
        if (status == UnitPassStatus::ReadError) {
            progress.End();
            return StatisticsEnd(StatisticsStatus::ReadFailed, run.Databases[i]);
        }
        if (status == UnitPassStatus::FormulaReadError) {
            progress.End();
            // Here the name carries the evaluator's message, not a database.
            return StatisticsEnd(StatisticsStatus::FormulaReadFailed, pass.Evaluator().ReadFaultText());
        }
    }
    progress.End();
    // Ends before writing, because ReadStatisticsTotals takes a result of 0 units for damaged.
    if (counted == 0) return StatisticsEnd(StatisticsStatus::NoneCounted);
    if (counted > std::numeric_limits<std::int32_t>::max()) return StatisticsEnd(StatisticsStatus::Damaged);
    outcome.Totals.Units = static_cast<std::int32_t>(counted);
    outcome.Totals.CodeFields = layout.CodeFields;
    // A failed write still returns the finished sums in Totals, unlike the endings through
    // StatisticsEnd.
    outcome.Status = WriteStatisticsTotals(run.ResultFile, run.ResultFolder, outcome.Totals) ? StatisticsStatus::Written
                                                                                             : StatisticsStatus::WriteFailed;
    if (outcome.Status == StatisticsStatus::WriteFailed) outcome.Name = run.ResultFile;
    return outcome;
}

StatisticsOutcome SumStatisticsResults(std::span<const std::string> files, std::string_view folder) {
    StatisticsOutcome outcome;
    StatisticsTotals& sum = outcome.Totals;
    bool haveFirst = false;
    std::int64_t units = 0;
    for (const std::string& file : files) {
        const StatisticsRead read = ReadStatisticsTotals(file, folder);
        if (read.Status == StatisticsReadStatus::Missing) continue;
        // An unreadable result is reported as Damaged too; only a missing one is skipped.
        if (read.Status == StatisticsReadStatus::Damaged || read.Status == StatisticsReadStatus::Unreadable) return StatisticsEnd(StatisticsStatus::Damaged, file);
        if (!haveFirst) {
            haveFirst = true;
            sum.CodeFields = read.Totals.CodeFields;
            sum.Values.assign(read.Totals.Values.size(), 0.0);
        } else if (read.Totals.Values.size() != sum.Values.size() || read.Totals.CodeFields != sum.CodeFields) {
            return StatisticsEnd(StatisticsStatus::LayoutDiffers, file);
        }
        for (std::size_t i = 0; i < sum.Values.size(); ++i) sum.Values[i] += read.Totals.Values[i];
        units += read.Totals.Units;
        // Tested after each file, so the file that passes the limit is the one named:
        // 2,000,000,000 + 200,000,000 units is above 2,147,483,647.
        if (units > std::numeric_limits<std::int32_t>::max()) return StatisticsEnd(StatisticsStatus::Damaged, file);
    }
    // A result read as Ok has at least 1 unit, so 0 means that no file was found or none was
    // given.
    if (units == 0) return StatisticsEnd(StatisticsStatus::NoneCounted);
    sum.Units = static_cast<std::int32_t>(units);
    outcome.Status = StatisticsStatus::Written;
    return outcome;
}

UnitTransferStatus WriteTotalsIntoUnit(const StatisticsRead& result, r_open& database, std::int32_t unit) {
    // A missing result ends here as well. All checks come before the single WriteRecord, so a
    // refusal leaves the unit as it was.
    if (result.Status != StatisticsReadStatus::Ok) return UnitTransferStatus::ResultUnreadable;
    const UnitDatabaseLayout layout = ReadUnitDatabaseLayout(database);
    if (!layout.Read) return UnitTransferStatus::UnitUnreadable;
    if (!layout.CodeFieldsSound()) return UnitTransferStatus::DatabaseDamaged;
    const int n = ValueFieldCount(layout);
    if (n < 1 || result.Totals.Values.size() != static_cast<std::size_t>(n)) return UnitTransferStatus::ValuesDiffer;
    if (result.Totals.CodeFields != layout.CodeFields) return UnitTransferStatus::CodeFieldsDiffer;
    std::vector<std::uint8_t> record(layout.RecordLength);
    // Records are numbered from 1. The whole record is read first so that its code fields go back
    // unchanged; a short read is refused.
    if (unit < 1 || unit > database.RecordCount() ||
        database.ReadRecord(unit, record.data()) != static_cast<int>(record.size())) {
        return UnitTransferStatus::UnitUnreadable;
    }
    for (int i = 0; i < n; ++i) {
        // Field numbers start at 1 and the totals at 0: with 3 code fields, value 0 goes into
        // field 4.
        SetFieldValue(layout.CodeFields + 1 + i, result.Totals.Values[static_cast<std::size_t>(i)], layout.Fields, record);
    }
    if (database.WriteRecord(unit, record.data()) != static_cast<int>(record.size())) return UnitTransferStatus::WriteFailed;
    return UnitTransferStatus::Done;
}

namespace {

// The first value (from 0) and count of a table's cells within the totals; false when they do not
// lie inside.
bool TableCellSpan(const StatisticsTotals& totals, const TableParamRecord& table, std::size_t& from, std::size_t& count) {
    // ValueA counts from 1. With ValueA 11, 4 rows and 5 columns, `from` is 10 and `count` 20, so
    // the totals need at least 30 values.
    if (table.ValueA < 1 || table.Rows < 1 || table.Columns < 1) return false;
    from = static_cast<std::size_t>(table.ValueA - 1);
    count = static_cast<std::size_t>(table.Rows) * static_cast<std::size_t>(table.Columns);
    return from + count <= totals.Values.size();
}

}  // namespace

std::optional<std::vector<double>> TableCellsOf(const StatisticsTotals& totals, const TableParamRecord& table) {
    std::size_t from = 0;
    std::size_t count = 0;
    if (!TableCellSpan(totals, table, from, count)) return std::nullopt;
    const auto begin = totals.Values.begin() + static_cast<std::ptrdiff_t>(from);
    // A copy, so changing the cells leaves the totals alone until PutTableCells; it is never
    // empty, as rows and columns are at least 1.
    return std::vector<double>(begin, begin + static_cast<std::ptrdiff_t>(count));
}

bool PutTableCells(StatisticsTotals& totals, const TableParamRecord& table, std::span<const double> cells) {
    std::size_t from = 0;
    std::size_t count = 0;
    if (!TableCellSpan(totals, table, from, count)) return false;
    // For a 2 x 3 table, 4 cells replace the first 4 and leave the last 2 as they were; of 8 cells
    // the last 2 are ignored, which keeps the copy out of the values after the table.
    const std::size_t put = std::min(count, cells.size());
    std::copy(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(put),
              totals.Values.begin() + static_cast<std::ptrdiff_t>(from));
    return true;
}

}  // namespace qv
