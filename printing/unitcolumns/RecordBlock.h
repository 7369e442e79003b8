#pragma once
// A run of records read at once into a buffer, whatever the file's type.

#include <cstdint>

namespace qv {
class r_open;
}

namespace orvenda {

// Reads records a .. a + k - 1 into `buffer` (k x the record length); records that cannot be
// read are zeros. Returns the number read whole.
[[nodiscard]] std::int32_t ReadRecordBlock(qv::r_open& file, std::int32_t a, std::uint8_t* buffer, std::int32_t k);

}  // namespace orvenda
