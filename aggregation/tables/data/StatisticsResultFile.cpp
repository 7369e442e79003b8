/*
 * Makes and recognises the names of accumulated results, and lists those present in a data folder.
 * List accepts just the names that IsResultName matches, so the pattern there and the format in
 * ResultName and Name must change together.
 */
#include "aggregation/tables/data/StatisticsResultFile.h"

#include <algorithm>
#include <strings.h>

#include "core/text/FormatText.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"

namespace qv {

// Two digits is a minimum width: period 100 would give three, which IsResultName refuses.
std::string StatisticsResultFile::ResultName(int first, int last) { return FormatText("%02d-%02d", first, last); }

std::string StatisticsResultFile::Name(int first, int last, char letter) {
    return FormatText("%02d-%02d.HZ%c", first, last, letter);
}

bool StatisticsResultFile::IsResultName(std::string_view name) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The size test comes first and guards the indexing. The order of the periods is not tested,
    // so 03-01 passes.
    return name.size() == 5 && digit(name[0]) && digit(name[1]) && name[2] == '-' && digit(name[3]) && digit(name[4]);
}

std::optional<std::vector<std::string>> StatisticsResultFile::List(std::string_view dataFolder) {
    const files::DirListing listing = files::ListDirectory(files::JoinWindowsPath(dataFolder, "*.HZA"));
    if (listing.Failed()) return std::nullopt;
    std::vector<std::string> names;
    for (const files::DirEntry& entry : listing.entries) {
        const std::size_t dot = entry.name.rfind('.');
        if (entry.isDirectory || dot == std::string::npos || !files::IsSafeOutsideName(entry.name)) continue;
        // Only names the accumulation writes: any other file would name results of other tables
        // that do not exist.
        std::string name = entry.name.substr(0, dot);
        if (IsResultName(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; });
    // Cutting after the sort keeps the first names in order, not whichever the folder happened to
    // list first.
    if (names.size() > static_cast<std::size_t>(kMostListed)) names.resize(kMostListed);
    return names;
}

}  // namespace qv
