/*
 * Checks and stores an edited running-unit list, and writes units as a work block. The save works
 * on the caller's vector in place: the empty last row goes first, then come the limit, the twin
 * search and the file-name check. The twin search also strips the blanks from the codes, so the
 * later check and the written file see the cleaned ones. A refusal is shown through ShowPrompt and
 * returned before the stored list is touched, but the row and the blanks already removed stay
 * removed in the vector.
 */
#include "aggregation/core/units/RunningUnitRules.h"

#include <string>

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "core/blocks/BlockFile.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/AggregationFiles.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/text/TextHelpers.h"
#include "platform/files/OutsideName.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// A file the save writes that could not be made or written, its work copy's included: named as
// the person knows it.
void SayWriteFault(const std::string& winPath) {
    ShowPrompt(kPromptPlain, kMessageError, "%s", FileWriteFaultText(winPath).c_str());
}

// Takes the code by value: the blanks are stripped from a copy, and the row being looked at keeps
// its text.
bool OnlyBlanks(std::string code) { return NormaliseBlanks(code, kBlanksRemoveAll) == 0; }

// The code's first unit whose code cannot name a file; 0 when every one can.
int FirstUnitWithoutFileName(const std::vector<RunningUnitRecord>& units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (!UnitCodeNamesAFile(units[i].Code)) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace

TrailingRow DropTrailingEmptyUnit(std::vector<RunningUnitRecord>& units) {
    if (units.empty()) return TrailingRow::OnlyRow;
    const RunningUnitRecord& last = units.back();
    // Only the code is tested for blanks. A name made of blanks is not empty and keeps the row.
    if (!last.Name.empty() || !OnlyBlanks(last.Code)) return TrailingRow::Kept;
    if (units.size() == 1) return TrailingRow::OnlyRow;
    units.pop_back();
    return TrailingRow::Dropped;
}

std::vector<std::pair<int, int>> FindDuplicateCodes(std::vector<RunningUnitRecord>& units) {
    // All codes are cleaned before the first comparison, so "A 01" and "A01" count as twins.
    for (RunningUnitRecord& unit : units) NormaliseBlanks(unit.Code, kBlanksRemoveAll);
    std::vector<std::pair<int, int>> twins;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i].Code.empty()) continue;
        for (std::size_t j = i + 1; j < units.size(); ++j) {
            if (units[j].Code == units[i].Code) {
                twins.emplace_back(static_cast<int>(i) + 1, static_cast<int>(j) + 1);
                // Stops at the nearest later twin: three units with code X give (1, 2) and (2, 3),
                // not (1, 3).
                break;
            }
        }
    }
    return twins;
}

bool UnitCodeNamesAFile(std::string_view code) {
    // The check sees the whole file name, extension included. An empty code passes, so a unit
    // without a code does not block the save.
    return code.empty() || files::IsSafeOutsideName(std::string(code) + ".01A");
}

bool RefuseOverlongUnitList(std::size_t count) {
    if (count <= static_cast<std::size_t>(kMaxRunningUnits)) return false;
    ShowPrompt(kPromptPlain, kMessageError, Gb("运行单位不能超过%d个").c_str(), kMaxRunningUnits);
    return true;
}

UnitSave SaveRunningUnitList(std::string_view folder, std::vector<RunningUnitRecord>& units, int heldFd) {
    UnitSave save;
    const TrailingRow trailing = DropTrailingEmptyUnit(units);
    save.DroppedLastRow = trailing == TrailingRow::Dropped;
    // Also reached with an empty vector. When the file is gone afterwards, Answer keeps its
    // default 'Y'.
    if (trailing == TrailingRow::OnlyRow) {
        if (!RemoveRunningUnitFile(folder)) {
            SayWriteFault(JoinPath(kRunningUnitFile, folder));
            save.Answer = kAnswerCancel;
        }
        return save;
    }
    // Comes before the twin search, which compares codes pairwise: 1000 units need at most 499,500
    // comparisons.
    if (RefuseOverlongUnitList(units.size())) {
        save.Answer = kAnswerCancel;
        return save;
    }
    const auto twins = FindDuplicateCodes(units);
    // Shows all pairs before refusing, so one attempt names the whole set of clashes.
    for (const auto& [i, j] : twins) ShowPrompt(kPromptPlain, kMessageError, Gb("第%d、%d运行单位编码相同").c_str(), i, j);
    if (!twins.empty()) {
        save.Answer = kAnswerCancel;
        return save;
    }
    // Must follow FindDuplicateCodes: the codes are judged as they will be stored, without blanks.
    if (const int bad = FirstUnitWithoutFileName(units); bad > 0) {
        const RunningUnitRecord& unit = units[static_cast<std::size_t>(bad - 1)];
        ShowPrompt(kPromptPlain, kMessageError, Gb("第%d运行单位(%s)的编码(%s)不能作上报文件名").c_str(), bad,
                   unit.Name.c_str(), unit.Code.c_str());
        save.Answer = kAnswerCancel;
        return save;
    }
    // Done only after the checks passed, so a refused save leaves the orders in the caller's
    // vector.
    for (RunningUnitRecord& unit : units) unit.CombinationOrder = 0;
    if (!WriteRunningUnitFile(folder, units, heldFd)) {
        SayWriteFault(JoinPath(kRunningUnitFile, folder));
        save.Answer = kAnswerCancel;
    }
    return save;
}

bool WriteRunningUnitWorkBlock(std::string_view tempFolder, const std::vector<RunningUnitRecord>& units) {
    // Through a work file: a block that cannot be written whole leaves the old one as it was.
    const std::string target = JoinPath(kWorkBlockName, tempFolder);
    files::ReplaceFile replace(target, files::TargetWorkSuffix(target));
    // Starts as false, so a block that could not be created counts as a failed write.
    bool whole = false;
    {
        // The inner scope ends the block's life before Commit puts the work file in place of the
        // target.
        r_open block(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, kRunningUnitRecordLength, "");
        if (block.IsOpen()) {
            whole = block.SetUserInt(kBlockKindUserInt, kBlockRunningUnits) != 0 &&
                    block.SetUserInt(kTextPositionUserInt, 1) != 0;
            std::vector<std::uint8_t> bytes(units.size() * kRunningUnitRecordLength);
            for (std::size_t i = 0; i < units.size(); ++i) units[i].Encode(bytes.data() + i * kRunningUnitRecordLength);
            const auto count = static_cast<std::int32_t>(units.size());
            // Record numbers start at 1. An empty list skips this call and still gives a valid
            // block of header only.
            if (count > 0 && block.WriteRecords(1, bytes.data(), count) != count) whole = false;
            if (block.Close() != 0) whole = false;
        }
    }
    if (!whole || !replace.Commit()) {
        SayWriteFault(target);
        return false;
    }
    return true;
}

}  // namespace qv
