#include "core/layout/TableHeaders.h"

#include <string>
#include <string_view>

#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"

namespace qv {

namespace {

// True when the file holds at least `needed` items (a missing file holds none).
bool Holds(const std::string& name, std::string_view folder, int needed) {
    r_open file(name, folder, kAccessRead);
    return (file.IsOpen() ? file.RecordCount() : 0) >= needed;
}

bool EstimationComplete(int table, const TableParamRecord& record) {
    const std::string_view anal = Context().AnalFolder;
    const auto named = [table](const char* prefix) { return FormatText("%s.%03d", prefix, table); };
    if (record.Rows <= 0 || record.Columns <= 0) {
        return false;
    }
    switch (record.Type) {
    case 'C':
        return Holds(named("CSBHBTC"), anal, 1) && Holds(named("CSBZBT"), anal, record.Rows);
    case 'F':
        return Holds(named("CSBHBT"), anal, record.Columns) && Holds(named("CSBZBTF"), anal, 1);
    default:
        return Holds(named("CSBHBT"), anal, record.Columns) && Holds(named("CSBZBT"), anal, record.Rows);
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
                   Holds(BaseColumnHeaderName(year, letter), Context().ParaFolder, record.Columns) &&
                   Holds(BaseRowHeaderName(year, letter), Context().ParaFolder, record.Rows);
        break;
    }
    case kTableKindSimple:
        complete = record.Columns > 0 && Holds(FormatText("JBBHBT.%03d", table), Context().JstjFolder, record.Columns);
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
