#pragma once
// A run of records read at once into a buffer, whatever the file's type.

#include <cstdint>

namespace qv {
class r_open;
}

namespace orvenda {

// Reads records a .. a + k - 1 into `buffer` (k x the record length). False when a record of a
// plain file did not read whole (a failing disk, a file cut short): the buffer then holds
// nothing to be shown. A flagged file's absent records read as zeros.
[[nodiscard]] bool ReadRecordBlock(qv::r_open& file, std::int32_t a, std::uint8_t* buffer, std::int32_t k);

}  // namespace orvenda
