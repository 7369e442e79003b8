#pragma once
// How the aggregation program reads its value files: a block of records in one read, whatever
// the header's count says (the store's open has judged the header and its signature).

#include <cstdint>

namespace qv {

class r_open;

// Reads k records from record `first` (from 1) of an open file of plain records into `buffer`
// (room for k records) in one read and returns the number of whole records read; the buffer
// past them is zeroed. A read past the end of the file gives fewer records, a file longer
// than its count gives the records that lie there. 0 for a closed file, a file of marked
// records, first < 1, k < 1, or a failed read.
std::int32_t RecordFileReadBlock(r_open& file, std::int32_t first, void* buffer, std::int32_t k);

}  // namespace qv
