#include "core/helpers/ShownFile.h"

#include <cerrno>
#include <utility>

#include "core/messages/PageMessages.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/ShareMode.h"

namespace qv {

ShownFile& ShownFile::operator=(ShownFile&& other) noexcept {
    if (this == &other) return *this;
    Release();
    target_ = std::move(other.target_);
    state_ = other.state_;
    content_ = other.content_;
    fd_ = std::exchange(other.fd_, -1);
    claim_ = std::move(other.claim_);
    other.state_ = State::None;
    return *this;
}

bool ShownFile::Note(const std::string& target, bool say) {
    Release();
    target_ = target;
    state_ = State::None;
    if (content_.Note(target) == ShownContent::Found::Unread) {
        if (say) ShowFileReadFault(target);
        return false;
    }
    state_ = State::Noted;
    return true;
}

bool ShownFile::HoldUnchanged() {
    if (state_ == State::Kept && fd_ >= 0 && files::HoldsFileAt(fd_, target_)) return true;
    Release();
    switch (state_) {
    case State::None: return true;
    case State::Unread: ShowFileReadFault(target_); return false;
    case State::Kept:  // its hold no longer stands on the file at its name
    case State::Stale: ShownContent::SayChanged(target_, files::LookUpPath(target_).Missing()); return false;
    case State::Noted: break;
    }
    claim_ = std::make_unique<files::CommitClaim>();
    if (content_.HoldUnchanged(target_, fd_, *claim_)) return true;
    claim_.reset();
    return false;
}

void ShownFile::Saved() {
    if (state_ == State::None) return;
    // A commit that carried the hold over left it on the file saved; otherwise it is taken now.
    if (fd_ >= 0 && !files::HoldsFileAt(fd_, target_)) {
        (void)files::CloseShared(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) fd_ = files::HoldForRun(target_);
    claim_.reset();  // the file made is held from here on (or the save removed it)
    if (fd_ < 0) {
        // None (the save removed it), or another program has it open already: what it holds is
        // not what this save wrote. One that did not look up is said at the next save.
        if (fd_ == -ENOENT) content_.NoteMissing();
        state_ = fd_ == -ENOENT ? State::Noted : fd_ == -EACCES ? State::Stale : State::Unread;
        fd_ = -1;
        return;
    }
    if (!content_.NoteHeld(fd_)) {
        state_ = State::Kept;  // held on: no other program writes it before the next save
        return;
    }
    Release();
    state_ = State::Noted;
}

void ShownFile::SavedAs(const std::string& target) {
    Release();
    target_ = target;
    content_.NoteMissing();
    state_ = State::Noted;
    Saved();
}

void ShownFile::Release() {
    if (fd_ >= 0) (void)files::CloseShared(fd_);
    fd_ = -1;
    claim_.reset();
}

}  // namespace qv
