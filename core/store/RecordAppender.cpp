/*
 * Fills a fixed buffer record by record and writes it out when full. Destruction writes nothing,
 * so the last partial batch needs a final Flush.
 */
#include "core/store/RecordAppender.h"

#include <algorithm>

#include "core/store/r_open.h"

namespace qv {

RecordAppender::RecordAppender(r_open& file, std::size_t length, std::int32_t batch)
    : file_(file), length_(length), batch_(std::max(batch, 1)), buffer_(length * static_cast<std::size_t>(batch_)) {}

std::uint8_t* RecordAppender::Next() {
    if (count_ == batch_) Flush();
    return buffer_.data() + length_ * static_cast<std::size_t>(count_++);
}

bool RecordAppender::Flush() {
    if (count_ > 0 && file_.WriteRecords(file_.RecordCount() + 1, buffer_.data(), count_) != count_) failed_ = true;
    // Reset even after a failed write, so Next stays inside the buffer.
    count_ = 0;
    return !failed_;
}

}  // namespace qv
