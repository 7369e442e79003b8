#include "exchange/transfer/TaskInstall.h"

#include <memory>
#include <optional>
#include <vector>

#include "core/archive/PackedFileArchive.h"
#include "core/context/TaskContext.h"
#include "core/context/TaskRecord.h"
#include "core/helpers/FileCopy.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/progress/Progress.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/taskops/TaskOperations.h"
#include "core/tasks/TaskFamily.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "exchange/floppy/LoadFromFloppies.h"
#include "exchange/transfer/ParameterTransfer.h"
#include "exchange/transfer/TaskRegistration.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WorkFolder.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

void Say(const std::string& gbText) { ShowCodedMessage(kMsgNone, kMessageError, "%s", gbText.c_str()); }


// Refused with the message when the list cannot be read or already has the folder id, or when
// the program's last load of it said a fault: a task is added only to a list the program read.
// The list is held in `holds` from this read to the commit that registers the task.
bool IdIsFree(const std::string& folderId, int which, WorkCopies& holds) {
    if (Context().TaskListFault) {
        Say("(" + Context().InstallRoot + std::string(TaskListName(which)) + ")" + Gb("没有读入,任务没有装入"));
        return false;
    }
    const std::optional<TaskList> list = ReadTaskListForUpdate(holds, which);
    if (!list) return false;
    if (TaskIdInUse(*list, folderId)) {
        Say(Gb("任务已存在,不能按新任务装入"));
        return false;
    }
    return true;
}

// The task's folders, made now; remembers whether they were there before, so that a failed
// install removes only what it made. A folder whose look-up failed is not taken for one to make
// nor for one not made: it is said, naming it.
class NewTaskFolder {
public:
    NewTaskFolder(const TaskRecord& task, int which) {
        TaskFolderPaths(which, task, folder_, kTaskFolderPath);
        TaskFolderPaths(which, task, para_, kParaPath);
        const files::PathLookup before = files::LookUpPath(folder_);
        if (before.Failed()) {
            unlooked_ = folder_;
            return;
        }
        existed_ = before.IsFolder();
        unlooked_ = CreateTaskFolders(which, task);
        const files::PathLookup made = files::LookUpPath(para_);
        if (made.Failed() && unlooked_.empty()) unlooked_ = para_;
        made_ = !folder_.empty() && made.IsFolder();
    }
    const std::string& Para() const { return para_; }
    // True when the folders are there; else says why.
    bool Made() const {
        if (!unlooked_.empty()) {
            Say(FileReadFaultText(unlooked_) + "\n" + Gb("任务没有装入"));
        } else if (!made_) {
            Say(Gb("任务目录不能建立,任务没有装入"));
        }
        return made_;
    }
    void RemoveIfNew() const {
        if (existed_ || folder_.empty()) return;
        RemoveWorkFolder(folder_);
    }

private:
    std::string folder_;
    std::string para_;
    std::string unlooked_;
    bool existed_ = true;  // until known otherwise: nothing is removed
    bool made_ = false;
};

}  // namespace

std::string InstallDrives() {
    std::string drives;
    for (char letter = 'C'; letter <= 'F'; ++letter) {
        if (files::DriveTable::Instance().Kind(letter) == files::DriveKind::Fixed) drives.push_back(letter);
    }
    return drives;
}

int InstallFromFloppies(int drive, char targetDrive, std::int16_t location, Progress& progress, int which) {
    TaskRecord task;
    std::optional<NewTaskFolder> folder;
    WorkCopies listHold;  // the task list, from the check of the header to the registration
    LoadRequest request;
    request.Prompt.Set = {drive, std::string(ParameterCarriersOf(which).SetPrefix)};
    request.Prompt.Install = true;
    request.Overwrite = true;
    request.AcceptHeader = [&](const TaskRecord& header, std::string& target) {
        task = TaskRecord{};
        task.Name = header.Name;
        task.FolderId = header.FolderId;
        task.PeriodKind = header.PeriodKind;
        task.Year = header.Year;
        task.TransferMark = header.TransferMark;
        task.Drive = targetDrive;
        task.Location = location;
        listHold.Discard();
        if (!IdIsFree(task.FolderId, which, listHold)) return false;
        folder.emplace(task, which);
        if (!folder->Made()) {
            folder->RemoveIfNew();
            return false;
        }
        target = folder->Para();
        return true;
    };
    // The parameters go in with the task's registration, in one commit.
    std::optional<TaskRegistration> registration;
    request.Place = [&](const std::vector<std::string>& names, const std::string& work, const std::string& target,
                        const WorkCopies& holds) {
        registration.emplace(task, which, listHold);
        if (!registration->Write()) return PlaceOutcome{.Said = true};
        PlaceOutcome put = PlaceLoadedFiles(names, work, target, registration->Files(), &holds);
        if (!put.Placed && registration->SayNotPlaced(put.FailedTarget)) put.Said = true;
        return put;
    };
    const LoadResult loaded = LoadFromFloppies(request, progress);
    if (!folder) return 0;
    if (loaded.Outcome != FloppyOutcome::Done) {
        folder->RemoveIfNew();
        return 0;
    }
    return 1;
}

int InstallFromPackage(const std::string& folder, const std::string& name, char targetDrive, std::int16_t location,
                       int which) {
    TaskRecord task;
    if (CheckPackage(name, folder, task) == 0) {
        Say("(" + name + ")" + Gb("参数包已损坏,不能装入"));
        return 0;
    }
    task.Drive = targetDrive;
    task.Location = location;
    task.SetId.clear();  // a set of another computer means nothing here
    WorkCopies listHold;  // the task list, from the check to the registration
    if (!IdIsFree(task.FolderId, which, listHold)) return 0;
    // Unpacked into TEMP first: a package without members, or one that cannot be written
    // whole, is refused before any folder of the task is made.
    // One that cannot be made fails the writes into it, which are said.
    const files::WorkFolder workFolder(Context().TempFolder);
    const std::string& work = workFolder.Path();
    std::vector<std::string> names;
    int installed = 0;
    std::string unwritten;
    std::string unlooked;
    if (UnpackFiles(name, folder, names, work, &unwritten, &unlooked) == 0) {
        // The package checked whole: it did not read this time, or a member did not write into
        // TEMP (named there), or a copy there could not be looked up once written (by its path).
        Say((!unlooked.empty()   ? FileReadFaultText(unlooked)
             : unwritten.empty() ? FileReadFaultText(JoinPath(name, folder))
                                 : FileWriteFaultText(JoinPath(unwritten, work))) +
            "\n" + Gb("任务没有装入"));
    } else if (const NewTaskFolder made(task, which); made.Made()) {
        // Each member copied beside its place, then all in place with the task's registration, in
        // one commit. The member that did not go in is named: its unpacked copy that did not
        // read, or the task's file that did not write.
        std::vector<std::unique_ptr<files::ReplaceFile>> copies;
        std::string fault;
        for (const std::string& member : names) {
            const std::string target = JoinPath(member, made.Para());
            copies.push_back(std::make_unique<files::ReplaceFile>(target, files::TargetWorkSuffix(target)));
            const CopyOutcome copied = CopyIntoWork(JoinPath(member, work), *copies.back());
            if (copied != CopyOutcome::Copied) {
                fault = copied == CopyOutcome::SourceUnread ? FileReadFaultText(JoinPath(member, work)) : FileWriteFaultText(target);
                break;
            }
        }
        TaskRegistration registration(task, which, listHold);
        if (!fault.empty()) {
            Say(fault + "\n" + Gb("参数没有装全,任务没有装入"));
        } else if (registration.Write()) {
            std::vector<files::ReplaceFile*> with;
            for (const auto& copy : copies) with.push_back(copy.get());
            for (files::ReplaceFile* file : registration.Files()) with.push_back(file);
            if (const PlaceOutcome put = PlaceLoadedFiles({}, work, made.Para(), with); put.Placed) {
                installed = 1;
            } else if (!registration.SayNotPlaced(put.FailedTarget)) {
                Say(put.Fault + "\n" + Gb("参数没有装全,任务没有装入"));
            }
        }
        if (installed == 0) made.RemoveIfNew();
    } else {
        made.RemoveIfNew();
    }
    return installed;
}

}  // namespace qv
