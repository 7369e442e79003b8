#pragma once
// The desktop's trash pointed into a test's machine root, so that a delete into the trash never
// reaches the trash of the person running the tests, and its entries can be looked at.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testing/MachineRoot.h"

namespace qv::test {

// Points the desktop's trash into the machine root while it lives.
class TrashInMachineRoot {
public:
    // The trash it points at (the home trash of the machine root's "home-data").
    static std::filesystem::path Folder(const MachineRoot& machine) { return machine.Root() / "home-data" / "Trash"; }
    // Its entries that are a second name of a file in `folder` (read without the file layer):
    // none may be, since the file is still there and restoring the entry would put a copy over it.
    static std::vector<std::string> EntriesOfFilesIn(const MachineRoot& machine, const std::filesystem::path& folder) {
        std::vector<std::string> entries;
        const std::filesystem::path files = Folder(machine) / "files";
        if (!std::filesystem::exists(files) || !std::filesystem::exists(folder)) return entries;
        std::set<std::pair<dev_t, ino_t>> there;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            struct stat st {};
            if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) there.emplace(st.st_dev, st.st_ino);
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(files)) {
            struct stat st {};
            if (::lstat(entry.path().c_str(), &st) == 0 && there.contains({st.st_dev, st.st_ino})) {
                entries.push_back(std::filesystem::relative(entry.path(), files).string());
            }
        }
        return entries;
    }
    explicit TrashInMachineRoot(const MachineRoot& machine) {
        if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
        ::setenv("XDG_DATA_HOME", (machine.Root() / "home-data").c_str(), 1);
    }
    ~TrashInMachineRoot() {
        if (old_) {
            ::setenv("XDG_DATA_HOME", old_->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }
    TrashInMachineRoot(const TrashInMachineRoot&) = delete;
    TrashInMachineRoot& operator=(const TrashInMachineRoot&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace qv::test
