#include "aggregation/core/store/RecordBlock.h"

#include <string_view>

#include "core/store/r_open.h"

namespace qv {

std::int32_t RecordFileReadBlock(r_open& file, std::int32_t first, void* buffer, std::int32_t k) {
    return file.ReadRecordBlock(first, buffer, k);
}

bool RecordFileIsDataLib(const r_open& file) {
    if (!file.IsOpen()) return false;
    const auto& signature = file.Header().Signature;
    return std::string_view(signature.data(), signature.size()) == kRecordSignature;
}

}  // namespace qv
