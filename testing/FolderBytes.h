#pragma once
// The files of a folder (not its sub-folders) with their bytes by name: a run that must change
// all of its files or none is compared with the folder before it and after a clean run, and a
// work file or work folder it left behind shows as a name of its own.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/files/WorkNames.h"
#include "testing/MachineRoot.h"

namespace qv::test {

inline std::map<std::string, std::string> FolderBytes(const MachineRoot& machine, const std::string& winFolder) {
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(machine.Host(winFolder))) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && files::IsWorkFileName(name)) {
            found[name] = "<work folder>";
            continue;
        }
        if (!entry.is_regular_file()) continue;
        found[name] = machine.ReadFile(winFolder + name);
    }
    return found;
}

// The work files and work folders in a folder, read without the file layer (whose listings never
// show them): none is left once a run is done.
inline std::vector<std::string> WorkFilesIn(const MachineRoot& machine, const std::string& winFolder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(machine.Host(winFolder))) {
        const std::string name = entry.path().filename().string();
        if (files::IsWorkFileName(name)) found.push_back(name);
    }
    return found;
}

}  // namespace qv::test
