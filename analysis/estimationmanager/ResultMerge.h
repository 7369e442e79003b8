#pragma once
// 结果合并 without its widgets: the chosen results of a fixed estimation table added cell by cell
// into a table of the table's current size, and the compute formulas applied to the sum with
// the decimals of the target row or column, whichever has more. A result of another size adds
// what it holds inside the table; a result that is missing, unreadable or marked floating is
// left out and named.

#include <span>
#include <string>
#include <vector>

#include "analysis/estimation/EstimationResults.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

struct MergedResult {
    enum class Stop {
        None,
        Floating,       // a table of type F or C: nothing is merged
        NoColumns,      // 没有横表头
        NoRows,         // 没有纵表头
        NoMemory,       // 内存空间不够
        Unread,         // the compute formulas are there but did not read (UnreadFile)
        Damaged,        // the compute formulas are cut inside their last line (UnreadFile)
    };
    Stop Stopped = Stop::None;
    std::string UnreadFile;  // Windows path
    FixedResult Sum;
    std::vector<std::string> LeftOut;  // file names, as given
};

// `names` are result file names of table n in ANAL ("CSJG03.007").
MergedResult MergeFixedResults(int table, const TableParamRecord& record, std::span<const std::string> names);

}  // namespace qv
