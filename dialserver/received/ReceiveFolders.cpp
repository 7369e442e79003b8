/*
 * Keeps the non-empty paths of the in/out list and gives the caller at least one entry.
 */
#include "dialserver/received/ReceiveFolders.h"

#include "core/inout/InOutPaths.h"

namespace qv::dialserver {

std::vector<std::string> ReceiveFolders(std::string_view tempFolder, std::string& fault) {
    std::vector<std::string> folders;
    const InOutPathsRead read = ReadInOutPathsSayingWhy();
    fault = read.Fault;
    if (const auto& paths = read.Paths) {
        for (const std::string& path : *paths) {
            if (!path.empty()) folders.push_back(path);
        }
    }
    // A list of nothing but empty paths ends here too.
    if (folders.empty()) folders.emplace_back(tempFolder);
    return folders;
}

}  // namespace qv::dialserver
