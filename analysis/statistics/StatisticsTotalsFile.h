#pragma once
// A statistics result of the per-unit program: JSTJ\<name>.TJB, the sums of every value field of
// a task's databases over the units counted. Not the aggregation program's accumulated results
// (aggregation/tables/data), which share the word but not the format.
//
// A record file ("V1.0", type code 10) of exactly one record of n doubles, n = the value fields
// of the source databases (their fields less the code fields), in field order:
//   record length  8 x n (at most kMostStatisticsValues values: the record length is 16-bit)
//   user int 2     the code fields of the source databases (at least 1; with the n values no
//                  more than a database's 16-bit field count)
//   user int 5     the units counted (any number from 1)
//   key            a new key as a database gets, so the record is stored scrambled like one
// Files arrive from floppy sets: the reader checks the length, the record (the file holding its
// count) and both counts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::string_view kStatisticsExtension = ".TJB";
inline constexpr int kStatisticsCodeFieldsUserInt = 2;
inline constexpr int kStatisticsUnitsUserInt = 5;
// 8 x n must fit the record file's 16-bit record length.
inline constexpr int kMostStatisticsValues = 0xFFFF / 8;
// The default name of a run whose name is left empty or "TJJG".
inline constexpr std::string_view kDefaultStatisticsName = "TJJG";

struct StatisticsTotals {
    std::int32_t Units = 0;
    std::int32_t CodeFields = 0;
    std::vector<double> Values;
};

// "TJJG03.TJB" for the name "TJJG03".
std::string StatisticsFileName(std::string_view name);
// "TJJG%02d" with the period, "TJJG" in an annual task (period 0).
std::string DefaultStatisticsName(int period);

enum class StatisticsNameCheck {
    Default,  // empty, or "TJJG" in any case: the run's default name applies
    Valid,
    Bad,      // a character other than A-Z, 0-9, '+' and '-' (a '.' included), or too long
};
// Removes every blank from `name` (in place) and upper-cases it, then judges it. A valid name is
// 1 to 8 of A-Z, 0-9, '+' and '-': no folder, no second extension.
StatisticsNameCheck CheckStatisticsName(std::string& name);

enum class [[nodiscard]] StatisticsReadStatus {
    Ok,
    Missing,     // there is no such file
    Damaged,     // opened, but not a result: length, record or counts do not hold
    Unreadable,  // there, but it did not read (refused, a failing disk)
};
struct StatisticsRead {
    StatisticsReadStatus Status = StatisticsReadStatus::Missing;
    StatisticsTotals Totals;
};
// Reads `file` (a name such as "TJJG.TJB") of `folder` read-only. A run that counts no unit
// writes no result: one of 0 units is Damaged.
StatisticsRead ReadStatisticsTotals(std::string_view file, std::string_view folder);

// Writes `totals` as `file` of `folder` whole through a work file, keyed as a new result; false
// (the old file kept) when the totals cannot form a result or a write failed.
bool WriteStatisticsTotals(std::string_view file, std::string_view folder, const StatisticsTotals& totals);

}  // namespace qv
