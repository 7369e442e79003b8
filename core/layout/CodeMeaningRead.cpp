#include "core/layout/CodeMeaningRead.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/context/TaskContext.h"
#include "core/layout/CodeStructure.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

bool Terminated(const std::uint8_t* bytes, int width) { return std::memchr(bytes, 0, static_cast<std::size_t>(width)) != nullptr; }

std::string UpperCode(const std::uint8_t* record) { return text::UpperCase(reinterpret_cast<const char*>(record)); }

// The first record (from 1) that keeps a read list from being sound, 0 when every one is.
int FirstUnsound(const RecordFileRead& read) {
    std::string before;
    for (std::size_t n = 0; n < read.Count(); ++n) {
        const std::uint8_t* record = read.Record(n);
        if (!Terminated(record, CodeMeaningRecord::kCodeWidth) ||
            !Terminated(record + CodeMeaningRecord::kCodeWidth, CodeMeaningRecord::kMeaningWidth)) {
            return static_cast<int>(n + 1);
        }
        std::string code = UpperCode(record);
        if (n > 0 && !(before < code)) return static_cast<int>(n + 1);
        before = std::move(code);
    }
    return 0;
}

}  // namespace

CodeMeaningRead ReadCodeMeanings(int k) {
    CodeMeaningRead list;
    RecordFileRead& file = list.File;
    file = ReadWholeRecordFile(CodeMeaningFileName(k), Context().ParaFolder, kCodeMeaningLength, kMaxCodeMeanings);
    if (file.State == CodeFileState::Missing) {
        // A header the store refuses, or a list there that did not open, is no missing one.
        if (file.Damaged || file.OpenError != -ENOENT) file.State = CodeFileState::Refused;
        return list;
    }
    if (file.State != CodeFileState::Read) return list;
    list.BadRecord = FirstUnsound(file);
    if (list.BadRecord > 0) {
        file.State = CodeFileState::Refused;
        file.Damaged = true;
        file.Bytes.clear();
    }
    return list;
}

}  // namespace qv
