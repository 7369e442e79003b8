#pragma once
// The in/out folders (BRBULJ.QV3 in the install root): up to ten folders on floppies, local
// disks or network shares that unloading, loading and receiving offer. One 80-byte record per
// folder, the path zero-terminated and the rest zero, records 1 .. n without gaps; no file when
// no folder is set. Read and written whole; no window code.

#include <optional>
#include <string>
#include <vector>

namespace qv {

inline constexpr std::string_view kInOutPathFile = "BRBULJ.QV3";
inline constexpr int kInOutPathLength = 80;
inline constexpr int kMaxInOutPaths = 10;

// The stored folders, at most ten; none when the file is missing. nullopt when the file is
// there but is no folder list (another record length, or it cannot be read), or when it could
// not be looked up.
std::optional<std::vector<std::string>> ReadInOutPaths();
// The same, and with nullopt why, naming the file: it did not read (it may be sound), or it is
// damaged.
struct InOutPathsRead {
    std::optional<std::vector<std::string>> Paths;
    std::string Fault;     // GB2312; empty with Paths
    bool Damaged = false;  // the fault is damage, not a read that failed
};
InOutPathsRead ReadInOutPathsSayingWhy();

// Stores `paths` (each at most 79 bytes; at most ten) in place of the old list, or removes the
// file when there is none. The old file stays whole unless the new one was written completely.
// False when the list could not be stored.
bool WriteInOutPaths(const std::vector<std::string>& paths);

}  // namespace qv
