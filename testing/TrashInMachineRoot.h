#pragma once
// The desktop's trash pointed into a test's machine root, so that a delete into the trash never
// reaches the trash of the person running the tests, and its entries can be looked at.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "testing/MachineRoot.h"

namespace qv::test {

// Points the desktop's trash into the machine root while it lives.
class TrashInMachineRoot {
public:
    // The trash it points at (the home trash of the machine root's "home-data").
    static std::filesystem::path Folder(const MachineRoot& machine) { return machine.Root() / "home-data" / "Trash"; }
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
