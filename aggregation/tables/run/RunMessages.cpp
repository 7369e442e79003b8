#include "aggregation/tables/run/RunMessages.h"

#include <algorithm>

#include "aggregation/core/messages/ShowPrompt.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"

namespace qv::aggrun {

namespace {

constexpr int kRunBlockBytes = 1 << 20;

}  // namespace

void ShowDiskError() { ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("硬盘错误/硬盘没有空间").c_str()); }

std::vector<int> OrderedUnits(const std::vector<int>& units, int most) {
    std::vector<int> ordered;
    for (int unit : units) {
        if (unit >= 1 && unit <= most) ordered.push_back(unit);
    }
    std::sort(ordered.begin(), ordered.end());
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
    work.Discard();
    // What went in place is put back; a disk that refuses that too is the one named below.
    for (std::size_t i = made; i-- > 0;) {
        if (writes[i].PutBack) (void)writes[i].PutBack();
    }
    ShowDiskError();
    return AggRunOutcome::Failed;
}

int RecordsPerBlock(int recordBytes) { return std::max(1, kRunBlockBytes / std::max(recordBytes, 1)); }

}  // namespace qv::aggrun
