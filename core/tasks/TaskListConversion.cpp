#include "core/tasks/TaskListConversion.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "core/context/TaskContext.h"
#include "core/helpers/FileCopy.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskList.h"
#include "core/messages/CodedMessage.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

// How long a conversion waits for another program that holds the list.
constexpr std::chrono::milliseconds kLockWait = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(50);

struct ConversionWait {
    std::chrono::milliseconds limit = kLockWait;
    std::function<void()> waiting;
};

ConversionWait& Wait() {
    static ConversionWait wait;
    return wait;
}

std::string_view BackupName(int which) {
    return which == kUnitTaskList ? "CONFIG.OLF" : "CONFIG.OLH";
}

// True when the list exists and its records are not 72 bytes long.
bool NeedsConversion(std::string_view name) {
    r_open file(name, Context().InstallRoot, kAccessRead);
    return file.IsOpen() && file.RecordLength() != kTaskRecordLength;
}

// The list opened for writing while denying writers: readers go on, but another converter
// (or a program updating the list) cannot open it until this is released.
class ListLock {
public:
    explicit ListLock(const std::string& winPath) {
        const files::HostPath host = files::ToHostPath(winPath);
        if (!host) {
            return;
        }
        const auto until = std::chrono::steady_clock::now() + Wait().limit;
        bool announced = false;
        while ((fd_ = files::OpenShared(host.path, files::Access::ReadWrite, files::Disposition::OpenExisting,
                                        files::Share::DenyWrite)) == -EACCES &&
               std::chrono::steady_clock::now() < until) {
            if (!announced && Wait().waiting) Wait().waiting();
            announced = true;
            std::this_thread::sleep_for(kLockRetry);
        }
    }
    ~ListLock() {
        if (fd_ >= 0) {
            (void)files::CloseShared(fd_);  // a lock file: its close releases the lock whatever it answers
        }
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    bool Busy() const { return fd_ == -EACCES; }
    int Fd() const { return fd_; }

private:
    int fd_ = -ENOENT;
};

void ShowListMessage(std::string_view name, std::string_view utf8Text) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", (Gb("任务表") + std::string(name) + Gb(utf8Text)).c_str());
}

// An old record moved one byte up into a 72-byte record with the new fields zero.
TaskRecord FromOldRecord(const std::uint8_t* old) {
    std::array<std::uint8_t, kTaskRecordLength> bytes{};
    std::memcpy(bytes.data() + 1, old, kOldTaskRecordLength);
    return TaskRecord::Decode(bytes.data());
}

// Reads the old list under the lock; false when it cannot be converted (with a message) or
// another program converted it meanwhile.
bool ReadOldList(std::string_view name, TaskList& list) {
    r_open file(name, Context().InstallRoot, kAccessRead);
    if (!file.IsOpen() || file.RecordLength() == kTaskRecordLength) {
        return false;
    }
    if (file.RecordLength() != kOldTaskRecordLength) {
        // Neither length: a damaged list, worded as one cut short is.
        ShowListMessage(name, "已损坏,没有转换");
        return false;
    }
    list.CurrentTaskNumber = file.GetUserInt(kCurrentTaskUserInt);
    list.CurrentPeriod = file.GetUserInt(kCurrentPeriodUserInt);
    std::array<std::uint8_t, kOldTaskRecordLength> old;
    for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
        if (file.ReadRecord(n, old.data()) != kOldTaskRecordLength) {
            ShowListMessage(name, "已损坏,没有转换");
            return false;
        }
        list.Tasks.push_back(FromOldRecord(old.data()));
    }
    return true;
}

}  // namespace

void SetConversionWait(std::chrono::milliseconds limit, std::function<void()> waiting) {
    Wait().limit = limit.count() > 0 ? limit : kLockWait;
    Wait().waiting = std::move(waiting);
}

void ConvertTaskList(int which) {
    const std::string_view name = TaskListName(which);
    if (name.empty() || !NeedsConversion(name)) {
        return;
    }
    const std::string& root = Context().InstallRoot;
    const std::string listPath = files::JoinWindowsPath(root, name);
    const ListLock lock(listPath);
    if (!lock.Held()) {
        if (lock.Busy()) {
            ShowListMessage(name, "正被其他程序使用,没有转换,请稍后再试");
        }
        return;
    }
    TaskList list;
    if (!ReadOldList(name, list)) {
        return;
    }
    // The old list is kept as the backup before the new one replaces it, so the list's name
    // never stands empty.
    // The new list goes in place under the lock, which the commit takes as its own hold.
    files::ReplaceFile work(listPath);
    work.HoldsTarget(lock.Fd());
    if (!CopyFileData(listPath, files::JoinWindowsPath(root, BackupName(which)), false) ||
        !WriteTaskListWork(list, work) || !work.Commit()) {
        ShowListMessage(name, "转换失败,原表没有改动");
        return;
    }
    // Each task folder that still exists gets its copy. A damaged record stays in the list as
    // it was (the readers leave it out) but never becomes a path here.
    for (const TaskRecord& task : list.Tasks) {
        if (!IsValidTaskRecord(task)) {
            continue;
        }
        std::string folder;
        (which == kUnitTaskList ? UnitTaskPaths : AggTaskPaths)(task, folder, kTaskFolderPath);
        WriteTaskCopy(task, folder);
    }
}

}  // namespace qv
