#pragma once
// The records of an open database read in ascending order a block at a time, as the batch runs
// read every unit once; changed records are written back a block at a time when the stream
// leaves their block. A run that must change every record or none streams a work copy of its
// file (core/helpers/WorkCopies.h), never the file itself.

#include <cstdint>
#include <span>
#include <vector>

namespace qv {

class r_open;

class RecordStream {
public:
    // Blocks of about `blockBytes` (at least one record).
    explicit RecordStream(r_open& file, std::size_t blockBytes = 256 * 1024);
    ~RecordStream();
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    // Record n (from 1; n only grows between calls): a view into the block, which the caller may
    // change and then mark with Changed. Empty when it cannot be read.
    std::span<std::uint8_t> Record(std::int32_t n);
    // Record n and the readable records after it in its block, back to back (a block run of the
    // evaluator takes them where they lie). Empty when record n cannot be read.
    std::span<const std::uint8_t> RecordsFrom(std::int32_t n);
    void Changed();
    // Writes the changed records of the current block; the number of changed records whose
    // write failed so far.
    std::int64_t Flush();
    // Drops the current block's changes unwritten (what was computed from a read that failed).
    void Discard();
    std::int64_t FailedWrites() const { return failedWrites_; }

private:
    [[nodiscard]] bool Load(std::int32_t n);

    r_open& file_;
    std::int32_t count_ = 0;
    std::size_t length_ = 0;
    std::int32_t perBlock_ = 1;
    std::vector<std::uint8_t> block_;
    std::int32_t first_ = 0;   // record number of the block's first record; 0 none loaded
    std::int32_t loaded_ = 0;  // records the block holds
    std::int32_t changed_ = 0; // changed records of the block
    std::int32_t current_ = 0; // the record last handed out
    std::vector<std::uint8_t> dirty_;  // by record of the block: 1 changed
    std::int64_t failedWrites_ = 0;
};

}  // namespace qv
