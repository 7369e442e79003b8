#include "core/picklists/ReceivedFileList.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "core/messages/PageMessages.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileCommit.h"
#include "platform/files/SaveUnderHold.h"
#include "platform/files/ShareMode.h"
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
        // Its stamp tells a delete whether the file there then is the one the list showed.
        const std::string path = std::string(folder) + entry.name;
        const files::PathLookup found = files::LookUpPath(path);
        if (found.Missing()) continue;  // gone since the listing
        if (!found.Found()) {
            ShowFileReadFault(path);
            return std::nullopt;
        }
        ReceivedFile file;
        file.stamp = found.stamp;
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

namespace {

// The removal of `paths` as one commit, each under its hold in `holds` from `next` on.
bool RemoveUnderHolds(const std::vector<std::string>& paths, const std::vector<int>& holds, std::size_t next,
                      std::string& failed, bool& lookUpFailed) {
    if (next == paths.size()) return files::CommitWorkFiles({}, paths, failed, &lookUpFailed);
    const files::SaveUnderHold under(paths[next], holds[next]);
    return RemoveUnderHolds(paths, holds, next + 1, failed, lookUpFailed);
}

// Holds `path` and finds it the file listed as `file`; else what to say, nothing held.
std::string HoldAsListed(const std::string& path, const ReceivedFile& file, int& fd) {
    fd = files::HoldForRun(path);
    if (fd == -ENOENT) return "(" + path + Gb(")显示后已被其它程序删除,");
    if (fd == -EACCES) return path + Gb("正被其它程序使用,");
    if (fd < 0) return FileReadFaultText(path) + "\n";
    // The hold keeps its file's inode from being another's: the stamp there now is the held file's.
    const files::PathLookup found = files::LookUpPath(path);
    const files::FileId held = files::IdOfOpen(fd);
    if (found.Found() && held.Known() && held.dev == found.stamp.device && held.ino == found.stamp.inode &&
        found.stamp == file.stamp) {
        return {};
    }
    (void)files::CloseShared(fd);
    fd = -1;
    if (found.Failed()) return FileReadFaultText(path) + "\n";
    return "(" + path + Gb(found.Missing() ? ")显示后已被其它程序删除," : ")显示后已被其它程序改变,");
}

}  // namespace

std::string DeleteReceivedFiles(std::string_view folder, const std::vector<ReceivedFile>& chosen) {
    const std::string noneGone = Gb("所选文件都没有删除");
    // The exact name on disk comes first in the path lookup, so its case twin stays.
    std::vector<std::string> paths;
    std::vector<int> holds;
    const auto letGo = [&] {
        for (const int fd : holds) (void)files::CloseShared(fd);
    };
    for (const ReceivedFile& file : chosen) {
        paths.push_back(std::string(folder) + file.diskName);
        int fd = -1;
        if (const std::string said = HoldAsListed(paths.back(), file, fd); !said.empty()) {
            letGo();
            return said + noneGone;
        }
        holds.push_back(fd);
    }
    std::string failed;
    bool lookUpFailed = false;
    const bool removed = RemoveUnderHolds(paths, holds, 0, failed, lookUpFailed);
    letGo();
    if (removed) return {};
    if (lookUpFailed) return FileReadFaultText(failed) + "\n" + noneGone;
    const auto stopped = std::find(paths.begin(), paths.end(), failed);
    if (stopped == paths.end()) return noneGone;
    return "(" + chosen[static_cast<std::size_t>(stopped - paths.begin())].shownName + ")" + Gb("不能删除,") + noneGone;
}

}  // namespace qv::dialserver
