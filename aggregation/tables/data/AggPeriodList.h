#pragma once
// The period entries that the aggregation forms offer beside a table: the current period's data,
// then one entry per period result of the task. No window code.

#include <optional>
#include <string>
#include <vector>

namespace qv {

struct AggPeriodList {
    // GB2312: " %02d%s报表" for the current period, then " %s%s统计结果" per result, the period
    // word "月份" or "季度".
    std::vector<std::string> entries;
    // By entry: the result name ("01-03"), empty for the current period.
    std::vector<std::string> results;
};

// The entries of the current task; none for an annual task or without a current task. Nullopt,
// said naming the folder, when the task's DATA did not list: its results are not offered as none.
std::optional<AggPeriodList> ListAggPeriods();
// The entry of the current task's result `name` ("01-03"), as ListAggPeriods gives it.
std::string AggResultEntry(std::string_view name);

}  // namespace qv
