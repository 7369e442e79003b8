#pragma once
// Several files put in place as one, so that a process ended part way (a power cut, a kill)
// leaves every file old or new, never a mix. The work files are written and flushed first; then
// a commit record naming every target, work file and second name is written and flushed in the
// machine root's commit folder; then each old file keeps a second name and its work file is
// renamed over it. A rename that fails puts the old files back (the record first renamed to say
// so). A record left by a process that ended is finished (or its undoing finished) by the next
// process that touches any path, before it reads anything: CommitRecovery.h. A commit of one
// replacement is its rename alone, flushed with its folder: that is all or none already.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qv::files {

class FileCommit {
public:
    // The flushed work file `work` becomes `target` (host paths).
    void Replace(const std::filesystem::path& target, const std::filesystem::path& work);
    // `target` is removed with the others (nothing when it is not there).
    void Remove(const std::filesystem::path& target);

    bool Empty() const { return entries_.empty(); }

    // Puts every entry in place, all or none. False when the record could not be written or a
    // second name, rename or removal failed: the old files are back (or, should putting them
    // back fail too, the next touch of any path puts them back), the work files gone.
    [[nodiscard]] bool Run();
    // The target whose rename or removal failed at the last Run that failed (empty when the
    // record itself failed, or after one that went through).
    const std::filesystem::path& FailedTarget() const { return failed_; }

private:
    struct Entry {
        std::filesystem::path target;
        std::filesystem::path work;  // empty for a removal
        std::filesystem::path kept;  // the old file's second name while the commit runs
        bool had = false;            // a file was at target (or could not be looked up)
        bool folder = false;         // a folder stands at target: never moved aside
    };
    std::vector<Entry> entries_;
    std::filesystem::path failed_;
};

class ReplaceFile;

// The flushed work files of `replaces` put in place of their targets and `removes` (Windows
// paths) removed, as one FileCommit; each ReplaceFile is then Placed. False when a target has no
// host path or is named twice, or the commit failed (the old files back, the work files gone):
// `failed` names the Windows target that failed (the first when the record itself failed);
// `lookUpFailed`, where given, tells a look-up on its path that failed (a read that failed).
[[nodiscard]] bool CommitWorkFiles(std::span<ReplaceFile* const> replaces, std::span<const std::string> removes,
                                   std::string& failed, bool* lookUpFailed = nullptr);

// The record of a commit, as written in the commit folder and read back by the recovery.
//
//   QV COMMIT 1
//   R <TAB> target <TAB> work <TAB> kept <TAB> had(0|1)     a replacement
//   D <TAB> target <TAB> <TAB> kept <TAB> had(0|1)         a removal
//   END
//
// Host paths in UTF-8; a stored name never holds a control character, so tabs and line ends
// cannot stand in one. A record without its END line is not a record.
struct CommitEntry {
    std::filesystem::path target;
    std::filesystem::path work;
    std::filesystem::path kept;
    bool had = false;
};
[[nodiscard]] std::string FormatCommitRecord(const std::vector<CommitEntry>& entries);
[[nodiscard]] bool ParseCommitRecord(const std::string& text, std::vector<CommitEntry>& entries);

// Finishing or undoing the entries of a record, each step redone safely after a cut; true when
// every step went through. Used by the commit itself and by the recovery.
[[nodiscard]] bool RollForward(const std::vector<CommitEntry>& entries);
[[nodiscard]] bool RollBack(const std::vector<CommitEntry>& entries);

}  // namespace qv::files
