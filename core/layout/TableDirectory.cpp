#include "core/layout/TableDirectory.h"

#include <filesystem>
#include <map>
#include <string>

#include "core/helpers/FileCopy.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/PageMessages.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

int RemoveTableParams(r_open& directory, int n) {
    bool done = true;
    if (n >= directory.RecordCount()) {
        done = directory.Truncate(n - 1) != 0;
        for (int last = directory.RecordCount(); done && last >= 1; --last) {
            TableParamRecord slot;
            if (ReadTableParams(directory, last, slot) == 0 || slot.IsDefined()) break;
            done = directory.Truncate(last - 1) != 0;
        }
    } else {
        done = WriteTableParams(directory, n, TableParamRecord{}) != 0;
    }
    return done ? directory.RecordCount() : -1;
}

bool RemoveTableFromDirectory(std::string_view name, std::string_view folder, int n) {
    const std::string path = files::JoinWindowsPath(folder, name);
    int left = -1;
    {
        r_open directory(name, folder, kAccessUpdate);
        if (directory.IsOpen() && directory.RecordLength() == kTableParamLength) {
            left = RemoveTableParams(directory, n);
            if (directory.Close() != 0) left = -1;
        }
    }
    if (left < 0) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", (path + Gb("写文件错!")).c_str());
        return false;
    }
    // A directory left with no records lists no tables, as a missing one does.
    if (left == 0) (void)files::RemoveFile(path);
    return true;
}

bool RemoveTableWithFiles(std::string_view name, std::string_view folder, int n, std::string_view filesPattern) {
    const std::string path = files::JoinWindowsPath(folder, name);
    const auto say = [](const std::string& text) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", text.c_str());
        return false;
    };
    // Listed before anything changes: a file left behind would be taken for the next table n's.
    const files::DirListing listed = files::ListDirectory(files::JoinWindowsPath(folder, filesPattern));
    if (listed.Failed()) return say(FileReadFaultText(folder));
    const files::HostPath host = files::ToHostPath(path);
    if (!host) return say(path + Gb("写文件错!"));
    files::FileCommit commit;

    // The directory rewritten in a copy beside it; one that does not hold the table stays.
    files::ReplaceFile directory(path, files::TargetWorkSuffix(path));
    bool rewritten = false;
    bool held = false;
    if (files::FileExists(path)) {
        // One that does not open is said below, not taken for one without the table.
        r_open stored(name, folder, kAccessRead);
        held = !stored.IsOpen() || n <= stored.RecordCount();
    }
    if (held) {
        int left = -1;
        if (WriteCopyWork(path, directory)) {
            const std::string& work = directory.WorkPath();
            r_open copy(work.substr(work.find_last_of('\\') + 1), folder, kAccessUpdate);
            if (copy.IsOpen() && copy.RecordLength() == kTableParamLength) {
                left = RemoveTableParams(copy, n);
                if (copy.Close() != 0) left = -1;
            }
        }
        if (left < 0 || (left > 0 && (!directory.WorkHost() || !directory.Flush()))) return say(path + Gb("写文件错!"));
        // A directory left with no records lists no tables, as a missing one does.
        if (left == 0) {
            commit.Remove(host.path);
        } else {
            commit.Replace(host.path, directory.WorkHost().path);
            rewritten = true;
        }
    }

    std::map<std::filesystem::path, std::string> removed;  // host path -> name
    for (const files::DirEntry& file : listed.entries) {
        if (file.isDirectory) continue;
        const files::HostPath fileHost = files::ToHostPath(files::JoinWindowsPath(folder, file.name));
        if (!fileHost) return say("(" + file.name + ")" + Gb("不能删除"));
        if (fileHost.path != host.path && removed.emplace(fileHost.path, file.name).second) commit.Remove(fileHost.path);
    }
    if (commit.Empty()) return true;
    if (!commit.Run()) {
        const auto named = removed.find(commit.FailedTarget());
        return say(named != removed.end() ? "(" + named->second + ")" + Gb("不能删除") : path + Gb("写文件错!"));
    }
    if (rewritten) directory.Placed();
    return true;
}

}  // namespace qv
