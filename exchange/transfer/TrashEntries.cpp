#include "exchange/transfer/TrashEntries.h"

#include <cerrno>

#include "core/helpers/FileCopy.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/taskops/DesktopTrash.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/ShareMode.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// "(A,B)" after `unread` (what did not read, a line each), then `what` went wrong.
void SayNamed(const std::vector<std::string>& names, const std::string& unread, const char* what) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
    ShowCodedMessage(kMsgNone, kMessageError, "%s", (unread + "(" + joined + ")" + Gb(what)).c_str());
}

}  // namespace

void SayNotDeleted(const std::vector<std::string>& names, const std::string& unread) {
    SayNamed(names, unread, "不能删除");
}

TrashEntries::~TrashEntries() {
    if (workHost_) (void)files::RemoveTree(workHost_.path);  // empty once in the trash; a work folder either way
    for (const int fd : holds_) (void)files::CloseShared(fd);
}

std::string InUseLine(const std::string& winPath) { return InUseText(winPath, winPath) + "\n"; }

bool TrashEntries::Prepare(const std::vector<std::string>& names, const std::vector<int>* held) {
    const std::string work = folder_ + files::RandomWorkName() + "\\";
    bool lookUpFailed = false;
    if (!files::MakeFolder(work, lookUpFailed)) {
        // A look-up in the folder that failed is its read that failed.
        SayNotDeleted(names, lookUpFailed ? FileReadFaultText(folder_) + "\n" : std::string());
        return false;
    }
    workHost_ = files::ToHostPath(work);
    std::vector<std::string> left;
    std::string unread;
    files::TrashNote::Entries entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string path = JoinPath(name, folder_);
        const files::HostPath source = files::ToHostPath(path);
        const files::HostPath copy = files::ToHostPath(work + name);
        // A look-up of the file or of its copy's place that failed, or a copy whose source did
        // not read, is a read that failed: said naming the file, never as a plain refusal.
        bool unreadHere = source.error == files::PathError::LookUpFailed || copy.error == files::PathError::LookUpFailed;
        bool made = false;
        // Held before its second name is made, until the delete ends: a save of another program
        // meanwhile (in place, or a file saved whole under the name) would be removed with it
        // and reach neither the folder nor the trash. One another program holds is said in use.
        // A hold, not a read: the file's content is never looked at.
        // The caller's hold, where it took one, serves.
        const int callers = held != nullptr && (*held)[i] >= 0 ? (*held)[i] : -ENOENT;
        const int hold = !(source && copy) ? -ENOENT : held != nullptr ? callers : files::HoldForCommit(source.path);
        if (hold >= 0 && held == nullptr) holds_.push_back(hold);
        if (hold == -EACCES || (hold < 0 && hold != -ENOENT)) {
            left.push_back(name);
            unread += hold == -EACCES ? InUseLine(path) : FileReadFaultText(path) + "\n";
            continue;
        }
        if (source && copy) {
            made = files::LinkFile(source.path, copy.path) == 0;
            if (!made) {
                const CopyOutcome copied = CopyFileWhole(path, work + name);
                made = copied == CopyOutcome::Copied;
                unreadHere = copied == CopyOutcome::SourceUnread;
            }
        }
        if (made) {
            kept_.push_back({name, copy.path});
            entries.emplace_back(copy.path, source.path);
            continue;
        }
        left.push_back(name);
        if (unreadHere) unread += FileReadFaultText(path) + "\n";
    }
    if (!left.empty()) {
        SayNotDeleted(left, unread);
        return false;
    }
    if (note_.Write(entries)) return true;
    SayNotDeleted(names);
    return false;
}

bool TrashEntries::PutInTrash() {
    std::vector<std::string> left;
    std::string unread;
    for (const Kept& k : kept_) {
        const files::TrashMove moved = files::MoveToTrashAs(k.second, JoinPath(k.name, folder_));
        if (moved) continue;
        left.push_back(k.name);
        if (const std::string text = files::TrashFaultText(moved); !text.empty()) unread += text + "\n";
    }
    kept_.clear();
    if (left.empty()) return true;
    SayNamed(left, unread, "不能放入回收站");
    return false;
}

}  // namespace qv
