/*
 * Keeps one hold per file from before a delete's question to its commit. Take fills three parallel
 * lists (name, path, hold), which Each, Of and RemoveWith then read by index. The object must
 * outlive the commit, since its destructor closes the holds.
 */
#include "exchange/transfer/DeleteHolds.h"

#include <cerrno>

#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/messages/PageMessages.h"
#include "exchange/transfer/TrashEntries.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"

namespace qv {

DeleteHolds::~DeleteHolds() {
    // A hold passed in as shownHold is not in own_, so it stays open for its owner to close.
    for (const int fd : own_) (void)files::CloseShared(fd);
}

bool DeleteHolds::Take(const std::vector<std::string>& names, const std::string& folder, const ShownTarget* shown,
                       int shownHold) {
    // A file that cannot be held does not end the loop, so one message names them all; holds
    // already taken stay until destruction.
    std::vector<std::string> left;
    std::string unread;
    for (const std::string& name : names) {
        const std::string path = JoinPath(name, folder);
        names_.push_back(text::UpperCase(name));
        paths_.push_back(path);
        if (shown != nullptr && shown->Is(path)) {
            each_.push_back(shownHold);
            continue;
        }
        const files::HostPath host = files::ToHostPath(path);
        // Failures become negative errno values: -ENOENT means nothing to hold and is no failure,
        // -EACCES is told as in use, the rest as a failed read.
        const int fd = host ? files::HoldForCommit(host.path) : host.error == files::PathError::LookUpFailed ? -EIO : -ENOENT;
        // Every name gets an entry, so indexes stay aligned: three names with the second absent
        // might give 5, -1, 7.
        each_.push_back(fd >= 0 ? fd : -1);
        if (fd >= 0) own_.push_back(fd);
        if (fd >= 0 || fd == -ENOENT) continue;
        left.push_back(name);
        unread += fd == -EACCES ? InUseLine(path) : FileReadFaultText(path) + "\n";
    }
    if (left.empty()) return true;
    SayNotDeleted(left, unread);
    return false;
}

bool DeleteHolds::TakeMatching(std::string_view pattern, const std::string& folder, bool& unlisted) {
    const files::DirListing listing = files::ListDirectory(JoinPath(pattern, folder));
    // Set before returning, so the caller can tell this silent false from one Take has already
    // explained.
    unlisted = listing.Failed();
    if (unlisted) return false;
    std::vector<std::string> names;
    for (const files::DirEntry& entry : listing.entries) {
        if (!entry.isDirectory) names.push_back(entry.name);
    }
    return Take(names, folder);
}

void DeleteHolds::RemoveWith(WorkCopies& work) const {
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        if (each_[i] < 0) continue;  // gone before it was held: one there now is another program's
        work.Hold(paths_[i], each_[i]);
        work.Remove(paths_[i]);
    }
}

int DeleteHolds::Of(std::string_view name) const {
    const std::string upper = text::UpperCase(name);
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == upper) return each_[i];
    }
    return -1;
}

}  // namespace qv
