#pragma once
// Listing, deleting and renaming files by DOS pattern. Silent: nothing here shows a message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

namespace files {
class FileCommit;
}

// Attribute bits of a file list entry, in the system's numbering.
inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeFolder = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;

// The attribute word of a host entry: a folder is 0x10 (plus read-only), a file is read-only
// (0x01) or an ordinary archive file (0x20).
std::uint32_t AttributeWord(bool isFolder, bool readOnly);

// One entry of a file list (in memory only).
struct FileFindRecord {
    std::uint64_t size = 0;
    std::uint32_t attributes = 0;  // AttributeWord
    std::uint16_t dosTime = 0;     // hours << 11 | minutes << 5 | seconds / 2
    std::uint16_t dosDate = 0;     // (year - 1980) << 9 | month << 5 | day
    std::string name;              // without folder, upper-cased, GB2312

    bool IsFolder() const { return (attributes & kAttributeFolder) != 0; }
};

// A listing: the entries, or the -errno with which the folder did not list (then none).
struct FileListing {
    std::vector<FileFindRecord> files;
    int error = 0;

    [[nodiscard]] bool Failed() const { return error != 0; }
};

// Files matching `pattern` ("C:\QV3\DATA\*.DBF"), at most `maximum` of them (at least one when
// anything matches), sorted by name; folders too when `withFolders`. A missing folder lists empty.
[[nodiscard]] FileListing ListFileRecords(std::string_view pattern, std::size_t maximum, bool withFolders = false);
// The same with a folder that did not list taken for an empty one: only where that loses nothing
// (a pick list the person sees, a clean-up).
std::vector<FileFindRecord> ListFiles(std::string_view pattern, std::size_t maximum);
std::vector<FileFindRecord> ListFilesAndFolders(std::string_view pattern, std::size_t maximum);

// Removes the file `name` of `folder`, or every file matching it when it holds wildcards, in
// passes of 200 until a pass finds fewer or removes none. Returns 1 for a plain name that is gone
// afterwards (also when it did not exist), 0 when it could not be removed; for a pattern the
// number removed in the last pass.
int DeleteFiles(std::string_view name, std::string_view folder);

// Adds to `commit` the removal of every file of `folder` matching `pattern`, to go with the other
// files of a run by one commit. A folder that does not list adds none, as DeleteFiles removes none.
void RemoveFilesWith(files::FileCommit& commit, std::string_view pattern, std::string_view folder);

// Renames the files of `folder` matching `oldPattern` by `newPattern` ("*.98D" -> "*.99D"),
// after removing the files that already match `newPattern`. In the new pattern '?' takes the
// old name's character at the same position, '*' the old name's characters from that position
// up to its '.' or end. Returns 1, or 0 when a file could not be renamed (the others are).
int RenameFilesByPattern(std::string_view folder, std::string_view oldPattern, std::string_view newPattern);

}  // namespace qv
