// The floating tables' part of the aggregation run.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/headers/AggHeaderItems.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "aggregation/tables/run/AggregationRun.h"
#include "aggregation/tables/run/RunMessages.h"
#include "core/context/TaskContext.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "platform/files/HostPath.h"
#include "platform/text/RecordBytes.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// The largest unit number a floating file's name carries (three digits).
constexpr int kMostFloatingUnit = 999;

// The merged file as it is gathered, one unit's file at a time: each group's subtotal slot and
// the enterprise records of the group from every unit so far, numbered on. Holding only the
// output, not every unit's file besides it, keeps the memory touched to the output's size.
class MergedGroups {
public:
    MergedGroups(char type, std::size_t groupCount) : type_(type), records_(groupCount), numbers_(groupCount, 0) {}

    // Takes one unit's file; the first makes the slots, a zero subtotal of the header's text
    // where it has no such group.
    void Take(const FloatingTableFile& file, const std::vector<std::string>& groupTexts) {
        const std::vector<FloatingTableFile::Group> groups = file.Groups();
        std::vector<int> bySlot(records_.size(), -1);
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const int g = groups[i].Number;
            if (g <= static_cast<int>(bySlot.size())) bySlot[static_cast<std::size_t>(g - 1)] = static_cast<int>(i);
        }
        const bool first = !started_;
        if (first) {
            slots_ = FloatingTableFile(type_, file.Values());
            started_ = true;
        }
        const auto length = static_cast<std::size_t>(file.RecordLength());
        for (std::size_t g = 0; g < records_.size(); ++g) {
            if (bySlot[g] < 0) {
                if (first) slots_.AppendSubtotal(static_cast<int>(g + 1), groupTexts[g]);
                continue;
            }
            const FloatingTableFile::Group& group = groups[static_cast<std::size_t>(bySlot[g])];
            if (first) {
                slots_.Append(file.Record(group.Subtotal));
            } else {
                slots_.AddValues(static_cast<int>(g), file.Record(group.Subtotal));
            }
            std::vector<std::uint8_t>& out = records_[g];
            for (int i = group.First; i < group.First + group.Count; ++i) {
                const std::size_t at = out.size();
                out.insert(out.end(), file.Record(i), file.Record(i) + length);
                le::PutInt32(out.data() + at + FloatingTableLayout::kGroupOffset, ++numbers_[g]);
            }
        }
    }

    bool Started() const { return started_; }
    int Values() const { return slots_.Values(); }

    // Each group's slot followed by its records, written as one file into `replace`'s work file.
    bool Write(files::ReplaceFile& replace) const {
        const auto length = static_cast<std::size_t>(slots_.RecordLength());
        std::vector<std::span<const std::uint8_t>> pieces;
        for (std::size_t g = 0; g < records_.size(); ++g) {
            pieces.emplace_back(slots_.Record(static_cast<int>(g)), length);
            pieces.emplace_back(records_[g]);
        }
        return WriteFloatingTableWork(replace, slots_.Type(), slots_.Values(), pieces);
    }

private:
    char type_;
    bool started_ = false;
    FloatingTableFile slots_;
    std::vector<std::vector<std::uint8_t>> records_;
    std::vector<std::int32_t> numbers_;
};

}  // namespace

std::vector<std::string> FloatingTableGroups(char type, int n, bool* unread) {
    std::vector<std::string> groups;
    const std::string& para = Context().ParaFolder;
    // A header that did not read is said as such, naming it: it is there.
    const auto sayEmpty = [&](HeaderRead read, const std::string& name, int none) {
        if (read == HeaderRead::Unread) {
            if (unread != nullptr) *unread = true;
            ShowFileReadFault(para + name);
        } else {
            ShowCodedMessage(none, kMessageError);
        }
    };
    if (type == 'C') {
        const std::string name = AggColumnHeaderName(kAggTableKind, n, 'C');
        std::vector<HeaderColumnItem> items;
        const HeaderRead read = sumbrant::ReadAggHeaderItems(name, para, items);
        if (items.empty()) sayEmpty(read, name, kMsgNoHorizontalHeader);
        for (const HeaderColumnItem& item : items) {
            if (item.IsValueColumn()) groups.push_back(item.Caption);
        }
    } else {
        const std::string name = AggRowHeaderName(kAggTableKind, n, 'F');
        std::vector<HeaderRowItem> items;
        const HeaderRead read = sumbrant::ReadAggHeaderItems(name, para, items);
        if (items.empty()) sayEmpty(read, name, kMsgNoVerticalHeader);
        for (const HeaderRowItem& item : items) {
            if (!item.IsCaptionRow()) groups.push_back(item.Caption);
        }
    }
    return groups;
}

AggRunOutcome aggrun::ReadFloatingTable(std::string_view dataFolder, char type, int period, char letter,
                                        const std::vector<std::string>& groupTexts, const std::vector<int>& units,
                                        int target, Progress& progress, std::vector<LeftOutFile>& leftOut,
                                        TableWrite& write) {
    const std::vector<int> ordered = aggrun::OrderedUnits(units, kMostFloatingUnit);
    const std::string targetName = FloatingTableFile::Name(type, target, period, letter);
    const std::size_t groupCount = groupTexts.size();
    if (ordered.empty() || groupCount == 0 || targetName.empty()) return AggRunOutcome::Skipped;

    // The target's file is held from before the units are read to the commit: a save made into
    // it meanwhile would go under the merged file unseen.
    const std::string targetPath = files::JoinWindowsPath(dataFolder, targetName);
    auto held = std::make_shared<WorkCopies>();
    if (const DataFileFault fault = KeepForRun(*held, targetPath); !fault.empty()) {
        fault.Show();
        return AggRunOutcome::Failed;
    }
    auto gathered = std::make_shared<MergedGroups>(type, groupCount);
    MergedGroups& merged = *gathered;
    FloatingTableFile file;  // one for every unit, so each read reuses the room of the last
    for (int unit : ordered) {
        const std::string name = FloatingTableFile::Name(type, unit, period, letter);
        const FloatingTableFile::State state = file.Read(name, dataFolder, type);
        progress.Step();
        if (state == FloatingTableFile::State::Unread) {
            // Left out, the unit's enterprises would be missing from the target; nothing is merged.
            ShowFileReadFault(files::JoinWindowsPath(dataFolder, name));
            return AggRunOutcome::Failed;
        }
        if (!merged.Started()) {
            if (state == FloatingTableFile::State::Missing) {
                ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("汇总表没有数据").c_str());
                return AggRunOutcome::Skipped;
            }
            if (state == FloatingTableFile::State::Damaged) {
                leftOut.push_back({letter, unit});
                return AggRunOutcome::Skipped;
            }
            merged.Take(file, groupTexts);
            continue;
        }
        if (state == FloatingTableFile::State::Missing) continue;
        if (state == FloatingTableFile::State::Damaged || file.Values() != merged.Values()) {
            leftOut.push_back({letter, unit});
            continue;
        }
        merged.Take(file, groupTexts);
    }

    write.Target = targetPath;
    write.Write = [gathered, held, target = write.Target](WorkCopies& work) {
        work.Take(*held);
        return gathered->Write(work.Fresh(target));
    };
    return AggRunOutcome::Done;
}

AggRunOutcome MergeFloatingTable(std::string_view dataFolder, char type, int period, char letter,
                                 const std::vector<std::string>& groupTexts, const std::vector<int>& units, int target,
                                 Progress& progress, std::vector<LeftOutFile>& leftOut) {
    std::vector<aggrun::TableWrite> write(1);
    return aggrun::WriteWhenRead(aggrun::ReadFloatingTable(dataFolder, type, period, letter, groupTexts, units, target,
                                                          progress, leftOut, write[0]),
                                 write);
}

}  // namespace qv
