#pragma once
// Main codes as the databases order them: compared byte by byte without regard to ASCII letter
// case, as the record sort's case-blind text key compares them, so that every merge and
// duplicate check agrees with the order the files are in.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/store/RecordFileFormat.h"

namespace qv {

// The text of a field in a record: from its first byte up to its zero or its last byte.
std::string_view FieldTextView(const FieldDescriptor& field, std::span<const std::uint8_t> record);

// <0, 0, >0 as a sorts before, with or after b.
int CompareMainCodes(std::string_view a, std::string_view b);
inline bool SameMainCode(std::string_view a, std::string_view b) { return CompareMainCodes(a, b) == 0; }

}  // namespace qv
