#include "core/tasks/FirstStart.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// A file as the person knows it: its Windows path, or its name alone (never a host path).
std::string Named(const std::filesystem::path& host) {
    if (const std::optional<std::string> win = files::ToWindowsPath(host)) return *win;
    std::string name;
    return text::TryFromUtf8(host.filename().string(), name) ? name : Gb("(无法显示的文件名)");
}

std::string NamedFiles(const std::vector<std::filesystem::path>& files) {
    std::string named = Named(files.front());
    if (files.size() > 1) named += Gb("等") + std::to_string(files.size()) + Gb("个文件");
    return named;
}

// A place outside the drives, as the person finds it on this machine.
std::string HostNamed(const std::filesystem::path& host) {
    std::string named;
    return text::TryFromUtf8(host.string(), named) ? named : host.string();
}

// A run a power cut (or a kill) ended while it put its files in place was finished or undone
// before anything was read: the person learns which, since a run finished must not be run again.
// One that could not be put right is said with what to do: its files stay as they are.
void SayRecoveredRuns() {
    const std::vector<files::RecoveredCommit> runs = files::TakeRecoveredCommits();
    const bool othersRun = !runs.empty() && files::OtherProgramsRun();
    for (const files::RecoveredCommit& run : runs) {
        if (!run.notTrashed.empty()) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s",
                             ("(" + NamedFiles(run.notTrashed) + ")" +
                              Gb("上次删除在放入回收站前中断,现已删除,但不能放入回收站"))
                                 .c_str());
            continue;
        }
        if (run.claim) {
            // Refuses its files until a program of that machine finds its owner ended.
            ShowCodedMessage(kMsgNone, kMessageError, "%s",
                             ("(" + NamedFiles(run.targets) + ")" + ClaimOfAnotherMachineText(run.owner)).c_str());
            continue;
        }
        if (run.ownerUnknown) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s",
                             ((run.targets.empty() ? std::string() : "(" + NamedFiles(run.targets) + ")") +
                              Gb("的写盘记录属于另一台计算机(") + run.owner +
                              Gb(")上的程序,不能确定那次运行是否仍在进行,没有据它完成或恢复。请关闭那台计算机上的程序后重新启动"))
                                 .c_str());
            continue;
        }
        if (run.unreadable && !run.setAside.empty()) {
            // Said once: the record is out of the way.
            ShowCodedMessage(kMsgNone, kMessageError, "%s",
                             (Gb("上次中断的运行留下的写盘记录已损坏,不能据它完成或恢复那次运行,已移到(") +
                              HostNamed(run.setAside) +
                              Gb(")。请检查最近一次中断的运行所写的文件,必要时从备份恢复后重新运行"))
                                 .c_str());
            continue;
        }
        if (run.unreadable) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s",
                             (Gb("上次中断的运行留下的写盘记录(") + run.record +
                              Gb(")已损坏,不能据它完成或恢复那次运行,也没有清除任何临时文件。请检查最近一次中断的运行所写的文件,"
                                 "必要时从备份恢复后重新运行"))
                                 .c_str());
            continue;
        }
        if (run.targets.empty()) continue;
        if (run.failed) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s",
                             ("(" + NamedFiles(run.notRight) + ")" +
                              Gb(run.finished ? "上次运行在写盘时中断,现在未能全部写完:" : "上次运行在写盘时中断,现在未能恢复为运行前的内容:") +
                              Gb("这些文件新旧不一,请不要使用。") +
                              // Another program may be what stands in the way; with none running, a start again may do.
                              Gb(othersRun ? "请关闭其它程序后重新启动再试" : "请重新启动再试") +
                              Gb(";仍不能完成时,请从备份恢复(") +
                              NamedFiles(run.targets) + Gb(")后重新运行"))
                                 .c_str());
            continue;
        }
        ShowCodedMessage(kMsgNone, kMessageInformation, "%s",
                         ("(" + NamedFiles(run.targets) + ")" + Gb(run.finished ? "上次运行在写盘时中断,现已全部写完,不必再运行"
                                                                                : "上次运行在写盘时中断,现已恢复为运行前的内容"))
                             .c_str());
    }
}

// What a running program put right is kept for the next start to say; one whose note could not
// be written is said at once, naming the note, since no start will.
void SayUnwrittenNote(const std::filesystem::path& note) { ShowFileWriteFault(HostNamed(note)); }

}  // namespace

bool PrepareFirstStart() {
    files::DriveTable& drives = files::DriveTable::Instance();
    if (drives.Unread()) {
        ShowFileReadFault(drives.IniPath().string());
        return false;
    }
    files::TellUnwrittenNotesWith(&SayUnwrittenNote);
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
