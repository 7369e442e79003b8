#pragma once
// The second names a delete into the desktop trash keeps of its files (a copy each, in a work
// folder beside them), written down in the commit folder before the commit that removes the
// files (where nothing else looks in their folder, before they are made). Should the program end
// before it made the trash entries from them, the recovery makes them once that commit went
// through (CommitRecovery.h), rather than sweeping the only copies as work files left behind; a
// file still in place (by its identity: a run may put another file under its name) was not
// deleted, and its second name goes. The work folders they were kept in then go too. While the
// note's delete runs, it claims each place it names: no other program makes a file at or below
// one (ChangedByLiveCommit), so the note is written before anything of a place is copied. A note
// whose second name is never made only claims its place (a task folder moved across drives).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/ProcessOwner.h"

namespace qv::files {

inline constexpr std::string_view kTrashNoteExt = ".QVT";

class TrashNote {
public:
    // (second name, host path of the file it keeps)
    using Entries = std::vector<std::pair<std::filesystem::path, std::filesystem::path>>;

    TrashNote() = default;
    ~TrashNote();  // the entries are made, or the delete did not go: the note goes
    TrashNote(const TrashNote&) = delete;
    TrashNote& operator=(const TrashNote&) = delete;

    // Writes and flushes the note, held (as this process's) until it goes. False when it could
    // not be written: the delete is refused, as its copies would be lost to a cut.
    [[nodiscard]] bool Write(const Entries& entries);

    // A note as the recovery reads it; nothing when it is not whole (cut while it was written,
    // before its delete began).
    struct Entry {
        std::filesystem::path second;
        std::filesystem::path place;
        std::string file;  // the identity of the file at `place` when the note was written
    };
    struct Left {
        std::optional<ProcessOwner> owner;
        std::vector<Entry> entries;
    };
    [[nodiscard]] static std::optional<Left> Read(const std::filesystem::path& note);
    // The file the entry keeps still stands at its place: it was not deleted.
    [[nodiscard]] static bool StillThere(const Entry& entry);

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace qv::files
