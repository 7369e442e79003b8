#pragma once
// Directory search with DOS wildcards, matched case-insensitively, on Windows paths.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/FileInfo.h"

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

// A listing: the entries, or the error that stopped it.
struct DirListing {
    std::vector<DirEntry> entries;
    int error = 0;  // 0, or the -errno with which the folder or an entry of it could not be read

    [[nodiscard]] bool Failed() const { return error != 0; }
};

// Entries of the folder of `winPattern` ("C:\QV3\*.QVF") whose names match its last part, sorted
// by name; "." and ".." are never listed; directories only when asked for. Host names with no
// GB2312 form are skipped. An absent drive or missing folder gives an empty list; a folder that
// does not list (or a matching entry that cannot be looked up) gives no entries and the error.
[[nodiscard]] DirListing ListDirectory(std::string_view winPattern, bool includeDirectories = false);

// The entries alone, a listing that failed giving none: only for a caller to whom a folder that
// did not list is as good as an empty one.
[[nodiscard]] std::vector<DirEntry> SearchDirectory(std::string_view winPattern, bool includeDirectories = false);

// An entry of a host folder as listed, its link looked at itself (LookUpHostPath without
// following): a link is found, neither a file nor a folder.
struct HostEntry {
    std::filesystem::path path;
    PathLookup lookup;
};

// Every entry of the host folder `host` (one ToHostPath gave), work files too, in the order
// listed: for a caller that copies or moves a folder tree as it stands. Through the fault seam
// (the listing, each entry's look-up); nullopt when the folder or an entry did not list or look
// up, a folder that is not there among them; `unread`, where given, is then set to the folder or
// the entry that failed (a read that failed, to be said naming it), and `error` to its -errno.
[[nodiscard]] std::optional<std::vector<HostEntry>> ListHostFolder(const std::filesystem::path& host,
                                                                   std::filesystem::path* unread = nullptr,
                                                                   int* error = nullptr);

}  // namespace qv::files
