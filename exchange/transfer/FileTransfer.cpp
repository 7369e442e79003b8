#include "exchange/transfer/FileTransfer.h"

#include "core/picklists/FilePickList.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "core/context/TaskContext.h"
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/RecordFileCheck.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "exchange/floppy/FloppyTransfer.h"
#include "exchange/floppy/LoadFromFloppies.h"
#include "exchange/floppy/UnloadToFloppies.h"
#include "exchange/transfer/AskAndDelete.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/WorkFolder.h"
#include "platform/files/OutsideName.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

void Say(const std::string& gbText) { ShowCodedMessage(kMsgNone, kMessageError, "%s", gbText.c_str()); }

std::string CompanionOf(const std::string& name) { return name.substr(0, name.find('.')) + ".JTJ"; }

bool HasBaseTables() {
    if (FileExistsIn(kBaseTableDirectory, Context().ParaFolder)) return true;
    Say(Gb("没有基层报表参数"));
    return false;
}


// Copies `items` into `folder` whole or not at all: through a work folder there, then `placed`
// put in place as one commit. Empty when done; else what stopped it (GB2312): the source that
// did not read, or the file of `folder` that did not write.
std::string CopyWhole(const std::vector<TransferItem>& items, const std::vector<std::string>& placed,
                      const std::string& folder, const WorkCopies* holds = nullptr) {
    // One that cannot be made fails the writes into it, which are said.
    const files::WorkFolder workFolder(folder);
    const std::string& work = workFolder.Path();
    NoProgress quiet;
    const TransferResult copied = CopyToFolder(items, work, quiet);
    if (copied.Outcome != FloppyOutcome::Done) {
        return copied.SourceUnread ? FileReadFaultText(copied.FailedSource)
                                   : FileWriteFaultText(JoinPath(copied.FailedName, folder));
    }
    if (const PlaceOutcome put = PlaceLoadedFiles(placed, work, folder, {}, holds); !put.Placed) {
        // A placing that gives no cause still failed.
        return put.Fault.empty() ? FileWriteFaultText(folder) : put.Fault;
    }
    return {};
}

// A database that is protected is never replaced by a load.
bool MayReplace(const TransferMode& mode, const std::string& destination) {
    return mode.Mode != kTransferDatabases || !IsProtectedDatabase(destination);
}

}  // namespace

TransferMode TransferModeOf(int mode) {
    const TaskContext& context = Context();
    const std::string year = context.CurrentTask.YearSuffix();
    TransferMode m;
    m.Mode = mode;
    switch (mode) {
        case kTransferCodeLibraries:
            m.TaskFolder = context.CodeFolder;
            m.Pattern = "*." + year + "C";
            m.Prefix = kCodeSetPrefix;
            m.InOutPaths = true;
            break;
        case kTransferStatistics:
            m.TaskFolder = context.JstjFolder;
            m.Pattern = "*.TJB";
            m.Prefix = kJstjSetPrefix;
            break;
        default:
            m.Mode = kTransferDatabases;
            m.TaskFolder = context.DataFolder;
            m.Pattern = "*." + year + PeriodLetter();
            m.Prefix = kDataSetPrefix;
            m.Companions = true;
            m.InOutPaths = true;
            break;
    }
    return m;
}

std::optional<std::vector<FileFindRecord>> ListTransferFiles(const TransferMode& mode, const std::string& folder) {
    return ListFilesOrSay(JoinPath(mode.Pattern, folder.empty() ? mode.TaskFolder : folder), kNoLimit);
}

std::vector<std::string> WithCompanions(const TransferMode& mode, const std::vector<std::string>& names,
                                        const std::string& folder) {
    std::vector<std::string> out;
    for (const std::string& name : names) {
        out.push_back(name);
        if (mode.Companions && FileExistsIn(CompanionOf(name), folder)) out.push_back(CompanionOf(name));
    }
    return out;
}

DatabaseProtection ProtectionOf(const std::string& name) {
    if (!FileExistsIn(name, Context().DataFolder)) return DatabaseProtection::Absent;
    r_open database;
    const int opened = database.Open(name, Context().DataFolder, kAccessRead);
    // Refused for its sharing: another program has it open.
    if (opened == -EACCES) return DatabaseProtection::InUse;
    // The system refused the open or the header's read: the flag is not known.
    if (opened < 0) return DatabaseProtection::Unreadable;
    if (!database.IsOpen()) return DatabaseProtection::Absent;
    return database.GetUserInt(kDatabaseProtectedUserInt) != 0 ? DatabaseProtection::Protected : DatabaseProtection::Free;
}

bool IsProtectedDatabase(const std::string& name) {
    const DatabaseProtection protection = ProtectionOf(name);
    return protection == DatabaseProtection::Protected || protection == DatabaseProtection::Unreadable;
}

std::string WithoutTransferMark(const std::string& name) {
    const std::string& mark = Context().CurrentTask.TransferMark;
    if (mark.size() == 2 && name.size() > 2 && text::UpperCase(name.substr(0, 2)) == text::UpperCase(mark)) {
        return name.substr(2);
    }
    return name;
}

int UnloadFilesToFloppies(const TransferMode& mode, int drive, bool wipe, const std::vector<std::string>& marked,
                          Progress& progress) {
    if (marked.empty()) return 0;
    UnloadRequest request;
    request.Prompt.Set = {drive, std::string(mode.Prefix)};
    request.Prompt.Wipe = wipe;
    request.SourceFolder = mode.TaskFolder;
    request.Files = WithCompanions(mode, marked, mode.TaskFolder);
    request.RecordFiles = marked;  // databases, code libraries and statistics results alike
    request.Header = Context().CurrentTask;
    return UnloadToFloppies(request, progress).Outcome == FloppyOutcome::Done ? 1 : 0;
}

int LoadFilesFromFloppies(const TransferMode& mode, int drive, bool overwrite, Progress& progress) {
    if (!HasBaseTables()) return 0;
    LoadRequest request;
    request.Prompt.Set = {drive, std::string(mode.Prefix)};
    request.TargetFolder = mode.TaskFolder;
    request.Overwrite = overwrite;
    request.AcceptHeader = [](const TaskRecord& header, std::string&) {
        if (header.PeriodKind != Context().CurrentTask.PeriodKind) {
            Say(Gb("任务类别不对,不能装入"));
            return false;
        }
        return ShowCodedMessage(kMsgNone, kMessageYesNo, Gb("软盘上任务名为: %-34s\n装入到当前任务对吗?").c_str(),
                                header.Name.c_str()) == kAnswerYes;
    };
    request.MayReplace = [&mode](const std::string& destination) { return MayReplace(mode, destination); };
    // The mode's files are record files; a database's settings beside it are not.
    request.RecordFile = [&mode](const std::string& destination) {
        return !mode.Companions || !text::UpperCase(destination).ends_with(".JTJ");
    };
    return LoadFromFloppies(request, progress).Outcome == FloppyOutcome::Done ? 1 : 0;
}

int CopyFilesToFolder(const TransferMode& mode, const std::vector<std::string>& marked, const std::string& folder) {
    if (marked.empty()) return 0;
    if (const std::string refusal = RefuseUnwholeRecordFiles(mode.TaskFolder, marked, Gb(kNoFileUnloaded)); !refusal.empty()) {
        Say(refusal);
        return 0;
    }
    const std::string& mark = Context().CurrentTask.TransferMark;
    std::vector<TransferItem> items;
    std::vector<std::string> placed;
    for (const std::string& name : WithCompanions(mode, marked, mode.TaskFolder)) {
        items.push_back({JoinPath(name, mode.TaskFolder), mark + name, false});
        placed.push_back(mark + name);
    }
    if (const std::string fault = CopyWhole(items, placed, folder); !fault.empty()) {
        Say(fault + "\n" + Gb("卸出没有完成,原有文件没有改变"));
        return 0;
    }
    return 1;
}

int CopyFilesFromFolder(const TransferMode& mode, const std::vector<std::string>& marked, const std::string& folder,
                        bool overwrite) {
    if (marked.empty() || !HasBaseTables()) return 0;
    std::vector<TransferItem> items;
    std::vector<std::string> taken;  // the marked files to come in, record files all
    std::vector<std::string> placed;
    std::vector<std::string> refused;
    std::vector<std::string> kept;  // there already, not to be overwritten
    WorkCopies holds;  // each task file to replace, from its check to the commit
    for (const std::string& name : marked) {
        const std::string destination = WithoutTransferMark(name);
        if (!files::IsSafeOutsideName(destination)) continue;
        if (FileExistsIn(destination, mode.TaskFolder)) {
            if (!overwrite) {
                kept.push_back(destination);  // skipped with its companion
                continue;
            }
            // Held before its protection is read, until the commit: another program's save or
            // protection set meanwhile is refused, never lost under the load.
            const std::string path = JoinPath(destination, mode.TaskFolder);
            if (const std::string fault = HoldToReplace(path, holds); !fault.empty()) {
                Say(fault + "\n" + Gb("装入没有完成,原有文件没有改变"));
                return 0;
            }
            const DatabaseProtection protection =
                mode.Mode == kTransferDatabases ? ProtectionOf(destination) : DatabaseProtection::Free;
            if (protection == DatabaseProtection::InUse) {
                Say(FileInUseText(path) + "\n" + Gb("装入没有完成,原有文件没有改变"));
                return 0;
            }
            if (protection == DatabaseProtection::Unreadable) {
                // Whether it may be replaced cannot be told: nothing is loaded.
                Say("(" + destination + ")" + Gb("不能读,没有装入") + "\n" + Gb("装入没有完成,原有文件没有改变"));
                return 0;
            }
            if (protection == DatabaseProtection::Protected) {
                refused.push_back(destination);
                continue;
            }
        }
        items.push_back({JoinPath(name, folder), destination, false});
        placed.push_back(destination);
        taken.push_back(name);
        if (mode.Companions && FileExistsIn(CompanionOf(name), folder)) {
            // The companion it replaces is held with it, to the commit.
            if (const std::string fault = HoldToReplace(JoinPath(CompanionOf(destination), mode.TaskFolder), holds);
                !fault.empty()) {
                Say(fault + "\n" + Gb("装入没有完成,原有文件没有改变"));
                return 0;
            }
            items.push_back({JoinPath(CompanionOf(name), folder), CompanionOf(destination), false});
            placed.push_back(CompanionOf(destination));
        }
    }
    const auto listed = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
        return "(" + text + ")";
    };
    if (items.empty() && !kept.empty()) {
        // Nothing comes in: a load that did nothing says why.
        Say(listed(kept) + Gb("已存在,没有选择覆盖老文件,没有装入"));
        if (!refused.empty()) Say(listed(refused) + Gb("数据库已保护,没有装入"));
        return 0;
    }
    // What comes from the shared folder must be whole before any of it replaces the task's files.
    if (const std::string refusal = RefuseUnwholeRecordFiles(folder, taken, Gb("装入")); !refusal.empty()) {
        Say(refusal + "\n" + Gb("装入没有完成,原有文件没有改变"));
        return 0;
    }
    // The file that did not read is the one in the shared folder; one that did not write, the task's.
    const std::string fault = CopyWhole(items, placed, mode.TaskFolder, &holds);
    if (!fault.empty()) Say(fault + "\n" + Gb("装入没有完成,原有文件没有改变"));
    const int result = fault.empty() ? 1 : 0;
    if (result == 1 && !refused.empty()) Say(listed(refused) + Gb("数据库已保护,没有装入"));
    return result;
}

int DeleteTransferFiles(const TransferMode& mode, const std::vector<std::string>& marked, bool toTrash) {
    if (marked.empty()) return 0;
    const std::vector<std::string> names = WithCompanions(mode, marked, mode.TaskFolder);
    return AskAndDelete(names, mode.TaskFolder, toTrash) == DeleteOutcome::Deleted ? 1 : 0;
}

}  // namespace qv
