/*
 * Turns the work block a page has left in TEMP into the block file the person named.
 * WriteBlockFile splits the typed text into name and range, finds the target's place and hands
 * over to one of three copiers: the whole file when no range is given, record by record for a
 * record block, line by line for a text block. Each copier answers with an Outcome, and that alone
 * decides the message and the result. The work block has to be written before the call and is gone
 * after it, whichever way the call ends.
 */
#include "core/blocks/BlockFile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/blocks/ItemKind.h"
#include "core/blocks/TextLines.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileCopy.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TypedFileName.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "core/text/ScanFields.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Unread: the work block is there but did not read; nothing was written from it.
enum class Outcome { Written, Nothing, Failed, Unread };

// The range after its bounds: 0 or less is the first (last) item, beyond the end the last.
struct ItemRange {
    int first;
    int last;
    bool Empty() const { return first > last; }
};

// A first item beyond the end is not pulled back, so it makes the range empty. With 5 items, (0,
// 3) gives 1..3, (4, 99) gives 4..5 and (7, 0) gives 7..5, which is empty; with no items the
// result is 1..0.
ItemRange Bound(int first, int last, int count) {
    return {std::max(first, 1), last <= 0 || last > count ? count : last};
}

// A file whose look-up failed may be there: it is copied (and its failure said), not passed over.
bool Exists(const std::string& path) {
    const files::PathLookup found = files::LookUpPath(path);
    return found.IsFile() || found.Failed();
}

// A missing work block has to be caught before the copy, so that it ends as Nothing, without a
// message, and not as a read fault.
Outcome CopyWhole(const std::string& work, const std::string& target) {
    if (!Exists(work)) return Outcome::Nothing;
    switch (CopyFileWhole(work, target)) {
    case CopyOutcome::Copied: return Outcome::Written;
    case CopyOutcome::SourceUnread: return Outcome::Unread;
    case CopyOutcome::NotWritten: break;
    }
    return Outcome::Failed;
}

Outcome CopyRecordRange(const std::string& temp, const std::string& target, int first, int last) {
    r_open in;
    if (in.Open(kWorkBlockName, temp, kAccessRead) <= 0) {
        return Exists(JoinPath(kWorkBlockName, temp)) ? Outcome::Unread : Outcome::Nothing;
    }
    const ItemRange range = Bound(first, last, in.RecordCount());
    if (range.Empty()) return Outcome::Nothing;
    // The records go to a work path first. Each return before Commit leaves an old block file of
    // that name as it was.
    files::ReplaceFile replace(target);
    {
        r_open out;
        const int made = out.CreateLike(in, replace.WorkPath(), kAccessUpdate, "");
        // Tested before the general failure, so that the message names the work block and not the
        // target.
        if (made == kCreateSourceUnread) return Outcome::Unread;
        if (made <= 0) return Outcome::Failed;
        // ReadSourceItems picks the item kind by this integer, so the shortened block has to carry
        // the same one.
        out.SetUserInt(kBlockKindUserInt, in.GetUserInt(kBlockKindUserInt));
        std::vector<std::uint8_t> record(in.RecordLength());
        const int length = static_cast<int>(record.size());
        std::int32_t n = 1;
        // k counts in the source and n in the target, which starts again at 1: range 3..5 becomes
        // records 1..3.
        for (int k = range.first; k <= range.last; ++k, ++n) {
            if (in.ReadRecord(k, record.data()) != length) return Outcome::Unread;
            if (out.WriteRecord(n, record.data()) != length) return Outcome::Failed;
        }
        // Closed by hand because the result counts: a destructor could not report a failure, and
        // Commit must not follow one.
        if (out.Close() != 0) return Outcome::Failed;
    }
    return replace.Commit() ? Outcome::Written : Outcome::Failed;
}

Outcome CopyTextRange(const std::string& temp, const std::string& target, int first, int last) {
    const std::optional<std::vector<std::string>> read = ReadTextLines(kWorkBlockName, temp);
    if (!read) return Exists(JoinPath(kWorkBlockName, temp)) ? Outcome::Unread : Outcome::Nothing;
    const std::vector<std::string>& lines = *read;
    std::vector<std::string> out;
    std::size_t from = 0;
    int perItem = 1;
    // The marker is carried into the shortened file, as ReadFormulaSource knows audit formulas by
    // it; the range then counts formulas of three lines.
    if (!lines.empty() && lines.front() == kAuditBlockMarker) {
        out.push_back(lines.front());
        from = 1;
        perItem = 3;
    }
    // Rounded up, so a last formula short of lines still counts. The marker and 7 lines give (8 -
    // 1 + 2) / 3 = 3 formulas; range 2..3 then begins at index 4, and its end of 10 is held to the
    // 8 lines there are.
    const int items = static_cast<int>((lines.size() - from + perItem - 1) / perItem);
    const ItemRange range = Bound(first, last, items);
    if (range.Empty()) return Outcome::Nothing;
    const std::size_t begin = from + static_cast<std::size_t>(range.first - 1) * perItem;
    const std::size_t end = std::min(lines.size(), from + static_cast<std::size_t>(range.last) * perItem);
    out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(begin),
               lines.begin() + static_cast<std::ptrdiff_t>(end));
    return files::WriteFileReplacing(target, JoinTextLines(out)) ? Outcome::Written : Outcome::Failed;
}

}  // namespace

int ItemKindOfBlock(int blockKind) {
    switch (blockKind) {
    case kBlockColumns: return kItemColumns;
    case kBlockRows: return kItemRows;
    case kBlockCodeMeanings: return kItemCodeMeanings;
    case kBlockCodeFields: return kItemCodeFields;
    case kBlockCodePrintLayout: return kItemCodePrintLayout;
    case kBlockRunningUnits: return kItemRunningUnits;
    case kBlockTotalRows: return kItemTotalRows;
    case kBlockUnitSheetLayout: return kItemUnitSheetLayout;
    default: return kItemNone;
    }
}

int WriteBlockFile(std::string_view typed, std::string_view extension) {
    const std::string temp = Context().TempFolder;
    const std::string work = JoinPath(kWorkBlockName, temp);
    // Stands ahead of the first return, so the work block goes even when the name is empty or
    // refused. It refers to temp, which is declared earlier and so outlives it.
    struct DeleteWorkBlock {
        const std::string& temp;
        ~DeleteWorkBlock() { DeleteFiles(kWorkBlockName, temp); }
    } deleteWorkBlock{temp};

    std::string text(typed);
    std::string name;
    int first = 0;
    int last = 0;
    ScanFields(text, "%s %d %d", name, first, last);
    if (name.empty()) return 0;
    const std::optional<TypedFilePlace> place = PlaceOfTypedName(name, extension);
    if (!place) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("指定错").c_str());
        return 0;
    }
    const std::string target = JoinPath(place->name, place->folder);
    Outcome outcome;
    // "H1" leaves both numbers 0 and copies the file whole. "H1,3" gives first 3 and last 0, which
    // Bound reads as from item 3 to the end.
    if (first == 0 && last == 0) {
        outcome = CopyWhole(work, target);
    } else if (text::UpperCase(extension) == kRecordBlockExtension) {
        outcome = CopyRecordRange(temp, target, first, last);
    } else {
        outcome = CopyTextRange(temp, target, first, last);
    }
    // A failed read is reported with the work block's path, a failed write with the target's.
    // Nothing falls through to 0 without a message.
    if (outcome == Outcome::Unread) {
        ShowFileReadFault(work);
        return 0;
    }
    if (outcome == Outcome::Failed) {
        ShowFileWriteFault(target);
        return 0;
    }
    return outcome == Outcome::Written ? 1 : 0;
}

}  // namespace qv
