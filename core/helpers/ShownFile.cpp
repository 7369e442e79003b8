#include "core/helpers/ShownFile.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;

// The bytes `fd` holds, as their count and a digest (FNV-1a); nothing when a read failed.
template <class Content>
std::optional<Content> ContentOf(int fd) {
    Content content{0, 14695981039346656037ull};
    std::vector<unsigned char> buffer(kReadChunk);
    for (;;) {
        const ssize_t got = files::ReadAt(fd, buffer.data(), buffer.size(), static_cast<off_t>(content.size));
        if (got < 0) return std::nullopt;
        if (got == 0) return content;
        for (ssize_t i = 0; i < got; ++i) content.digest = (content.digest ^ buffer[static_cast<std::size_t>(i)]) * 1099511628211ull;
        content.size += static_cast<std::uint64_t>(got);
    }
}

void SayChanged(const std::string& target, bool removed) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", ShownFile::ChangedText(target, removed).c_str());
}

}  // namespace

ShownFile& ShownFile::operator=(ShownFile&& other) noexcept {
    if (this == &other) return *this;
    Release();
    target_ = std::move(other.target_);
    state_ = other.state_;
    content_ = other.content_;
    fd_ = std::exchange(other.fd_, -1);
    other.state_ = State::None;
    return *this;
}

std::string ShownFile::ChangedText(std::string_view target, bool removed) {
    return "(" + std::string(target) + ")" + Gb(removed ? "显示后已被其它程序删除,没有存盘" : "显示后已被其它程序改变,没有存盘");
}

bool ShownFile::Note(const std::string& target, bool say) {
    Release();
    target_ = target;
    state_ = State::None;
    const files::HostPath host = files::ToHostPath(target);
    if (!host && host.error != files::PathError::LookUpFailed) {
        state_ = State::Missing;
        return true;
    }
    const int fd = host ? files::OpenShared(host.path, files::Access::Read, files::Disposition::OpenExisting,
                                            files::Share::DenyNone)
                        : -EIO;
    if (fd == -ENOENT) {
        state_ = State::Missing;
        return true;
    }
    const std::optional<Content> content = fd >= 0 ? ContentOf<Content>(fd) : std::nullopt;
    if (fd >= 0) (void)files::CloseShared(fd);
    if (!content) {
        if (say) ShowFileReadFault(target);
        return false;
    }
    content_ = *content;
    state_ = State::Present;
    return true;
}

bool ShownFile::HoldUnchanged() {
    if (state_ == State::Kept && fd_ >= 0 && files::HoldsFileAt(fd_, target_)) return true;
    Release();
    switch (state_) {
    case State::None: return true;
    case State::Unread: ShowFileReadFault(target_); return false;
    case State::Kept:  // its hold no longer stands on the file at its name
    case State::Stale: SayChanged(target_, files::LookUpPath(target_).Missing()); return false;
    case State::Missing:
    case State::Present: break;
    }
    const int fd = files::HoldForRun(target_);
    if (fd == -ENOENT) {
        if (state_ == State::Missing) return true;
        SayChanged(target_, true);
        return false;
    }
    if (fd < 0) {
        // Another program writing it is said as in use; anything else did not read.
        if (fd == -EACCES) {
            ShowFileWriteFault(target_);
        } else {
            ShowFileReadFault(target_);
        }
        return false;
    }
    if (state_ == State::Missing) {
        (void)files::CloseShared(fd);
        SayChanged(target_, false);
        return false;
    }
    const std::optional<Content> now = ContentOf<Content>(fd);
    if (!now || *now != content_) {
        (void)files::CloseShared(fd);
        if (now) {
            SayChanged(target_, false);
        } else {
            ShowFileReadFault(target_);
        }
        return false;
    }
    fd_ = fd;
    return true;
}

void ShownFile::Saved() {
    if (state_ == State::None) return;
    // A commit that carried the hold over left it on the file saved; otherwise it is taken now.
    if (fd_ >= 0 && !files::HoldsFileAt(fd_, target_)) Release();
    if (fd_ < 0) fd_ = files::HoldForRun(target_);
    if (fd_ < 0) {
        // None (the save removed it), or another program has it open already: what it holds is
        // not what this save wrote. One that did not look up is said at the next save.
        state_ = fd_ == -ENOENT ? State::Missing : fd_ == -EACCES ? State::Stale : State::Unread;
        fd_ = -1;
        return;
    }
    const std::optional<Content> now = ContentOf<Content>(fd_);
    if (!now) {
        state_ = State::Kept;  // held on: no other program writes it before the next save
        return;
    }
    Release();
    content_ = *now;
    state_ = State::Present;
}

void ShownFile::SavedAs(const std::string& target) {
    Release();
    target_ = target;
    state_ = State::Missing;
    Saved();
}

void ShownFile::Release() {
    if (fd_ >= 0) (void)files::CloseShared(fd_);
    fd_ = -1;
}

}  // namespace qv
