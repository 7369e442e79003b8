/*
 * Turns a task record's drive, folder identifier and location into folder paths, and creates those
 * folders. Both kinds of task run through one routine, which takes what differs between them from
 * a layout and the task family. A refused record leaves the caller's path untouched, so a caller
 * that must notice a refusal passes in an empty string, as CreateTaskFolders does.
 */
#include "core/tasks/TaskPaths.h"

#include <array>
#include <span>
#include <string_view>

#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/tasks/TaskFamily.h"
#include "core/tasks/TaskList.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

constexpr std::size_t kMaxFolderId = 8;

// One kind of task: its folder extension, the install root's folder that holds such tasks, and
// its sub-folders by kind (kind 0 is the task folder itself).
struct TaskKindLayout {
    int list;
    std::span<const std::string_view> subFolders;
};

// The index is the kind constant from the header, so the order must match it: kind 3 is CODE here
// and SING in the next table.
constexpr std::array<std::string_view, 6> kUnitSubFolders = {"", "PARA\\", "DATA\\", "CODE\\", "JSTJ\\", "ANAL\\"};
constexpr std::array<std::string_view, 4> kAggSubFolders = {"", "PARA\\", "DATA\\", "SING\\"};
constexpr TaskKindLayout kUnitLayout{kUnitTaskList, kUnitSubFolders};
constexpr TaskKindLayout kAggLayout{kAggTaskList, kAggSubFolders};

bool IsAsciiAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void TaskPaths(const TaskKindLayout& layout, const TaskRecord& task, std::string& path, int kind) {
    if (kind < 0 || static_cast<std::size_t>(kind) >= layout.subFolders.size() ||
        (task.Location != kLocationDriveRoot && task.Location != kLocationInstallRoot)) {
        return;
    }
    // Tested before IsValidTaskFolder, which refuses drive 0 and would leave an old path standing
    // instead of clearing it.
    if (task.Drive == 0) {
        path.clear();
        return;
    }
    if (!IsValidTaskFolder(task)) {
        return;
    }
    const TaskFamily& family = TaskFamilyOf(layout.list);
    std::string folder;
    if (task.Location == kLocationDriveRoot) {
        folder = std::string{task.Drive, ':', '\\'};
    } else {
        folder = Context().InstallRoot + Gb(family.TaskRootUtf8) + "\\";
        // Only the first character changes, so InstallRoot must begin with its drive letter:
        // "C:\QV3\" with drive 'E' becomes "E:\QV3\".
        folder[0] = task.Drive;
    }
    path = folder + task.FolderId + std::string(family.FolderExtension) + "\\" + std::string(layout.subFolders[kind]);
}

}  // namespace

bool IsValidTaskFolder(const TaskRecord& task) {
    if (task.Drive < 'A' || task.Drive > 'Z' || task.FolderId.empty() || task.FolderId.size() > kMaxFolderId) {
        return false;
    }
    // Letting only letters and digits through keeps dots, colons and backslashes out, so an
    // identifier such as ".." cannot lead the path elsewhere.
    for (char c : task.FolderId) {
        if (!IsAsciiAlnum(c)) {
            return false;
        }
    }
    return true;
}

void UnitTaskPaths(const TaskRecord& task, std::string& path, int kind) {
    TaskPaths(kUnitLayout, task, path, kind);
}

void AggTaskPaths(const TaskRecord& task, std::string& path, int kind) {
    TaskPaths(kAggLayout, task, path, kind);
}

void TaskFolderPaths(int which, const TaskRecord& task, std::string& path, int kind) {
    if (which == kAggTaskList) {
        AggTaskPaths(task, path, kind);
    } else if (which == kUnitTaskList) {
        UnitTaskPaths(task, path, kind);
    }
}

void CreateTaskFolders(const TaskRecord& task) { CreateTaskFolders(kUnitTaskList, task); }

std::string CreateTaskFolders(int which, const TaskRecord& task, std::string_view in) {
    static constexpr int kUnitOrder[] = {kTaskFolderPath, kJstjPath, kCodePath, kDataPath, kAnalPath, kParaPath};
    static constexpr int kAggOrder[] = {kTaskFolderPath, kParaPath, kDataPath, kSingPath};
    // An unknown list also gets the per-unit order, but TaskFolderPaths writes nothing for it and
    // the loop ends at its first empty folder.
    const std::span<const int> order = which == kAggTaskList ? std::span<const int>(kAggOrder) : kUnitOrder;
    std::string unlooked;
    std::string taskFolder;
    TaskFolderPaths(which, task, taskFolder, kTaskFolderPath);
    // The task folder first, then its sub-folders; the folders above it come with it.
    for (int kind : order) {
        std::string folder;
        TaskFolderPaths(which, task, folder, kind);
        if (folder.empty()) {
            return unlooked;
        }
        if (!in.empty()) {
            if (kind == kTaskFolderPath) continue;
            // Swaps the task folder's prefix for `in`: with task folder "D:\A1.QF3\",
            // "D:\A1.QF3\PARA\" becomes `in` followed by "PARA\".
            folder = std::string(in) + folder.substr(taskFolder.size());
        }
        std::string bare = folder.substr(0, folder.size() - 1);
        if (GetPathKind(bare, true) != kPathFolder) {
            // One that cannot be made is said by the first write into it, or by the caller that
            // asks which look-up failed.
            bool lookUpFailed = false;
            // The loop goes on after a failure, so the remaining folders are still tried; only the
            // first failed look-up is kept.
            if (!files::MakeFolder(folder, lookUpFailed) && lookUpFailed && unlooked.empty()) unlooked = folder;
        }
    }
    return unlooked;
}

char PeriodLetter() {
    return PeriodLetter(Context().CurrentPeriod);
}

char PeriodLetter(int period) {
    static constexpr std::string_view kLetters = "D1234567890AB";
    // The range test comes first because the period indexes the 13 letters directly: 10 picks '0',
    // 12 picks 'B'.
    return period >= 0 && period < static_cast<int>(kLetters.size()) ? kLetters[period] : 'D';
}

}  // namespace qv
