/*
 * Forwards the block read to the open file's own method, arguments and result unchanged.
 */
#include "aggregation/core/store/RecordBlock.h"

#include <string_view>

#include "core/store/r_open.h"

namespace qv {

std::int32_t RecordFileReadBlock(r_open& file, std::int32_t first, void* buffer, std::int32_t k) {
    return file.ReadRecordBlock(first, buffer, k);
}

}  // namespace qv
