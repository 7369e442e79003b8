#pragma once
// The files a run rewrites, each written into a work file beside it and all put in place
// together when the run is whole: a run that stops part way (a read that failed, a write that
// did not go through) leaves every file as it was, so running it again starts from the same
// figures. A work file's name ends in its target's extension (or its name, when it has none), so
// a message naming the target names the work copy a failed read fell on.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "core/helpers/FileCopy.h"
#include "platform/files/CommitClaim.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

class WorkCopies {
public:
    enum class Made {
        Ready,       // the work file holds the target's bytes as they were
        Missing,     // there is no target: nothing made
        Unread,      // the target is there (or could not be looked up) but did not read
        NotWritten,  // the work file could not be written
        Held,        // another program holds the target for writing: nothing made, nothing held
                     // (files::RefusedAsHeld names it)
    };

    WorkCopies() = default;
    ~WorkCopies();  // lets go of the holds the run took itself
    WorkCopies(const WorkCopies&) = delete;
    WorkCopies& operator=(const WorkCopies&) = delete;

    // The work copy of `target` (a Windows path), made the first time a run asks for it: later
    // asks give the same work file, with what the run wrote into it since. The target is held
    // from this read until the commit ends (files::HoldForRun), so that no other program saves
    // into it meanwhile: one that holds it for writing now refuses the copy (Held); one not there
    // is claimed as Keep claims it (Missing). `heldFd`,
    // when given, is the target as the caller holds it open itself until the commit, with share
    // marks that keep other programs from writing it meanwhile: the copy is read through it, and
    // the commit takes it as the run's hold (Hold).
    [[nodiscard]] Made CopyOf(const std::string& target, std::string& work, int heldFd = -1);
    // The run reads `target` itself (no work copy) and writes it whole later (Fresh) or removes
    // it: held from now until the commit ends, as CopyOf holds it. Ready when held, Missing when
    // there is no target (claimed, files::CommitClaim, before the look that found none: no other
    // program makes it until the run's commit ends, and the file the commit made is held after
    // as a kept one), Unread when its look-up or hold failed, Held when another program holds it
    // for writing.
    [[nodiscard]] Made Keep(const std::string& target);
    // Whether the run claims `target`, seen missing by Keep or CopyOf (false where its claim
    // could not be put in place: ClaimError tells why, or where it has no host path).
    bool Claims(const std::string& target) const { return claimed_.contains(target); }
    // The errno of the claim the last Keep or CopyOf could not put in place; 0 when none.
    int ClaimError() const { return claimError_; }
    // Keep for a form that saves again: a hold a commit carried over to the new file goes on; one
    // whose file went (removed, or replaced another way) is taken anew.
    [[nodiscard]] Made KeepAgain(const std::string& target);
    // The descriptor of the run's hold of `target` (CopyOf, Keep or Hold), -1 when none: the run
    // reads the target through it (the marks of its hold refuse other opens that deny writing).
    int HoldOf(const std::string& target) const {
        const auto at = held_.find(target);
        return at == held_.end() ? -1 : at->second;
    }
    // Where the run reads `target` now: its work file when it has one, else the target itself.
    const std::string& Current(const std::string& target) const;
    // A work file for `target` that the caller writes whole (any earlier one of the run is
    // dropped).
    files::ReplaceFile& Fresh(const std::string& target);

    // The run holds `target` open through `fd` with share marks that keep other writers out,
    // from its first read to its commit: the commit takes none of its own for it. The caller
    // closes `fd` after Commit (or when the run ends without one).
    void Hold(const std::string& target, int fd) { held_[target] = fd; }

    // `target` is removed with the others when the run commits (a work file of it dropped),
    // under the run's hold of it where it has one (CopyOf, Keep or Hold).
    void Remove(const std::string& target) {
        work_.erase(target);
        removes_.insert(target);
    }
    // Every file of `folder` matching `pattern` removed with the run; false when the
    // folder did not list (nothing added).
    [[nodiscard]] bool RemoveMatching(std::string_view folder, std::string_view pattern);
    // Whether the run removes `target`.
    bool Removes(const std::string& target) const { return removes_.contains(target); }

    // Flushes every work file, then puts each in place of its target and removes the targets
    // to remove, as one commit. False when a flush, a rename or a removal failed: every old
    // file is as it was, the work files dropped. The holds taken here go on (a commit makes each
    // the hold of its new file), but for those of files removed; those handed over are the
    // caller's again.
    [[nodiscard]] bool Commit();
    // The target whose work file did not flush or go in place at the last Commit that failed
    // (the file a message names); empty after one that went through.
    const std::string& FailedTarget() const { return failed_; }
    // Whether that commit stopped at a look-up of FailedTarget that failed: it may be there (a
    // read that failed, not a write).
    bool LookUpFailed() const { return lookUpFailed_; }
    // Takes over `other`'s work files (made by a part of the run before it had this one), to be
    // put in place with these; one of a target already here gives way to `other`'s.
    void Take(WorkCopies& other) {
        for (auto& [target, work] : other.work_) {
            removes_.erase(target);
            work_[target] = std::move(work);
        }
        for (const std::string& target : other.removes_) Remove(target);
        held_.insert(other.held_.begin(), other.held_.end());
        owned_.insert(other.owned_.begin(), other.owned_.end());
        for (auto& [target, claim] : other.claimed_) claimed_.emplace(target, std::move(claim));
        other.claimed_.clear();
        other.work_.clear();
        other.removes_.clear();
        other.held_.clear();
        other.owned_.clear();
    }
    // Drops every work file and removal: the targets stay as they are. The holds the run took
    // itself go; the caller closes those it handed over (Hold) after the run.
    void Discard();
    bool Empty() const { return work_.empty() && removes_.empty(); }

private:
    void EndRun();
    std::map<std::string, std::unique_ptr<files::ReplaceFile>> work_;  // by target
    std::set<std::string> removes_;
    std::map<std::string, int> held_;  // targets the run holds open itself
    std::set<int> owned_;              // holds taken here (not handed over): closed at the end
    std::map<std::string, std::unique_ptr<files::CommitClaim>> claimed_;  // targets kept where none was
    std::string failed_;
    bool lookUpFailed_ = false;
    int claimError_ = 0;
};

}  // namespace qv
