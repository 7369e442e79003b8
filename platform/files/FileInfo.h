#pragma once
// Sizes, DOS date/time stamps and simple existence tests on Windows paths.

#include <cstdint>
#include <ctime>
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

[[nodiscard]] std::optional<FileInfo> GetFileInfo(std::string_view winPath);
[[nodiscard]] bool FileExists(std::string_view winPath);     // a regular file
[[nodiscard]] bool FolderExists(std::string_view winPath);   // a directory
// Creates a folder and its missing parents; true when it exists afterwards.
[[nodiscard]] bool MakeFolder(std::string_view winPath);
// Sets a file's last-write time to a DOS stamp; false when the stamp is no real date and time
// (month 0 or 13, second 60, ...) or the file cannot be touched.
[[nodiscard]] bool SetFileDosDateTime(std::string_view winPath, std::uint32_t dosDateTime);
// Removes a file; true when it is gone afterwards.
[[nodiscard]] bool RemoveFile(std::string_view winPath);
// Renames a file or folder (through the fault seam); false when it did not happen.
[[nodiscard]] bool RenamePath(std::string_view fromWinPath, std::string_view toWinPath);

}  // namespace qv::files
