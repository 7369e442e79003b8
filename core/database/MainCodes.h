#pragma once
// Main codes as the databases order them: compared byte by byte without regard to ASCII letter
// case, as the record sort's case-blind text key compares them, so that every merge and
// duplicate check agrees with the order the files are in.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/store/RecordFileFormat.h"

namespace qv {

class r_open;

// The text of a field in a record: from its first byte up to its zero or its last byte.
std::string_view FieldTextView(const FieldDescriptor& field, std::span<const std::uint8_t> record);

// <0, 0, >0 as a sorts before, with or after b.
int CompareMainCodes(std::string_view a, std::string_view b);
inline bool SameMainCode(std::string_view a, std::string_view b) { return CompareMainCodes(a, b) == 0; }

// Numbers the runs of neighbouring records of the open `file` whose main codes (the text of
// `code`) are equal: every record of the k-th run gets k as an int32 at byte `groupAt` (from 0)
// of the record, rewritten in place; other records are left as they are. The number of runs, or
// -1 when a read or write failed; `unread`, when given, is set when it was a read (or the records
// have no room for the number), and left as it was after a failed write.
std::int32_t NumberDuplicateRuns(r_open& file, const FieldDescriptor& code, std::size_t groupAt, bool* unread = nullptr);

}  // namespace qv
