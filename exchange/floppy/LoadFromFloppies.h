#pragma once
// Reading a floppy set into a task folder. Nothing of the task changes until the whole set is
// read: the files go into a work folder inside the target and replace the task's files, as one
// commit, when the last disk said "0" and every copy was whole. A give-up at a later disk, a failed
// copy, a stop or a damaged control file removes the work folder and says so.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/helpers/HoldToReplace.h"
#include "exchange/floppy/FloppyVolumeSet.h"
#include "exchange/floppy/PromptDisk.h"

namespace qv {

namespace files {
class ReplaceFile;
}

class Progress;
class WorkCopies;

// Moves the files `names` of `workFolder` over those of `targetFolder`, and each work file of
// `with` (written whole, the caller's) over its target, as one commit: each new file is flushed
// to disk first; then all go in place or none, a process ended part way too (the next start
// finishes or undoes it). A target `holds` holds (from the load's check of it) is replaced
// through that hold, so that no other program wrote it since the check; with `holds`, a target
// it does not hold was not there at the check, and one another program made since is not
// replaced (said, naming it). Placed when every file
// is in place; else `Fault` says which file or folder stopped it (GB2312), `FailedTarget` the
// file (its Windows path, empty when none), and `Said` that the placing said why itself.
struct PlaceOutcome {
    bool Placed = false;
    std::string Fault;
    std::string FailedTarget;
    bool Said = false;
};
[[nodiscard]] PlaceOutcome PlaceLoadedFiles(const std::vector<std::string>& names, const std::string& workFolder,
                                            const std::string& targetFolder,
                                            std::span<files::ReplaceFile* const> with = {},
                                            const WorkCopies* holds = nullptr);

struct LoadRequest {
    DiskPrompt Prompt;         // the set and the messages (Unload is cleared here)
    std::string TargetFolder;  // the task folder, ending in '\'; AcceptHeader may change it
    bool Overwrite = false;    // files already in the target are replaced; else skipped
    // Looks at disk 1's header (period check, the form's confirmation; the install form makes
    // the task's folders here and sets the target). False ends the load with nothing changed.
    std::function<bool(const TaskRecord& header, std::string& targetFolder)> AcceptHeader;
    // The name a file of the set takes in the target (default: its own).
    std::function<std::string(const std::string& name)> Destination;
    // False for a destination that must never be replaced (a protected database): the file and
    // all its parts are skipped and named after the load. Asked with the destination held: each
    // existing destination the load replaces is held from this check until its commit (another
    // program's save or protection set meanwhile is refused, said in use there). One another
    // program holds for writing ends the load, nothing changed, said in use; one whose hold did
    // not read ends it so, naming it: the set's other files never go in without it.
    std::function<bool(const std::string& destination)> MayReplace;
    // A file of the target a form showed before the load began (the table list's directory):
    // replaced, it is held from its check as every destination is and must still be as shown;
    // another program's save of it since the show ends the load, nothing changed, said naming it.
    const ShownTarget* Shown = nullptr;
    // True for a destination that is a record file: each is checked whole in the work folder
    // before any file is placed, and one damaged or unread is said, naming it as the disk does,
    // with nothing changed.
    std::function<bool(const std::string& destination)> RecordFile;
    // Each file whose header is a record file's (RecordFilesAmong) is checked so too: for a set
    // whose names do not tell a record file from a text (the tables a set moves).
    bool RecordFilesByHeader = false;
    // Puts the whole set's files `names` of the work folder into the target (default:
    // PlaceLoadedFiles, given `holds`: the load's holds of the destinations it replaces); the task
    // install puts its registration in with them, in one commit.
    std::function<PlaceOutcome(const std::vector<std::string>& names, const std::string& workFolder,
                               const std::string& targetFolder, const WorkCopies& holds)>
        Place;
};

struct LoadResult {
    FloppyOutcome Outcome = FloppyOutcome::NotStarted;
    TaskRecord Header;                  // disk 1's header, once read
    std::vector<std::string> Loaded;    // destination names now in the target
    std::vector<std::string> Skipped;   // existing destinations left as they were
    std::vector<std::string> Refused;   // destinations MayReplace refused
};

LoadResult LoadFromFloppies(const LoadRequest& request, Progress& progress);

// Removes a work folder with everything in it (silently; what cannot go stays).
void RemoveWorkFolder(const std::string& winFolder);

}  // namespace qv
