#pragma once
// Several files put in place as one, so that a process ended part way (a power cut, a kill)
// leaves every file old or new, never a mix. The work files are written and flushed first. Then
// every target, there or not, is claimed where every program looks before it makes a file
// (CommitClaim.h): from then on no other program's open or commit makes one. Only then is each
// target looked up, and each existing target and each work file held (ShareMode.h:
// HoldForCommit), so that no other program writes a file the commit names, old or new, until the
// commit ends (one another program holds, claims or its live commit is changing refuses the
// commit, said in use); a file another program made before the claim is found by the look and
// held as any old file, but where the run saw no file when it made its work file (ReplaceFile::
// SawNone) it refuses the commit, said in use: that program's save is never written over. Then a
// commit record naming every target, work file and second name (and the identity of each file it
// moves) is written and flushed in the machine root's commit folder;
// then each old file keeps a second name and its work file is renamed over it, and a target that
// had no file gets its new one only where still nothing stands: a program that looked before the
// claim stood and made the file after the look keeps it, and the commit is undone and said in
// use. A rename that fails puts the old files back (the record first renamed to say so). The
// claim goes when the commit ends; it is never flushed (it counts only while its process runs). A
// record left by a process that ended is finished (or its undoing finished) before anything of
// its folders is read, each step only on the files whose identity the record gives:
// CommitRecovery.h. A commit of one replacement is its rename alone, flushed with its folder:
// that is all or none already (it is claimed and looked at as any other).

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::files {

// Which file a name stood for when the record was written: a file renamed keeps it, so the
// recovery can tell its own files from whatever stands at a name now. The birth time tells a
// file made later under a freed inode number from the one the record knew. Where the file system
// keeps none (0), the size and last write time tell them apart instead: a rename or a second
// name leaves both as they were, and a file made later under the inode has its own. An identity
// with neither (a record written before they were kept) matches no file: nothing is acted on
// through it. (A folder's last write changes as its files go: a folder half removed on a file
// system without birth times is not taken for the record's.)
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    unsigned long long birth = 0;    // nanoseconds since the epoch; 0 when not kept
    long long size = -1;             // -1 when not known
    unsigned long long written = 0;  // last write, nanoseconds since the epoch
    bool Known() const { return ino != 0; }
    friend bool operator==(const FileId& a, const FileId& b) {
        if (a.dev != b.dev || a.ino != b.ino) return false;
        if (a.birth != 0 && b.birth != 0) return a.birth == b.birth;
        return a.size >= 0 && a.size == b.size && a.written == b.written;
    }
};
// The identity of what stands at `path` (not followed), unknown when nothing does.
[[nodiscard]] FileId IdOf(const std::filesystem::path& path);
// The identity of the file open as `fd`.
[[nodiscard]] FileId IdOfOpen(int fd);
// An identity as a record writes it: "dev:ino:birth:size:written" ("dev:ino:birth" without a
// size and time), or "-" when unknown; and read back (false when it is neither, nor "dev:ino" of
// a version 2 record).
[[nodiscard]] std::string IdText(const FileId& id);
[[nodiscard]] bool IdFromText(std::string_view text, FileId& id);

class FileCommit {
public:
    // The flushed work file `work` becomes `target` (host paths). `heldFd`: the caller holds the
    // target open through it with share marks of its own (no other writer), so the commit takes
    // none for it (it checks that they keep other writers out); once the commit went through, a
    // `heldFd` that is a hold (HoldForCommit, as WorkCopies takes) holds the new file, so the
    // caller's hold goes on without a gap; the caller closes it when its run or form ends.
    // `sawNone`: the run saw no file at `target` (ReplaceFile::SawNone); a file that stands there
    // at the commit's look is another program's, and refuses the commit (Held).
    void Replace(const std::filesystem::path& target, const std::filesystem::path& work, int heldFd = -1,
                 bool sawNone = false);
    // `target` is removed with the others (nothing when it is not there).
    void Remove(const std::filesystem::path& target, int heldFd = -1);
    // The folder `built`, made beside `target` under a work name (a WorkFolder of its parent),
    // becomes the folder `target`, which is not there.
    void PlaceFolder(const std::filesystem::path& target, const std::filesystem::path& built);
    // The folder `target` and everything in it removed with the others. Every file below it is
    // held as a target is (one another program holds refuses the commit, naming that file), so
    // that no program saves into a file that goes with the folder.
    void RemoveFolder(const std::filesystem::path& target);

    bool Empty() const { return entries_.empty(); }
    // A commit of one replacement leaves its folder's flush to the caller (one after several).
    void LeaveFolderUnflushed() { flushSingle_ = false; }

    // Puts every entry in place, all or none. False when a target is held by another program or
    // could not be looked up, the record could not be written, or a second name, rename or
    // removal failed: the old files are back (or, should putting them back fail too, the next
    // touch of any path puts them back), the work files gone.
    [[nodiscard]] bool Run();

    enum class Failure {
        None,
        Held,    // another program holds FailedTarget open
        LookUp,  // FailedTarget could not be looked up: it may be there
        Record,  // the record could not be written: FailedTarget is the commit folder
        Step,    // a second name, rename or removal of FailedTarget failed
    };
    // The target the last Run that failed stopped at, and why.
    const std::filesystem::path& FailedTarget() const { return failed_; }
    Failure LastFailure() const { return failure_; }

private:
    enum class Kind { File, Folder };
    struct Entry {
        std::filesystem::path target;
        std::filesystem::path work;  // empty for a removal
        std::filesystem::path kept;  // the old file's second name while the commit runs
        Kind kind = Kind::File;
        int heldFd = -1;             // the caller's hold of the target
        int ownFd = -1;              // the commit's own hold of the target
        std::vector<int> belowFds;   // a folder removed: the commit's holds of the files below it
        int workFd = -1;             // the commit's hold of the new file, until the commit ends
        bool had = false;            // a file was at target
        bool folder = false;         // a folder stands at a file's target: never moved aside
        bool sawNone = false;        // the run saw no file at target
        FileId old;                  // what was at target
        FileId made;                 // the work file (or folder)
    };
    bool Fail(Failure why, const std::filesystem::path& at);
    static int Place(const Entry& e);
    bool HoldTargets();
    void HandOverNewHolds();
    void LetGo();
    std::vector<Entry> entries_;
    std::filesystem::path failed_;
    Failure failure_ = Failure::None;
    bool flushSingle_ = true;
};

// For a test of two programs: `hook` is called as each commit starts, with its targets (host
// paths), once they are claimed (CommitClaim.h) and before any is looked at, held or changed; an
// empty one calls nothing. Production sets none.
void SetBeforeCommitHook(std::function<void(const std::vector<std::filesystem::path>& targets)> hook);

class ReplaceFile;

// Folders of a commit (Windows paths): folders built under a work name beside their targets put
// in place, and folders removed whole.
struct FolderChanges {
    std::vector<std::pair<std::string, std::string>> places;  // (target folder, built work folder)
    std::vector<std::string> removes;
};

// The flushed work files of `replaces` put in place of their targets and `removes` (Windows
// paths) removed, as one FileCommit; each ReplaceFile is then Placed. False when a target has no
// host path or is named twice, or the commit failed (the old files back, the work files gone):
// `failed` names the Windows target that failed (the commit folder's host path when the record
// itself failed); `lookUpFailed`, where given, tells a look-up on its path that failed (a read
// that failed).
[[nodiscard]] bool CommitWorkFiles(std::span<ReplaceFile* const> replaces, std::span<const std::string> removes,
                                   std::string& failed, bool* lookUpFailed = nullptr);
[[nodiscard]] bool CommitWorkFiles(std::span<ReplaceFile* const> replaces, std::span<const std::string> removes,
                                   const FolderChanges& folders, std::string& failed, bool* lookUpFailed = nullptr);

// Whether the last commit, run's hold or open of this thread that failed was refused because
// another program holds `winPath` (a message then says the file is in use rather than that it did
// not write or read). A bare name (no folder) is matched by the file's name.
[[nodiscard]] bool RefusedAsHeld(std::string_view winPath);
// An open of this thread of the host path `host` was refused: `held`, because another program
// holds the file (its marks, its run's hold, or its live commit or delete changing the path),
// which RefusedAsHeld then tells, so that a read refused so is said as in use too; otherwise
// (a fault, a denied access, or the open went through after all) an earlier refusal of the same
// file as held no longer counts.
void NoteOpenRefused(const std::filesystem::path& host, bool held);

// Holds the existing file `winPath` for a run that reads it now and commits over it later: the
// marks HoldForCommit takes, from the read until the run's commit ends, so that no other program
// writes it meanwhile (a save made then would be lost under the commit). Returns the descriptor
// (the commit takes it as the run's own hold; the run closes it after), -ENOENT when nothing is
// there, -EACCES when another program holds it for writing or denies it (RefusedAsHeld then
// names it), or another -errno (a read that failed).
[[nodiscard]] int HoldForRun(std::string_view winPath);
// Whether the hold `fd` is of the file that stands at `winPath` now (false when it went, or
// another file took its place).
[[nodiscard]] bool HoldsFileAt(int fd, std::string_view winPath);

// Holds every file below the host folder `folder` as a commit holds a target's old file
// (HoldForCommit), each descriptor added to `fds` (the caller closes them with CloseShared once
// the folder is moved or removed), so that no other program saves into a file that goes with the
// folder. 0 when every file is held; -EACCES when another program holds one (`at` names it, and
// RefusedAsHeld), -EMFILE or -ENFILE when the files are more than the process may open (`at` names
// `folder`, and StoppedByOpenFileLimit), another -errno when one did not look up or a folder did
// not list (`at`). Listed through the layer's fault seam.
[[nodiscard]] int HoldFilesBelow(const std::filesystem::path& folder, std::vector<int>& fds, std::filesystem::path& at);
// Whether the last HoldFilesBelow of this thread that failed (a commit removing a folder among
// them) stopped at the folder `winPath` because its files are more than the process may open:
// a message then says so rather than that something did not read.
[[nodiscard]] bool StoppedByOpenFileLimit(std::string_view winPath);

// The record of a commit, as written in the commit folder and read back by the recovery.
//
//   QV COMMIT 4
//   R <TAB> target <TAB> work <TAB> kept <TAB> had(0|1) <TAB> old id <TAB> work id   a replacement
//   D <TAB> target <TAB> <TAB> kept <TAB> had(0|1) <TAB> old id <TAB> -             a removal
//   P <TAB> target <TAB> built <TAB> kept <TAB> 0 <TAB> - <TAB> built id            a folder placed
//   E <TAB> target <TAB> <TAB> kept <TAB> 1 <TAB> old id <TAB> -                    a folder removed
//   END
//
// An id is IdText's ("dev:ino:birth" in version 3, "dev:ino" in version 2: such an id with no
// birth time matches no file) or "-". Host paths in UTF-8; a stored name
// never holds a control character, so tabs and line ends cannot stand in one. A record without
// its END line is not a record. Version 1 records (five fields, no ids) still read, but give no
// identity: nothing of one is acted on (CommitRecordSound).
struct CommitEntry {
    std::filesystem::path target;
    std::filesystem::path work;
    std::filesystem::path kept;
    bool had = false;
    bool folder = false;
    FileId old;
    FileId made;
};
[[nodiscard]] std::string FormatCommitRecord(const std::vector<CommitEntry>& entries);
// The record's shape: its lines and fields.
[[nodiscard]] bool ParseCommitRecord(const std::string& text, std::vector<CommitEntry>& entries);
// What a record may name: every path absolute and plain (no "." or ".." part, no control byte),
// each target inside a drive of the machine and named once, its work file and second name work
// names beside it; and the identity of every file a step would move, remove or write over (the
// new file of a replacement or folder placed, the old file of a target that had one). False when
// it names anything else or lacks an identity; nothing of such a record is acted on.
[[nodiscard]] bool CommitRecordSound(const std::vector<CommitEntry>& entries);

// Finishing or undoing the entries of a record, each step redone safely after a cut; true when
// every step went through. A target whose file is not the record's (its work file or old file
// gone, a file at the target that is neither the record's old nor its new one) is not put right:
// it is added to `notRight`, and nothing of it is removed or written over. Used by the commit
// itself and by the recovery.
[[nodiscard]] bool RollForward(const std::vector<CommitEntry>& entries, std::vector<std::filesystem::path>* notRight = nullptr);
[[nodiscard]] bool RollBack(const std::vector<CommitEntry>& entries, std::vector<std::filesystem::path>* notRight = nullptr);

}  // namespace qv::files
