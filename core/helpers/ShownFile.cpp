#include "core/helpers/ShownFile.h"

#include <cerrno>
#include <utility>

#include "core/messages/CodedMessage.h"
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
    part_ = std::move(other.part_);
    fd_ = std::exchange(other.fd_, -1);
    claim_ = std::move(other.claim_);
    other.state_ = State::None;
    return *this;
}

bool ShownFile::Note(const std::string& target, bool say) {
    Release();
    target_ = target;
    state_ = State::None;
    part_ = {};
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
    case State::Stale:
        // The part is what this one's save wrote: it decides, whatever the whole file holds.
        if (part_.Set()) break;
        ShownContent::SayChanged(target_, files::LookUpPath(target_).Missing());
        return false;
    case State::Noted: break;
    }
    claim_ = std::make_unique<files::CommitClaim>();
    if (!part_.Set()) {
        if (content_.HoldUnchanged(target_, fd_, *claim_)) return true;
        claim_.reset();
        return false;
    }
    ShownContent::Held held = content_.HoldAndCompare(target_, fd_, *claim_);
    if (held == ShownContent::Held::Same && state_ != State::Noted) {
        // What was noted is from before this one's save: the file now is never the one noted.
        held = fd_ >= 0 ? ShownContent::Held::Changed : ShownContent::Held::Removed;
    }
    if (held == ShownContent::Held::Same) return true;
    ShownPart::Compared compared = ShownPart::Compared::Gone;
    if (held == ShownContent::Held::Changed) {
        // Read again under the hold: no other program writes it before this save's commit.
        compared = part_.CompareNow();
        if (compared == ShownPart::Compared::Same) return true;
        Release();
    }
    claim_.reset();
    if (held == ShownContent::Held::Refused) return false;  // said
    ShowCodedMessage(kMsgNone, kMessageError, "%s",
                     part_.RefusedText(target_, compared, held == ShownContent::Held::Removed).c_str());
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
