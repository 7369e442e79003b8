#pragma once
// The desktop's trash entries of files a person deletes. Before the commit that removes the
// files, each gets a second name (a copy where the file system has none) in a work folder beside
// them; once that commit went through, each second name becomes the file's entry in the trash.
// So an entry is made only of a file that is gone: one of a file still there would put a copy
// over it when restored. The second names are written down first (TrashNote): a run ended
// between the two leaves them for the recovery to put in the trash once the delete went through.
// A commit names only paths of the machine's drives, so the trash, outside them, cannot be one of
// its targets.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/HostPath.h"
#include "platform/files/TrashNote.h"

namespace qv {

// "(A,B)不能删除" after `unread` (what did not read, a line each): a delete that could not go.
void SayNotDeleted(const std::vector<std::string>& names, const std::string& unread = "");
// The line before it for a file another program holds: "<path>正被其它程序使用" (InUseText: with
// the machine whose claim refuses it, where one does).
std::string InUseLine(const std::string& winPath);

class TrashEntries {
public:
    // The entries of files of `folder` (a Windows path ending in '\').
    explicit TrashEntries(std::string folder) : folder_(std::move(folder)) {}
    ~TrashEntries();  // the work folder goes, with every second name not in the trash
    TrashEntries(const TrashEntries&) = delete;
    TrashEntries& operator=(const TrashEntries&) = delete;

    // Makes the second names of `names` (files of the folder), each file held first and until
    // this goes, so that no other program saves into it before the delete's commit; false when
    // one could not be made, said (SayNotDeleted): the names that could not go, after what did
    // not read or another program holds. `held`, when given, is the caller's hold of each name
    // (-1: the file was not there), taken before and kept until after the commit: no other is taken.
    [[nodiscard]] bool Prepare(const std::vector<std::string>& names, const std::vector<int>* held = nullptr);
    // The files are gone: each second name goes into the trash as its file's entry. False when
    // one could not, said ("(A)不能放入回收站" after what did not read): the delete stands, as
    // its commit went through (and the run may have given the name to another file).
    bool PutInTrash();

private:
    struct Kept {
        std::string name;
        std::filesystem::path second;  // its second name in the work folder
    };
    std::string folder_;
    files::HostPath workHost_;
    std::vector<Kept> kept_;
    std::vector<int> holds_;  // each file's hold, from before its second name to the end
    files::TrashNote note_;  // goes after the work folder
};

}  // namespace qv
