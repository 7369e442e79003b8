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

// Whether `gbTarget`, the name of an output made from a typed name or cut from a unit's code
// (merge and split outputs, empty databases), may become a file: true when it passes the
// outside-name check; otherwise the person is told "(%s)指定错,没有存盘" and nothing is written.
bool OutputNameAllowed(const std::string& gbTarget);

}  // namespace qv
