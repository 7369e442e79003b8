#pragma once
// The host paths of the files this process most recently opened to write, so that one it made
// can still be removed when the look-up of its Windows path fails (a folder listing that fails
// on a bad sector, and keeps failing): the process knows the file it made and need not look for
// it again to take it away.

#include <filesystem>
#include <optional>
#include <string_view>

namespace qv::files {

void NoteWrittenHostPath(const std::filesystem::path& host);
// Removed: no longer the file of its name.
void ForgetWrittenHostPath(const std::filesystem::path& host);
// Renamed: a recent one (a work file put in place) is now the file of its new name.
void MoveWrittenHostPath(const std::filesystem::path& from, const std::filesystem::path& to);
// The host path of a recent one whose Windows form is `winPath` (letters in any case); nullopt
// when none of them is.
[[nodiscard]] std::optional<std::filesystem::path> RecentlyWrittenAt(std::string_view winPath);

// The same for the folders this process made (MakeFolder), kept apart so that the files written
// into a folder never crowd it out: a staging or work folder is still taken away with what is in
// it when looking it up again keeps failing.
void NoteMadeFolderHostPath(const std::filesystem::path& host);
[[nodiscard]] std::optional<std::filesystem::path> RecentlyMadeFolderAt(std::string_view winPath);

}  // namespace qv::files
