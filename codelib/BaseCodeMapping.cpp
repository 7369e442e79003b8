/*
 * Turns the mapping texts given for the current code fields into signed numbers and uses them to
 * rewrite a code library of another task in the current structure. CheckFieldMappings yields the
 * numbers, ConvertCodeRecord copies one record by them through MappedFieldText, and
 * ConvertBaseCodeLibrary runs that over the whole library. Folders come from the shared Context(),
 * which ScopedTaskFolders points at the source task for a while, so it matters when a folder is
 * read from it. The source is opened and checked before a writer exists, and the new library is
 * kept only through Commit.
 */
#include "codelib/BaseCodeMapping.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "platform/files/OutsideName.h"
#include "platform/text/Gb2312.h"
#include "core/database/DatabaseWriter.h"
#include "core/database/RecordStream.h"

namespace qv {

namespace {

void Say(const std::string& gbText) { ShowCodedMessage(kMsgNone, kMessageError, "%s", gbText.c_str()); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<CodeLibraryLayout> SourceCodeLayout(const TaskRecord& source) {
    ScopedTaskFolders scope;
    // A task that gives no folder yields a layout without fields, not nullopt, so the caller can
    // tell it from a structure that did not read.
    if (!scope.PointAt(source)) return CodeLibraryLayout{};
    return CodeLibraryLayout::OfCurrentTaskOrSay();
}

// Stops at the first character that is no digit, so "12-" reads as 12 and the '-' behind it is
// left for CheckFieldMappings to find.
long ReadMappingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long number = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        number = std::min<long>(number * 10 + (text[i] - '0'), INT_MAX);
    }
    return negative ? -number : number;
}

// Also true for an empty list, as when the first text was out of range, so OutOfRangeRow has to be
// looked at before this.
bool MappingCheck::Empty() const {
    return std::all_of(Mappings.begin(), Mappings.end(), [](int m) { return m == 0; });
}

MappingCheck CheckFieldMappings(std::span<const std::string> texts, int sourceFields) {
    MappingCheck check;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const long number = ReadMappingNumber(texts[i]);
        // A sign in front makes the number negative and the row is refused: "-3" is out of range,
        // while "3-" names source field 3.
        if (number < 0 || number > sourceFields) {
            check.OutOfRangeRow = static_cast<int>(i + 1);
            return check;
        }
        // With 5 source fields "3" is stored as 3 and "3-" as -3, while "6" has already ended the
        // check. "0-" still gives 0, so it stays unmapped.
        const bool cutRight = texts[i].find('-') != std::string::npos;
        check.Mappings.push_back(static_cast<int>(cutRight ? -number : number));
    }
    return check;
}

std::string MappedFieldText(std::string_view value, int sourceWidth, int targetWidth, bool cutRight) {
    const std::size_t room = static_cast<std::size_t>(std::max(targetWidth, 0));
    if (cutRight) return text::CutAt(value, room);
    // "1234" from a field 4 wide goes into one 6 wide as two blanks and "1234". The blanks come
    // from the widths, not from the value's length, so a short "12" gets the same two and the
    // shift does not vary between units.
    if (targetWidth > sourceWidth) {
        return text::CutAt(std::string(static_cast<std::size_t>(targetWidth - std::max(sourceWidth, 0)), ' ') +
                               std::string(value),
                           room);
    }
    // The value's own last characters, however short it is: dropping a fixed count from its
    // start would eat into a value that does not fill its field.
    if (value.size() <= room) return std::string(value);
    // "1234" into a field 2 wide starts at 2 and gives "34". Where that byte is the second half of
    // a double-byte character, the start moves on and the text is shorter than the field.
    std::size_t start = value.size() - room;
    while (start < value.size() && !text::IsCharBoundary(value, start)) ++start;
    return std::string(value.substr(start));
}

void ConvertCodeRecord(const std::uint8_t* source, const CodeLibraryLayout& sourceLayout, std::uint8_t* target,
                       const CodeLibraryLayout& targetLayout, std::span<const int> mappings) {
    // The caller reuses one buffer for its units: without this an unmapped field would keep what
    // an earlier unit left there.
    std::memset(target, 0, static_cast<std::size_t>(targetLayout.RecordLength));
    // With fewer mappings than target fields the remaining fields stay cleared, and the list is
    // not read past its end.
    const int fields = std::min(targetLayout.Count(), static_cast<int>(mappings.size()));
    for (int i = 0; i < fields; ++i) {
        const int mapping = mappings[static_cast<std::size_t>(i)];
        // The sign says just how to cut; the field number counts from 1. For -3, k is 3, the text
        // comes from Positions[2] and is cut on the right.
        const int k = mapping < 0 ? -mapping : mapping;
        if (k == 0 || k > sourceLayout.Count()) continue;
        const int sourceWidth = sourceLayout.Width(k - 1);
        const std::string value =
            CodeFieldText(source, sourceLayout.Positions[static_cast<std::size_t>(k - 1)], sourceWidth);
        const int targetWidth = targetLayout.Width(i);
        PutCodeFieldText(target, targetLayout.Positions[static_cast<std::size_t>(i)], targetWidth,
                         MappedFieldText(value, sourceWidth, targetWidth, mapping < 0));
    }
}

// A name without a '.' is taken whole, because substr reads npos as up to the end.
std::string BaseCodeLibraryName(std::string_view sourceName) {
    return std::string(sourceName.substr(0, sourceName.find('.'))) + "." + CurrentYearDigits() + "C";
}

BaseCodeConversion ConvertBaseCodeLibrary(const TaskRecord& source, std::string_view sourceName,
                                          const CodeLibraryLayout& sourceLayout,
                                          const CodeLibraryLayout& currentLayout, std::span<const int> mappings,
                                          Progress& progress) {
    const std::string targetName = BaseCodeLibraryName(sourceName);
    if (!files::IsSafeOutsideName(targetName)) {
        ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)指定错,没有存盘").c_str(), targetName.c_str());
        return BaseCodeConversion::Refused;
    }
    // Read before the block below points Context() at the source task; inside it the same field
    // names the source's CODE folder, and the new library would go there.
    const std::string targetFolder = Context().CodeFolder;
    r_open library;
    std::string sourcePath;
    {
        ScopedTaskFolders scope;
        // A source task without a folder is reported like a missing library. A positive result
        // means open; the remaining values go to ShowFileOpenFault.
        const int opened = scope.PointAt(source) ? library.Open(sourceName, Context().CodeFolder, kAccessRead) : -ENOENT;
        // Kept for the messages after this block, when Context() is no longer meant to name the
        // source's folder.
        sourcePath = Context().CodeFolder + std::string(sourceName);
        if (opened == -ENOENT) {
            ShowCodedMessage(kMsgNotFound, kMessageError, "%s", (Gb("代码库[") + std::string(sourceName) + "]").c_str());
            return BaseCodeConversion::Refused;
        }
        if (opened <= 0) {
            ShowFileOpenFault(sourcePath, opened);
            return BaseCodeConversion::Refused;
        }
    }
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(std::max(library.FieldCount(), 0)));
    // Fields that did not read are no layout to call different.
    if (!fields.empty() && library.ReadFields(fields.data()) <= 0) {
        ShowFileReadFault(sourcePath);
        return BaseCodeConversion::Refused;
    }
    // A file short of the records its header counts (cut, or its record length damaged) is
    // damaged, whatever its layout.
    if (!library.HoldsItsRecords()) {
        ShowFileStructureFault(sourcePath);
        return BaseCodeConversion::Refused;
    }
    // Fields read from other places than the structure says would fill the new library with
    // pieces of neighbouring codes.
    if (!sourceLayout.Usable() || !currentLayout.Usable() || library.IsFlagged() || library.RecordLength() != sourceLayout.RecordLength ||
        !sourceLayout.BeginsWith(fields)) {
        Say(Gb("代码库与参数不符"));
        return BaseCodeConversion::Refused;
    }
    const std::int32_t count = library.RecordCount();
    // Asked after the checks above, so a damaged or differently laid out library is refused even
    // when it counts no unit.
    if (count <= 0) return BaseCodeConversion::Empty;

    const std::vector<FieldDescriptor> targetFields = currentLayout.Descriptors();
    DatabaseWriter writer(targetFolder, targetName, targetFields, currentLayout.Count());
    progress.Start(Gb("正在产生代码库:") + std::string(sourceName) + "-->" + targetName, count, false);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(currentLayout.RecordLength));
    bool ok = writer.Ok();
    bool unread = false;
    {
        // The stream has a block of its own so that it is gone before library.Close().
        RecordStream stream(library);
        for (std::int32_t j = 1; j <= count && ok; ++j) {
            const std::span<const std::uint8_t> unit = stream.Record(j);
            // ConvertCodeRecord reads at the layout's positions without checking a length, so a
            // unit of another size must not reach it.
            if (unit.size() != static_cast<std::size_t>(sourceLayout.RecordLength)) {
                unread = true;
                break;
            }
            ConvertCodeRecord(unit.data(), sourceLayout, record.data(), currentLayout, mappings);
            writer.Put(record);
            progress.Step();
        }
    }
    progress.End();
    library.Close();
    // The writer goes uncommitted: nothing of a library that did not read whole is kept.
    if (unread) {
        ShowFileReadFault(sourcePath);
        return BaseCodeConversion::Refused;
    }
    // The loop does not look at how Put went, and ok still holds the state from before it;
    // Commit's answer decides whether the library was written.
    if (!ok || !writer.Commit()) {
        ShowFileWriteFault(JoinPath(targetName, targetFolder));
        return BaseCodeConversion::Refused;
    }
    return BaseCodeConversion::Done;
}

}  // namespace qv
