#pragma once
// What a process ended part way leaves, put right at the next touch: every path the layer
// resolves first passes here. The first touch in a process (and the next one after a commit of
// this process could not finish or undo itself) finishes each commit whose process has ended,
// or finishes its undoing (FileCommit.h); the first touch of each folder removes the work files
// left there by a process that ended, when no other program runs on this machine (a work file
// names no owner, and another program may be writing it).

#include <filesystem>
#include <vector>

namespace qv::files {

// The machine root's folder of commit records, outside every drive.
[[nodiscard]] std::filesystem::path CommitFolder();

// A host path in `folder` is about to be used (or the folder listed).
void TouchFolder(const std::filesystem::path& folder);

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

// A commit a process left when it ended, as this process put it right.
struct RecoveredCommit {
    bool finished = false;                       // every new file put in place; else every old one back
    std::vector<std::filesystem::path> targets;  // its files
};
// The commits put right since the last call (a program's start tells the person of them: a run
// finished must not be run again, one undone may be).
[[nodiscard]] std::vector<RecoveredCommit> TakeRecoveredCommits();

}  // namespace qv::files
