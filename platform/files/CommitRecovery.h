#pragma once
// What a process ended part way leaves, put right before it is read: every path the layer
// resolves first passes here. The first touch in a process, and every touch after the commit
// folder changed or of a folder a commit of another process was changing when that process
// ended, finishes each commit whose process has ended, or finishes its undoing (FileCommit.h).
// The first touch of each folder removes the work files left there by a process that ended, when
// no other program runs on this machine (a work file names no owner, and another program may be
// writing it), and never one a commit record still names.

#include <filesystem>
#include <string>
#include <vector>

namespace qv::files {

// The machine root's folder of commit records, outside every drive (made when missing; empty
// when it could not be made durably).
[[nodiscard]] std::filesystem::path CommitFolder();
// Where that folder is, made or not (a message names it when a record could not be written).
[[nodiscard]] std::filesystem::path CommitFolderPath();

// A host path in `folder` is about to be used (or the folder listed).
void TouchFolder(const std::filesystem::path& folder);

// Whether a live commit of another process is changing `path` (a host path): one of its targets,
// or below a folder it moves or removes. Such a path is never made or replaced meanwhile.
[[nodiscard]] bool ChangedByLiveCommit(const std::filesystem::path& path);

// A work file of this process (live until dropped): never removed as one left behind.
void NoteLiveWork(const std::filesystem::path& work);
void DropLiveWork(const std::filesystem::path& work);

// A commit of this process left its record: the next touch finishes it.
void NotePendingCommit();

// Every folder is looked at again at its next touch, as at a new start (a test does this once a
// child process it ended is gone).
void ForgetTouchedFolders();

// Finishes or undoes the commits of processes that ended; false when one could not be (it is
// tried again at the next start).
[[nodiscard]] bool RecoverCommits();

// A commit a process left when it ended, as this process found it.
struct RecoveredCommit {
    bool finished = false;                       // every new file put in place; else every old one back
    std::vector<std::filesystem::path> targets;  // its files
    // Not put right: the record is kept with every file it names, tried again at the next start.
    bool failed = false;
    std::vector<std::filesystem::path> notRight;  // files neither old nor new as the record knows them
    std::string record;                           // the record's own name (in the commit folder)
    bool unreadable = false;                      // the record did not read or names what it may not
};
// The commits put right (or found that could not be) since the last call: a program's start
// tells the person of them (a run finished must not be run again, one undone may be, one that
// could not be put right needs its files looked at).
[[nodiscard]] std::vector<RecoveredCommit> TakeRecoveredCommits();

}  // namespace qv::files
