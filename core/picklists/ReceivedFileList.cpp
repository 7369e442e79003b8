/*
 * Lists a receive folder and deletes marked files from it as one step. ListReceivedFiles records
 * for each file its exact disk name and its identity at that moment; the person chooses from those
 * entries, and DeleteReceivedFiles holds each chosen file and compares it with the recorded
 * identity before anything is removed. The entries must therefore come from a listing of the same
 * folder. The text functions turn the stored size and packed stamps into columns.
 */
#include "core/picklists/ReceivedFileList.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "core/messages/PageMessages.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileCommit.h"
#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"

namespace qv::dialserver {

std::optional<std::vector<ReceivedFile>> ListReceivedFiles(std::string_view folder, std::size_t maximum) {
    std::vector<ReceivedFile> list;
    // An empty or overlong folder gives an empty list without a message, while nullopt is kept for
    // a folder that did not list.
    if (folder.empty() || folder.size() > kMaxListFolder) return list;
    const files::DirListing listing = files::ListDirectory(std::string(folder) + "*.*");
    if (listing.Failed()) {
        // A folder that did not list is no empty one.
        ShowFileReadFault(folder.substr(0, folder.size() - (folder.back() == '\\' ? 1 : 0)));
        return std::nullopt;
    }
    for (const files::DirEntry& entry : listing.entries) {
        // Counts the entries kept, not those skipped, and stops before the sort: with more files
        // than `maximum`, the list holds the first ones found, not the first by name.
        if (list.size() >= maximum) break;
        if (entry.isDirectory || entry.name.empty() || entry.name.front() == '.') continue;
        ReceivedFile file;
        file.diskName = entry.name;
        file.shownName = text::UpperCase(entry.name);
        // The smaller value is taken in 64 bits, before the cast: 3000000000 bytes become
        // 2147483647 and not a negative size.
        file.size = static_cast<std::int32_t>(
            std::min<std::uint64_t>(entry.size, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())));
        file.dosTime = static_cast<std::uint16_t>(entry.dosDateTime & 0xFFFF);
        file.dosDate = static_cast<std::uint16_t>(entry.dosDateTime >> 16);
        // What the delete checks it removes: this file, not one put in its place since.
        if (const files::HostPath host = files::ToHostPathOfOwnName(std::string(folder) + entry.name)) {
            // When the path does not resolve, `id` stays unknown, and DeleteReceivedFiles later
            // refuses a file it cannot compare.
            file.id = files::IdOf(host.path);
        }
        list.push_back(std::move(file));
    }
    // Stable, so names that differ only in case, equal once upper-cased, keep their listing order.
    std::stable_sort(list.begin(), list.end(),
                     [](const ReceivedFile& a, const ReceivedFile& b) { return a.shownName < b.shownName; });
    return list;
}

std::string SizeText(std::int32_t size) {
    // The largest size has ten digits, one more than the column's width; it is printed whole and
    // still fits.
    char text[16];
    std::snprintf(text, sizeof text, "%9ld", static_cast<long>(size));
    return text;
}

std::string DateText(std::uint16_t dosDate) {
    // Five bits of day, four of month and seven of years since 1980. A stamp of 0 shows as
    // "00-00-80".
    const int day = dosDate & 0x1F;
    const int month = (dosDate >> 5) & 0x0F;
    const int year = 1980 + (dosDate >> 9);
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", month, day, year % 100);
    return text;
}

std::string TimeText(std::uint16_t dosTime) {
    // Six bits of minutes above five bits of seconds, which are not shown: 0x4B40 gives 9 and 26,
    // shown as " 9:26".
    const int minutes = (dosTime >> 5) & 0x3F;
    const int hours = dosTime >> 11;
    char text[16];
    std::snprintf(text, sizeof text, "%2d:%02d", hours, minutes);
    return text;
}

namespace {

// The file held as `fd` is the one the list showed: the same file, not written since.
bool AsListed(int fd, const ReceivedFile& file) {
    // Size and write time are compared besides the identity, so a file written again in place
    // counts as changed too.
    const files::FileId held = files::IdOfOpen(fd);
    return held == file.id && held.size == file.id.size && held.written == file.id.written;
}

std::string Names(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
    return "(" + joined + ")";
}

}  // namespace

// Works in two passes. The first holds and checks each chosen file and marks it for the commit;
// nothing is removed yet. Only when all have passed does the commit run, so a single changed,
// missing or busy file keeps the others as well. Each failure text ends with the words that none
// of the files was deleted.
std::string DeleteReceivedFiles(std::string_view folder, const std::vector<ReceivedFile>& chosen) {
    const std::string noneGone = Gb("所选文件都没有删除");
    // Each held from its check to the commit: no other program saves into it or puts another
    // file in its place meanwhile, and the commit removes what the person marked.
    files::FileCommit commit;
    // Nothing else closes these, so each return after the first hold has to call letGo before it.
    std::vector<int> holds;
    const auto letGo = [&holds] {
        for (const int fd : holds) (void)files::CloseShared(fd);
        holds.clear();
    };
    std::vector<std::string> changed;
    std::vector<std::string> removed;
    std::vector<std::string> inUse;
    for (const ReceivedFile& file : chosen) {
        // The exact name on disk, so its case twin stays.
        const std::string path = std::string(folder) + file.diskName;
        const files::HostPath host = files::ToHostPathOfOwnName(path);
        if (!host) {
            letGo();
            // A failed look-up says nothing about the file and is told as a read fault; another
            // path error means this name cannot be deleted.
            if (host.error == files::PathError::LookUpFailed) return FileReadFaultText(path) + "\n" + noneGone;
            return "(" + file.shownName + ")" + Gb("不能删除,") + noneGone;
        }
        const int fd = files::HoldForRun(path);
        // A negative value is an error code. Missing and busy files are gathered and the loop goes
        // on, so that one message can name them all; other errors end the call at once.
        if (fd == -ENOENT) {
            removed.push_back(file.shownName);
            continue;
        }
        if (fd == -EACCES) {
            inUse.push_back(file.shownName);
            continue;
        }
        if (fd < 0) {
            letGo();
            return FileReadFaultText(path) + "\n" + noneGone;
        }
        // Entered before the checks below, so the file is let go even when it proves changed.
        holds.push_back(fd);
        if (!file.id.Known()) {
            // Its look-up at the listing failed: what it was is not known.
            letGo();
            return FileReadFaultText(path) + "\n" + noneGone;
        }
        if (!AsListed(fd, file)) {
            changed.push_back(file.shownName);
            continue;
        }
        commit.Remove(host.path, fd);
    }
    if (!changed.empty() || !removed.empty() || !inUse.empty()) {
        letGo();
        std::string said;
        // Groups follow one another in one text: "(A.TXT,B.TXT)" with the words for changed files,
        // then the removed and busy ones, and the closing words once.
        if (!changed.empty()) said += Names(changed) + Gb("显示后已被其它程序改变,");
        if (!removed.empty()) said += Names(removed) + Gb("显示后已被其它程序删除,");
        if (!inUse.empty()) said += Names(inUse) + Gb("正被其它程序使用,不能删除,");
        return said + noneGone;
    }
    // The holds last through the commit and are let go only after it, or another program could get
    // in between the check and the removal.
    const bool gone = commit.Run();
    letGo();
    if (gone) return {};
    if (commit.LastFailure() == files::FileCommit::Failure::LookUp) {
        // The commit knows the target by its host path. It is shown as a Windows path, or as it is
        // when it has no such form.
        const std::optional<std::string> failed = files::ToWindowsPath(commit.FailedTarget());
        return FileReadFaultText(failed ? *failed : commit.FailedTarget().string()) + "\n" + noneGone;
    }
    for (const ReceivedFile& file : chosen) {
        // The first pass kept no host paths, so each name is resolved again to find which chosen
        // file failed and to name it as the list did.
        if (const files::HostPath host = files::ToHostPathOfOwnName(std::string(folder) + file.diskName);
            host && host.path == commit.FailedTarget()) {
            const std::string named = "(" + file.shownName + ")";
            if (commit.LastFailure() != files::FileCommit::Failure::Held) return named + Gb("不能删除,") + noneGone;
            return InUseText(named, std::string(folder) + file.diskName, Gb(",不能删除,") + noneGone);
        }
    }
    return noneGone;
}

}  // namespace qv::dialserver
