#pragma once
// The previous period's database as the benchmarks' hand-written audits look it up: read whole
// once, and a unit found by its main code (the first field's text, letter case aside), the
// databases being kept in main-code order. The next unit after the last one found is tried
// before a binary search, since a pass goes through both in the same order.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/store/r_open.h"
#include "testing/PlainFieldValues.h"

namespace qv::bench {

class PlainPreviousPeriod {
public:
    PlainPreviousPeriod(std::string_view name, std::string_view folder) {
        r_open file(name, folder, kAccessRead);
        if (file.RecordCount() <= 0 || file.ReadField(1, code_) <= 0) return;
        length_ = file.RecordLength();
        count_ = file.RecordCount();
        records_.resize(length_ * static_cast<std::size_t>(count_));
        if (file.ReadRecords(1, records_.data(), count_) != count_) count_ = 0;
    }

    // The record of the unit with the main code of `record`; nullptr when there is none.
    const std::uint8_t* Find(const std::uint8_t* record) {
        const std::string_view code = PlainText(code_, record);
        if (next_ < count_ && PlainCompareCodes(CodeAt(next_), code) == 0) return At(next_++);
        std::int32_t low = 0, high = count_;
        while (low < high) {
            const std::int32_t middle = low + (high - low) / 2;
            if (PlainCompareCodes(CodeAt(middle), code) < 0) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        if (low == count_ || PlainCompareCodes(CodeAt(low), code) != 0) return nullptr;
        next_ = low + 1;
        return At(low);
    }

private:
    const std::uint8_t* At(std::int32_t k) const { return records_.data() + length_ * static_cast<std::size_t>(k); }
    std::string_view CodeAt(std::int32_t k) const { return PlainText(code_, At(k)); }

    FieldDescriptor code_{};
    std::size_t length_ = 0;
    std::int32_t count_ = 0;
    std::int32_t next_ = 0;
    std::vector<std::uint8_t> records_;
};

}  // namespace qv::bench
