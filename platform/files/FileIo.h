#pragma once
// The file operations of the stores go through here, so that a test can make the Nth read,
// write, truncate, flush, rename or remove fail (once, from then on, or at one place every time),
// a write store less than it reports, or the disk fill up, and check that nothing is lost.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <utility>
#include <vector>

namespace qv::files {

// Positioned read and write; short transfers are completed by looping. Return the bytes moved,
// or -errno.
[[nodiscard]] ssize_t ReadAt(int fd, void* buffer, std::size_t count, off_t offset);
[[nodiscard]] ssize_t WriteAt(int fd, const void* buffer, std::size_t count, off_t offset);
// Returns 0 or -errno.
[[nodiscard]] int TruncateTo(int fd, off_t length);
[[nodiscard]] int SyncFile(int fd);
// Makes the renames into `folder` durable: through SyncFile (false when it failed), or, where a
// failure changes nothing that follows, uncounted and unreported.
[[nodiscard]] bool SyncFolder(const std::filesystem::path& folder);
void SyncFolderQuietly(const std::filesystem::path& folder);
// A rename or second name into a missing sub-folder of a task folder makes that folder first.
[[nodiscard]] int RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
// The same where nothing stands at `to`: -EEXIST when something does (nothing moves then). Where
// the file system has no such rename, a look first and a plain rename.
[[nodiscard]] int RenameToNew(const std::filesystem::path& from, const std::filesystem::path& to);
// A second name `to` for the file `from` (a hard link; never over an existing name).
[[nodiscard]] int LinkFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Removes a file, or a folder that is empty. Returns 0 or -errno (-ENOENT when nothing is there).
[[nodiscard]] int RemovePath(const std::filesystem::path& path);
// Removes a folder with everything in it (or a file), each entry through RemovePath. What can be
// removed is removed; returns 0 when nothing is left (also when nothing was there), or the
// first -errno.
[[nodiscard]] int RemoveTree(const std::filesystem::path& path);

// Sync is a kind of its own because a failed flush is how a full or failing disk often shows
// itself when the file is replaced; Link too, since a file system may have no second names.
// Open counts every open of a file (or of a folder for its state); List every listing of a
// folder; Info every look-up of a path's size, time or kind.
enum class FileOp { Read, Write, Truncate, Sync, Rename, Remove, Link, Open, List, Info, Any };

// Counts one open, listing or look-up (`op`) of the host path `host`; returns 0, or the -errno
// an injected fault makes it fail with (the fault then names `host`). The opens, listings and
// look-ups of this layer call it before they touch the disk.
[[nodiscard]] int InjectedFault(FileOp op, const std::filesystem::path& host);
// Opens the host path `host` with open(2)'s `flags` (close-on-exec added; `mode` for a file it
// makes), counted as the layer's opens are so that a sweep can fail it: a descriptor, or -errno
// (-EEXIST for O_EXCL meeting a file there).
[[nodiscard]] int OpenHostFile(const std::filesystem::path& host, int flags, unsigned mode = 0600);
// The same for a look-up or listing made on the way to resolving the path `host` (HostPath):
// its failure is the failure of the call that resolves it.
[[nodiscard]] int InjectedResolveFault(FileOp op, const std::filesystem::path& host);

// Where one counted call fell: the file (host path) and, for a read or write, the bytes it
// covered; -1 for a call that moves no bytes (an open, listing or look-up of `file`).
struct FilePlace {
    std::filesystem::path file;
    long long offset = -1;
    long long length = 0;
    int sequence = 0;        // the call's number among the calls of every kind (FileOp::Any)
    bool resolving = false;  // a look-up or listing resolving the path `file` (InjectedResolveFault)
    // The file `file` is a copy of (NoteCopy), followed back to one that is no copy; empty when
    // `file` is none.
    std::filesystem::path copiedFrom;
};

// The file open as `to` is being written as a copy of the one open as `from`, byte for byte from
// its start (a work copy a run reads in place of its file, under a fresh name each run). Kept
// only while a test records places or keeps a fault at one (FailAt).
void NoteCopy(int from, int to);

// Fault injection for tests. Guarded by a lock, so a transfer thread may do file operations
// while a test sets faults.
class FaultInjector {
public:
    // The nth operation of kind `op` from now (1 = the next) fails with `error`; with
    // `persistent` every later one fails too.
    static void FailNth(FileOp op, int nth, bool persistent = false, int error = 5 /* EIO */);
    // The process ends (exit status kCrashed, nothing flushed or undone) just before the nth
    // operation of kind `op` from now, as a power cut or a kill would end it: for a test that
    // runs the operation in a child process it forked.
    static void CrashNth(FileOp op, int nth);
    // The process stops (SIGSTOP) just before the nth operation of kind `op` from now, as a
    // program stalled part way: for a test that runs it in a child and looks on beside it.
    static void StopNth(FileOp op, int nth);
    // Every call of kind `op` at `place` fails with `error` from now on, as a bad sector or an
    // entry the disk cannot read does: each read of that file whose bytes cover that offset; each
    // open, listing or look-up of that path. A place on a copy (FilePlace::copiedFrom) is one on
    // every copy of the same file: the work copy a later run makes under another name gets the
    // fault at the same offset.
    static void FailAt(FileOp op, const FilePlace& place, int error = 5 /* EIO */);
    static constexpr int kCrashed = 86;
    // Writes succeed until `bytes` more bytes have been written; then they fail with ENOSPC
    // (a write that straddles the limit writes nothing).
    static void DiskFullAfter(long long bytes);
    // The nth write from now stores only its first `keep` bytes and still reports them all, as
    // a failing disk or network drive may.
    static void ShortWriteNth(int nth, std::size_t keep);
    static void Clear();
    // Operations of each kind counted since the last Clear (all kinds for Any).
    [[nodiscard]] static int Count(FileOp op);
    // The file the last injected fault fell on (empty when none did since Clear), so a test can
    // ask that the message names it: the file of a read or write, the path opened, listed or
    // looked up.
    [[nodiscard]] static std::filesystem::path FailedFile();
    // Every distinct file injected faults fell on since Clear, in the order first failed.
    [[nodiscard]] static std::vector<std::filesystem::path> FailedFiles();
    // How often, since a one-time fault (FailNth, not persistent) fell, a later call of its kind
    // fell on its place again: a read of the same file (by identity) covering its offset, a call
    // on the same path. Non-zero, the operation went back (a retry, a second reader) to where a
    // failing disk would fail again.
    [[nodiscard]] static int CallsAgainAtFault();
    // From now until the next Clear, the place of every counted call is kept (a sweep learns
    // where each nth call fell, to fail that place every time); production never turns it on.
    static void RecordPlaces();
    // The places of the calls of kind `op` since RecordPlaces, one a call in the order counted.
    [[nodiscard]] static std::vector<FilePlace> Places(FileOp op);
    // The renames and second names since RecordPlaces, each as (from, to): the targets work files
    // were put in place as.
    [[nodiscard]] static std::vector<std::pair<std::filesystem::path, std::filesystem::path>> Moved();
    // From now until the next Clear, the paths opened are kept (a test learns which files an
    // operation reads, to damage each in turn); production never turns it on.
    static void RecordOpens();
    // The distinct paths opened since RecordOpens, in the order first opened.
    [[nodiscard]] static std::vector<std::filesystem::path> Opened();
};

// While one lives on a thread, that thread's calls are neither counted nor failed: a test's own
// look at its fixture (the host path of a file it checks) stays out of the calls of the
// operation it runs.
class UncountedCalls {
public:
    UncountedCalls();
    ~UncountedCalls();
    UncountedCalls(const UncountedCalls&) = delete;
    UncountedCalls& operator=(const UncountedCalls&) = delete;
};

}  // namespace qv::files
