#pragma once
// A task folder copied from elsewhere (a zip, a share, a tool that drops empty folders) may have
// lost its empty sub-folders: PARA, DATA, ANAL, JSTJ, SING ... The first file written into one
// makes it. Only a folder directly inside a task folder (an existing folder named ID.QF3 or
// ID.QH3) is made this way; any other missing folder stays an error for the caller to report.

#include <filesystem>
#include <string_view>

namespace qv::files {

// The extensions of the two programs' task folders.
inline constexpr std::string_view kUnitTaskFolderExtension = ".QF3";
inline constexpr std::string_view kAggTaskFolderExtension = ".QH3";

// Makes `hostFolder` when it is missing and its parent is an existing task folder. True when the
// folder is there now (the caller tries its write once more); false for a folder elsewhere or one
// that could not be made.
[[nodiscard]] bool MakeMissingTaskSubfolder(const std::filesystem::path& hostFolder);

}  // namespace qv::files
