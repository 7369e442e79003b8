#pragma once
// Writing a floppy set: the files of one task folder placed disk by disk, a file too large for
// the room left cut into parts on consecutive disks, each disk's control file written last.

#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskRecord.h"
#include "exchange/floppy/FloppyTransfer.h"
#include "exchange/floppy/FloppyVolumeSet.h"
#include "exchange/floppy/PromptDisk.h"

namespace qv {

class Progress;

// What a refusal of the whole unload says went (UTF-8, after "没有"): not the one file it names,
// no file at all ("(A.04D)文件已损坏,没有卸出任何文件").
inline constexpr std::string_view kNoFileUnloaded = "卸出任何文件";

struct UnloadRequest {
    DiskPrompt Prompt;                // the set, the wipe box, the messages (Unload is set here)
    std::string SourceFolder;         // the task folder, ending in '\'
    std::vector<std::string> Files;   // names in that folder, in the order they go
    TaskRecord Header;                // the task named on disk 1
    // The name each file of `Files` takes on the disks and in their control files, by
    // position; empty: every file keeps its own (a set that renumbers its tables gives them).
    std::vector<std::string> DiskNames;
    // At most this many names listed on one disk (a cut part counts); 0: no limit.
    std::size_t MaxFilesPerDisk = 0;
    // Files for the root of disk 1 that no control file lists (a set's table directory), and
    // the bytes kept for them on disk 1 beyond the reserve; the sum is counted in whole units.
    std::vector<TransferItem> FirstDiskUnlisted;
    std::int64_t FirstDiskExtraReserve = 0;
    // A file that cannot be read before the first disk is asked for stops the unload there
    // (named in the message); else such files are left out and named after the set. One that
    // read then and fails later stops the set either way.
    bool StopOnUnreadable = false;
    // The names of `Files` that are record files: each is looked at as its readers take it
    // before the first disk is asked for, and one that is damaged or does not read stops the
    // unload, named, with nothing written.
    std::vector<std::string> RecordFiles;
};

struct UnloadResult {
    FloppyOutcome Outcome = FloppyOutcome::NotStarted;
    int Disks = 0;                         // disks written whole
    std::vector<std::string> Unreadable;   // files left out because they could not be read
};

// Writes the set. Each disk: the prompt (its free bytes), 2048 bytes kept, every file counted
// in whole 512-byte units; a file that does not fit is cut when at least 100 bytes of room are
// left, else it starts the next disk. A part is copied straight from its place in the source;
// the control file is written in a work folder inside the source folder (PARA\PARA), removed at
// the end. The disk's files are copied one by one through `progress`
// (its stop ends the unload) and flushed before the next prompt. Files that cannot be read are
// left out and named in one message after the set; when none of them can be read, nothing is
// written and no disk is asked for. A failed copy is said. The source folder's files are only
// read.
UnloadResult UnloadToFloppies(const UnloadRequest& request, Progress& progress);

}  // namespace qv
