#include "core/layout/TableHeaders.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"

namespace qv {

namespace {

// True when the file holds at least `needed` items of `itemLength` bytes as the layout reads
// them: a missing file, one of other records, or one whose count claims items past its end
// holds none (the count alone is not taken: the last needed item must read whole).
bool Holds(const std::string& name, std::string_view folder, int needed, int itemLength) {
    r_open file(name, folder, kAccessRead);
    if (!file.IsOpen() || file.RecordLength() != itemLength || file.RecordCount() < needed) return false;
    std::vector<std::uint8_t> item(static_cast<std::size_t>(itemLength));
    return needed <= 0 || file.ReadRecord(needed, item.data()) == itemLength;
}

bool HoldsColumns(const std::string& name, std::string_view folder, int needed) {
    return Holds(name, folder, needed, kHeaderColumnItemLength);
}

bool HoldsRows(const std::string& name, std::string_view folder, int needed) {
    return Holds(name, folder, needed, kHeaderRowItemLength);
}

bool EstimationComplete(int table, const TableParamRecord& record) {
    const std::string_view anal = Context().AnalFolder;
    const auto named = [table](const char* prefix) { return FormatText("%s.%03d", prefix, table); };
    if (record.Rows <= 0 || record.Columns <= 0) {
        return false;
    }
    switch (record.Type) {
    case 'C':
        return HoldsColumns(named("CSBHBTC"), anal, 1) && HoldsRows(named("CSBZBT"), anal, record.Rows);
    case 'F':
        return HoldsColumns(named("CSBHBT"), anal, record.Columns) && HoldsRows(named("CSBZBTF"), anal, 1);
    default:
        return HoldsColumns(named("CSBHBT"), anal, record.Columns) && HoldsRows(named("CSBZBT"), anal, record.Rows);
    }
}

}  // namespace

int TableHeadersComplete(int kind, int table, const TableParamRecord& record) {
    if (!record.IsDefined()) {
        return 0;
    }
    bool complete = true;
    switch (kind) {
    case kTableKindBase:
    case kTableKindBaseAlike: {
        const std::string year = CurrentYearDigits();
        const char letter = BaseTableLetter(table);
        complete = record.Columns > 0 && record.Rows > 0 &&
                   HoldsColumns(BaseColumnHeaderName(year, letter), Context().ParaFolder, record.Columns) &&
                   HoldsRows(BaseRowHeaderName(year, letter), Context().ParaFolder, record.Rows);
        break;
    }
    case kTableKindSimple:
        complete = record.Columns > 0 && HoldsColumns(FormatText("JBBHBT.%03d", table), Context().JstjFolder, record.Columns);
        break;
    case kTableKindEstimation:
        complete = EstimationComplete(table, record);
        break;
    default:
        break;
    }
    return complete ? 1 : 0;
}

}  // namespace qv
