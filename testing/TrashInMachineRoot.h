#pragma once
// The desktop's trash pointed into a test's machine root, so that a delete into the trash never
// reaches the trash of the person running the tests, and its entries can be looked at.

#include <sys/stat.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testing/MachineRoot.h"
#include "testing/HostFileBytes.h"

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
    // The bytes of every file entry under the trash folder `trash`, by the name its entry puts
    // back (its .trashinfo's Path) and the path within it, followed by the entry's own name where
    // that is another (".2", ".3" ...: an entry made twice); and each .trashinfo of no entry.
    static std::map<std::string, std::string> EntryBytes(const std::filesystem::path& trash) {
        std::map<std::string, std::string> bytes;
        const std::filesystem::path files = trash / "files";
        if (!std::filesystem::exists(files)) return bytes;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(files)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = std::filesystem::relative(entry.path(), files).generic_string();
            const std::size_t slash = std::min(name.find('/'), name.size());
            const std::string own = name.substr(0, slash);
            std::ifstream info(trash / "info" / (own + ".trashinfo"));
            std::string put = "<no info>";
            for (std::string line; std::getline(info, line);) {
                if (line.starts_with("Path=")) put = std::filesystem::path(line.substr(5)).filename().string();
            }
            bytes[put + name.substr(slash) + (own == put ? "" : " as " + own)] = HostFileBytesOrNone(entry.path());
        }
        if (!std::filesystem::exists(trash / "info")) return bytes;
        for (const auto& info : std::filesystem::directory_iterator(trash / "info")) {
            const std::string own = info.path().stem().string();
            if (!std::filesystem::exists(files / own)) bytes["<.trashinfo of no entry> " + own] = "";
        }
        return bytes;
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
