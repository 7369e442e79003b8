#include "core/layout/RecordFileIo.h"

#include <string>

#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

RecordFileRead ReadWholeRecordFile(std::string_view name, std::string_view folder, int recordLength, int maximum) {
    RecordFileRead read;
    r_open file;
    const int opened = file.Open(name, folder, kAccessRead);
    if (opened <= 0) {
        read.Damaged = opened == 0;
        read.OpenError = opened;
        return read;
    }
    read.State = CodeFileState::Refused;
    read.Damaged = true;
    const std::int32_t count = file.RecordCount();
    if (file.RecordLength() != recordLength || count < 0 || count > maximum) {
        return read;
    }
    // From here a record that does not read is a failing read unless the file is cut.
    read.Damaged = !file.HoldsItsRecords();
    read.RecordLength = recordLength;
    read.Bytes.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(recordLength));
    // A plain file in one read; a flagged one record by record, each with its mark.
    if (!file.IsFlagged()) {
        if (count > 0 && file.ReadRecords(1, read.Bytes.data(), count) != count) {
            read.Bytes.clear();
            return read;
        }
        read.State = CodeFileState::Read;
        return read;
    }
    for (std::int32_t n = 1; n <= count; ++n) {
        if (file.ReadRecord(n, read.Bytes.data() + static_cast<std::size_t>(n - 1) * recordLength) != recordLength) {
            // A record marked absent is damage: the readers take every record.
            read.Damaged = read.Damaged || file.MarkedAbsent(n);
            read.Bytes.clear();
            return read;
        }
    }
    read.State = CodeFileState::Read;
    return read;
}

bool WriteWholeRecordWork(files::ReplaceFile& work, int recordLength, const std::vector<std::uint8_t>& records) {
    if (recordLength <= 0 || records.size() % static_cast<std::size_t>(recordLength) != 0) {
        return false;
    }
    r_open file(work.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, recordLength, "");
    if (!file.IsOpen()) {
        return false;
    }
    const auto count = static_cast<std::int32_t>(records.size() / static_cast<std::size_t>(recordLength));
    if (count > 0 && file.WriteRecords(1, records.data(), count) != count) {
        return false;
    }
    return file.Close() == 0;
}

bool WriteWholeRecordFile(std::string_view name, std::string_view folder, int recordLength,
                          const std::vector<std::uint8_t>& records) {
    const std::string target = files::JoinWindowsPath(folder, name);
    files::ReplaceFile replace(target, files::TargetWorkSuffix(target));
    return WriteWholeRecordWork(replace, recordLength, records) && replace.Commit();
}

}  // namespace qv
