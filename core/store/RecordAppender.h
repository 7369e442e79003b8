#pragma once
// Records appended to an open record file through a buffer of a few hundred records, so a run
// that writes many small records makes one write per batch instead of one per record.

#include <cstdint>
#include <vector>

namespace qv {

class r_open;

class RecordAppender {
public:
    // Records of `length` bytes appended after the file's last record.
    RecordAppender(r_open& file, std::size_t length, std::int32_t batch = 256);
    // The next record's bytes, to be filled by the caller (left as the last use left them).
    std::uint8_t* Next();
    // Writes the buffered records; false once any write failed.
    bool Flush();
    bool Failed() const { return failed_; }

private:
    r_open& file_;
    std::size_t length_;
    std::int32_t batch_;
    std::vector<std::uint8_t> buffer_;
    std::int32_t count_ = 0;
    bool failed_ = false;
};

}  // namespace qv
