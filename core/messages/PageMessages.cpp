#include "core/messages/PageMessages.h"

#include <cerrno>
#include <string>

#include "core/messages/CodedMessage.h"
#include "platform/files/CommitClaim.h"
#include "platform/files/FileCommit.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

int ShowRowFault(const char* utf8Format, int row) {
    ShowCodedMessage(kMsgNone, kMessageError, Gb(utf8Format).c_str(), row);
    return row;
}

void ShowDiskFault() { ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("硬盘错误/硬盘没有空间").c_str()); }

std::string FileReadFaultText(std::string_view winPath) {
    // A folder whose files this process could not all hold open: nothing failed to read.
    if (files::StoppedByOpenFileLimit(winPath)) return Gb("打开的文件太多,") + std::string(winPath) + Gb("中的文件不能都打开!");
    // Refused because another program holds it: the file is sound, and reads once it is let go.
    if (files::RefusedAsHeld(winPath)) return FileInUseReadText(winPath);
    return std::string(winPath) + Gb("读文件错!");
}

std::string ClaimOfAnotherMachineText(std::string_view machine) {
    return Gb("正被另一台计算机(") + std::string(machine) +
           Gb(")上的程序写盘,不能确定那次写盘是否仍在进行,在它结束前不能写入。请关闭那台计算机上的程序后重新启动");
}

std::string InUseText(std::string_view named, std::string_view winPath, std::string_view words) {
    std::string said = std::string(named) + Gb("正被其它程序使用") + std::string(words);
    // Where the machine root takes no locks, a claim of a program of another machine (or of a
    // boot this machine does not know) refuses the file for as long as it stands: the refusal
    // says whose.
    const std::string machine = files::UnknownClaimerOf(winPath);
    if (machine.empty()) return said;
    if (said.back() != '!' && said.back() != ',') said += ',';
    return said + Gb("它") + ClaimOfAnotherMachineText(machine);
}

std::string FileInUseReadText(std::string_view winPath) { return InUseText(winPath, winPath, Gb(",不能读!")); }

std::string FileInUseOpenText(std::string_view winPath) { return InUseText(winPath, winPath, Gb(",不能打开!")); }

void ShowFileInUseAtOpen(std::string_view winPath) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", FileInUseOpenText(winPath).c_str());
}

std::string FileDamagedText(std::string_view winPath) { return "(" + std::string(winPath) + Gb(")文件已损坏"); }

std::string FileOpenFaultText(std::string_view winPath, int opened) {
    if (opened == 0) return FileDamagedText(winPath);
    return opened == -ENOENT ? std::string(winPath) + Gb("不存在") : FileReadFaultText(winPath);
}

void ShowFileStructureFault(std::string_view winPath) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", FileDamagedText(winPath).c_str());
}

void ShowFileReadFault(std::string_view winPath) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", FileReadFaultText(winPath).c_str());
}

std::string FileWriteFaultText(std::string_view winPath) {
    // Another program holds the file: nothing was written over it, and it may be tried again
    // once that program lets go of it.
    if (files::RefusedAsHeld(winPath)) return FileInUseText(winPath);
    return std::string(winPath) + Gb("写文件错!");
}

std::string FileInUseText(std::string_view winPath) { return InUseText(winPath, winPath, Gb(",没有写入!")); }

bool ShowIfInUse(std::string_view winPath) {
    if (!files::RefusedAsHeld(winPath)) return false;
    ShowCodedMessage(kMsgNone, kMessageError, "%s", FileInUseText(winPath).c_str());
    return true;
}

std::string ClaimNotWrittenText(int error) {
    std::string why;
    switch (error) {
    case ENOSPC:
    case EDQUOT: why = Gb("磁盘没有空间"); break;
    case EACCES:
    case EPERM: why = Gb("没有写权限"); break;
    case EROFS: why = Gb("磁盘写保护"); break;
    case ENOTDIR:
    case EEXIST: why = Gb("不是文件夹"); break;
    default: why = Gb("错误") + std::to_string(error); break;
    }
    return files::ClaimFolder().string() + Gb("写文件错!") + "(" + why + ")";
}

void ShowFileWriteFault(std::string_view winPath) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", FileWriteFaultText(winPath).c_str());
}

void ShowNotWritten(std::string_view winPath, const std::string& said) {
    if (!ShowIfInUse(winPath)) ShowCodedMessage(kMsgNone, kMessageError, "%s", said.c_str());
}

void ShowDatabaseNotWritten(std::string_view folder, std::string_view name) {
    ShowNotWritten(files::JoinWindowsPath(folder, name), "(" + std::string(name) + Gb(")数据库写盘失败,数据库未改变"));
}

void ShowFileOpenFault(std::string_view winPath, int opened) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", FileOpenFaultText(winPath, opened).c_str());
}

files::PathLookup LookUpOrSay(std::string_view winPath) {
    files::PathLookup found = files::LookUpPath(winPath);
    if (found.Failed()) ShowFileReadFault(winPath);
    return found;
}

}  // namespace qv
