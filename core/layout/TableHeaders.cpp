#include "core/layout/TableHeaders.h"

#include <cerrno>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "core/messages/PageMessages.h"
#include "core/text/FormatText.h"

namespace qv {

namespace {

// What a header file gave for the items needed: `path` and `opened` name one that is there and
// did not open (opened <= 0), did not read the item needed, or is damaged.
struct HeaderHold {
    enum State { Holds, Lacks, Unread, Damaged } state = Lacks;
    std::string path;
    int opened = 1;
};

// Holds when the file holds at least `needed` items of `itemLength` bytes as the layout reads
// them: a missing file, or one of other records, or of fewer, lacks them (the count alone is not
// taken: the last needed item must read whole).
HeaderHold Holds(const std::string& name, std::string_view folder, int needed, int itemLength) {
    HeaderHold hold;
    r_open file;
    hold.opened = file.Open(name, folder, kAccessRead);
    if (hold.opened == -ENOENT) return hold;
    hold.path = std::string(folder) + name;
    if (!file.IsOpen()) {
        hold.state = HeaderHold::Unread;
        return hold;
    }
    if (!file.HoldsItsRecords()) {
        hold.state = HeaderHold::Damaged;
        return hold;
    }
    if (file.RecordLength() != itemLength || file.RecordCount() < needed) return hold;
    std::vector<std::uint8_t> item(static_cast<std::size_t>(itemLength));
    hold.state = needed <= 0 || file.ReadRecord(needed, item.data()) == itemLength ? HeaderHold::Holds : HeaderHold::Unread;
    return hold;
}

// The checks of one table in order; the first that does not hold decides.
class HeaderCheck {
public:
    bool Columns(const std::string& name, std::string_view folder, int needed) {
        return Take(Holds(name, folder, needed, kHeaderColumnItemLength));
    }
    bool Rows(const std::string& name, std::string_view folder, int needed) {
        return Take(Holds(name, folder, needed, kHeaderRowItemLength));
    }
    const HeaderHold& Failed() const { return failed_; }

private:
    bool Take(HeaderHold hold) {
        if (hold.state == HeaderHold::Holds) return true;
        failed_ = std::move(hold);
        return false;
    }
    HeaderHold failed_;
};

bool EstimationComplete(int table, const TableParamRecord& record, HeaderCheck& check) {
    const std::string_view anal = Context().AnalFolder;
    const auto named = [table](const char* prefix) { return FormatText("%s.%03d", prefix, table); };
    if (record.Rows <= 0 || record.Columns <= 0) {
        return false;
    }
    switch (record.Type) {
    case 'C':
        return check.Columns(named("CSBHBTC"), anal, 1) && check.Rows(named("CSBZBT"), anal, record.Rows);
    case 'F':
        return check.Columns(named("CSBHBT"), anal, record.Columns) && check.Rows(named("CSBZBTF"), anal, 1);
    default:
        return check.Columns(named("CSBHBT"), anal, record.Columns) && check.Rows(named("CSBZBT"), anal, record.Rows);
    }
}

bool Complete(int kind, int table, const TableParamRecord& record, HeaderCheck& check) {
    switch (kind) {
    case kTableKindBase:
    case kTableKindBaseAlike: {
        const std::string year = CurrentYearDigits();
        const char letter = BaseTableLetter(table);
        return record.Columns > 0 && record.Rows > 0 &&
               check.Columns(BaseColumnHeaderName(year, letter), Context().ParaFolder, record.Columns) &&
               check.Rows(BaseRowHeaderName(year, letter), Context().ParaFolder, record.Rows);
    }
    case kTableKindSimple:
        return record.Columns > 0 && check.Columns(FormatText("JBBHBT.%03d", table), Context().JstjFolder, record.Columns);
    case kTableKindEstimation:
        return EstimationComplete(table, record, check);
    default:
        return true;
    }
}

}  // namespace

int TableHeadersComplete(int kind, int table, const TableParamRecord& record) {
    HeaderCheck check;
    return record.IsDefined() && Complete(kind, table, record, check) ? 1 : 0;
}

int TableHeadersCompleteOrSay(int kind, int table, const TableParamRecord& record) {
    if (!record.IsDefined()) return 0;
    HeaderCheck check;
    if (Complete(kind, table, record, check)) return 1;
    const HeaderHold& failed = check.Failed();
    switch (failed.state) {
    case HeaderHold::Unread:
        if (failed.opened <= 0) {
            ShowFileOpenFault(failed.path, failed.opened);
        } else {
            ShowFileReadFault(failed.path);
        }
        return -1;
    case HeaderHold::Damaged:
        ShowFileStructureFault(failed.path);
        return -1;
    default:
        return 0;
    }
}

}  // namespace qv
