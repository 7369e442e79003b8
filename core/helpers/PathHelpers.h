#pragma once
// Folder-plus-name paths and what stands at a path. Silent: nothing here shows a message.

#include <string>
#include <string_view>

namespace qv {

// The folder, a backslash when the folder is not empty and does not end with a separator, and
// the name; an empty folder gives the name alone.
std::string JoinPath(std::string_view name, std::string_view folder);

// True when a file or folder of that name exists in the folder, or its look-up failed and one
// may (never taken for none).
bool FileExistsIn(std::string_view name, std::string_view folder);

// Kinds of entry that GetPathKind reports. (1 system file and 5 hidden file complete the
// system's numbering; host files have no such attributes.)
inline constexpr int kPathEmpty = -1;
inline constexpr int kPathMissing = 0;
inline constexpr int kPathFolder = 2;
inline constexpr int kPathNormal = 3;      // an ordinary (archive) file
inline constexpr int kPathReadOnly = 4;

// Upper-cases `path` in place and reports the first entry that matches it (wildcards allowed
// in its last name): files, and folders too when `withFolders`. A folder is a folder whatever
// its other attributes; a path on an absent drive or an unconnected share is missing.
int GetPathKind(std::string& path, bool withFolders);

// The folder part of a path with its separator ("C:\X\" of "C:\X\*.TMP"), "X:" or empty.
std::string FolderPart(std::string_view path);

// True when the text holds a '*' or '?'.
bool HasWildcards(std::string_view text);

}  // namespace qv
