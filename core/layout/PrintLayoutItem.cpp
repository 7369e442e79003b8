/*
 * Converts print format items to and from 57-byte records and reads or writes a whole format file
 * under a set of rules. Reading checks each raw record against the rules before decoding it, and
 * one bad record empties the list. ReadOrSay adds the messages for the user on top of Read. The
 * two formats share all of this code and differ only in the rules held by their two static
 * objects.
 */
#include "core/layout/PrintLayoutItem.h"

#include <cstring>

#include "core/layout/RecordFileIo.h"
#include "core/context/TaskContext.h"
#include "core/messages/PageMessages.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/RecordBytes.h"

namespace qv {

namespace {

constexpr int kNameAt = 0;
constexpr int kLevelAt = 41;
constexpr int kTenthsAt = 42;
constexpr int kKindAt = 43;
constexpr int kWidthAt = 44;
constexpr int kContentAt = 46;

// The grids take widths of two digits, raised to the next even number by the check.
constexpr int kMaxItemWidth = 100;

// The search stays within the field: 40 characters and a zero fit a width of 41, while 41 bytes
// without a zero fail.
bool Terminated(const std::uint8_t* bytes, int width) { return std::memchr(bytes, 0, static_cast<std::size_t>(width)) != nullptr; }

}  // namespace

PrintLayoutItem PrintLayoutItem::Decode(const std::uint8_t* bytes) {
    PrintLayoutItem item;
    item.Name = le::GetText(bytes + kNameAt, kNameWidth);
    item.Level = bytes[kLevelAt];
    item.LevelTenths = bytes[kTenthsAt];
    item.Kind = static_cast<char>(bytes[kKindAt]);
    item.Width = le::GetInt16(bytes + kWidthAt);
    item.Content = le::GetText(bytes + kContentAt, kContentWidth);
    return item;
}

void PrintLayoutItem::Encode(std::uint8_t* bytes) const {
    le::PutText(bytes + kNameAt, kNameWidth, Name);
    bytes[kLevelAt] = Level;
    bytes[kTenthsAt] = LevelTenths;
    bytes[kKindAt] = static_cast<std::uint8_t>(Kind);
    le::PutInt16(bytes + kWidthAt, Width);
    le::PutText(bytes + kContentAt, kContentWidth, Content);
}

bool PrintLayoutItem::TextsTerminated(const std::uint8_t* bytes) {
    return Terminated(bytes + kNameAt, kNameWidth) && Terminated(bytes + kContentAt, kContentWidth);
}

// Works on the raw bytes because a missing zero can no longer be told once the texts are decoded.
// Width is signed and needs a lower bound, FF FF being -1; level and tenths are single unsigned
// bytes and need only an upper one.
bool PrintLayoutFile::Allows(const std::uint8_t* bytes) const {
    const char kind = static_cast<char>(bytes[kKindAt]);
    const int width = le::GetInt16(bytes + kWidthAt);
    return PrintLayoutItem::TextsTerminated(bytes) && kind != 0 && rules_.Kinds.find(kind) != std::string_view::npos &&
           bytes[kLevelAt] <= rules_.MaxLevel && bytes[kTenthsAt] <= rules_.MaxTenths && width >= 0 &&
           width <= rules_.MaxWidth;
}

PrintLayoutList PrintLayoutFile::Read() const {
    PrintLayoutList list;
    const RecordFileRead read = ReadWholeRecordFile(rules_.FileName, Context().ParaFolder, kPrintLayoutItemLength, rules_.MaxItems);
    list.State = read.State;
    if (read.State != CodeFileState::Read) {
        return list;
    }
    for (std::size_t n = 0; n < read.Count(); ++n) {
        if (!Allows(read.Record(n))) {
            list.State = CodeFileState::Refused;
            // BadItem counts from 1: a fault at n = 2 is reported as item 3, and the two items
            // already decoded are dropped.
            list.BadItem = static_cast<int>(n + 1);
            list.Items.clear();
            return list;
        }
        list.Items.push_back(PrintLayoutItem::Decode(read.Record(n)));
    }
    return list;
}

PrintLayoutList PrintLayoutFile::ReadOrSay() const {
    PrintLayoutList list = Read();
    const std::string path = files::JoinWindowsPath(Context().ParaFolder, rules_.FileName);
    if (list.State == CodeFileState::Refused) {
        ShowFileStructureFault(path);
    } else if (list.State == CodeFileState::Missing && files::FileExists(path)) {
        ShowFileReadFault(path);
        list.State = CodeFileState::Refused;
    }
    return list;
}

// Only the number of items is checked. Letters, levels and widths must already fit the rules,
// since Read refuses the whole file for one item that does not.
bool PrintLayoutFile::Write(const std::vector<PrintLayoutItem>& items) const {
    if (items.size() > static_cast<std::size_t>(rules_.MaxItems)) {
        return false;
    }
    // All records are laid out in memory first, item n at byte n * 57, and then handed over in one
    // call.
    std::vector<std::uint8_t> bytes(items.size() * kPrintLayoutItemLength);
    for (std::size_t n = 0; n < items.size(); ++n) {
        items[n].Encode(bytes.data() + n * kPrintLayoutItemLength);
    }
    return WriteWholeRecordFile(rules_.FileName, Context().ParaFolder, kPrintLayoutItemLength, bytes);
}

// The values follow the order of PrintLayoutRules: 150 items, level up to 20, tenths 0, then the
// width. The rules keep only views of the name and letters, so these must outlive the object, as
// constants do.
const PrintLayoutFile& CodePrintFormatFile() {
    static const PrintLayoutFile file({kCodePrintFormatFileName, "TFZCW", 150, 20, 0, kMaxItemWidth});
    return file;
}

// Here tenths up to 9 are allowed, so a level typed 3.5 passes, which the code format would
// refuse.
const PrintLayoutFile& UnitPrintFormatFile() {
    static const PrintLayoutFile file({kUnitPrintFormatFileName, "TFCNSRXW", 250, 99, 9, kMaxItemWidth});
    return file;
}

}  // namespace qv
