#include "core/picklists/ReceivedFileList.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/messages/PageMessages.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileCommit.h"
#include "platform/text/Gb2312.h"

namespace qv::dialserver {

std::optional<std::vector<ReceivedFile>> ListReceivedFiles(std::string_view folder, std::size_t maximum) {
    std::vector<ReceivedFile> list;
    if (folder.empty() || folder.size() > kMaxListFolder) return list;
    const files::DirListing listing = files::ListDirectory(std::string(folder) + "*.*");
    if (listing.Failed()) {
        // A folder that did not list is no empty one.
        ShowFileReadFault(folder.substr(0, folder.size() - (folder.back() == '\\' ? 1 : 0)));
        return std::nullopt;
    }
    for (const files::DirEntry& entry : listing.entries) {
        if (list.size() >= maximum) break;
        if (entry.isDirectory || entry.name.empty() || entry.name.front() == '.') continue;
        ReceivedFile file;
        file.diskName = entry.name;
        file.shownName = text::UpperCase(entry.name);
        file.size = static_cast<std::int32_t>(
            std::min<std::uint64_t>(entry.size, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())));
        file.dosTime = static_cast<std::uint16_t>(entry.dosDateTime & 0xFFFF);
        file.dosDate = static_cast<std::uint16_t>(entry.dosDateTime >> 16);
        list.push_back(std::move(file));
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const ReceivedFile& a, const ReceivedFile& b) { return a.shownName < b.shownName; });
    return list;
}

std::string SizeText(std::int32_t size) {
    char text[16];
    std::snprintf(text, sizeof text, "%9ld", static_cast<long>(size));
    return text;
}

std::string DateText(std::uint16_t dosDate) {
    const int day = dosDate & 0x1F;
    const int month = (dosDate >> 5) & 0x0F;
    const int year = 1980 + (dosDate >> 9);
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", month, day, year % 100);
    return text;
}

std::string TimeText(std::uint16_t dosTime) {
    const int minutes = (dosTime >> 5) & 0x3F;
    const int hours = dosTime >> 11;
    char text[16];
    std::snprintf(text, sizeof text, "%2d:%02d", hours, minutes);
    return text;
}

std::string DeleteReceivedFiles(std::string_view folder, const std::vector<ReceivedFile>& chosen) {
    // The exact name on disk comes first in the path lookup, so its case twin stays.
    std::vector<std::string> paths;
    for (const ReceivedFile& file : chosen) paths.push_back(std::string(folder) + file.diskName);
    std::string failed;
    bool lookUpFailed = false;
    if (files::CommitWorkFiles({}, paths, failed, &lookUpFailed)) return {};
    const std::string noneGone = Gb("所选文件都没有删除");
    if (lookUpFailed) return FileReadFaultText(failed) + "\n" + noneGone;
    const auto stopped = std::find(paths.begin(), paths.end(), failed);
    if (stopped == paths.end()) return noneGone;
    return "(" + chosen[static_cast<std::size_t>(stopped - paths.begin())].shownName + ")" + Gb("不能删除,") + noneGone;
}

}  // namespace qv::dialserver
