#pragma once
// The files of a folder (not its sub-folders) with their bytes by name: a run that must change
// all of its files or none is compared with the folder before it and after a clean run, and a
// work file it left behind shows as a name of its own.

#include <filesystem>
#include <map>
#include <string>

#include "testing/MachineRoot.h"

namespace qv::test {

inline std::map<std::string, std::string> FolderBytes(const MachineRoot& machine, const std::string& winFolder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(machine.Host(winFolder))) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        files[name] = machine.ReadFile(winFolder + name);
    }
    return files;
}

}  // namespace qv::test
