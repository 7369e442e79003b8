#include "core/taskops/TaskRediscovery.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>

#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/taskops/TaskMessages.h"
#include "core/tasks/TaskFamily.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

constexpr char kFirstDrive = 'C';
constexpr char kLastDrive = 'G';

// A folder entry to look into: its drive, the folder it was listed in and its location there.
struct Candidate {
    char drive;
    std::int16_t location;
    FileFindRecord entry;
};

bool Searched(files::DriveKind kind) {
    return kind == files::DriveKind::Fixed || kind == files::DriveKind::Removable || kind == files::DriveKind::Remote;
}

// False, said naming the folder, when it did not list: the tasks in it are not known to be none.
bool ListInto(std::vector<Candidate>& candidates, char drive, std::int16_t location, const std::string& pattern) {
    FileListing listing = ListFileRecords(pattern, std::numeric_limits<std::size_t>::max(), true);
    if (listing.Failed()) {
        ShowFileReadFault(FolderPart(pattern));
        return false;
    }
    for (FileFindRecord& entry : listing.files) candidates.push_back({drive, location, std::move(entry)});
    return true;
}

// The task in a candidate folder, or nullopt when it holds none. `unread` is set, the file
// named, when its CONFIG.OLD is there but did not open or read, or holds no sound record.
std::optional<TaskRecord> TaskIn(const Candidate& candidate, const TaskFamily& family, bool& unread) {
    const std::string& name = candidate.entry.name;
    const std::size_t dot = name.find('.');
    if (!candidate.entry.IsFolder() || dot == std::string::npos ||
        text::UpperCase(name.substr(dot)) != family.FolderExtension) {
        return std::nullopt;
    }
    TaskRecord found;
    found.Drive = candidate.drive;
    found.FolderId = name.substr(0, dot);
    found.Location = candidate.location;
    std::string folder;
    TaskFolderPaths(family.List, found, folder, kTaskFolderPath);
    if (folder.empty()) return std::nullopt;  // not a task identifier

    r_open copy;
    const int opened = copy.Open(kTaskCopyName, folder, kAccessRead);
    const std::string copyPath = folder + std::string(kTaskCopyName);
    if (opened < 0 && opened != -ENOENT) {
        ShowFileOpenFault(copyPath, opened);
        unread = true;
        return std::nullopt;
    }
    if (opened == -ENOENT) return std::nullopt;
    // A copy that is there but holds no sound record is said, and stops the search as one that
    // did not read does: a list rebuilt without its task would lose it. The copy stays as it is.
    const auto damaged = [&copyPath, &unread] {
        ShowFileStructureFault(copyPath);
        unread = true;
        return std::nullopt;
    };
    std::array<std::uint8_t, kTaskRecordLength> bytes;
    // A header counting records the file does not hold is cut or damaged, whatever its first
    // record gives.
    if (!copy.IsOpen() || copy.RecordLength() != kTaskRecordLength || copy.RecordCount() < 1 ||
        !copy.HoldsItsRecords()) {
        return damaged();
    }
    if (copy.ReadRecord(1, bytes.data()) != kTaskRecordLength) {
        if (copy.MarkedAbsent(1)) return damaged();
        ShowFileReadFault(copyPath);
        unread = true;
        return std::nullopt;
    }
    const TaskRecord stored = TaskRecord::Decode(bytes.data());
    found.Name = stored.Name;
    found.Year = stored.Year;
    if (family.HasTransferMark) found.TransferMark = stored.TransferMark;
    found.PeriodKind = stored.PeriodKind;
    const bool knownKind = found.PeriodKind == kPeriodMonthly || found.PeriodKind == kPeriodQuarterly ||
                           found.PeriodKind == kPeriodAnnual;
    if (!knownKind || !IsValidTaskRecord(found)) return damaged();
    return found;
}

}  // namespace

std::optional<std::vector<TaskRecord>> FindTaskFolders(Progress& progress, int which) {
    const TaskFamily& family = TaskFamilyOf(which);
    const std::string extension(family.FolderExtension);
    const files::DriveTable& drives = files::DriveTable::Instance();
    std::vector<Candidate> candidates;
    bool unread = false;
    for (char drive = kFirstDrive; drive <= kLastDrive; ++drive) {
        if (!Searched(drives.Kind(drive))) continue;
        unread |= !ListInto(candidates, drive, kLocationDriveRoot, std::string{drive, ':', '\\', '*'} + extension);
        std::string taskRoot = Context().InstallRoot + Gb(family.TaskRootUtf8) + "\\*" + extension;
        taskRoot[0] = drive;
        unread |= !ListInto(candidates, drive, kLocationInstallRoot, taskRoot);
    }
    progress.Start(Gb("正在寻找已存在的任务"), std::max<int>(1, static_cast<int>(candidates.size())), false);
    if (candidates.empty()) progress.Step();
    std::vector<TaskRecord> found;
    for (const Candidate& candidate : candidates) {
        if (auto task = TaskIn(candidate, family, unread)) found.push_back(std::move(*task));
        progress.Step();
    }
    if (unread) return std::nullopt;
    return found;
}

std::optional<std::vector<TaskRecord>> KeepDistinctTasks(std::vector<TaskRecord> found, int which) {
    const TaskFamily& family = TaskFamilyOf(which);
    std::stable_sort(found.begin(), found.end(), [](const TaskRecord& a, const TaskRecord& b) {
        return text::UpperCase(a.FolderId) < text::UpperCase(b.FolderId);
    });
    std::vector<TaskRecord> kept;
    std::set<std::string> seen;
    for (TaskRecord& task : found) {
        if (!seen.insert(text::UpperCase(task.FolderId)).second) {
            std::string para;
            TaskFolderPaths(which, task, para, kParaPath);
            const files::PathLookup definitions = files::LookUpPath(JoinPath(family.DefinitionFile, para));
            if (definitions.Failed()) {
                ShowFileReadFault(JoinPath(family.DefinitionFile, para));
                return std::nullopt;
            }
            if (definitions.Missing()) continue;
        }
        kept.push_back(std::move(task));
    }
    return kept;
}

std::string DuplicateTaskId(std::span<const TaskRecord> tasks) {
    std::set<std::string> seen;
    for (const TaskRecord& task : tasks) {
        if (!seen.insert(text::UpperCase(task.FolderId)).second) return task.FolderId;
    }
    return {};
}

bool ReplaceTaskList(const std::vector<TaskRecord>& tasks, int which, int heldFd) {
    TaskList list;
    list.Tasks = tasks;
    // The list's records come from the folders found; what the file held past them stays.
    list.Tail = ReadTaskListTail(which).value_or(std::string());
    // Written as the fill that shows it leaves it, so that the fill finds nothing to write: a
    // read failing between a replace and a second write would leave a list no clean run leaves.
    SortNewestYearFirst(list.Tasks);
    if (!WriteTaskList(which, list, heldFd)) {
        ReportTaskListNotWritten(which);
        return false;
    }
    Context().CurrentTaskNumber = 0;
    Context().CurrentPeriod = 0;
    return true;
}

}  // namespace qv
