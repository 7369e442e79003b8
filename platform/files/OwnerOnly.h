#pragma once
// Files that hold a secret (a saved password) are readable and writable by their owner only,
// from the moment they exist.

#include <string_view>

namespace qv::files {

// Creates `winPath` empty with the owner's read and write permission only, whatever the umask;
// false when it exists already or cannot be made. The caller then writes it through its own
// open, which keeps the permission (a ReplaceFile's work file, renamed over its target).
[[nodiscard]] bool CreateOwnerOnly(std::string_view winPath);

}  // namespace qv::files
