#pragma once
// The main-code change's check before its work copy replaces the database: the copy sorted by
// main code without regard to case and walked for codes that occur twice (an empty code counts
// as a duplicate of the start). No window code.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class Progress;

// The work copy of the main-code change, in the DATA folder.
inline constexpr std::string_view kMainCodeWorkCopy = "DAT.$$$";

// Unread: `name` itself did not read (its header, fields or records); Failed: anything else.
enum class CodeCheck { Unique, Duplicate, Stopped, Failed, Unread };

// Sorts `name` of `folder` (closed) by its field 1 and walks it. Duplicate: `record` is the
// second of the two equal codes and `code` its code (nothing said here). The label names
// `database` ("正在查重码: %s").
CodeCheck CheckMainCodes(std::string_view name, std::string_view folder, std::string_view database, Progress& progress,
                         std::int32_t& record, std::string& code);

}  // namespace qv
