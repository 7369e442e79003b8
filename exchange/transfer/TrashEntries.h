#pragma once
// The desktop's trash entries of files a person deletes, made ready in work folders beside the
// files: each file's second name (a copy where the file system has none) and its .trashinfo, put
// in place by the commit that removes the files. A run ended before that commit leaves no entry
// (the work folders go at the next touch of the folder): an entry of a file still there would
// put a copy over it when restored.

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/HostPath.h"

namespace qv {

namespace files {
class FileCommit;
}

// "(A,B)不能删除" after `unread` (what did not read, a line each): a delete that could not go.
std::string NotDeletedText(const std::vector<std::string>& names, const std::string& unread = "");

class TrashEntries {
public:
    // The entries of files of `folder` (a Windows path ending in '\').
    explicit TrashEntries(std::string folder) : folder_(std::move(folder)) {}
    ~TrashEntries();  // the work folders go, with what the commit did not place
    TrashEntries(const TrashEntries&) = delete;
    TrashEntries& operator=(const TrashEntries&) = delete;

    // Makes ready the entries of `names` (files of the folder); false when a file could not be,
    // said (NotDeletedText): the names that could not go, after what did not read where a
    // look-up failed, or could not be written.
    [[nodiscard]] bool Prepare(const std::vector<std::string>& names);
    // Every entry goes in place with `commit`.
    void AddTo(files::FileCommit& commit) const;

private:
    bool PrepareOne(const std::string& path, const std::string& copyPath, std::set<std::filesystem::path>& taken,
                    std::string& fault);

    std::string folder_;
    files::HostPath workHost_;  // the files' second names
    files::HostPath infoHost_;  // their .trashinfo files, each under its file's name
    std::string infoFolder_;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> places_;  // (place in the trash, work file)
};

}  // namespace qv
