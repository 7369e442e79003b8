#include "core/helpers/WorkCopies.h"

#include <filesystem>
#include <map>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"

namespace qv {

namespace {

// The extension of a Windows path with its dot ("" when the name has none).
std::string_view ExtensionOf(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("\\/:");
    return dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ? std::string_view{}
                                                                                              : path.substr(dot);
}

std::unique_ptr<files::ReplaceFile> WorkFor(const std::string& target) {
    return std::make_unique<files::ReplaceFile>(target, ExtensionOf(target));
}

}  // namespace

WorkCopies::Made WorkCopies::CopyOf(const std::string& target, std::string& work) {
    if (const auto at = work_.find(target); at != work_.end()) {
        work = at->second->WorkPath();
        return Made::Ready;
    }
    // A target that could not be looked up may well be there: never taken for none.
    const files::PathLookup found = files::LookUpPath(target);
    if (found.Missing()) return Made::Missing;
    if (found.Failed()) return Made::Unread;
    std::unique_ptr<files::ReplaceFile> copy = WorkFor(target);
    switch (CopyIntoWork(target, *copy)) {
    case CopyOutcome::Copied:
        break;
    case CopyOutcome::SourceUnread:
        return Made::Unread;
    case CopyOutcome::NotWritten:
        return Made::NotWritten;
    }
    work = copy->WorkPath();
    work_.emplace(target, std::move(copy));
    return Made::Ready;
}

const std::string& WorkCopies::Current(const std::string& target) const {
    const auto at = work_.find(target);
    return at == work_.end() ? target : at->second->WorkPath();
}

files::ReplaceFile& WorkCopies::Fresh(const std::string& target) {
    std::unique_ptr<files::ReplaceFile>& slot = work_[target];
    slot = WorkFor(target);
    return *slot;
}

bool WorkCopies::Commit() {
    failed_.clear();
    if (work_.empty()) return true;
    for (auto& [target, work] : work_) {
        if (!work->Flush()) {
            failed_ = target;
            work_.clear();
            return false;
        }
    }
    // One commit for every file: a process ended part way through the renames leaves a record
    // that the next touch finishes, so the files are never part old, part new.
    // Each file takes the programs' clock as its time, as the lists that show it tell it by.
    const std::uint32_t now = DosStamp(Now());
    for (auto& entry : work_) (void)files::SetFileDosDateTime(entry.second->WorkPath(), now);  // the bytes are what count
    files::FileCommit commit;
    std::map<std::filesystem::path, std::string> byHost;  // target's host path -> target
    for (auto& [target, work] : work_) {
        const files::HostPath host = files::ToHostPath(target);
        if (!host || !work->WorkHost()) {
            failed_ = target;
            work_.clear();
            return false;
        }
        commit.Replace(host.path, work->WorkHost().path);
        byHost.emplace(host.path, target);
    }
    if (!commit.Run()) {
        const auto named = byHost.find(commit.FailedTarget());
        failed_ = named != byHost.end() ? named->second : work_.begin()->first;
        work_.clear();
        return false;
    }
    for (auto& entry : work_) entry.second->Placed();
    work_.clear();
    return true;
}

}  // namespace qv
