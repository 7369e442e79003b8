#pragma once
// A file rewritten whole is written to a work file beside it and moved over the old one only
// when every write succeeded; a failed write leaves the old file as it was.

#include <string>
#include <string_view>

#include "platform/files/HostPath.h"

namespace qv::files {

class ReplaceFile {
public:
    // Chooses a fresh work file beside `winTarget` (same folder, name ending in ".$$$", then
    // `workSuffix`: a suffix such as ".PART" gives a name that no outside name can equal).
    explicit ReplaceFile(std::string winTarget, std::string_view workSuffix = {});
    ~ReplaceFile();  // removes the work file unless committed
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    const std::string& Target() const { return target_; }
    // Windows path of the work file; the caller writes it whole (any way it likes) and closes it.
    const std::string& WorkPath() const { return work_; }
    // The work file's host path (empty when the target's folder has none).
    const HostPath& WorkHost() const { return workHost_; }
    // Creates the work file with `bytes` as its whole content (once) and starts writing it to
    // disk; false when it cannot be created or written.
    [[nodiscard]] bool WriteWork(std::string_view bytes);
    // Creates the work file (once) and returns a descriptor to write it, which the caller
    // closes; -errno when it cannot be created. No share marks: no other program knows the name.
    [[nodiscard]] int OpenWork();
    // Makes the work file a second name of the existing file `winSource` (a hard link: no byte
    // copied; the replacements here make new files, so it keeps the content `winSource` has
    // now). False when the file system cannot (the caller copies instead).
    [[nodiscard]] bool LinkWork(std::string_view winSource);
    // Flushes the work file to disk; false when it cannot. Callers that replace several files
    // together flush every work file before the first rename.
    [[nodiscard]] bool Flush();
    // Flushes the work file to disk (unless Flush did) and renames it over the target, then
    // (with `flushFolder`) makes the rename durable. False (target untouched, work file removed)
    // when the work file is missing, the target is held by another program (RefusedAsHeld) or
    // could not be looked up, or the rename failed. A caller replacing several files of a
    // folder may flush the folder once after the last (FlushFolderOf).
    [[nodiscard]] bool Commit(bool flushFolder = true);
    // The work file went in place with others (FileCommit): nothing is left to remove.
    void Placed() { committed_ = true; }
    // The caller holds the target open through `fd`, with share marks that keep other writers
    // out: the commit takes none of its own for it (it checks that `fd` is still the target's
    // file); the caller closes `fd` once the commit is done. A ReplaceFile made while a
    // SaveUnderHold of its target stands holds it so from the start.
    void HoldsTarget(int fd) { heldFd_ = fd; }
    int HeldTarget() const { return heldFd_; }
    // No file stood at the target when this was made (a look that failed tells nothing): the run
    // decided on no file there, so the commit refuses one that stands there by then (another
    // program's, said in use) rather than write over it.
    bool SawNone() const { return sawNone_; }

private:
    std::string target_;
    std::string work_;
    HostPath workHost_;  // resolved once: the name is ours and stays as chosen
    bool committed_ = false;
    bool flushed_ = false;
    int heldFd_ = -1;
    bool sawNone_ = false;
};

// A work suffix that carries the target's extension, or its name when it has none (".QVH" of
// "C:\X\YXDW.QVH", ".LSWJ" of "C:\T\LSWJ"): a work file left behind, or one a fault names,
// then tells which file it was to become.
[[nodiscard]] std::string TargetWorkSuffix(std::string_view winTarget);

// Makes the renames into the folder of `winPath` durable; a failure is not reported (the new
// content is in place either way).
void FlushFolderOf(std::string_view winPath);

// Flushes the file or folder at `winPath` to disk (a file written in place, or a folder whose
// renames must be durable before the caller says it is done); false when it cannot.
bool FlushPath(std::string_view winPath);

// Writes `bytes` as the new content of `winTarget` through a ReplaceFile; `heldFd`, when given,
// is the caller's hold of the target (HoldsTarget).
[[nodiscard]] bool WriteFileReplacing(std::string_view winTarget, std::string_view bytes, int heldFd = -1);

}  // namespace qv::files
