#include "printing/unitcolumns/RecordBlock.h"

#include <algorithm>
#include <cstring>

#include "core/store/r_open.h"

namespace orvenda {

std::int32_t ReadRecordBlock(qv::r_open& file, std::int32_t a, std::uint8_t* buffer, std::int32_t k) {
    const std::size_t length = file.RecordLength();
    if (k < 1 || length == 0) return 0;
    std::memset(buffer, 0, static_cast<std::size_t>(k) * length);
    if (!file.IsFlagged()) return std::max(file.ReadRecords(a, buffer, k), 0);
    // Files with a mark byte before each record are read one record at a time.
    std::int32_t read = 0;
    for (std::int32_t i = 0; i < k; ++i) {
        std::uint8_t* record = buffer + static_cast<std::size_t>(i) * length;
        if (file.ReadRecord(a + i, record) == static_cast<int>(length)) {
            ++read;
        } else {
            std::memset(record, 0, length);
        }
    }
    return read;
}

}  // namespace orvenda
