#pragma once
// The previous period's database as the benchmarks' hand-written audits look it up: both
// databases are kept in main-code order, so the previous one is walked forward in blocks beside
// the current one, a unit matched by its main code (the first field's text, letter case aside).

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/store/r_open.h"
#include "testing/PlainFieldValues.h"

namespace qv::bench {

class PlainPreviousPeriod {
public:
    PlainPreviousPeriod(std::string_view name, std::string_view folder) : file_(name, folder, kAccessRead) {
        if (file_.RecordCount() <= 0 || file_.ReadField(1, code_) <= 0) return;
        length_ = file_.RecordLength();
        count_ = file_.RecordCount();
        block_.resize(length_ * kBlock);
    }

    // The record of the unit with the main code of `record`, valid until the next call; nullptr
    // when there is none. The units are asked for in main-code order.
    const std::uint8_t* Find(const std::uint8_t* record) {
        const std::string_view code = PlainText(code_, record);
        for (;;) {
            if (at_ == held_ && !Refill()) return nullptr;
            const std::uint8_t* candidate = block_.data() + length_ * static_cast<std::size_t>(at_);
            const int order = PlainCompareCodes(PlainText(code_, candidate), code);
            if (order < 0) {
                ++at_;
                continue;
            }
            return order == 0 ? candidate : nullptr;
        }
    }

private:
    static constexpr std::int32_t kBlock = 256;

    bool Refill() {
        if (next_ > count_) return false;
        held_ = file_.ReadRecords(next_, block_.data(), std::min(kBlock, count_ - next_ + 1));
        next_ += std::max(held_, 0);
        at_ = 0;
        return held_ > 0;
    }

    r_open file_;
    FieldDescriptor code_{};
    std::size_t length_ = 0;
    std::int32_t count_ = 0;
    std::int32_t next_ = 1;  // the first record not yet read
    std::int32_t held_ = 0;
    std::int32_t at_ = 0;
    std::vector<std::uint8_t> block_;
};

}  // namespace qv::bench
