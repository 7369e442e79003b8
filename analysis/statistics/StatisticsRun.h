#pragma once
// The work on statistics results without windows: producing one from a period's databases (one
// pass over each, the condition compiled once and tested per unit, every value field added),
// merging results, writing a result into one unit of a database, and a base table's cells taken
// from a result.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/statistics/StatisticsTotalsFile.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

class Progress;
class r_open;

enum class StatisticsStatus {
    Written,
    Stopped,        // the person stopped the run: nothing written
    NoneCounted,    // no unit met the condition: nothing written
    NoDatabase,     // the first database cannot be read
    LayoutDiffers,  // `Name` is laid out unlike the first: nothing read or written
    TooManyValues,  // the databases' sums do not fit one record (or they hold no value field)
    Damaged,        // `Name` is not a readable result, or a count runs past its limit
    DatabaseDamaged,  // database `Name`'s header does not hold together: nothing read or written
    NoMemory,
    ReadFailed,     // records of `Name` could not be read: nothing written
    FormulaReadFailed,  // a file the condition read did not read: `Name` says it; nothing written
    WriteFailed,    // the old result, if any, kept
};

struct StatisticsOutcome {
    StatisticsStatus Status = StatisticsStatus::NoDatabase;
    std::string Name;  // the database or result the status names (FormulaReadFailed: what to say)
    StatisticsTotals Totals;
};

struct StatisticsProduction {
    std::vector<std::string> Databases;  // names in `DataFolder`
    std::string DataFolder;
    std::string CompiledCondition;       // empty: every unit counts
    std::string ResultFile;              // "TJJG03.TJB", written into `ResultFolder`
    std::string ResultFolder;
    std::string ProgressText;            // the progress window's text
};

// Adds up every value field over the units of the databases that meet the condition and writes
// the sums as a result. Every database is checked against the first one's layout before any is
// read; a database that cannot be opened is passed over.
StatisticsOutcome ProduceStatistics(const StatisticsProduction& run, Progress& progress);

// The sums of the results `files` of `folder`, value by value, with their units; the first
// readable result gives the record length and code-field count every other must have. A result
// that cannot be opened is passed over; a damaged one or one of another length is refused by
// name. Status Written means summed (nothing is written here); NoneCounted when no unit is in
// any of them.
StatisticsOutcome SumStatisticsResults(std::span<const std::string> files, std::string_view folder);

enum class UnitTransferStatus {
    Done,
    ResultUnreadable,  // the result cannot be read or is damaged
    ValuesDiffer,      // the result's values are not the database's value fields
    CodeFieldsDiffer,
    UnitUnreadable,   // the unit's record, or the database's field descriptors, did not read
    DatabaseDamaged,  // the database's code-field count cannot be one: nothing compared or written
    WriteFailed,
};
// Sets every value field of record `unit` of the open `database` to the result's value of the
// same place, rounded to the field; the code fields stay. Nothing is written unless the result
// was made for this layout.
UnitTransferStatus WriteTotalsIntoUnit(const StatisticsRead& result, r_open& database, std::int32_t unit);

// The cells of a base table from a result: its rows x columns values, row by row, from the
// table's first value number (value A of BT.FHB, counted among the value fields) on. Empty when
// the table has no cells or they run past the result's values.
std::optional<std::vector<double>> TableCellsOf(const StatisticsTotals& totals, const TableParamRecord& table);
// Writes `cells` (at most the table's rows x columns, from its first cell on) back into the
// totals; false, nothing changed, when the table's cells do not lie within them.
bool PutTableCells(StatisticsTotals& totals, const TableParamRecord& table, std::span<const double> cells);

}  // namespace qv
