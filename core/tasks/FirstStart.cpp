#include "core/tasks/FirstStart.h"

#include <string>

#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/files/CommitRecovery.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// A run a power cut (or a kill) ended while it put its files in place was finished or undone
// before anything was read: the person learns which, since a run finished must not be run again.
void SayRecoveredRuns() {
    for (const files::RecoveredCommit& run : files::TakeRecoveredCommits()) {
        if (run.targets.empty()) continue;
        std::string named = files::ToWindowsPath(run.targets.front()).value_or(run.targets.front().string());
        if (run.targets.size() > 1) named += Gb("等") + std::to_string(run.targets.size()) + Gb("个文件");
        ShowCodedMessage(kMsgNone, kMessageInformation, "%s",
                         ("(" + named + ")" + Gb(run.finished ? "上次运行在写盘时中断,现已全部写完,不必再运行"
                                                               : "上次运行在写盘时中断,现已恢复为运行前的内容"))
                             .c_str());
    }
}

}  // namespace

bool PrepareFirstStart() {
    files::DriveTable& drives = files::DriveTable::Instance();
    if (drives.Unread()) {
        ShowFileReadFault(drives.IniPath().string());
        return false;
    }
    (void)files::RecoverCommits();  // one that cannot be put right now is tried at the next start
    SayRecoveredRuns();
    if (!drives.CreateProgramDrive()) return false;
    bool made = true;
    for (std::string folder : {Context().InstallRoot, Context().TempFolder}) {
        if (folder.empty()) continue;
        folder[0] = drives.ProgramDrive();
        made = files::MakeFolder(folder) && made;
    }
    return made;
}

}  // namespace qv
