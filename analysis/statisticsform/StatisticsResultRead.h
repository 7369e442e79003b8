#pragma once
// A statistics result read for a form: one that is damaged, did not read or is gone is said
// naming it, in the same words on every road (编辑, 打印, 传递).

#include <optional>
#include <string>

#include "analysis/statistics/StatisticsTotalsFile.h"

namespace orvenda {

// The totals of result `name` of JSTJ; nullopt after saying why there are none.
std::optional<qv::StatisticsTotals> ReadStatisticsResultOrSay(const std::string& name);

}  // namespace orvenda
