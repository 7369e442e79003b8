/*
 * Moves whole record files between disk and one contiguous byte vector, checking the header before
 * any record is taken. The read shows nothing and reports its outcome through State, Damaged and
 * OpenError. The writers fill the work file of a ReplaceFile; only WriteWholeRecordFile commits
 * it, so callers of the other two must commit themselves. A read with `keepFile` yields what
 * WriteRecordFileOver needs to carry the old header and trailing bytes over.
 */
#include "core/layout/RecordFileIo.h"

#include <string>

#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

namespace {

// With `keepFile`, the whole file into `read` (Read), else a read that failed (Refused).
void KeepFile(r_open& file, bool keepFile, RecordFileRead& read) {
    read.State = CodeFileState::Read;
    if (!keepFile) return;
    const std::optional<std::string> bytes = file.ReadToEnd(0);
    if (!bytes) {
        read.State = CodeFileState::Refused;
        read.Damaged = false;
        // The records go too, so a Refused result never carries bytes a caller could take for a
        // full read.
        read.Bytes.clear();
        return;
    }
    read.File.assign(bytes->begin(), bytes->end());
}

}  // namespace

RecordFileRead ReadWholeRecordFile(std::string_view name, std::string_view folder, int recordLength, int maximum,
                                   bool keepFile) {
    RecordFileRead read;
    r_open file;
    const int opened = file.Open(name, folder, kAccessRead);
    if (opened <= 0) {
        // State stays Missing for every failed open; Damaged and OpenError tell a refused header
        // (0) from a negative error.
        read.Damaged = opened == 0;
        read.OpenError = opened;
        return read;
    }
    // Set before the checks so that each early return below is already a refusal; only KeepFile
    // turns State to Read.
    read.State = CodeFileState::Refused;
    read.Damaged = true;
    const std::int32_t count = file.RecordCount();
    if (file.RecordLength() != recordLength || count < 0 || count > maximum) {
        return read;
    }
    // From here a record that does not read is a failing read unless the file is cut.
    read.Damaged = !file.HoldsItsRecords();
    read.RecordLength = recordLength;
    // The count has been bounded by `maximum` above, so a wrong header cannot ask for an oversized
    // buffer.
    read.Bytes.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(recordLength));
    // A plain file in one read; a flagged one record by record, each with its mark.
    if (!file.IsFlagged()) {
        if (count > 0 && file.ReadRecords(1, read.Bytes.data(), count) != count) {
            read.Bytes.clear();
            return read;
        }
        KeepFile(file, keepFile, read);
        return read;
    }
    for (std::int32_t n = 1; n <= count; ++n) {
        // Records count from 1 and the buffer from 0: with a length of 100, record 3 lands at byte
        // 200.
        if (file.ReadRecord(n, read.Bytes.data() + static_cast<std::size_t>(n - 1) * recordLength) != recordLength) {
            // A record marked absent is damage: the readers take every record.
            read.Damaged = read.Damaged || file.MarkedAbsent(n);
            read.Bytes.clear();
            return read;
        }
    }
    KeepFile(file, keepFile, read);
    return read;
}

bool WriteWholeRecordWork(files::ReplaceFile& work, int recordLength, const std::vector<std::uint8_t>& records) {
    // The length is tested first because a zero one would divide by zero in the remainder.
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

bool WriteRecordFileOver(files::ReplaceFile& work, const RecordFileRead& asRead, const std::vector<std::uint8_t>& records) {
    const int length = asRead.RecordLength;
    if (asRead.File.empty() || length <= 0) return WriteWholeRecordWork(work, length, records);
    if (records.size() % static_cast<std::size_t>(length) != 0) return false;
    if (!work.WriteWork(std::string_view(reinterpret_cast<const char*>(asRead.File.data()), asRead.File.size()))) {
        return false;
    }
    r_open file;
    if (file.Open(work.WorkPath(), "", kAccessUpdate) <= 0 || file.RecordLength() != length) return false;
    // What followed the counted records follows the new ones: cut from the copy, put back after.
    const std::int64_t end = file.EndOfRecords();
    // Must be taken before the truncation, which moves the end of the records. If they end at byte
    // 500 of a 520-byte file, the last 20 bytes are kept here.
    std::string after;
    if (end < static_cast<std::int64_t>(asRead.File.size())) {
        after.assign(reinterpret_cast<const char*>(asRead.File.data()) + end, asRead.File.size() - static_cast<std::size_t>(end));
    }
    const auto count = static_cast<std::int32_t>(records.size() / static_cast<std::size_t>(length));
    // Drops the old records, so that none is left over when fewer are written back.
    if (file.Truncate(0) == 0) return false;
    if (!file.IsFlagged()) {
        if (count > 0 && file.WriteRecords(1, records.data(), count) != count) return false;
    } else {
        for (std::int32_t n = 1; n <= count; ++n) {
            if (file.WriteRecord(n, records.data() + static_cast<std::size_t>(n - 1) * length) != length) return false;
        }
    }
    // The end is asked for again because the new count may differ from the old; writing these
    // bytes before the records would put them in the wrong place.
    if (!after.empty() &&
        files::WriteAt(file.Descriptor(), after.data(), after.size(), static_cast<off_t>(file.EndOfRecords())) !=
            static_cast<ssize_t>(after.size())) {
        return false;
    }
    return file.Close() == 0;
}

bool WriteWholeRecordFile(std::string_view name, std::string_view folder, int recordLength,
                          const std::vector<std::uint8_t>& records) {
    const std::string target = files::JoinWindowsPath(folder, name);
    files::ReplaceFile replace(target, files::TargetWorkSuffix(target));
    // The commit runs only once the work file is fully written and closed; a failure before that
    // leaves the target alone.
    return WriteWholeRecordWork(replace, recordLength, records) && replace.Commit();
}

}  // namespace qv
