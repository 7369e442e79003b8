#pragma once
// Where a short name typed into the file-name prompt puts its file: the install root's TEMP
// folder, or the root of the floppy in A: or B: when the name starts with that drive ("A:Q1").

#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct TypedFilePlace {
    std::string folder;  // "C:\QV3\TEMP\" or "A:\"
    std::string name;    // upper case, with the extension
};

// The place of `typed` with `extension` (".TJK") appended. nullopt when the name names another
// drive or does not pass the outside-name check (a path, a device, a bad character): the callers
// then say "指定错".
std::optional<TypedFilePlace> PlaceOfTypedName(std::string_view typed, std::string_view extension);

}  // namespace qv
