#include "core/layout/CodeLibrary.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/layout/CodeMeaningRead.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/clock/Clock.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Binary search of a sound meaning list for the record whose code equals `code` (upper case);
// null when it is not there.
const std::uint8_t* FindExactCode(const RecordFileRead& list, const std::string& code) {
    std::size_t low = 0;
    std::size_t high = list.Count();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const int order = text::UpperCase(reinterpret_cast<const char*>(list.Record(middle))).compare(code);
        if (order == 0) return list.Record(middle);
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return nullptr;
}

}  // namespace

// The judged list of field k, read again only when the file changed since (an audit looks up
// every unit's codes: one read and judgement of a list serves them all). A list that did not
// read is never kept: the next look-up reads it again.
namespace {

std::shared_ptr<const CodeMeaningRead> JudgedMeanings(int k) {
    struct Kept {
        files::PathLookup::Stamp stamp;
        std::shared_ptr<const CodeMeaningRead> list;
    };
    static std::mutex mutex;
    static std::map<std::string, Kept> kept;
    const std::string path = CodeMeaningPath(k);
    const files::PathLookup found = files::LookUpPath(path);
    std::lock_guard lock(mutex);
    if (found.IsFile()) {
        const auto at = kept.find(path);
        if (at != kept.end() && at->second.stamp == found.stamp) return at->second.list;
    }
    auto list = std::make_shared<const CodeMeaningRead>(ReadCodeMeanings(k));
    // Kept only when the file read is the one looked up: a change between the two reads again.
    const files::PathLookup after = files::LookUpPath(path);
    const bool whole = list->File.State == CodeFileState::Read || (list->File.State == CodeFileState::Refused && list->File.Damaged);
    if (whole && found.IsFile() && after.IsFile() && after.stamp == found.stamp) {
        kept[path] = Kept{found.stamp, list};
    } else {
        kept.erase(path);
    }
    return list;
}

}  // namespace

int LookupCodeMeaning(std::string_view value, int k, std::string& meaning) {
    meaning.clear();
    if (value.empty()) return 0;
    // The list is judged whole as its page judges it: one it refuses gives no meaning either.
    const std::shared_ptr<const CodeMeaningRead> judged = JudgedMeanings(k);
    const CodeMeaningRead& list = *judged;
    if (list.File.State == CodeFileState::Missing) return 0;
    if (list.File.State != CodeFileState::Read) return list.File.Damaged ? kMeaningDamaged : kMeaningUnread;
    // The exact code first, then ever shorter beginnings of the value, so that 1103 finds 1103
    // before 110 and 110 before 11.
    const std::string upper = text::UpperCase(value);
    const std::size_t longest = std::min<std::size_t>(upper.size(), CodeMeaningRecord::kCodeWidth - 1);
    for (std::size_t length = longest; length >= 1; --length) {
        if (!text::IsCharBoundary(upper, length)) {
            continue;
        }
        if (const std::uint8_t* found = FindExactCode(list.File, upper.substr(0, length))) {
            meaning = CodeMeaningRecord::Decode(found).Meaning;
            NormaliseBlanks(meaning, kBlanksRemoveAll);
            return 1;
        }
    }
    return 0;
}

int LookupCodeMeaning(std::string_view value, int k, std::string& meaning, std::string* unread) {
    const int looked = LookupCodeMeaning(value, k, meaning);
    if (unread != nullptr && (looked == kMeaningUnread || looked == kMeaningDamaged)) {
        *unread = CodeMeaningPath(k);
    }
    return looked;
}

std::string CodeMeaningPath(int k) { return files::JoinWindowsPath(Context().ParaFolder, CodeMeaningFileName(k)); }

std::string CodeMeaningFaultText(int k, int looked) {
    const std::string path = CodeMeaningPath(k);
    return looked == kMeaningDamaged ? FileDamagedText(path) : FileReadFaultText(path);
}

std::vector<FieldDescriptor> CodeLibraryFields(const std::vector<CodeStructureRecord>& codes, int& recordLength) {
    std::vector<FieldDescriptor> fields;
    recordLength = 0;
    for (std::size_t k = 0; k < codes.size(); ++k) {
        FieldDescriptor field;
        field.SetName(FormatText("Z%zu", k + 1));
        field.Type = kFieldText;
        field.Width = static_cast<std::uint8_t>(codes[k].Width & 0xFF);
        recordLength += FieldByteCount(field.Type, field.Width);
        fields.push_back(field);
    }
    return fields;
}

std::string EmptyCodeLibraryName() { return Gb("新代码库.") + CurrentYearDigits() + "C"; }

int CreateEmptyCodeLibrary() {
    const std::optional<std::vector<CodeStructureRecord>> read = ReadCodeStructureOrSay(kAccessUpdate, kMaxCodeFields);
    if (!read) return 0;  // named: there, so not "no code structure"
    const std::vector<CodeStructureRecord>& codes = *read;
    if (codes.empty()) {
        ShowCodedMessage(kMsgNoCodeStructure, kMessageError);
        return 0;
    }
    int recordLength = 0;
    std::vector<FieldDescriptor> fields = CodeLibraryFields(codes, recordLength);
    const std::string target = files::JoinWindowsPath(Context().CodeFolder, EmptyCodeLibraryName());
    // The work file carries the library's extension, so that what did not make it is told by
    // the library it was to become.
    files::ReplaceFile replace(target, "." + CurrentYearDigits() + "C");
    r_open library(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, recordLength, "");
    const bool written = library.IsOpen() && library.WriteFields(static_cast<int>(fields.size()), fields.data()) &&
                         library.Close() == 0;
    if (!written || !replace.Commit()) {
        ShowFileWriteFault(target);
        return 0;
    }
    // Made now by the programs' clock, which the lists that show the template tell it by: one
    // that could not be stamped (a look-up that failed) is not offered under the disk's time.
    if (!files::SetFileDosDateTime(target, DosStamp(Now()))) {
        (void)files::RemoveFile(target);
        ShowFileWriteFault(target);
        return 0;
    }
    return 1;
}

}  // namespace qv
