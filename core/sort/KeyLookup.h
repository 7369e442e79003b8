#pragma once
// Finding a record by a text key in a file sorted on that key.

#include <cstdint>
#include <string_view>

#include "core/sort/RecordSort.h"

namespace qv {

class r_open;

// Binary search of an open file sorted on bytes first..last (from 1) of its records, comparing
// the key with those bytes as texts. Returns the number of a record whose key bytes equal the
// key; else of a record whose key bytes begin with it (the last record looked at or the one after
// it); else 0. 1 for an empty key; 0 when the byte range does not lie in the record or a read
// fails.
[[nodiscard]] std::int32_t FindRecordByKey(r_open& file, std::string_view key, int first, int last);

// The same for a file that SortRecordFile sorted ascending by the text key `sortKey`: the key
// bytes compare as the sort ordered them, without regard to ASCII letter case when the key
// ignores it (for equality and for the beginning too).
[[nodiscard]] std::int32_t FindRecordByKey(r_open& file, std::string_view key, const SortKey& sortKey);

}  // namespace qv
