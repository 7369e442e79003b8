#include "aggregation/core/units/UnitSource.h"

#include "aggregation/core/units/RunningUnitRules.h"
#include "core/blocks/BlockFile.h"
#include "core/blocks/ItemKind.h"
#include "core/blocks/ParameterSource.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/PageMessages.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::size_t kTakenNameBytes = RunningUnitRecord::kNameWidth - 1;

// The kinds a block of the system can have: 0 (a kindless block, as the header pages write
// them), 5 (texts) and the kinds of items. Any other is a damaged header: its records are no
// texts to take as names.
bool KnownBlockKind(int blockKind) {
    return blockKind == 0 || AggregationBlockKind(blockKind) || ItemKindOfBlock(blockKind) != kItemNone;
}

}  // namespace

std::optional<std::vector<RunningUnitRecord>> ReadUnitSource(const UnitSourceFile& source) {
    const std::optional<SourceItems> items =
        ReadSourceItems({source.Name, source.Folder, source.Block ? kItemNone : kItemRunningUnits, source.Block});
    if (!items) return std::nullopt;
    if (source.Block && !KnownBlockKind(items->BlockKind)) {
        ShowFileStructureFault(JoinPath(source.Name, source.Folder));
        return std::nullopt;
    }
    if (RefuseOverlongUnitList(items->Records.size())) return std::nullopt;
    std::vector<RunningUnitRecord> units;
    units.reserve(items->Records.size());
    for (std::size_t k = 0; k < items->Records.size(); ++k) {
        if (items->ItemKind == kItemRunningUnits) {
            RunningUnitRecord unit = RunningUnitRecord::Decode(items->Records[k].data());
            unit.CombinationOrder = 0;
            units.push_back(std::move(unit));
        } else {
            units.push_back({text::CutAt(ItemText(*items, k, kItemColumns), kTakenNameBytes), {}});
        }
    }
    return units;
}

}  // namespace qv
