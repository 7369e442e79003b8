#include "core/helpers/WorkCopies.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/SaveUnderHold.h"
#include "platform/files/ShareMode.h"

namespace qv {

namespace {

// The work file's name tells its target: its extension, or its name when it has none (LSWJ).
std::unique_ptr<files::ReplaceFile> WorkFor(const std::string& target) {
    return std::make_unique<files::ReplaceFile>(target, files::TargetWorkSuffix(target));
}

}  // namespace

WorkCopies::~WorkCopies() { Discard(); }

void WorkCopies::Discard() {
    work_.clear();
    removes_.clear();
    held_.clear();
    for (const int fd : owned_) (void)files::CloseShared(fd);
    owned_.clear();
    claimed_.clear();
}

WorkCopies::Made WorkCopies::Keep(const std::string& target) {
    if (held_.contains(target)) return Made::Ready;
    if (claimed_.contains(target)) return Made::Missing;
    // The look that decides there is none is taken with the claim in place: a file another
    // program made between an unclaimed look and the run's commit would be written over by it
    // unseen. A file found is held instead; one removed between its look and its hold is looked
    // for again, claimed. Once the claim stands no other program makes it, so four turns end it.
    claimError_ = 0;
    std::unique_ptr<files::CommitClaim> claim;
    for (int turn = 0; turn < 4; ++turn) {
        // A target that could not be looked up may well be there: never taken for none.
        const files::PathLookup found = files::LookUpPath(target);
        if (found.Failed()) return Made::Unread;
        if (found.Missing()) {
            if (claim) {
                claimed_.emplace(target, std::move(claim));
                return Made::Missing;
            }
            // A claim that could not be put in place leaves the target unclaimed (ClaimError):
            // the caller says why, or the commit's own claim does.
            claim = std::make_unique<files::CommitClaim>();
            const files::HostPath host = files::ToHostPath(target);
            if (!host) return Made::Missing;
            if (!claim->Take({host.path}, {})) {
                claimError_ = claim->Error();
                return Made::Missing;
            }
            continue;
        }
        const int fd = files::HoldForRun(target);
        if (fd == -ENOENT) continue;
        if (fd == -EACCES) return Made::Held;
        if (fd < 0) return Made::Unread;
        held_[target] = fd;
        owned_.insert(fd);
        return Made::Ready;
    }
    return Made::Unread;
}

WorkCopies::Made WorkCopies::CopyOf(const std::string& target, std::string& work, int heldFd) {
    if (const auto at = work_.find(target); at != work_.end()) {
        work = at->second->WorkPath();
        return Made::Ready;
    }
    if (removes_.contains(target)) return Made::Missing;  // gone for the run
    if (heldFd < 0) {
        // Held from this read to the commit: another program's save meanwhile would be lost
        // under it.
        if (const Made kept = Keep(target); kept != Made::Ready) return kept;
        heldFd = held_.at(target);
    }
    std::unique_ptr<files::ReplaceFile> copy = WorkFor(target);
    switch (CopyIntoWork(heldFd, *copy)) {
    case CopyOutcome::Copied:
        break;
    case CopyOutcome::SourceUnread:
        return Made::Unread;
    case CopyOutcome::NotWritten:
        return Made::NotWritten;
    }
    work = copy->WorkPath();
    work_.emplace(target, std::move(copy));
    if (heldFd >= 0) Hold(target, heldFd);
    return Made::Ready;
}

const std::string& WorkCopies::Current(const std::string& target) const {
    const auto at = work_.find(target);
    return at == work_.end() ? target : at->second->WorkPath();
}

files::ReplaceFile& WorkCopies::Fresh(const std::string& target) {
    removes_.erase(target);
    std::unique_ptr<files::ReplaceFile>& slot = work_[target];
    slot = WorkFor(target);
    return *slot;
}

bool WorkCopies::RemoveMatching(std::string_view folder, std::string_view pattern) {
    const files::DirListing listing = files::ListDirectory(files::JoinWindowsPath(folder, pattern));
    if (listing.Failed()) return false;
    for (const files::DirEntry& entry : listing.entries) {
        if (!entry.isDirectory) Remove(files::JoinWindowsPath(folder, entry.name));
    }
    return true;
}

bool WorkCopies::Commit() {
    failed_.clear();
    lookUpFailed_ = false;
    if (Empty()) return true;
    for (auto& [target, work] : work_) {
        if (!work->Flush()) {
            failed_ = target;
            EndRun();
            return false;
        }
    }
    // One commit for every file: a process ended part way through the renames leaves a record
    // that the next touch finishes, so the files are never part old, part new.
    // Each file takes the programs' clock as its time, as the lists that show it tell it by.
    const std::uint32_t now = DosStamp(Now());
    for (auto& entry : work_) (void)files::SetFileDosDateTime(entry.second->WorkPath(), now);  // the bytes are what count
    std::vector<files::ReplaceFile*> replaces;
    for (auto& [target, work] : work_) {
        if (const auto held = held_.find(target); held != held_.end()) work->HoldsTarget(held->second);
        replaces.push_back(work.get());
    }
    const std::vector<std::string> removes(removes_.begin(), removes_.end());
    // A file the run holds (a delete's, since before its question) goes under that hold: one
    // another program saved whole meanwhile stops the commit rather than going untold.
    std::vector<std::unique_ptr<files::SaveUnderHold>> underHold;
    for (const std::string& target : removes) {
        if (const auto held = held_.find(target); held != held_.end()) {
            underHold.push_back(std::make_unique<files::SaveUnderHold>(target, held->second));
        }
    }
    const bool placed = files::CommitWorkFiles(replaces, removes, failed_, &lookUpFailed_);
    while (!underHold.empty()) underHold.pop_back();  // the innermost first
    EndRun();
    return placed;
}

void WorkCopies::EndRun() {
    work_.clear();
    removes_.clear();
    // A target claimed where none was: the file the commit made there is held as a kept one
    // (none when the run made none), and the claim goes.
    for (auto& [target, claim] : claimed_) {
        if (held_.contains(target)) continue;
        if (const int fd = files::HoldForRun(target); fd >= 0) {
            held_[target] = fd;
            owned_.insert(fd);
        }
    }
    claimed_.clear();
    for (auto at = held_.begin(); at != held_.end();) {
        const bool own = owned_.contains(at->second);
        if (own && files::HoldsFileAt(at->second, at->first)) {
            ++at;
            continue;
        }
        if (own) {
            (void)files::CloseShared(at->second);
            owned_.erase(at->second);
        }
        at = held_.erase(at);
    }
}

WorkCopies::Made WorkCopies::KeepAgain(const std::string& target) {
    if (const auto at = held_.find(target); at != held_.end() && !files::HoldsFileAt(at->second, target)) {
        if (owned_.erase(at->second) > 0) (void)files::CloseShared(at->second);
        held_.erase(at);
    }
    return Keep(target);
}

}  // namespace qv
