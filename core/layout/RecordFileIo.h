#pragma once
// The definition files of the code library are small plain record files read and rewritten
// whole: these two do it for all of them.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/layout/CodeFileState.h"

namespace qv::files {
class ReplaceFile;
}

namespace qv {

struct [[nodiscard]] RecordFileRead {
    CodeFileState State = CodeFileState::Missing;
    int RecordLength = 0;
    std::vector<std::uint8_t> Bytes;  // the records one after the other
    // A file that is there and did not read: true for damage (its header refused or not what
    // the caller reads, or the file cut short of its records), false for a read that failed.
    bool Damaged = false;
    int OpenError = 0;  // what the open gave when it did not open (-ENOENT: no such file)
    // With `keepFile`: every byte of the file as read (header, descriptors, records and what
    // follows the counted records), for a rewrite that changes only what it must.
    std::vector<std::uint8_t> File;

    std::size_t Count() const { return RecordLength > 0 ? Bytes.size() / static_cast<std::size_t>(RecordLength) : 0; }
    const std::uint8_t* Record(std::size_t n) const { return Bytes.data() + n * static_cast<std::size_t>(RecordLength); }
};

// Reads every record of `name` in `folder` (read-only). Refused when the record length is not
// `recordLength`, the file holds more than `maximum` records, or a record cannot be read (or,
// with `keepFile`, the file's bytes). A file whose header the store refuses answers Missing,
// Damaged.
RecordFileRead ReadWholeRecordFile(std::string_view name, std::string_view folder, int recordLength, int maximum,
                                   bool keepFile = false);

// Creates the file anew (type code 10, "V1.0", no field descriptors) from `records`, a whole
// number of records, through a work file; false (old file kept) when any step failed.
bool WriteWholeRecordFile(std::string_view name, std::string_view folder, int recordLength,
                          const std::vector<std::uint8_t>& records);
// The same file written into `work` (closed, neither flushed nor in place), for a caller that
// puts it in place with others.
bool WriteWholeRecordWork(files::ReplaceFile& work, int recordLength, const std::vector<std::uint8_t>& records);
// `records` written into `work` over `asRead`, the file as read with `keepFile`: its header as
// read with the new count, the records, then what followed the counted records, so that bytes no
// record of the writer's carries stay. Without a file as read, WriteWholeRecordWork.
bool WriteRecordFileOver(files::ReplaceFile& work, const RecordFileRead& asRead, const std::vector<std::uint8_t>& records);

}  // namespace qv
