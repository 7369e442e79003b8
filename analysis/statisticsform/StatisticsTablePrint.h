#pragma once
// A base table printed with a statistics result's figures: the table's headers and foot text from
// PARA, its compiling unit replaced by "统计户数: %ld户", one value row per valued row. The editor
// prints the figures on screen, the manager those of the file.

#include <span>
#include <string>

#include "core/layout/TableParamRecord.h"

class QWidget;

namespace orvenda {

class TPreForm;

enum class StatisticsPrintStatus { Printed, NoColumns, NoRows, NoCells, Refused };

// Prints table `table` (its record `params`) through `form`: `cells` are its valued rows x data
// columns, row by row (rows past them print empty). The number of pages is the form's afterwards.
StatisticsPrintStatus PrintStatisticsTable(TPreForm& form, int table, const qv::TableParamRecord& params,
                                           std::int32_t units, std::span<const double> cells, bool preview);

// "没有横表头" or "没有纵表头" said for a status that names a missing header.
void SayStatisticsPrintStatus(StatisticsPrintStatus status);

}  // namespace orvenda
