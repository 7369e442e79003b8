/*
 * Converts the packed records of the code structure and of the meaning files to structs and back,
 * and reads a task's whole structure. ReadCodeStructure opens the file, checks the record length
 * and decodes record by record, while ReadCodeStructureOrSay turns its unread flag into a message
 * and nullopt. That flag alone separates a failed read from a structure without fields, since both
 * give an empty vector. The folder is taken from the task context at each call.
 */
#include "core/layout/CodeStructure.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/context/TaskContext.h"
#include "core/messages/PageMessages.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/RecordBytes.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"

namespace qv {

namespace {

// Each offset is the sum of the widths before it: 0 + 31 = 31, + 2 = 33, + 2 = 35, and 35 + 21
// editor bytes end at kCodeStructureLength, 56.
constexpr int kStructureName = 0;
constexpr int kStructureWidth = 31;
constexpr int kStructureDigits = 33;
constexpr int kStructureEditor = 35;

constexpr int kMeaningCode = 0;
constexpr int kMeaningText = 9;

}  // namespace

CodeStructureRecord CodeStructureRecord::Decode(const std::uint8_t* bytes) {
    CodeStructureRecord r;
    r.Name = le::GetText(bytes + kStructureName, kNameWidth);
    r.Width = le::GetInt16(bytes + kStructureWidth);
    r.EnumerableDigits = le::GetInt16(bytes + kStructureDigits);
    std::memcpy(r.EditorBytes.data(), bytes + kStructureEditor, r.EditorBytes.size());
    return r;
}

void CodeStructureRecord::Encode(std::uint8_t* bytes) const {
    le::PutText(bytes + kStructureName, kNameWidth, Name);
    le::PutInt16(bytes + kStructureWidth, Width);
    le::PutInt16(bytes + kStructureDigits, EnumerableDigits);
    std::memcpy(bytes + kStructureEditor, EditorBytes.data(), EditorBytes.size());
}

CodeMeaningRecord CodeMeaningRecord::Decode(const std::uint8_t* bytes) {
    return {le::GetText(bytes + kMeaningCode, kCodeWidth), le::GetText(bytes + kMeaningText, kMeaningWidth)};
}

void CodeMeaningRecord::Encode(std::uint8_t* bytes) const {
    le::PutText(bytes + kMeaningCode, kCodeWidth, Code);
    le::PutText(bytes + kMeaningText, kMeaningWidth, Meaning);
}

// Three digits are a minimum, so 7 gives DMJG.007 and 1000 would give four digits.
std::string CodeMeaningFileName(int k) { return FormatText("DMJG.%03d", k); }

std::vector<CodeStructureRecord> ReadCodeStructure(int access, std::size_t maximum, bool* unread) {
    if (unread != nullptr) *unread = false;
    // Records decoded before the failure are dropped, so a caller gets no partial structure.
    const auto failed = [unread] {
        if (unread != nullptr) *unread = true;
        return std::vector<CodeStructureRecord>{};
    };
    r_open file;
    const int opened = file.Open(kCodeStructureFile, Context().ParaFolder, access);
    if (!file.IsOpen()) {
        // An empty file is a structure without fields, as a missing one.
        const files::PathLookup found = files::LookUpPath(CodeStructurePath());
        if (found.Failed() || (opened != -ENOENT && found.IsFile() && found.info.size > 0)) {
            return failed();
        }
        return {};
    }
    // Longer records are accepted: the buffer takes the file's own record length and Decode uses
    // the first 56 bytes.
    if (file.RecordLength() < kCodeStructureLength) {
        return failed();
    }
    // A negative count becomes 0 before the cast, which would otherwise make it huge; 60 records
    // with a maximum of 50 give 50.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(file.RecordCount(), 0)), maximum);
    std::vector<std::uint8_t> bytes(file.RecordLength());
    std::vector<CodeStructureRecord> records;
    for (std::size_t k = 1; k <= count; ++k) {
        if (file.ReadRecord(static_cast<std::int32_t>(k), bytes.data()) != file.RecordLength()) {
            return failed();
        }
        records.push_back(CodeStructureRecord::Decode(bytes.data()));
    }
    return records;
}

std::string CodeStructurePath() { return files::JoinWindowsPath(Context().ParaFolder, kCodeStructureFile); }

std::optional<std::vector<CodeStructureRecord>> ReadCodeStructureOrSay(int access, std::size_t maximum) {
    bool unread = false;
    std::vector<CodeStructureRecord> records = ReadCodeStructure(access, maximum, &unread);
    if (unread) {
        ShowFileReadFault(CodeStructurePath());
        return std::nullopt;
    }
    return records;
}

}  // namespace qv
