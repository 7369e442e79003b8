#include "exchange/floppy/UnloadToFloppies.h"

#include <algorithm>
#include <optional>

#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/progress/Progress.h"
#include "core/store/RecordFileCheck.h"
#include "exchange/floppy/FloppyControlFile.h"
#include "exchange/floppy/FloppyTransfer.h"
#include "exchange/floppy/LoadFromFloppies.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// The size of a file that opens for reading; nullopt when it does not.
std::optional<std::int64_t> ReadableSize(const std::string& winPath) {
    const files::HostPath host = files::ToHostPath(winPath);
    if (!host) return std::nullopt;
    const int fd = files::OpenShared(host.path, files::Access::Read, files::Disposition::OpenExisting,
                                     files::Share::DenyNone);
    if (fd < 0) return std::nullopt;
    (void)files::CloseShared(fd);  // read only: a failed close loses nothing
    const auto info = files::GetFileInfo(winPath);
    if (!info || info->isDirectory) return std::nullopt;
    return static_cast<std::int64_t>(info->size);
}

std::int64_t RoundedUp(std::int64_t bytes) { return (bytes + kFloppyUnit - 1) / kFloppyUnit * kFloppyUnit; }

// "(A.001,B.001)不能读,没有卸出" after a set that went without them; for a set not written at
// all, that no file went: "(A.001)不能读,没有卸出任何文件".
void SayUnreadable(const DiskPrompt& prompt, const std::vector<std::string>& unreadable, bool setRefused) {
    std::string names;
    for (const std::string& name : unreadable) names += (names.empty() ? "" : ",") + name;
    prompt.Say(kMessageError, "(" + names + ")" + Gb("不能读,没有") + Gb(setRefused ? kNoFileUnloaded : "卸出"));
}

}  // namespace

UnloadResult UnloadToFloppies(const UnloadRequest& request, Progress& progress) {
    UnloadResult result;
    DiskPrompt prompt = request.Prompt;
    prompt.Unload = true;
    // A damaged record file would be taken whole by nobody on the other side.
    if (const std::string refusal = RefuseUnwholeRecordFiles(request.SourceFolder, request.RecordFiles, Gb(kNoFileUnloaded));
        !refusal.empty()) {
        prompt.Say(kMessageError, refusal);
        return result;
    }
    std::vector<std::string> unreadable;
    for (const std::string& source : request.Files) {
        if (!ReadableSize(JoinPath(source, request.SourceFolder))) unreadable.push_back(source);
    }
    // A set of no file at all is not written: its control file would describe an empty set.
    const bool nothingToWrite = unreadable.size() == request.Files.size() && request.FirstDiskUnlisted.empty();
    if (!unreadable.empty() && (request.StopOnUnreadable || nothingToWrite)) {
        result.Unreadable = std::move(unreadable);
        SayUnreadable(prompt, result.Unreadable, true);
        return result;
    }
    std::size_t next = 0;        // the next file of the list
    std::int64_t sent = 0;       // bytes of it already on earlier disks
    std::optional<std::int64_t> nextLength;  // its size, known from the disk it was cut on
    std::string failedName;
    bool sourceUnread = false;  // what failed was a read of the task's file, not a write
    for (int disk = 1;; ++disk) {
        const std::int64_t free = PromptDisk(prompt, disk);
        if (free < 0) {
            result.Outcome = disk == 1 ? FloppyOutcome::NotStarted : FloppyOutcome::GaveUp;
            break;
        }
        // The disk is this run's until the next prompt: a name not there as written is looked up
        // in one listing of its folder, not in a listing of its own.
        const files::FolderListingScope listing;
        FloppyControlFile control;
        if (disk == 1) control.Header = request.Header;
        std::vector<TransferItem> copies;  // the control file goes last, once every file is whole
        std::int64_t used = kFloppyReserve;
        if (disk == 1) {
            copies = request.FirstDiskUnlisted;
            used = RoundedUp(kFloppyReserve + std::max<std::int64_t>(request.FirstDiskExtraReserve, 0));
        }
        bool cutFailed = false;
        while (next < request.Files.size()) {
            if (request.MaxFilesPerDisk > 0 && control.Files.size() >= request.MaxFilesPerDisk) {
                control.Status = kDiskContinues;
                break;
            }
            const std::string& source = request.Files[next];
            const std::string& name = next < request.DiskNames.size() ? request.DiskNames[next] : source;
            // Left out from the start, named after the set.
            if (std::find(unreadable.begin(), unreadable.end(), source) != unreadable.end()) {
                result.Unreadable.push_back(source);
                ++next;
                continue;
            }
            // A file cut over many disks is looked at once (the copy opens it for each part).
            if (sent == 0 || !nextLength) nextLength = ReadableSize(JoinPath(source, request.SourceFolder));
            const std::optional<std::int64_t> length = nextLength;
            if (!length) {
                // It read before the first disk: the disk under it is failing, and the set stops
                // rather than go on without a file it was to hold.
                cutFailed = true;
                failedName = source;
                sourceUnread = true;
                break;
            }
            const std::int64_t remaining = std::max<std::int64_t>(*length - sent, 0);
            const std::int64_t size = RoundedUp(remaining);
            const std::int64_t room = free - used;
            if (used + size <= free || remaining <= room) {
                if (sent > 0) {
                    copies.push_back({.Source = JoinPath(source, request.SourceFolder), .Name = name, .Offset = sent, .Length = remaining});
                } else {
                    copies.push_back({JoinPath(source, request.SourceFolder), name});
                }
                control.Files.push_back(name);
                used += size;
                ++next;
                sent = 0;
                continue;
            }
            if (room >= kFloppyMinimumCut) {
                copies.push_back({.Source = JoinPath(source, request.SourceFolder), .Name = name, .Offset = sent, .Length = room});
                control.Files.push_back(name);
                control.Status = kDiskCut;
                sent += room;
            } else {
                control.Status = kDiskContinues;
            }
            break;
        }
        if (cutFailed) {
            result.Outcome = FloppyOutcome::CopyFailed;
            break;
        }
        if (next == request.Files.size()) control.Status = kDiskLast;
        const std::string controlName = request.Prompt.Set.ControlFileName(disk);
        TransferItem controlFile{.Name = controlName, .Content = control.Text(request.Prompt.Set.HeaderHasMark())};
        copies.push_back(std::move(controlFile));
        // A disk whose copy failed holds none of this run's files: without its control file they
        // are no set.
        const TransferResult copied = CopyToFolder(copies, request.Prompt.Set.Root(), progress, true);
        if (copied.Outcome != FloppyOutcome::Done) {
            result.Outcome = copied.Outcome;
            // A task's file that did not read is named as the task names it.
            sourceUnread = copied.SourceUnread;
            failedName = sourceUnread ? copied.FailedSource : copied.FailedName;
            break;
        }
        ++result.Disks;
        if (control.Status == kDiskLast) {
            result.Outcome = FloppyOutcome::Done;
            break;
        }
    }
    if (result.Outcome == FloppyOutcome::CopyFailed) {
        prompt.Say(kMessageError, "(" + failedName + ")" + Gb(sourceUnread ? "不能读,卸出没有完成" : "写盘失败,卸出没有完成"));
    } else if (result.Outcome == FloppyOutcome::Stopped) {
        prompt.Say(kMessageInformation, Gb("卸出已停止,软盘上的文件不全"));
    }
    if (!result.Unreadable.empty()) SayUnreadable(prompt, result.Unreadable, false);
    return result;
}

}  // namespace qv
