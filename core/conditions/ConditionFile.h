#pragma once
// A condition set kept under a short name: <name>.TJK, a record file with one ConditionRecord,
// in the install root's TEMP folder, or on the floppy in A: or B: when the name starts with that
// drive ("A:Q1"). The file may come from another machine on a floppy, so it is read without
// trusting it.

#include <optional>
#include <string>

#include "core/conditions/ConditionRecord.h"

namespace qv {

inline constexpr const char* kConditionFileExtension = ".TJK";

struct ConditionFilePlace {
    std::string folder;  // with its trailing backslash
    std::string name;    // with the extension
};

// Where a typed name puts the file; nullopt for another drive, a path, or a name that cannot be
// a file.
std::optional<ConditionFilePlace> PlaceConditionFile(const std::string& typed);

enum class [[nodiscard]] ConditionFileRead { Done, Missing, Unread, NotAConditionFile };

// Reads record 1 into `record`, which is changed only when the result is Done. Missing when the
// file is not there; Unread when it is there and did not open or read (it may be sound);
// NotAConditionFile when it is no record file of condition records, or is cut short.
ConditionFileRead ReadConditionFile(const ConditionFilePlace& place, ConditionRecord& record);

// Writes `record` as the file's only record through a work file, so that a failed write leaves
// the old file. False when it could not be written.
bool WriteConditionFile(const ConditionFilePlace& place, const ConditionRecord& record);

}  // namespace qv
