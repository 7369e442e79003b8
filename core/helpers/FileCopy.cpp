#include "core/helpers/FileCopy.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/helpers/PathHelpers.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"

namespace qv {

namespace {

// Each write call costs the file system a fixed amount: a floppy's worth (1.4 MB) goes in six.
constexpr std::size_t kCopyChunk = 256 * 1024;

std::optional<std::uint64_t> SizeOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

// A file opened through the share modes for one copy; closed when it goes out of scope.
class OpenFile {
public:
    OpenFile(std::string_view winPath, files::Access access, files::Disposition disposition) {
        if (const files::HostPath host = files::ToHostPath(winPath)) {
            fd_ = files::OpenShared(host.path, access, disposition, files::Share::DenyNone);
        }
    }
    // The work file of `replace`, made now: no other program knows its name, so no share marks.
    explicit OpenFile(files::ReplaceFile& replace) : fd_(replace.OpenWork()) {}
    ~OpenFile() { Close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    std::optional<std::uint64_t> Size() const { return SizeOf(fd_); }
    // False when closing failed (the last writes may not have reached the disk).
    bool Close() {
        const bool ok = fd_ < 0 || files::CloseShared(fd_) == 0;
        fd_ = -1;
        return ok;
    }

private:
    int fd_ = -1;
};

// Copies `length` bytes of `from` at `fromOffset` to `to` at `toOffset`. False on a failed
// read or write, or when the source ends early (then `unread`, when given, is set).
bool CopyBytes(int from, std::uint64_t fromOffset, std::uint64_t length, int to, std::uint64_t toOffset,
               bool* unread = nullptr) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, length)));
    for (std::uint64_t done = 0; done < length;) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, length - done));
        const ssize_t got = files::ReadAt(from, buffer.data(), chunk, static_cast<off_t>(fromOffset + done));
        if (got <= 0) {
            if (unread != nullptr) *unread = true;
            return false;
        }
        const ssize_t put = files::WriteAt(to, buffer.data(), static_cast<std::size_t>(got),
                                           static_cast<off_t>(toOffset + done));
        if (put != got) {
            return false;
        }
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Writes `length` bytes of `source` from `offset` into the work file of `replace`, closed.
bool WriteWorkCopy(int source, std::uint64_t offset, std::uint64_t length, files::ReplaceFile& replace,
                   bool* unread = nullptr) {
    if (!TargetWritable(replace.Target())) {
        return false;
    }
    OpenFile work(replace);
    if (!work.IsOpen()) return false;
    // A whole copy holds the source's bytes at their own offsets: a test's fault kept at a place
    // of the copy falls on each copy of that source.
    if (offset == 0) files::NoteCopy(source, work.Fd());
    if (!CopyBytes(source, offset, length, work.Fd(), 0, unread)) {
        return false;
    }
    // A disk that stores less than it reports must not replace the target with a short copy.
    return work.Size() == length && work.Close();
}

// A new `target` holding `length` bytes of `source` from `offset`, written beside it first.
bool WriteNewTarget(const OpenFile& source, std::uint64_t offset, std::uint64_t length, std::string_view target,
                    bool* unread = nullptr) {
    files::ReplaceFile replace{std::string(target)};
    return WriteWorkCopy(source.Fd(), offset, length, replace, unread) && replace.Commit();
}

// The bytes of a source of `size` that a part from `offset` of `length` covers, clipped.
std::pair<std::uint64_t, std::uint64_t> Clipped(std::uint64_t size, std::int64_t offset, std::int64_t length) {
    const std::uint64_t from = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(offset, 0)), size);
    return {from, std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(length, 0)), size - from)};
}

bool AppendTo(const OpenFile& source, std::uint64_t length, std::string_view target, bool* unread = nullptr) {
    OpenFile out(target, files::Access::Write, files::Disposition::OpenAlways);
    const auto end = out.IsOpen() ? out.Size() : std::nullopt;
    if (!end) {
        return false;
    }
    if (!CopyBytes(source.Fd(), 0, length, out.Fd(), *end, unread)) {
        // Cut back to the old end, so the old content stays whole; a disk that refuses even
        // that is the one the caller's write error names.
        (void)files::TruncateTo(out.Fd(), static_cast<off_t>(*end));
        return false;
    }
    return out.Close();
}

// What decides whether a move can be a rename: the drive letter, or the kind of path.
std::string DriveOf(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') {
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
    }
    if (path.starts_with("\\\\") || path.starts_with("/")) {
        return std::string(path.substr(0, 1));
    }
    return std::string(1, files::DriveTable::Instance().ProgramDrive());
}

}  // namespace

bool TargetWritable(std::string_view winPath) {
    const files::HostPath host = files::ToHostPath(winPath);
    if (!host) {
        return false;
    }
    const int fd = files::OpenShared(host.path, files::Access::Write, files::Disposition::OpenExisting,
                                     files::Share::DenyNone);
    if (fd >= 0) {
        (void)files::CloseShared(fd);  // opened only to ask: nothing written
        return true;
    }
    return fd == -ENOENT;
}

int CopyFileData(std::string_view sourcePath, std::string_view targetPath, bool append) {
    const OpenFile source(sourcePath, files::Access::Read, files::Disposition::OpenExisting);
    const auto length = source.IsOpen() ? source.Size() : std::nullopt;
    if (!length) {
        return 0;
    }
    const bool copied = append ? AppendTo(source, *length, targetPath) : WriteNewTarget(source, 0, *length, targetPath);
    return copied ? 1 : 0;
}

CopyOutcome AppendFileWhole(std::string_view sourcePath, std::string_view targetPath) {
    const OpenFile source(sourcePath, files::Access::Read, files::Disposition::OpenExisting);
    const auto length = source.IsOpen() ? source.Size() : std::nullopt;
    if (!length) {
        return CopyOutcome::SourceUnread;
    }
    bool unread = false;
    if (AppendTo(source, *length, targetPath, &unread)) {
        return CopyOutcome::Copied;
    }
    return unread ? CopyOutcome::SourceUnread : CopyOutcome::NotWritten;
}

CopyOutcome CopyFileWhole(std::string_view sourcePath, std::string_view targetPath, std::string_view workSuffix) {
    files::ReplaceFile replace{std::string(targetPath), workSuffix};
    const CopyOutcome outcome = CopyIntoWork(sourcePath, replace);
    if (outcome == CopyOutcome::Copied && !replace.Commit()) {
        return CopyOutcome::NotWritten;
    }
    return outcome;
}

int CopyFiles(std::string_view sourceName, std::string_view sourceFolder, std::string_view targetName,
              std::string_view targetFolder) {
    const std::string source = JoinPath(sourceName, sourceFolder);
    const std::string target = JoinPath(targetName, targetFolder);
    const bool wildcards = HasWildcards(source);
    const std::string folder = FolderPart(source);
    int copied = 0;
    for (const files::DirEntry& entry : files::SearchDirectory(source)) {
        const std::string to = wildcards ? JoinPath(entry.name, target) : target;
        if (CopyFileData(folder + entry.name, to, false) == 0) {
            break;
        }
        ++copied;
    }
    return copied;
}

int AppendFile(std::string_view sourceName, std::string_view sourceFolder, std::string_view targetName,
               std::string_view targetFolder) {
    return CopyFileData(JoinPath(sourceName, sourceFolder), JoinPath(targetName, targetFolder), true);
}

int CopyFilePart(std::string_view sourceName, std::string_view sourceFolder, std::string_view targetName,
                 std::string_view targetFolder, std::int64_t offset, std::int64_t length) {
    const OpenFile source(JoinPath(sourceName, sourceFolder), files::Access::Read, files::Disposition::OpenExisting);
    const auto size = source.IsOpen() ? source.Size() : std::nullopt;
    if (!size) {
        return 0;
    }
    const auto [from, count] = Clipped(*size, offset, length);
    return WriteNewTarget(source, from, count, JoinPath(targetName, targetFolder)) ? 1 : 0;
}

CopyOutcome CopyFilePartWhole(std::string_view sourcePath, std::string_view targetPath, std::int64_t offset,
                              std::int64_t length) {
    const OpenFile source(sourcePath, files::Access::Read, files::Disposition::OpenExisting);
    const auto size = source.IsOpen() ? source.Size() : std::nullopt;
    if (!size) {
        return CopyOutcome::SourceUnread;
    }
    const auto [from, count] = Clipped(*size, offset, length);
    bool unread = false;
    if (WriteNewTarget(source, from, count, targetPath, &unread)) {
        return CopyOutcome::Copied;
    }
    return unread ? CopyOutcome::SourceUnread : CopyOutcome::NotWritten;
}

bool WriteCopyWork(std::string_view sourcePath, files::ReplaceFile& replace, std::int64_t offset, std::int64_t length) {
    const OpenFile source(sourcePath, files::Access::Read, files::Disposition::OpenExisting);
    const auto size = source.IsOpen() ? source.Size() : std::nullopt;
    if (!size) {
        return false;
    }
    const auto [from, count] = Clipped(*size, offset, length);
    return WriteWorkCopy(source.Fd(), from, count, replace);
}

CopyOutcome CopyIntoWork(std::string_view sourcePath, files::ReplaceFile& replace) {
    const OpenFile source(sourcePath, files::Access::Read, files::Disposition::OpenExisting);
    return source.IsOpen() ? CopyIntoWork(source.Fd(), replace) : CopyOutcome::SourceUnread;
}

CopyOutcome CopyIntoWork(int sourceFd, files::ReplaceFile& replace) {
    const auto size = SizeOf(sourceFd);
    if (!size) {
        return CopyOutcome::SourceUnread;
    }
    bool unread = false;
    if (WriteWorkCopy(sourceFd, 0, *size, replace, &unread)) {
        return CopyOutcome::Copied;
    }
    return unread ? CopyOutcome::SourceUnread : CopyOutcome::NotWritten;
}

int MoveFileTo(std::string_view sourceName, std::string_view sourceFolder, std::string_view targetName,
               std::string_view targetFolder) {
    const std::string source = JoinPath(sourceName, sourceFolder);
    const std::string target = JoinPath(targetName, targetFolder);
    if (DriveOf(source) == DriveOf(target)) {
        if (files::RenamePath(source, target)) {
            return 1;
        }
        // A rename never replaces an existing file. Otherwise the two paths may still lie on
        // different host file systems, and the move is a copy after all.
        if (files::GetFileInfo(target) || !files::FileExists(source)) {
            return 0;
        }
    }
    const auto before = files::GetFileInfo(source);
    if (!before || before->isDirectory || CopyFileData(source, target, false) == 0) {
        return 0;
    }
    const auto after = files::GetFileInfo(target);
    if (!after || after->size != before->size) {
        return 0;
    }
    return files::RemoveFile(source) ? 1 : 0;
}

}  // namespace qv
