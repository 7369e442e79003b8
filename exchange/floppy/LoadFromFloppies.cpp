#include "exchange/floppy/LoadFromFloppies.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/RecordFileCheck.h"
#include "exchange/floppy/FloppyControlFile.h"
#include "exchange/floppy/FloppyTransfer.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WorkFolder.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Where the parts of a cut file are joined in the work folder: a work name ending in the file's
// extension, so that a message naming the file names it too.
std::string ReassemblyName(const std::string& destination) {
    const std::size_t dot = destination.rfind('.');
    return "~JOIN.$$$" + (dot == std::string::npos ? std::string() : destination.substr(dot));
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The first of the record files among `placed` that is not whole in the work folder, said
// (GB2312): a damaged one by its name on the disks, one that did not read by its work copy;
// empty when all are whole.
std::string UnwholeRecordFile(const LoadRequest& request, const std::vector<std::string>& placed, const std::string& work,
                              const std::map<std::string, std::string>& diskNames) {
    if (!request.RecordFile && !request.RecordFilesByHeader) return {};
    for (const std::string& name : placed) {
        const bool record = (request.RecordFile && request.RecordFile(name)) ||
                            (request.RecordFilesByHeader && !RecordFilesAmong(work, {name}).empty());
        if (!record) continue;
        const RecordFileState state = CheckRecordFile(JoinPath(name, work));
        if (state == RecordFileState::Whole) continue;
        // Damage came from the disk and is named as the disk names it; a copy that did not read
        // failed here, on the work copy.
        if (state != RecordFileState::Damaged) return "(" + JoinPath(name, work) + ")" + Gb("不能读");
        const auto disk = diskNames.find(name);
        return "(" + (disk == diskNames.end() ? name : disk->second) + ")" + Gb("文件已损坏");
    }
    return {};
}

}  // namespace

void RemoveWorkFolder(const std::string& winFolder) {
    (void)files::RemoveFolderTree(winFolder);  // a work folder: emptied before its next use
}

PlaceOutcome PlaceLoadedFiles(const std::vector<std::string>& names, const std::string& workFolder,
                              const std::string& targetFolder, std::span<files::ReplaceFile* const> with,
                              const WorkCopies* holds) {
    PlaceOutcome outcome;
    const auto fail = [&](const std::string& target, bool unread = false) {
        outcome.Fault = unread ? FileReadFaultText(target) : FileWriteFaultText(target);
        outcome.FailedTarget = target;
        return outcome;
    };
    // Every new file is on disk (a joined file with all its pieces) before an old one moves; one
    // that could not be flushed is the task's file that did not write.
    for (const std::string& name : names) {
        if (!files::FlushPath(JoinPath(name, workFolder))) return fail(JoinPath(name, targetFolder));
    }
    for (files::ReplaceFile* file : with) {
        if (!file->Flush()) return fail(file->Target());
    }
    files::FileCommit commit;
    std::vector<std::pair<std::filesystem::path, std::string>> targets;  // host path, Windows path
    for (const std::string& name : names) {
        const std::string old = JoinPath(name, targetFolder);
        // Not looked up is not missing: an old file may stand there.
        const files::PathLookup there = files::LookUpPath(old);
        const files::HostPath target = files::ToHostPath(old);
        const files::HostPath work = files::ToHostPath(JoinPath(name, workFolder));
        if (there.Failed() || !target || !work) return fail(old, there.Failed());
        // A load that held what it checked finds here a file another program made since its
        // check (none stood there then): it is not put under.
        if (holds != nullptr && !there.Missing() && holds->HoldOf(old) < 0) {
            outcome.Fault = old + Gb("已被其它程序建立,没有写入!");
            outcome.FailedTarget = old;
            return outcome;
        }
        commit.Replace(target.path, work.path, holds == nullptr ? -1 : holds->HoldOf(old));
        targets.emplace_back(target.path, old);
    }
    for (files::ReplaceFile* file : with) {
        const files::HostPath target = files::ToHostPath(file->Target());
        if (!target || !file->WorkHost()) return fail(file->Target());
        commit.Replace(target.path, file->WorkHost().path);
        targets.emplace_back(target.path, file->Target());
    }
    // All in place or none, a cut part way too: the next start finishes or undoes the commit.
    if (!commit.Run()) {
        const auto failed = std::find_if(targets.begin(), targets.end(),
                                         [&](const auto& t) { return t.first == commit.FailedTarget(); });
        if (failed == targets.end()) {
            outcome.Fault = FileWriteFaultText(targetFolder);
            return outcome;
        }
        // A look-up that failed is a read that failed; another program holding it, said so.
        return fail(failed->second, commit.LastFailure() == files::FileCommit::Failure::LookUp);
    }
    for (files::ReplaceFile* file : with) file->Placed();
    outcome.Placed = true;
    return outcome;
}

LoadResult LoadFromFloppies(const LoadRequest& request, Progress& progress) {
    LoadResult result;
    DiskPrompt prompt = request.Prompt;
    prompt.Unload = false;
    const FloppyVolumeSet& set = prompt.Set;
    if (PromptDisk(prompt, 1) < 0) return result;
    bool unreadable = false;
    std::optional<FloppyControlFile> control = ReadControlFile(set.ControlFilePath(1), true, &unreadable);
    if (!control) {
        result.Outcome = FloppyOutcome::BadContent;
        prompt.Say(kMessageError, "(" + set.ControlFileName(1) + ")" + Gb(unreadable ? "不能读,不能装入" : "文件已损坏,不能装入"));
        return result;
    }
    result.Header = *control->Header;
    std::string target = request.TargetFolder;
    if (request.AcceptHeader && !request.AcceptHeader(result.Header, target)) return result;

    // Each existing destination the load replaces, held from its check to the commit.
    WorkCopies holds;
    // One that cannot be made fails the writes into it, which are said.
    const files::WorkFolder workFolder(target);
    const std::string& work = workFolder.Path();
    std::vector<std::string> placed;     // destinations whole in the work folder
    std::vector<std::string> seen;       // every destination of the set so far
    std::string cutSource;               // a cut file's name on the disks while its parts come
    std::string cutDestination;
    bool cutSkipped = false;
    std::string failedName;
    std::string fault;       // what did not read or write, said in place of a failed copy
    bool missing = false;    // failedName is a file missing on the disk
    std::string badControl;  // the control file that did not read or is not right
    bool placeSaid = false;  // the placing said why it did not place
    std::map<std::string, std::string> diskNames;  // each destination's name on the disks
    for (int disk = 1;; ++disk) {
        if (disk > 1) {
            if (PromptDisk(prompt, disk) < 0) {
                result.Outcome = FloppyOutcome::GaveUp;
                break;
            }
            control = ReadControlFile(set.ControlFilePath(disk), false, &unreadable);
            if (!control || (!cutSource.empty() && (control->Files.empty() || control->Files[0] != cutSource))) {
                result.Outcome = FloppyOutcome::BadContent;
                badControl = set.ControlFileName(disk);
                break;
            }
        }
        std::vector<TransferItem> items;
        std::string reassembling;  // the name on the disk of the cut file whose part joins here
        std::string joinedDestination;  // the cut file completed on this disk
        bool bad = false;
        bool inUse = false;  // a destination held by another program or not read: `fault` says it
        for (std::size_t i = 0; i < control->Files.size() && !bad && !inUse; ++i) {
            const std::string& name = control->Files[i];
            const std::string source = set.Root() + name;
            const bool continuation = i == 0 && !cutSource.empty();
            const bool cutHere = i + 1 == control->Files.size() && control->Status == kDiskCut;
            if (continuation) {
                reassembling = name;
                if (!cutSkipped) items.push_back({source, ReassemblyName(cutDestination), true});
                if (!cutHere) {
                    if (!cutSkipped) joinedDestination = cutDestination;
                    cutSource.clear();
                }
                continue;
            }
            const std::string destination = request.Destination ? request.Destination(name) : name;
            if (!files::IsSafeOutsideName(destination) || Contains(seen, destination)) {
                bad = true;
                break;
            }
            seen.push_back(destination);
            diskNames[destination] = name;
            bool skip = false;
            const std::string path = JoinPath(destination, target);
            if (!request.Overwrite) {
                if (FileExistsIn(destination, target)) {
                    skip = true;
                    result.Skipped.push_back(destination);
                }
            } else {
                // Held from this check until the commit: a save of another program between the
                // two (the disks to come, a question) would be lost under the load, and a
                // protection set meanwhile overridden.
                if (fault = HoldToReplace(path, holds, request.Shown, "装入"); !fault.empty()) {
                    inUse = true;
                    break;
                }
                if (holds.HoldOf(path) >= 0 && request.MayReplace && !request.MayReplace(destination)) {
                    skip = true;
                    result.Refused.push_back(destination);
                }
            }
            if (cutHere) {
                reassembling = name;
                cutSource = name;
                cutDestination = destination;
                cutSkipped = skip;
                if (!skip) items.push_back({source, ReassemblyName(destination), false});
            } else if (!skip) {
                items.push_back({source, destination, false});
                placed.push_back(destination);
            }
        }
        if (inUse) {
            result.Outcome = FloppyOutcome::NotPlaced;
            break;
        }
        if (bad) {
            result.Outcome = FloppyOutcome::BadContent;
            badControl = set.ControlFileName(disk);
            unreadable = false;
            break;
        }
        const TransferResult copied = CopyToFolder(items, work, progress);
        if (copied.Outcome != FloppyOutcome::Done) {
            result.Outcome = copied.Outcome;
            // The parts of a cut file are joined under a work name: the file is named as on the disk.
            const bool joining = !cutDestination.empty() && copied.FailedName == ReassemblyName(cutDestination);
            failedName = joining ? reassembling : copied.FailedName;
            // A file the control file lists but the disk lacks is named as the disk names it,
            // not by the name it was to take in the task.
            if (!copied.FailedSource.empty() && !files::FileExists(copied.FailedSource)) {
                failedName = copied.FailedSource;
                missing = true;
            } else if (copied.SourceUnread) {
                fault = FileReadFaultText(copied.FailedSource);
            } else if (copied.Outcome == FloppyOutcome::CopyFailed) {
                // What did not write is the file the task was to get.
                fault = FileWriteFaultText(JoinPath(joining ? cutDestination : copied.FailedName, target));
            }
            break;
        }
        if (!joinedDestination.empty()) {
            if (!files::RenamePath(JoinPath(ReassemblyName(joinedDestination), work), JoinPath(joinedDestination, work))) {
                result.Outcome = FloppyOutcome::CopyFailed;
                fault = FileWriteFaultText(JoinPath(joinedDestination, target));
                break;
            }
            placed.push_back(joinedDestination);
        }
        if (control->Status == kDiskLast) {
            if (fault = UnwholeRecordFile(request, placed, work, diskNames); !fault.empty()) {
                result.Outcome = FloppyOutcome::NotPlaced;
                break;
            }
            const PlaceOutcome put =
                request.Place ? request.Place(placed, work, target, holds) : PlaceLoadedFiles(placed, work, target, {}, &holds);
            result.Outcome = put.Placed ? FloppyOutcome::Done : FloppyOutcome::NotPlaced;
            fault = put.Fault;
            placeSaid = put.Said;
            break;
        }
    }
    switch (result.Outcome) {
        case FloppyOutcome::Done:
            result.Loaded = placed;
            if (!result.Refused.empty()) {
                prompt.Say(kMessageError, "(" + Joined(result.Refused) + ")" + Gb("数据库已保护,没有装入"));
            }
            break;
        case FloppyOutcome::BadContent:
            prompt.Say(kMessageError, (badControl.empty() ? "" : "(" + badControl + ")") +
                                          Gb(unreadable ? "不能读,不能装入" : "文件已损坏,不能装入") + "\n" +
                                          Gb("装入没有完成,原有文件没有改变"));
            break;
        case FloppyOutcome::CopyFailed:
            prompt.Say(kMessageError, (fault.empty() || missing ? "(" + failedName + ")" + Gb(missing ? "文件不存在" : "复制失败")
                                                                : fault) +
                                          "\n" + Gb("装入没有完成,原有文件没有改变"));
            break;
        default:
            if (placeSaid) break;
            prompt.Say(kMessageError, (fault.empty() ? std::string() : fault + "\n") + Gb("装入没有完成,原有文件没有改变"));
            break;
    }
    return result;
}

}  // namespace qv
