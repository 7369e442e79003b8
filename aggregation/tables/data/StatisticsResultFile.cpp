#include "aggregation/tables/data/StatisticsResultFile.h"

#include <algorithm>
#include <strings.h>

#include "core/text/FormatText.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/HostPath.h"

namespace qv {

std::string StatisticsResultFile::ResultName(int first, int last) { return FormatText("%02d-%02d", first, last); }

std::string StatisticsResultFile::Name(int first, int last, char letter) {
    return FormatText("%02d-%02d.HZ%c", first, last, letter);
}

std::vector<std::string> StatisticsResultFile::List(std::string_view dataFolder) {
    std::vector<std::string> names;
    for (const files::DirEntry& entry : files::SearchDirectory(files::JoinWindowsPath(dataFolder, "*.HZA"))) {
        const std::size_t dot = entry.name.rfind('.');
        if (entry.isDirectory || dot == 0 || dot == std::string::npos) continue;
        names.push_back(entry.name.substr(0, dot));
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; });
    if (names.size() > static_cast<std::size_t>(kMostListed)) names.resize(kMostListed);
    return names;
}

}  // namespace qv
