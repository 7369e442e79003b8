#include "codelib/CodeMeaningFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/context/TaskContext.h"
#include "core/layout/CodeLibrary.h"
#include "core/layout/RecordFileIo.h"
#include "core/messages/PageMessages.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kCodeAt = 0;
constexpr int kMeaningAt = CodeMeaningRecord::kCodeWidth;

bool Terminated(const std::uint8_t* bytes, int width) { return std::memchr(bytes, 0, static_cast<std::size_t>(width)) != nullptr; }

}  // namespace

CodeMeaningList CodeMeaningFile::Read(int k) {
    CodeMeaningList list;
    const RecordFileRead read = ReadWholeRecordFile(CodeMeaningFileName(k), Context().ParaFolder, kCodeMeaningLength, kMaxCodeMeanings);
    list.State = read.State;
    list.Damaged = read.Damaged;
    // A header the store refuses is a list there and damaged, never a missing one.
    if (read.State == CodeFileState::Missing && read.Damaged) list.State = CodeFileState::Refused;
    if (read.State != CodeFileState::Read) {
        return list;
    }
    for (std::size_t n = 0; n < read.Count(); ++n) {
        const std::uint8_t* bytes = read.Record(n);
        if (!Terminated(bytes + kCodeAt, CodeMeaningRecord::kCodeWidth) ||
            !Terminated(bytes + kMeaningAt, CodeMeaningRecord::kMeaningWidth)) {
            list.State = CodeFileState::Refused;
            list.Damaged = true;
            list.BadRecord = static_cast<int>(n + 1);
            list.Records.clear();
            return list;
        }
        list.Records.push_back(CodeMeaningRecord::Decode(bytes));
    }
    return list;
}

CodeMeaningList CodeMeaningFile::ReadOrSay(int k) {
    CodeMeaningList list = Read(k);
    const std::string path = CodeMeaningPath(k);
    if (list.State == CodeFileState::Refused) {
        if (list.Damaged) {
            ShowFileStructureFault(path);
        } else {
            ShowFileReadFault(path);
        }
    } else if (list.State == CodeFileState::Missing && files::FileExists(path)) {
        // There, and its open failed.
        ShowFileReadFault(path);
        list.State = CodeFileState::Refused;
    }
    return list;
}

int CodeMeaningFile::SortByCode(std::vector<CodeMeaningRecord>& records) {
    std::stable_sort(records.begin(), records.end(), [](const CodeMeaningRecord& a, const CodeMeaningRecord& b) {
        return text::UpperCase(a.Code) < text::UpperCase(b.Code);
    });
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (text::UpperCase(records[i - 1].Code) == text::UpperCase(records[i].Code)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CodeMeaningSaveResult CodeMeaningFile::Write(int k, std::vector<CodeMeaningRecord> records) {
    if (records.size() > static_cast<std::size_t>(kMaxCodeMeanings)) {
        return {CodeMeaningSave::TooMany, {}};
    }
    for (const CodeMeaningRecord& record : records) {
        if (record.Code.size() >= CodeMeaningRecord::kCodeWidth || record.Meaning.size() >= CodeMeaningRecord::kMeaningWidth) {
            return {CodeMeaningSave::TooLong, record.Code};
        }
    }
    const int duplicate = SortByCode(records);
    if (duplicate >= 0) {
        return {CodeMeaningSave::Duplicate, records[static_cast<std::size_t>(duplicate)].Code};
    }
    std::vector<std::uint8_t> bytes(records.size() * kCodeMeaningLength);
    for (std::size_t n = 0; n < records.size(); ++n) {
        records[n].Encode(bytes.data() + n * kCodeMeaningLength);
    }
    if (!WriteWholeRecordFile(CodeMeaningFileName(k), Context().ParaFolder, kCodeMeaningLength, bytes)) {
        return {CodeMeaningSave::Failed, {}};
    }
    return {CodeMeaningSave::Saved, {}};
}

}  // namespace qv
