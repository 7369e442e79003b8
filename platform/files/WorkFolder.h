#pragma once
// A folder for files on their way into a folder (a load's copies, a package's members), made
// inside it under a fresh work name: never listed, never a name a task file can have, and
// removed with what is left in it by the next process that touches its folder, should this one
// end before it is done. Nothing in it is the only copy of anything.

#include <filesystem>
#include <string>
#include <string_view>

namespace qv::files {

class WorkFolder {
public:
    // Makes the work folder inside `winFolder` (ending in '\'), which is made too when missing,
    // under a fresh work name, or under `name` (a work name drawn for that folder, written down
    // before the folder is made: RandomWorkName).
    explicit WorkFolder(std::string_view winFolder, std::string_view name = {});
    ~WorkFolder();  // removes the work folder with everything in it
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Its Windows path, ending in '\'.
    const std::string& Path() const { return path_; }
    // False when it could not be made (the writes into it then fail, and are said).
    bool Made() const { return made_; }
    // Not made because a look-up on its way failed (a read that failed, to be said so).
    bool LookUpFailed() const { return lookUpFailed_; }
    // It went in place of a folder of its own name (FolderChanges): nothing is left to remove.
    void Placed() { placed_ = true; }

private:
    std::string path_;
    std::filesystem::path host_;
    bool made_ = false;
    bool placed_ = false;
    bool lookUpFailed_ = false;
};

}  // namespace qv::files
