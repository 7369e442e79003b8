#include "core/helpers/WorkCopies.h"

#include <filesystem>
#include <map>
#include <vector>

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
    for (auto& [target, work] : work_) {
        if (!work->Flush()) {
            failed_ = target;
            work_.clear();
            return false;
        }
    }
    // Each old file keeps a second name until every work file is in place, so a rename that
    // fails puts back the files renamed before it.
    struct Placed {
        files::HostPath target;
        std::filesystem::path kept;  // empty: there was no old file, or no second name was had
        bool had = false;
    };
    std::vector<Placed> placed;
    const auto keptName = [](const files::ReplaceFile& work) { return files::ToHostPath(work.WorkPath() + "K"); };
    bool replaced = true;
    std::map<std::string, std::string> folders;  // a target of each folder, by folder
    for (auto& [target, work] : work_) {
        // A target that could not be looked up may be there: never removed as one the run made.
        Placed place{files::ToHostPath(target), {}, !files::LookUpPath(target).Missing()};
        if (const files::HostPath kept = keptName(*work); place.had && place.target && kept &&
                                                            files::LinkFile(place.target.path, kept.path) == 0) {
            place.kept = kept.path;
        }
        if (!work->Commit(false)) {
            if (!place.kept.empty()) (void)files::RemovePath(place.kept);  // the target is as it was
            failed_ = target;
            replaced = false;
            break;
        }
        placed.push_back(std::move(place));
        folders.emplace(target.substr(0, target.find_last_of("\\/") + 1), target);
    }
    for (auto at = placed.rbegin(); at != placed.rend(); ++at) {
        if (replaced) {
            if (!at->kept.empty()) (void)files::RemovePath(at->kept);  // a stray second name at worst
        } else if (!at->kept.empty()) {
            (void)files::RenameFile(at->kept, at->target.path);  // nothing more to try if this fails
        } else if (!at->had && at->target) {
            (void)files::RemovePath(at->target.path);
        }
    }
    for (const auto& entry : folders) files::FlushFolderOf(entry.second);
    work_.clear();
    return replaced;
}

}  // namespace qv
