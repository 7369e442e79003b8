#pragma once
// The desktop's trash, in the freedesktop.org trash layout: an entry goes to
// <trash>/files/<name> with <trash>/info/<name>.trashinfo telling where it came from and when,
// so that the desktop's file manager can show it and put it back. The trash of the home folder
// ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) takes what lies on its own file system;
// anything else goes to the trash at the top of its own file system (<top>/.Trash-<uid>), as a
// folder on another disk is never copied across to the home trash.

#include <filesystem>
#include <string>
#include <string_view>

namespace qv::files {

// What a move into the trash came to. Not moved with `unread` set: the look-up of that host
// path (the entry, the trash's folders, a name in it) failed, so nothing was known to move.
struct [[nodiscard]] TrashMove {
    bool moved = false;
    std::filesystem::path unread;
    // Not moved because the Windows path given did not resolve: a look-up on its way failed.
    std::string unreadWinPath;
    // Not moved because the trash's own note of the entry (its .trashinfo) could not be made or written.
    std::filesystem::path unwritten;

    explicit operator bool() const { return moved; }
};

// The fault of a move stopped by a look-up that failed, naming what did not read, or by a note of
// the entry that could not be made, naming it as not written (as a Windows path where it lies
// under a drive); empty for any other outcome.
std::string TrashFaultText(const TrashMove& move);

// The trash that takes an entry at host path `item`.
std::filesystem::path TrashFolderFor(const std::filesystem::path& item);

// Moves host `item` (file or folder) into `trash` under a name of its own (its name, or the name
// followed by ".2", ".3" ... when taken), after writing its .trashinfo (locked until the entry is
// made: a cut between the two leaves an entry the recovery completes rather than makes again).
// `recordedPath` is the Path= value: absolute for the home trash, relative to the top of the file
// system for a trash there. Not moved: nothing was moved (no .trashinfo is left behind then).
TrashMove MoveIntoTrash(const std::filesystem::path& item, const std::filesystem::path& trash,
                          const std::filesystem::path& recordedPath);

// Moves the file or folder at a Windows path into its trash. Not moved when it does not exist
// or could not be moved.
TrashMove MoveToTrash(std::string_view winPath);

// Moves host `item`, a second name of the file at Windows path `winPath` under the same name,
// into that file's trash as its entry (put back to `winPath`): the file itself then goes with
// the other files of its run, in one commit. Not moved as MoveToTrash.
TrashMove MoveToTrashAs(const std::filesystem::path& item, std::string_view winPath);

}  // namespace qv::files
