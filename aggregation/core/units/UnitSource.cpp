#include "aggregation/core/units/UnitSource.h"

#include "aggregation/core/units/RunningUnitRules.h"
#include "core/blocks/ItemKind.h"
#include "core/blocks/ParameterSource.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/PageMessages.h"
#include "core/store/RecordFileCheck.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::size_t kTakenNameBytes = RunningUnitRecord::kNameWidth - 1;

}  // namespace

std::optional<std::vector<RunningUnitRecord>> ReadUnitSource(const UnitSourceFile& source) {
    const ParameterSourceFile file{source.Name, source.Folder, source.Block ? kItemNone : kItemRunningUnits, source.Block};
    const std::optional<SourceItems> items = ReadSourceItems(file);
    if (!items) {
        // A file that is there but damaged or did not read is named; a missing or empty one gives
        // none.
        const std::string path = source.Folder.empty() ? source.Name : files::JoinWindowsPath(source.Folder, source.Name);
        switch (CheckRecordFile(path)) {
        case RecordFileState::Missing: break;
        case RecordFileState::Damaged: ShowFileStructureFault(path); break;
        case RecordFileState::Unread: ShowFileReadFault(path); break;
        case RecordFileState::Whole:
            if (SourceHoldsItems(file)) ShowFileReadFault(path);
            break;
        }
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
