#include "core/helpers/ShownFile.h"

#include <cerrno>
#include <utility>

#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/SaveUnderHold.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"

namespace qv {

ShownFile& ShownFile::operator=(ShownFile&& other) noexcept {
    if (this != &other) {
        LetGo();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void ShownFile::LetGo() {
    if (fd_ >= 0) (void)files::CloseShared(fd_);
    fd_ = -1;
}

ShownFile::Taken ShownFile::Take(const std::string& path) {
    LetGo();
    path_ = path;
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

bool ShownFile::TakeOrSay(const std::string& path) {
    switch (Take(path)) {
    case Taken::Held:
    case Taken::Missing:
        return true;
    case Taken::InUse:
        ShowFileWriteFault(path);  // said in use: RefusedAsHeld names it
        return false;
    case Taken::Unread:
        break;
    }
    ShowFileReadFault(path);
    return false;
}

bool ShownFile::HeldAt(const files::PathLookup& found) const {
    if (fd_ < 0 || !found.Found()) return false;
    // The hold keeps its file's inode from being given to another.
    const files::FileId held = files::IdOfOpen(fd_);
    return held.Known() && held.dev == found.stamp.device && held.ino == found.stamp.inode;
}

bool ShownFile::StillShownOrSay() const {
    const files::PathLookup found = files::LookUpPath(path_);
    if (found.Failed()) {
        ShowFileReadFault(path_);
        return false;
    }
    if (fd_ < 0 ? found.Missing() : HeldAt(found)) return true;
    const char* what = found.Missing() ? "(%s)显示后已被其它程序删除,没有存盘" : "(%s)显示后已被其它程序改变,没有存盘";
    ShowCodedMessage(kMsgNone, kMessageError, Gb(what).c_str(), path_.c_str());
    return false;
}

ShownFile::Saved ShownFile::Save(const std::function<bool()>& write) {
    if (!StillShownOrSay()) return Saved::Refused;
    bool written = false;
    {
        const files::SaveUnderHold under(path_, fd_);
        written = write();
    }
    // The commit carried the hold over to the file saved; one made where none was, or a save
    // that went another way, is held anew.
    if (const files::PathLookup found = files::LookUpPath(path_); !found.Failed() && !HeldAt(found)) (void)Take(path_);
    return written ? Saved::Yes : Saved::Failed;
}

}  // namespace qv
