/*
 * Loads one code field's meaning list into decoded records and rewrites that list whole. Read
 * takes over the state and damage marks of ReadCodeMeanings and decodes records only when that
 * state is Read; ReadOrSay adds the message to the user. Write checks the sizes, sorts, turns
 * duplicates away and encodes everything into one buffer before the file is touched, so a list it
 * turns down changes nothing on disk.
 */
#include "codelib/CodeMeaningFile.h"

#include <algorithm>
#include <cstdint>

#include "core/context/TaskContext.h"
#include "core/layout/CodeLibrary.h"
#include "core/layout/RecordFileIo.h"
#include "core/messages/PageMessages.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {

CodeMeaningList CodeMeaningFile::Read(int k) {
    const CodeMeaningRead read = ReadCodeMeanings(k);
    CodeMeaningList list;
    list.State = read.File.State;
    list.Damaged = read.File.Damaged;
    list.BadRecord = read.BadRecord;
    if (list.State != CodeFileState::Read) return list;
    for (std::size_t n = 0; n < read.File.Count(); ++n) list.Records.push_back(CodeMeaningRecord::Decode(read.File.Record(n)));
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
        // Missing would tell the caller there is no list yet; Refused keeps a file that exists
        // from being taken for an empty one.
        list.State = CodeFileState::Refused;
    }
    return list;
}

int CodeMeaningFile::SortByCode(std::vector<CodeMeaningRecord>& records) {
    std::stable_sort(records.begin(), records.end(), [](const CodeMeaningRecord& a, const CodeMeaningRecord& b) {
        return text::UpperCase(a.Code) < text::UpperCase(b.Code);
    });
    // Sorting made equal codes neighbours, so adjacent pairs suffice: a01, B02, A01 becomes a01,
    // A01, B02 and gives 1.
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
        // The widths include the terminating zero, hence >=: a code of 8 bytes passes, one of 9
        // does not.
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
