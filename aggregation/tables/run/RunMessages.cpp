/*
 * Cleans the unit list and sizes the read blocks for the table readers, then runs their deferred
 * writes through one shared WorkCopies and a single commit.
 */
#include "aggregation/tables/run/RunMessages.h"

#include <algorithm>

#include "core/messages/PageMessages.h"

namespace qv::aggrun {

namespace {

constexpr int kRunBlockBytes = 1 << 20;

}  // namespace

std::vector<int> OrderedUnits(const std::vector<int>& units, int most) {
    std::vector<int> ordered;
    for (int unit : units) {
        if (unit >= 1 && unit <= most) ordered.push_back(unit);
    }
    std::sort(ordered.begin(), ordered.end());
    // Needs the sort: unique drops only adjacent repeats, and a repeated unit would be summed
    // twice.
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    return ordered;
}

AggRunOutcome WriteWhenRead(AggRunOutcome read, const std::vector<TableWrite>& writes) {
    if (read != AggRunOutcome::Done) return read;
    WorkCopies work;
    std::size_t made = 0;  // writes tried, the one that failed among them
    bool written = true;
    while (written && made < writes.size()) written = writes[made++].Write(work);
    if (written && work.Commit()) return AggRunOutcome::Done;
    // The loop has already advanced made past the failing write, hence the minus one.
    const std::string failed = written ? work.FailedTarget() : writes[made - 1].Target;
    work.Discard();
    ShowFileWriteFault(failed);
    return AggRunOutcome::Failed;
}

int RecordsPerBlock(int recordBytes, int records) {
    // Records of 8000 bytes give 131, or 50 when only 50 exist; the inner max calls prevent
    // division by zero and an upper bound below 1.
    return std::clamp(kRunBlockBytes / std::max(recordBytes, 1), 1, std::max(records, 1));
}

}  // namespace qv::aggrun
