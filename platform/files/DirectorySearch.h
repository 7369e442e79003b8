#pragma once
// Directory search with DOS wildcards, matched case-insensitively, on Windows paths.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::files {

struct DirEntry {
    std::string name;          // GB2312, as the host name converts
    std::uint64_t size = 0;
    std::uint32_t dosDateTime = 0;
    bool isDirectory = false;
    bool readOnly = false;
};

// DOS wildcard match: '*' any run, '?' one character (a GB2312 character counts as one);
// "*.*" matches every name, including one without a dot; "*." matches names without a dot.
// Case-insensitive for ASCII letters.
[[nodiscard]] bool MatchesDosPattern(std::string_view name, std::string_view pattern);

// Entries of the folder of `winPattern` ("C:\QV3\*.QVF") whose names match its last part, sorted
// by name; "." and ".." are never listed; directories only when asked for. Host names with no
// GB2312 form are skipped. An absent drive or missing folder gives an empty list.
[[nodiscard]] std::vector<DirEntry> SearchDirectory(std::string_view winPattern, bool includeDirectories = false);

}  // namespace qv::files
