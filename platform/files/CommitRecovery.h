#pragma once
// What a process ended part way leaves, put right before it is read: every path the layer
// resolves first passes here. The first touch in a process, and every touch after the commit
// folder changed or of a folder a commit of another process was changing when that process
// ended, finishes each commit whose process has ended, or finishes its undoing (FileCommit.h).
// The first touch of each folder removes the work files left there by a process that ended, when
// no other program runs on this machine (a work file names no owner, and another program may be
// writing it), and never one a commit record still names, live or set aside as damaged. Where the
// file system takes no byte locks, a process's owner written beside what it leaves
// (ProcessOwner.h) tells whether it ended. The first touch also removes the claims
// (CommitClaim.h) of processes that ended; a start tells of one whose owner it cannot tell ended.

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
// or below a folder it moves or removes; or a live delete of another process takes it to the
// trash (at or below a place its TrashNote names). Such a path is never made or replaced
// meanwhile.
[[nodiscard]] bool ChangedByLiveCommit(const std::filesystem::path& path);
// Whether the last look at the commit folder saw a live commit or delete of another process
// (every path resolved passes a look first); asks nothing of the drive table, so that an open
// made while it loads may ask.
[[nodiscard]] bool LiveCommitsSeen();

// A work file of this process (live until dropped): never removed as one left behind.
void NoteLiveWork(const std::filesystem::path& work);
void DropLiveWork(const std::filesystem::path& work);

// A commit of this process left its record: the next touch finishes it.
void NotePendingCommit();

// The lock of a commit's record, open as `fd` under the name `record`, held until LetGoRecord:
// where the file system takes no lock, the owner is written beside the record instead, so that
// another process can tell whether it ended. False when neither could be (the commit is refused).
[[nodiscard]] bool HoldRecord(int fd, const std::filesystem::path& record);
// The commit of `record` ended, its record gone or left for the next touch to put right.
void LetGoRecord(const std::filesystem::path& record);

// What a delete leaves in the commit folder for the trash (TrashNote.h), put in the trash by the
// recovery once its process ended: the desktop's trash lies above this layer. The placer makes
// each entry once: a recovery cut part way is taken again. The work folders the second names
// were kept in then go as work left behind.
using LeftTrashPlacer = bool (*)(const std::filesystem::path& second, const std::filesystem::path& place);
void PlaceLeftTrashWith(LeftTrashPlacer placer);

// Another program of the machine runs (each holds its live lock from its start, RecoverCommits,
// or from its first work file).
[[nodiscard]] bool OtherProgramsRun();

// What a running program put right is kept in a note for the next start to say; a note that
// could not be written (its host path) is said at once by the teller, as a write that failed,
// once the touch that found it let go of the layer's state.
using UnwrittenNoteTeller = void (*)(const std::filesystem::path& note);
void TellUnwrittenNotesWith(UnwrittenNoteTeller teller);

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
    // Not put right: the record is kept with every file it names, tried again at every start
    // until every file it names is whole again (written since, or right with nothing at it).
    bool failed = false;
    std::vector<std::filesystem::path> notRight;  // files neither old nor new as the record knows them
    std::string record;                           // the record's own name (in the commit folder)
    bool unreadable = false;                      // the record did not read or names what it may not
    // Where a record that names what it may not was moved (host path), so that it is said once
    // and a person can find it; empty when it stays.
    std::filesystem::path setAside;
    // On a file system without locks, its owner is not known to be of this running system, nor
    // of a boot this machine ran before (`owner` names the owner's machine): it may run now on
    // another machine, so nothing of it is done.
    bool ownerUnknown = false;
    std::string owner;
    // Not a record but a claim of such an owner (CommitClaim.h): its files (`targets`) are
    // refused as in use while it stands.
    bool claim = false;
    std::vector<std::filesystem::path> notTrashed;  // files of a delete whose trash entries could not be made
};
// The commits put right (or found that could not be) since the last call: a program's start
// tells the person of them (a run finished must not be run again, one undone may be, one that
// could not be put right needs its files looked at). What a running program put right is also
// kept in the commit folder until the next start of any program takes it: the person who ran
// the run may start another program to look.
[[nodiscard]] std::vector<RecoveredCommit> TakeRecoveredCommits();

}  // namespace qv::files
