#pragma once
// Opening files with Windows share modes between processes of ours. Each open takes shared
// open-file-description locks on marker bytes far beyond any file's end ("has read access",
// "denies read", ...); an open that conflicts with another process's markers fails with
// -EACCES, as a sharing violation did.

#include <filesystem>
#include <functional>

namespace qv::files {

enum class Access { Read, Write, ReadWrite };
enum class Share { DenyNone, DenyRead, DenyWrite, DenyReadWrite };
enum class Disposition {
    OpenExisting,   // fails with -ENOENT when missing (-EACCES when another program's live commit moved it aside)
    CreateAlways,   // created, or emptied when it exists
    OpenAlways,     // opened, or created when missing
};

// Returns a descriptor (>= 0), or -errno: -EACCES for a sharing violation (noted for RefusedAsHeld,
// as is a path another program's live commit is changing) or a denied access.
// New files get read and write permission; a new file in a missing sub-folder of a task folder
// makes that folder first (TaskSubfolder.h).
[[nodiscard]] int OpenShared(const std::filesystem::path& host, Access access, Disposition disposition, Share share);

// Holds the existing file `host` for a run that reads it and a commit that replaces or removes
// it, without needing write permission: until the descriptor is closed, every other program's
// open that writes the file or denies writing it is refused (this process's own are not: the run
// reads and checks its files). Returns a descriptor (>= 0) to close once the commit's files are
// in place, -ENOENT when nothing is there, -EACCES when another open (of any process, this one's
// too) holds the file for writing or denies it, or a run of another program holds it, -EPERM when
// it may not be read, or another -errno.
[[nodiscard]] int HoldForCommit(const std::filesystem::path& host);

// Whether the run's descriptor `fd`, handed to a commit as its hold, keeps the file to itself:
// 0 when no other open (of any process) writes it or denies writing it and no other program's
// run holds it; -EACCES when one does (the commit would replace the file under it), or -errno.
[[nodiscard]] int KeepsWritersOut(int fd);

// True when another open of the file (in this process or another) holds it for writing: records
// it appends are then on disk before its header counts them.
[[nodiscard]] bool WrittenElsewhere(int fd);

// Whether `fd` is a hold from HoldForCommit (not yet closed through CloseShared), rather than an
// open its owner reads or writes through.
[[nodiscard]] bool IsHold(int fd);

// For a test of two programs: `hook` is called as an open makes a file that was not there, with
// its host path, between its two steps (making the file, and looking for a commit's claim of it);
// an empty one calls nothing. Production sets none.
void SetWhileMakingHook(std::function<void(const std::filesystem::path& host)> hook);

// Closes a descriptor from OpenShared or HoldForCommit (its markers go with it). Returns 0 or
// -errno.
[[nodiscard]] int CloseShared(int fd);

}  // namespace qv::files
