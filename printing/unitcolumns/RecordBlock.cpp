#include "printing/unitcolumns/RecordBlock.h"

#include <cstring>

#include "core/store/r_open.h"

namespace orvenda {

bool ReadRecordBlock(qv::r_open& file, std::int32_t a, std::uint8_t* buffer, std::int32_t k) {
    const std::size_t length = file.RecordLength();
    if (k < 1 || length == 0) return true;
    std::memset(buffer, 0, static_cast<std::size_t>(k) * length);
    if (!file.IsFlagged()) return file.ReadRecords(a, buffer, k) == k;
    // Files with a mark byte before each record are read one record at a time; a record marked
    // absent holds nothing.
    for (std::int32_t i = 0; i < k; ++i) {
        std::uint8_t* record = buffer + static_cast<std::size_t>(i) * length;
        if (file.ReadRecord(a + i, record) != static_cast<int>(length)) std::memset(record, 0, length);
    }
    return true;
}

}  // namespace orvenda
