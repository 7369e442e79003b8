/*
 * Remembers a file as a byte count and digest, and later tells whether the file at that path still
 * matches. Note or NoteHeld stores the state; HoldAndCompare then takes a hold and lets
 * CompareHeld read the file again through that same descriptor, so the answer is about the very
 * file being held. HoldUnchanged wraps this for callers that need only yes or no, and shows the
 * message for a change or removal.
 */
#include "core/helpers/ShownContent.h"

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/files/CommitClaim.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::size_t kReadChunk = 256 * 1024;

// The bytes `fd` holds, as their count and a digest (FNV-1a); nothing when a read failed.
std::optional<std::pair<std::uint64_t, std::uint64_t>> SizeAndDigestOf(int fd) {
    std::uint64_t size = 0;
    std::uint64_t digest = 14695981039346656037ull;
    std::vector<unsigned char> buffer(kReadChunk);
    for (;;) {
        // `size` is also the offset of the next read, so a short read only means one more round.
        const ssize_t got = files::ReadAt(fd, buffer.data(), buffer.size(), static_cast<off_t>(size));
        if (got < 0) return std::nullopt;
        // An empty file ends here with size 0 and the starting digest; it still counts as present,
        // unlike a missing one.
        if (got == 0) return std::pair{size, digest};
        for (ssize_t i = 0; i < got; ++i) digest = (digest ^ buffer[static_cast<std::size_t>(i)]) * 1099511628211ull;
        size += static_cast<std::uint64_t>(got);
    }
}

}  // namespace

std::string ShownContent::ChangedText(std::string_view target, bool removed, std::string_view notDone) {
    return "(" + std::string(target) + ")" +
           Gb(std::string(removed ? "显示后已被其它程序删除,没有" : "显示后已被其它程序改变,没有") + std::string(notDone));
}

void ShownContent::SayChanged(std::string_view target, bool removed) {
    // The text goes through "%s" because a path may hold a percent sign, which must not be read as
    // a format.
    ShowCodedMessage(kMsgNone, kMessageError, "%s", ChangedText(target, removed).c_str());
}

ShownContent::Found ShownContent::Note(const std::string& target) {
    // Cleared first, so that each early return below leaves nothing noted.
    present_ = false;
    const files::HostPath host = files::ToHostPath(target);
    if (!host && host.error != files::PathError::LookUpFailed) return Found::Missing;
    // A failed look-up becomes -EIO, so it ends as Unread below and is not mistaken for a missing
    // file.
    const int fd = host ? files::OpenShared(host.path, files::Access::Read, files::Disposition::OpenExisting,
                                            files::Share::DenyNone)
                        : -EIO;
    if (fd == -ENOENT) return Found::Missing;
    if (fd < 0) return Found::Unread;
    const bool read = NoteHeld(fd);
    (void)files::CloseShared(fd);
    return read ? Found::Present : Found::Unread;
}

bool ShownContent::NoteHeld(int fd) {
    const auto now = SizeAndDigestOf(fd);
    if (!now) return false;
    // The fields change only after a complete read, so a failed one cannot leave a new size beside
    // an old digest.
    present_ = true;
    size_ = now->first;
    digest_ = now->second;
    return true;
}

bool ShownContent::HoldUnchanged(const std::string& target, int& fd, files::CommitClaim& claim) const {
    switch (HoldAndCompare(target, fd, claim)) {
        case Held::Same: return true;
        // Changed is the one refusal that comes back with the hold still open, so it is closed
        // here.
        case Held::Changed:
            (void)files::CloseShared(fd);
            fd = -1;
            SayChanged(target, false);
            return false;
        case Held::Removed: SayChanged(target, true); return false;
        case Held::Refused: break;
    }
    return false;
}

ShownContent::Held ShownContent::HoldAndCompare(const std::string& target, int& fd, files::CommitClaim& claim) const {
    fd = -1;
    // The claim has to precede the look: otherwise another program could make the file just after
    // it was found missing. A file that was noted needs no claim, as the hold covers it.
    if (!present_ && !ClaimNew(target, claim)) return Held::Refused;
    const int held = files::HoldForRun(target);
    if (held == -ENOENT) return present_ ? Held::Removed : Held::Same;
    if (held < 0) {
        // Another program writing it is said as in use; anything else did not read.
        if (held == -EACCES) {
            ShowFileWriteFault(target);
        } else {
            ShowFileReadFault(target);
        }
        return Held::Refused;
    }
    const Compared compared = CompareHeld(held);
    if (compared == Compared::Unread) {
        (void)files::CloseShared(held);
        ShowFileReadFault(target);
        return Held::Refused;
    }
    fd = held;
    // With a valid descriptor CompareHeld cannot answer Removed, so what is not Same here is
    // Changed.
    return compared == Compared::Same ? Held::Same : Held::Changed;
}

bool ShownContent::ClaimNew(const std::string& target, files::CommitClaim& claim) {
    const files::HostPath host = files::ToHostPath(target);
    if (!host) return true;  // no file can be made there: the look that follows says why
    if (claim.Take({host.path}, {})) return true;
    ShowFileWriteFault(target);
    return false;
}

ShownContent::Compared ShownContent::CompareHeld(int fd) const {
    if (fd < 0) return present_ ? Compared::Removed : Compared::Same;
    // Read even where none was noted: a file that does not read is said so, never as changed.
    const auto now = SizeAndDigestOf(fd);
    if (!now) return Compared::Unread;
    // Only content counts: a file saved again with identical bytes is Same. With none noted, even
    // an empty file found now is Changed, because `present_` is tested first.
    return present_ && now->first == size_ && now->second == digest_ ? Compared::Same : Compared::Changed;
}

}  // namespace qv
