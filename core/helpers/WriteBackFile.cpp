#include "core/helpers/WriteBackFile.h"

#include <cerrno>
#include <utility>

#include "core/messages/PageMessages.h"
#include "platform/files/FileCommit.h"
#include "platform/files/SaveUnderHold.h"
#include "platform/files/ShareMode.h"

namespace qv {

WriteBackFile& WriteBackFile::operator=(WriteBackFile&& other) noexcept {
    if (this != &other) {
        LetGo();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        noted_ = other.noted_;
        content_ = other.content_;
    }
    return *this;
}

void WriteBackFile::LetGo() {
    if (fd_ >= 0) (void)files::CloseShared(fd_);
    fd_ = -1;
}

WriteBackFile::Taken WriteBackFile::Take(const std::string& path) {
    LetGo();
    path_ = path;
    noted_ = false;
    // A file that could not be looked up may well be there: never taken for none.
    const files::PathLookup found = files::LookUpPath(path);
    if (found.Missing()) return Taken::Missing;
    if (found.Failed()) return Taken::Unread;
    const int fd = files::HoldForRun(path);
    if (fd == -ENOENT) return Taken::Missing;
    if (fd == -EACCES) return Taken::InUse;
    if (fd < 0) return Taken::Unread;
    fd_ = fd;
    return Taken::Held;
}

WriteBackFile::Taken WriteBackFile::Note(const std::string& path) {
    LetGo();
    path_ = path;
    noted_ = true;
    switch (content_.Note(path)) {
    case ShownContent::Found::Missing: return Taken::Missing;
    case ShownContent::Found::Present: return Taken::Held;
    case ShownContent::Found::Unread: break;
    }
    return Taken::Unread;
}

bool WriteBackFile::Said(Taken taken, const std::string& path, bool atSave) {
    switch (taken) {
    case Taken::Held:
    case Taken::Missing:
        return true;
    case Taken::InUse:
        if (atSave) {
            ShowFileWriteFault(path);  // said in use: RefusedAsHeld names it
        } else {
            ShowFileInUseAtOpen(path);
        }
        return false;
    case Taken::Unread:
        break;
    }
    ShowFileReadFault(path);
    return false;
}

bool WriteBackFile::HeldAt(const files::PathLookup& found) const {
    if (fd_ < 0 || !found.Found()) return false;
    // The hold keeps its file's inode from being given to another.
    const files::FileId held = files::IdOfOpen(fd_);
    return held.Known() && held.dev == found.stamp.device && held.ino == found.stamp.inode;
}

bool WriteBackFile::StillShownOrSay(files::CommitClaim& claim) {
    // A noted file is held from now until the save is in place: what is checked is what is
    // written over.
    if (noted_) return content_.HoldUnchanged(path_, fd_, claim);
    if (fd_ < 0 && !ShownContent::ClaimNew(path_, claim)) return false;
    const files::PathLookup found = files::LookUpPath(path_);
    if (found.Failed()) {
        ShowFileReadFault(path_);
        return false;
    }
    if (fd_ < 0 ? found.Missing() : HeldAt(found)) return true;
    ShownContent::SayChanged(path_, found.Missing());
    return false;
}

WriteBackFile::Saved WriteBackFile::Save(const std::function<bool()>& write) {
    if (path_.empty()) return write() ? Saved::Yes : Saved::Failed;  // nothing was shown
    // Held until this save's file is held (Note or Take below): one made where none was.
    files::CommitClaim claim;
    if (!StillShownOrSay(claim)) {
        if (noted_) LetGo();
        return Saved::Refused;
    }
    bool written = false;
    {
        const files::SaveUnderHold under(path_, fd_);
        written = write();
    }
    if (noted_) {
        // What stands there now, noted while still held, is what the next save checks against.
        if (written) {
            const int fd = std::exchange(fd_, -1);
            (void)Note(path_);
            if (fd >= 0) (void)files::CloseShared(fd);
        }
        LetGo();
    } else if (const files::PathLookup found = files::LookUpPath(path_); !found.Failed() && !HeldAt(found)) {
        // The commit carried the hold over to the file saved; one made where none was, or a
        // save that went another way, is held anew.
        (void)Take(path_);
    }
    return written ? Saved::Yes : Saved::Failed;
}

}  // namespace qv
