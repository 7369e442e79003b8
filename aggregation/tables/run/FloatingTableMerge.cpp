// The floating tables' part of the aggregation run.

#include <vector>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/run/AggregationRun.h"
#include "aggregation/tables/run/RunMessages.h"
#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/progress/Progress.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// The largest unit number a floating file's name carries (three digits).
constexpr int kMostFloatingUnit = 999;

// A unit's file taken into the merge, with the index in its Groups() of each group's slot (-1:
// the file has no such group).
struct MergedUnitFile {
    FloatingTableFile File;
    std::vector<FloatingTableFile::Group> Groups;
    std::vector<int> BySlot;
};

MergedUnitFile TakeMergedFile(FloatingTableFile file, std::size_t groupCount) {
    MergedUnitFile taken{std::move(file), {}, std::vector<int>(groupCount, -1)};
    taken.Groups = taken.File.Groups();
    for (std::size_t i = 0; i < taken.Groups.size(); ++i) {
        const int g = taken.Groups[i].Number;
        if (g <= static_cast<int>(groupCount)) taken.BySlot[static_cast<std::size_t>(g - 1)] = static_cast<int>(i);
    }
    return taken;
}

}  // namespace

std::vector<std::string> FloatingTableGroups(char type, int n) {
    std::vector<std::string> groups;
    const std::string& para = Context().ParaFolder;
    if (type == 'C') {
        const std::vector<HeaderColumnItem> items = ReadHeaderColumnItems(AggColumnHeaderName(kAggTableKind, n, 'C'), para);
        if (items.empty()) ShowCodedMessage(kMsgNoHorizontalHeader, kMessageError);
        for (const HeaderColumnItem& item : items) {
            if (item.IsValueColumn()) groups.push_back(item.Caption);
        }
    } else {
        const std::vector<HeaderRowItem> items = ReadHeaderRowItems(AggRowHeaderName(kAggTableKind, n, 'F'), para);
        if (items.empty()) ShowCodedMessage(kMsgNoVerticalHeader, kMessageError);
        for (const HeaderRowItem& item : items) {
            if (!item.IsCaptionRow()) groups.push_back(item.Caption);
        }
    }
    return groups;
}

AggRunOutcome MergeFloatingTable(std::string_view dataFolder, char type, int period, char letter,
                                 const std::vector<std::string>& groupTexts, const std::vector<int>& units, int target,
                                 Progress& progress, std::vector<LeftOutFile>& leftOut) {
    const std::vector<int> ordered = aggrun::OrderedUnits(units, kMostFloatingUnit);
    const std::string targetName = FloatingTableFile::Name(type, target, period, letter);
    const std::size_t groupCount = groupTexts.size();
    if (ordered.empty() || groupCount == 0 || targetName.empty()) return AggRunOutcome::Skipped;

    std::vector<MergedUnitFile> taken;
    FloatingTableFile slots;
    for (int unit : ordered) {
        FloatingTableFile file;
        const FloatingTableFile::State state = file.Read(FloatingTableFile::Name(type, unit, period, letter), dataFolder, type);
        progress.Step();
        if (taken.empty()) {
            if (state == FloatingTableFile::State::Missing) {
                ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("汇总表没有数据").c_str());
                return AggRunOutcome::Skipped;
            }
            if (state == FloatingTableFile::State::Damaged) {
                leftOut.push_back({letter, unit});
                return AggRunOutcome::Skipped;
            }
            // The first unit's subtotals, or a zero subtotal of the header's text where it has none.
            taken.push_back(TakeMergedFile(std::move(file), groupCount));
            const MergedUnitFile& first = taken.front();
            slots = FloatingTableFile(type, first.File.Values());
            for (std::size_t g = 0; g < groupCount; ++g) {
                if (first.BySlot[g] >= 0) {
                    slots.Append(first.File.Record(first.Groups[static_cast<std::size_t>(first.BySlot[g])].Subtotal));
                } else {
                    slots.AppendSubtotal(static_cast<int>(g + 1), groupTexts[g]);
                }
            }
            continue;
        }
        if (state == FloatingTableFile::State::Missing) continue;
        if (state == FloatingTableFile::State::Damaged || file.Values() != slots.Values()) {
            leftOut.push_back({letter, unit});
            continue;
        }
        taken.push_back(TakeMergedFile(std::move(file), groupCount));
        const MergedUnitFile& next = taken.back();
        for (std::size_t g = 0; g < groupCount; ++g) {
            if (next.BySlot[g] >= 0) {
                slots.AddValues(static_cast<int>(g), next.File.Record(next.Groups[static_cast<std::size_t>(next.BySlot[g])].Subtotal));
            }
        }
    }

    FloatingTableFile merged(type, slots.Values());
    std::size_t records = groupCount;
    for (const MergedUnitFile& unit : taken) {
        for (int index : unit.BySlot) records += index < 0 ? 0 : static_cast<std::size_t>(unit.Groups[static_cast<std::size_t>(index)].Count);
    }
    merged.Reserve(static_cast<int>(records));
    for (std::size_t g = 0; g < groupCount; ++g) {
        merged.Append(slots.Record(static_cast<int>(g)));
        std::int32_t number = 0;
        for (const MergedUnitFile& unit : taken) {
            if (unit.BySlot[g] < 0) continue;
            const FloatingTableFile::Group& group = unit.Groups[static_cast<std::size_t>(unit.BySlot[g])];
            for (int i = group.First; i < group.First + group.Count; ++i) {
                merged.SetGroupField(merged.Append(unit.File.Record(i)), ++number);
            }
        }
    }
    if (!merged.Write(targetName, dataFolder)) {
        aggrun::ShowDiskError();
        return AggRunOutcome::Failed;
    }
    return AggRunOutcome::Done;
}

}  // namespace qv
