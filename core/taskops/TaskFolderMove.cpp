#include "core/taskops/TaskFolderMove.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/messages/PageMessages.h"
#include "core/taskops/TaskMessages.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"
#include "platform/files/TrashNote.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyChunk = 65536;

// Something is there, or the look-up failed and something may be: never built or copied over.
bool Exists(const fs::path& path) { return !files::LookUpHostPath(path, false).Missing(); }

// Copies one file through the file layer (so a test can make a read or write fail).
bool CopyOneFile(const fs::path& from, const fs::path& to) {
    const int in = files::OpenShared(from, files::Access::Read, files::Disposition::OpenExisting, files::Share::DenyNone);
    if (in < 0) return false;
    const int out = files::OpenShared(to, files::Access::Write, files::Disposition::CreateAlways, files::Share::DenyNone);
    bool ok = out >= 0;
    struct stat st {};
    ok = ok && ::fstat(in, &st) == 0;
    std::vector<char> buffer(kCopyChunk);
    for (off_t done = 0; ok && done < st.st_size;) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<off_t>(kCopyChunk, st.st_size - done));
        const ssize_t got = files::ReadAt(in, buffer.data(), chunk, done);
        ok = got > 0 && files::WriteAt(out, buffer.data(), static_cast<std::size_t>(got), done) == got;
        done += got > 0 ? got : 0;
    }
    (void)files::CloseShared(in);  // read only: a failed close loses nothing
    if (out >= 0 && files::CloseShared(out) != 0) ok = false;
    // The copy keeps its file's time where it can; a time not copied loses no data.
    if (ok) (void)files::CopyHostFileTime(from, to);
    return ok;
}

bool CopyTreeInto(const fs::path& from, const fs::path& to, bool link, fs::path* unlisted) {
    std::error_code ec;
    if (!fs::create_directory(to, ec)) return false;
    const std::optional<std::vector<files::HostEntry>> entries = files::ListHostFolder(from, unlisted);
    if (!entries) return false;
    for (const files::HostEntry& entry : *entries) {
        if (files::IsWorkFileName(entry.path.filename().string())) continue;  // a cut run's, never data
        const fs::path target = to / entry.path.filename();
        if (entry.lookup.IsFolder()) {
            if (!CopyTreeInto(entry.path, target, link, unlisted)) return false;
        } else if (!entry.lookup.IsFile() ||
                   !((link && files::LinkFile(entry.path, target) == 0) || CopyOneFile(entry.path, target))) {
            return false;
        }
    }
    return true;
}

// Makes `folder` and the folders above it that are missing, noting each one made.
bool MakeFolderNoted(const fs::path& folder, std::vector<fs::path>& created) {
    std::vector<fs::path> missing;
    for (fs::path p = folder; p.has_relative_path() && !Exists(p); p = p.parent_path()) missing.push_back(p);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        std::error_code ec;
        if (!fs::create_directory(*it, ec)) return false;
        created.push_back(*it);
    }
    return files::LookUpHostPath(folder).IsFolder();
}

std::optional<fs::path> HostOf(const std::string& winPath) {
    const files::HostPath host = files::ToHostPath(winPath);
    if (!host) return std::nullopt;
    return host.path;
}

}  // namespace

std::string TaskFolderOf(const TaskRecord& task, int which) {
    std::string folder;
    TaskFolderPaths(which, task, folder, kTaskFolderPath);
    if (!folder.empty()) folder.pop_back();
    return folder;
}

bool CopyFolderTree(const fs::path& from, const fs::path& to, bool link, fs::path* unlisted) {
    const files::PathLookup target = files::LookUpHostPath(to, false);
    const files::PathLookup source = target.Missing() ? files::LookUpHostPath(from) : files::PathLookup{};
    if (!target.Missing() || !source.IsFolder()) {
        // One that could not be looked up is a read that failed, not a folder there or not.
        if (unlisted != nullptr && (target.Failed() || source.Failed())) *unlisted = target.Failed() ? to : from;
        return false;
    }
    if (CopyTreeInto(from, to, link, unlisted)) return true;
    // The failed copy is what the caller reports; a part of it left behind is refused as a
    // target the next time (it exists), so it is never taken for a whole copy.
    (void)files::RemoveTree(to);
    return false;
}

TaskFolderMove::~TaskFolderMove() {
    if (pending_) Undo();
    LetGo();
}

void TaskFolderMove::LetGo() {
    for (const int fd : holds_) (void)files::CloseShared(fd);
    holds_.clear();
    claim_.reset();
}

bool TaskFolderMove::Start(const TaskRecord& before, const TaskRecord& after, int which) {
    fromText_ = TaskFolderOf(before, which);
    toText_ = TaskFolderOf(after, which);
    if (fromText_ == toText_) return true;
    const auto from = HostOf(fromText_);
    const auto to = HostOf(toText_);
    const files::PathLookup source = from ? files::LookUpHostPath(*from) : files::PathLookup{};
    if (source.Failed()) {
        ReportTaskError(Gb("任务目录") + fromText_ + Gb("不能读,任务不能移动"));
        return false;
    }
    if (!source.IsFolder()) {
        ReportTaskError(Gb("任务目录") + fromText_ + Gb("不存在,任务不能移动"));
        return false;
    }
    if (!to || Exists(*to)) {
        ReportTaskError(Gb("目录") + toText_ + Gb("已存在或不能建立,任务不能移动"));
        return false;
    }
    from_ = *from;
    to_ = *to;
    copied_ = before.Drive != after.Drive;
    // Across drives the old folder is copied and removed at the end: it is claimed first, so that
    // no other program makes a file in it meanwhile (one the copy would miss), and every file in
    // it held. Its note names a second name never made: the recovery only lets the claim go.
    if (copied_ && !claim_.emplace().Write({{from_.parent_path() / (files::RandomWorkName(from_.parent_path()) + "K"), from_}})) {
        LetGo();
        ReportTaskError(Gb("任务目录") + fromText_ + Gb("不能复制到") + toText_ + Gb(",任务没有改动"));
        return false;
    }
    fs::path at;
    if (const int held = files::HoldFilesBelow(from_, holds_, at); held != 0) {
        LetGo();
        const std::optional<std::string> file = files::ToWindowsPath(at);
        // What did not list or look up is named (its folder too many files to hold open says so).
        ReportTaskError(held == -EACCES && file ? FileWriteFaultText(*file) + "\n" + Gb("任务不能移动")
                        : file                  ? FileReadFaultText(*file) + "\n" + Gb("任务不能移动")
                                                : Gb("任务目录") + fromText_ + Gb("不能读,任务不能移动"));
        return false;
    }
    created_.clear();
    if (!MakeFolderNoted(to_.parent_path(), created_)) {
        LetGo();
        RemoveCreatedFolders();
        ReportTaskError(Gb("目录") + toText_ + Gb("不能建立,任务不能移动"));
        return false;
    }
    const bool moved = copied_ ? CopyFolderTree(from_, to_) : files::RenameFile(from_, to_) == 0;
    if (!moved) {
        LetGo();
        RemoveCreatedFolders();
        ReportTaskError(Gb("任务目录") + fromText_ + (copied_ ? Gb("不能复制到") : Gb("不能改为")) + toText_ +
                        Gb(",任务没有改动"));
        return false;
    }
    pending_ = true;
    return true;
}

void TaskFolderMove::Undo() {
    if (!pending_) return;
    pending_ = false;
    LetGo();
    if (copied_) {
        // The original is untouched; a copy left in part is refused as a target next time.
        (void)files::RemoveTree(to_);
    } else if (files::RenameFile(to_, from_) != 0) {
        ReportTaskError(Gb("任务目录") + toText_ + Gb("不能改回") + fromText_ + Gb(",请另行改名"));
    }
    RemoveCreatedFolders();
}

void TaskFolderMove::Finish() {
    if (!pending_) return;
    pending_ = false;
    if (copied_ && (files::RemoveTree(from_) != 0 || Exists(from_))) {
        ReportTaskError(Gb("原任务目录") + fromText_ + Gb("不能全部删除,请另行删除"));
    }
    LetGo();
}

void TaskFolderMove::RemoveCreatedFolders() {
    // Newest first; a folder that something else has filled meanwhile stays.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) (void)files::RemovePath(*it);
    created_.clear();
}

}  // namespace qv
