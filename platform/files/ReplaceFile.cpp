#include "platform/files/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

#include "platform/files/CommitRecovery.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/RecentlyWritten.h"
#include "platform/files/SaveUnderHold.h"
#include "platform/files/TaskSubfolder.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"

namespace qv::files {

namespace {

namespace fs = std::filesystem;

// The folder part of a Windows path, with its separator ("C:\QV3\"), "X:" or empty.
std::string_view FolderOf(std::string_view winPath) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < winPath.size(); i += text::CharLength(winPath, i)) {
        const char c = winPath[i];
        if (c == '\\' || c == '/' || (c == ':' && i == 1)) end = i + 1;
    }
    return winPath.substr(0, end);
}

bool PathExists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Flushes a written file (or a folder) to disk; false when it cannot be opened or the flush fails.
bool FlushFile(const fs::path& host) {
    if (InjectedFault(FileOp::Open, host) != 0) return false;
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = SyncFile(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::string TargetWorkSuffix(std::string_view winTarget) {
    const std::string_view name = winTarget.substr(FolderOf(winTarget).size());
    const std::size_t dot = name.rfind('.');
    return "." + std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

ReplaceFile::ReplaceFile(std::string winTarget, std::string_view workSuffix)
    : target_(std::move(winTarget)), heldFd_(SaveUnderHold::HoldOf(target_)) {
    const std::string_view folder = FolderOf(target_);
    // A name already taken is drawn again; with 36^5 names a clash is rare. The name is ours and
    // fresh: only its folder is matched case-blind, so a folder of many files is not listed.
    for (int attempt = 0; attempt < 100; ++attempt) {
        work_ = std::string(folder) + RandomWorkName() + std::string(workSuffix);
        workHost_ = ToHostPathOfOwnName(work_);
        if (!workHost_ || !PathExists(workHost_.path)) break;
    }
    if (workHost_) NoteLiveWork(workHost_.path);
    // A target the run holds is there; any other is looked at now, as the run decides on it.
    sawNone_ = heldFd_ < 0 && LookUpPath(target_).Missing();
}

ReplaceFile::~ReplaceFile() {
    if (!committed_ && workHost_) ::unlink(workHost_.path.c_str());
    // A look-up that failed here while the writer's own succeeded leaves a work file made under
    // the Windows path: looked up again, so that it does not stay behind.
    if (!committed_ && !workHost_) {
        if (const HostPath again = ToHostPath(work_)) ::unlink(again.path.c_str());
    }
    if (workHost_) DropLiveWork(workHost_.path);
}

bool ReplaceFile::Flush() {
    const HostPath& work = workHost_;
    std::error_code ec;
    flushed_ = work && fs::is_regular_file(work.path, ec) && FlushFile(work.path);
    return flushed_;
}

bool ReplaceFile::Commit(bool flushFolder) {
    if (committed_) return false;
    const HostPath& work = workHost_;
    const HostPath target = ToHostPath(target_);
    std::error_code ec;
    const bool ready = work && target && fs::is_regular_file(work.path, ec) && (flushed_ || FlushFile(work.path));
    if (!ready) {
        if (work) ::unlink(work.path.c_str());
        return false;
    }
    FileCommit commit;
    commit.Replace(target.path, work.path, heldFd_, sawNone_);
    // One of several of a folder: the caller flushes the folder after the last.
    if (!flushFolder) commit.LeaveFolderUnflushed();
    committed_ = commit.Run();
    return committed_;
}

bool ReplaceFile::LinkWork(std::string_view winSource) {
    const HostPath& work = workHost_;
    const HostPath source = ToHostPath(winSource);
    std::error_code ec;
    if (!work || !source || !fs::is_regular_file(source.path, ec) || LinkFile(source.path, work.path) != 0) return false;
    NoteWrittenHostPath(work.path);
    return true;
}

int ReplaceFile::OpenWork() {
    const HostPath& work = workHost_;
    if (!work) return -ENOENT;
    if (int fault = InjectedFault(FileOp::Open, work.path)) return fault;
    const auto open = [&] { return ::open(work.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); };
    int fd = open();
    if (fd < 0 && errno == ENOENT && MakeMissingTaskSubfolder(work.path.parent_path())) fd = open();
    if (fd < 0) return -errno;
    NoteWrittenHostPath(work.path);
    return fd;
}

bool ReplaceFile::WriteWork(std::string_view bytes) {
    const int fd = OpenWork();
    if (fd < 0) return false;
    const bool written = WriteAt(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    // The flush before the rename then waits for less: the disk is already writing while the
    // caller writes its other files. Only a hint; Flush makes the file durable.
    if (written) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

void FlushFolderOf(std::string_view winPath) {
    if (const HostPath host = ToHostPath(winPath)) SyncFolderQuietly(host.path.parent_path());
}

bool FlushPath(std::string_view winPath) {
    const HostPath host = ToHostPath(winPath);
    return host && FlushFile(host.path);
}

bool WriteFileReplacing(std::string_view winTarget, std::string_view bytes, int heldFd) {
    ReplaceFile replace{std::string(winTarget)};
    if (heldFd >= 0) replace.HoldsTarget(heldFd);
    return replace.WriteWork(bytes) && replace.Commit();
}

}  // namespace qv::files
