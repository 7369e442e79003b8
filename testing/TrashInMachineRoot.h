#pragma once
// The desktop's trash pointed into a test's machine root, so that a delete into the trash never
// reaches the trash of the person running the tests, and its entries can be looked at.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "testing/MachineRoot.h"

namespace qv::test {

// Points the desktop's trash into the machine root while it lives.
class TrashInMachineRoot {
public:
    // The trash it points at (the home trash of the machine root's "home-data").
    static std::filesystem::path Folder(const MachineRoot& machine) { return machine.Root() / "home-data" / "Trash"; }
    // Its entries, read without the file layer: each file by its path in the trash ("files/A"),
    // each .trashinfo by its path with the place it tells (its date differs from run to run).
    static std::map<std::string, std::string> Entries(const MachineRoot& machine) {
        std::map<std::string, std::string> entries;
        const std::filesystem::path trash = Folder(machine);
        if (!std::filesystem::exists(trash)) return entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(trash)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = std::filesystem::relative(entry.path(), trash).string();
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            entries["TRASH/" + name] = name.ends_with(".trashinfo") ? bytes.substr(0, bytes.find("DeletionDate")) : bytes;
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
