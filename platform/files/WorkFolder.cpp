#include "platform/files/WorkFolder.h"

#include "platform/files/CommitRecovery.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/WorkNames.h"

namespace qv::files {

WorkFolder::WorkFolder(std::string_view winFolder, std::string_view given) {
    std::string folder(winFolder);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    const HostPath parent = ToHostPath(folder);
    const std::string name = given.empty() ? RandomWorkName(parent ? parent.path : std::filesystem::path()) : std::string(given);
    path_ = folder + name + "\\";
    if (!parent) {
        lookUpFailed_ = parent.error == PathError::LookUpFailed;
        return;
    }
    // Live before it exists: a first look at its folder by this process must not take it for
    // one left behind.
    host_ = parent.path / name;
    NoteLiveWork(host_);
    made_ = MakeFolder(path_, lookUpFailed_);
}

WorkFolder::~WorkFolder() {
    if (host_.empty()) return;
    if (!placed_) (void)RemoveTree(host_);  // what cannot go now goes at the next touch of its folder
    DropLiveWork(host_);
}

}  // namespace qv::files
