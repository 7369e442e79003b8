#pragma once
// Small notes the commit layer keeps in the commit folder beside (or apart from) its records: a
// commit's owner where the file system takes no locks, what a recovery found, what it is to tell,
// a delete's trash entries. Each is written whole, its last line "END": one without it is being
// written or was cut, and counts as none. Their writes stay out of the calls a test counts, so
// that a fault at the nth write of a commit is one of its own.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/ProcessOwner.h"

namespace qv::files {

// Writes `body` and "END" to `path` and flushes it with its folder (`exclusive`: only where
// nothing is, errno EEXIST when something is). False when it did not (nothing is left then).
[[nodiscard]] bool WriteNote(const std::filesystem::path& path, const std::string& body, bool exclusive);
// The same into `path` open (and empty) as `fd`, which stays open.
[[nodiscard]] bool WriteNoteTo(int fd, const std::filesystem::path& path, const std::string& body);
// Writes all of `text` at `fd`'s offset, as the notes are written (out of the counted calls):
// false when a write failed or made no progress.
[[nodiscard]] bool WriteAllOf(int fd, std::string_view text);
// The body of a whole note; nothing when it is not there or not whole.
[[nodiscard]] std::optional<std::string> ReadNote(const std::filesystem::path& path);
// A body's lines, each split at its tabs.
[[nodiscard]] std::vector<std::vector<std::string>> NoteLines(const std::string& body);

// The note of this process as the owner of what it writes (its boot noted as this machine's
// first: ProcessOwner.h), and its reading.
[[nodiscard]] std::string OwnerBody();
[[nodiscard]] std::optional<ProcessOwner> ReadOwner(const std::filesystem::path& note);
// The owner line within a longer note ("O", then the owner's fields).
[[nodiscard]] std::string OwnerLine();
[[nodiscard]] std::optional<ProcessOwner> OwnerOfLine(const std::vector<std::string>& fields);

}  // namespace qv::files
