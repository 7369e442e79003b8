#pragma once
// Sizes, DOS date/time stamps and simple existence tests on Windows paths.

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qv::files {

// DOS date and time, local time: date in the high 16 bits (year - 1980, month, day), time in the
// low 16 bits (hours, minutes, seconds / 2).
[[nodiscard]] std::uint32_t ToDosDateTime(std::time_t t);
[[nodiscard]] std::time_t FromDosDateTime(std::uint32_t dos);

struct FileInfo {
    std::uint64_t size = 0;
    std::uint32_t dosDateTime = 0;
    bool isDirectory = false;
    bool readOnly = false;
};

// What a look-up of a path found. A path that could not be looked up (an unreadable folder, a
// failing disk) may well name a file: a caller that would act on "no file" asks Failed() first.
struct PathLookup {
    int error = -ENOENT;   // 0: found; -ENOENT: nothing there (also no such drive); else -errno
    FileInfo info;         // when found
    bool regular = false;  // found, and a plain file (not a folder, device or pipe)
    // What tells this file's content from what stands there later: its device and inode, size and
    // the time of its last change (any write, rename or attribute change moves it).
    struct Stamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        long long changed = 0;  // nanoseconds
        friend bool operator==(const Stamp&, const Stamp&) = default;
    } stamp;

    [[nodiscard]] bool Found() const { return error == 0; }
    [[nodiscard]] bool Missing() const { return error == -ENOENT; }
    [[nodiscard]] bool Failed() const { return !Found() && !Missing(); }
    [[nodiscard]] bool IsFile() const { return Found() && regular; }
    [[nodiscard]] bool IsFolder() const { return Found() && info.isDirectory; }
};

[[nodiscard]] PathLookup LookUpPath(std::string_view winPath);
// The same for a host path (one ToHostPath gave, or the machine's own: the desktop's folders),
// through the fault seam as a look-up. With `followLinks` false a link is looked at itself: it
// is then found, neither a file nor a folder.
[[nodiscard]] PathLookup LookUpHostPath(const std::filesystem::path& host, bool followLinks = true);
// `to` takes the last-write time of `from` (a copy keeps its source's time); false when `from`
// could not be looked up or `to` not touched.
[[nodiscard]] bool CopyHostFileTime(const std::filesystem::path& from, const std::filesystem::path& to);

// Nothing when the look-up failed too: for a caller that asks for a size or a time, not whether
// a file is there.
[[nodiscard]] std::optional<FileInfo> GetFileInfo(std::string_view winPath);
// A regular file is there, or its look-up failed and one may be: a file that could not be looked
// up is never taken for none (its read then says what is wrong, and nothing is made over it).
[[nodiscard]] bool FileExists(std::string_view winPath);
// A directory is there, or its look-up failed and one may be: as FileExists, never "none"
// from a look-up that failed.
[[nodiscard]] bool FolderExists(std::string_view winPath);
// Creates a folder and its missing parents; true when it exists afterwards.
[[nodiscard]] bool MakeFolder(std::string_view winPath);
// The same; not made, `lookUpFailed` tells a look-up on the way that failed (a failing disk, to
// be said as a read that failed) from a folder that could not be made.
[[nodiscard]] bool MakeFolder(std::string_view winPath, bool& lookUpFailed);
// Sets a file's last-write time to a DOS stamp; false when the stamp is no real date and time
// (month 0 or 13, second 60, ...) or the file cannot be touched.
[[nodiscard]] bool SetFileDosDateTime(std::string_view winPath, std::uint32_t dosDateTime);
// Removes a file; true when it is gone afterwards.
[[nodiscard]] bool RemoveFile(std::string_view winPath);
// Removes a folder with everything in it; true when it is gone afterwards (or was never there).
// Where looking it up fails, a folder this process made is still taken away by the path it made
// it at, as a file it wrote is by RemoveFile.
[[nodiscard]] bool RemoveFolderTree(std::string_view winPath);
// Renames a file or folder (through the fault seam); false when it did not happen.
[[nodiscard]] bool RenamePath(std::string_view fromWinPath, std::string_view toWinPath);

}  // namespace qv::files
