#include "core/database/RecordStream.h"

#include <algorithm>

#include "core/store/r_open.h"

namespace qv {

RecordStream::RecordStream(r_open& file, std::size_t blockBytes)
    : file_(file), count_(file.RecordCount()), length_(file.RecordLength()) {
    if (length_ > 0) {
        perBlock_ = static_cast<std::int32_t>(std::max<std::size_t>(1, blockBytes / length_));
    }
    perBlock_ = std::max<std::int32_t>(1, std::min(perBlock_, std::max<std::int32_t>(count_, 1)));
}

RecordStream::~RecordStream() { Flush(); }

void RecordStream::Discard() {
    std::fill(dirty_.begin(), dirty_.end(), std::uint8_t{0});
    changed_ = 0;
    // The block holds the changes: read again should the run come back to it.
    first_ = 0;
    loaded_ = 0;
}

bool RecordStream::Load(std::int32_t n) {
    Flush();
    first_ = n;
    loaded_ = 0;
    const std::int32_t wanted = std::min(perBlock_, count_ - n + 1);
    if (wanted <= 0 || length_ == 0) return false;
    block_.resize(static_cast<std::size_t>(perBlock_) * length_);
    const std::int32_t read = file_.ReadRecords(n, block_.data(), wanted);
    loaded_ = std::max<std::int32_t>(read, 0);
    if (loaded_ < wanted) {
        // A short block: the records after the last one read are tried one by one, so one
        // unreadable record does not hide the rest of its block.
        for (std::int32_t k = loaded_; k < wanted; ++k) {
            if (file_.ReadRecord(n + k, block_.data() + static_cast<std::size_t>(k) * length_) <= 0) break;
            loaded_ = k + 1;
        }
    }
    return loaded_ > 0;
}

std::span<std::uint8_t> RecordStream::Record(std::int32_t n) {
    if (n < 1 || n > count_) return {};
    if (first_ == 0 || n < first_ || n >= first_ + perBlock_) {
        if (!Load(n)) return {};
    }
    if (n - first_ >= loaded_) return {};
    current_ = n;
    return {block_.data() + static_cast<std::size_t>(n - first_) * length_, length_};
}

std::span<const std::uint8_t> RecordStream::RecordsFrom(std::int32_t n) {
    const std::span<const std::uint8_t> first = Record(n);
    if (first.empty()) return {};
    return {first.data(), static_cast<std::size_t>(loaded_ - (n - first_)) * length_};
}

void RecordStream::Changed() {
    if (current_ >= first_ && current_ - first_ < loaded_) {
        const std::int32_t offset = current_ - first_;
        if (dirty_.size() < static_cast<std::size_t>(perBlock_)) dirty_.assign(static_cast<std::size_t>(perBlock_), 0);
        if (!dirty_[static_cast<std::size_t>(offset)]) {
            dirty_[static_cast<std::size_t>(offset)] = 1;
            ++changed_;
        }
    }
}

std::int64_t RecordStream::Flush() {
    if (changed_ > 0) {
        const std::int32_t written = file_.WriteRecords(first_, block_.data(), loaded_);
        if (written != loaded_) {
            // Records written before the failure are on disk; the changed ones after it are
            // tried one by one (files with record marks are written only so).
            for (std::int32_t k = std::max<std::int32_t>(written, 0); k < loaded_; ++k) {
                if (dirty_[static_cast<std::size_t>(k)] &&
                    file_.WriteRecord(first_ + k, block_.data() + static_cast<std::size_t>(k) * length_) <= 0) {
                    ++failedWrites_;
                }
            }
        }
        std::fill(dirty_.begin(), dirty_.end(), 0);
        changed_ = 0;
    }
    return failedWrites_;
}

}  // namespace qv
