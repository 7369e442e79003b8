#pragma once
// Windows paths as the system stores them ("C:\QV3\TEMP\X.$$$", GB2312) -> host paths (UTF-8).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv::files {

enum class PathError {
    None,
    Absent,          // the drive is absent or the UNC share is not connected
    BadName,         // malformed path or a name with no UTF-8 form
    LookUpFailed,    // a look-up or listing on the way failed: the path may well name a file
};

struct HostPath {
    std::filesystem::path path;
    PathError error = PathError::None;
    int lookUpError = 0;  // for LookUpFailed, the -errno the look-up or listing gave
    explicit operator bool() const { return error == PathError::None; }
};

// Maps a Windows path to a host path: "X:\..." through the drive table, "\\SERVER\SHARE\..."
// through drives.ini, a path starting with '/' is a host path already, and a path without a
// drive is taken from the root of the program's drive. Each existing component is matched
// case-insensitively (an existing entry of another case is used); components that do not exist
// are kept as given. "." and ".." components are refused (BadName): stored paths never hold them.
// The look-ups and listings on the way go through the fault seam (counted as FileOp::Info and
// FileOp::List, a fault naming the whole path): one that fails is never taken for a name not
// there but fails the resolution (LookUpFailed), and so the call that resolved the path.
[[nodiscard]] HostPath ToHostPath(std::string_view winPath);

// The host path of a name of the layer's own making (a work file's, drawn fresh), the last name
// of `winPath`: its folders are matched as ToHostPath matches them, the name is kept as written,
// since no entry of another case stands for it. No listing of its folder is taken.
[[nodiscard]] HostPath ToHostPathOfOwnName(std::string_view winPath);

// The paths of one operation that changes none of their folders while it resolves them (a
// commit's targets): each is resolved as ToHostPath resolves it, but a name not there as written
// is matched in one listing of its folder, kept for every path of the operation, rather than in a
// listing of its own. Each look-up in a kept listing is counted as the listing it stands for (and
// fails as it would, the fault naming its own path).
class FolderListings {
public:
    FolderListings();
    ~FolderListings();
    FolderListings(const FolderListings&) = delete;
    FolderListings& operator=(const FolderListings&) = delete;

    [[nodiscard]] HostPath ToHostPath(std::string_view winPath);

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

// The -errno a call fails with when its path did not resolve: -ENOENT for an absent drive, the
// look-up's own for a look-up that failed, -EINVAL for a bad name; 0 when it resolved.
[[nodiscard]] int PathErrno(const HostPath& host);

// While one lives on a thread, a name not there as written is matched in one listing of its
// folder, taken at the first such lookup there, rather than in a listing of its own. For a run
// that alone changes the folders it looks in meanwhile (a floppy being written): a name it makes
// after the listing is found as written (as it makes them), never in another case.
class FolderListingScope {
public:
    FolderListingScope();
    ~FolderListingScope();
    FolderListingScope(const FolderListingScope&) = delete;
    FolderListingScope& operator=(const FolderListingScope&) = delete;
};

// Host path -> the Windows form under the drive table ("C:\QV3\..."); nullopt when the path lies
// under no drive or a name has no GB2312 form.
[[nodiscard]] std::optional<std::string> ToWindowsPath(const std::filesystem::path& host);

// Folder plus name, with a backslash between them when the folder is non-empty and lacks one.
[[nodiscard]] std::string JoinWindowsPath(std::string_view folder, std::string_view name);

}  // namespace qv::files
