#pragma once
// Each test gets its own machine root: a temporary folder with drive C, named by $QV_MACHINE,
// and a fresh task context. Nothing touches the real home folder, nor the boots the machine keeps.

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace qv::test {

class MachineRoot {
public:
    MachineRoot();
    ~MachineRoot();
    MachineRoot(const MachineRoot&) = delete;
    MachineRoot& operator=(const MachineRoot&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // Host folder of drive `letter` under the root, created when missing.
    std::filesystem::path Drive(char letter) const;
    // Writes drives.ini and reloads the drive table.
    void WriteDrivesIni(std::string_view text) const;
    // Host path of a Windows path (fails the test when it does not map).
    std::filesystem::path Host(std::string_view winPath) const;
    // Writes a file at a Windows path (folders created), bytes as given.
    void WriteFile(std::string_view winPath, std::string_view bytes) const;
    std::string ReadFile(std::string_view winPath) const;

private:
    std::filesystem::path root_;
    std::string oldMachine_;
    bool hadMachine_ = false;
};

// Base for tests that need a machine root.
class MachineRootTest : public ::testing::Test {
protected:
    MachineRoot machine;
};

}  // namespace qv::test
