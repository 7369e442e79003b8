#pragma once
// A machine root for the task dialogs: the install root C:\QV3\, drives of every kind through
// drives.ini, task lists, set lists and task folders written directly, and the desktop's trash
// under the machine root ($XDG_DATA_HOME points there; the real home is never touched).

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/context/TaskRecord.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/TaskListBuilder.h"

namespace qv::test {

namespace fs = std::filesystem;

class TaskManagerTest : public MachineRootTest {
protected:
    void SetUp() override {
        files::FaultInjector::Clear();
        fs::create_directories(machine.Drive('C') / "QV3" / "TEMP");
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldDataHome_ = old;
        ::setenv("XDG_DATA_HOME", (machine.Root() / "home-data").c_str(), 1);
    }
    void TearDown() override {
        files::FaultInjector::Clear();
        if (oldDataHome_) {
            ::setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }

    // D fixed, E removable, N network, F absent (mapped to a folder that is not there); C is the
    // program's drive.
    void UseDrivesOfEveryKind() {
        fs::create_directories(machine.Root() / "usb");
        fs::create_directories(machine.Root() / "net");
        machine.Drive('D');
        machine.WriteDrivesIni("E=removable:" + (machine.Root() / "usb").string() + "\nN=remote:" +
                               (machine.Root() / "net").string() + "\nF=fixed:" +
                               (machine.Root() / "gone").string() + "\n");
    }

    fs::path Host(const std::string& winPath) const { return machine.Host(winPath); }
    static std::string FolderOf(const TaskRecord& task, int kind = kTaskFolderPath) {
        std::string path;
        UnitTaskPaths(task, path, kind);
        return path;
    }
    bool FolderThere(const TaskRecord& task) const { return fs::is_directory(Host(FolderOf(task))); }
    // Where each task is: "D:ID" in a drive's root, "D...ID" under the install root.
    static std::vector<std::string> Where(const std::vector<TaskRecord>& tasks) {
        std::vector<std::string> where;
        for (const TaskRecord& task : tasks) {
            where.push_back(std::string(1, task.Drive) + (task.Location == kLocationInstallRoot ? "..." : ":") +
                            task.FolderId);
        }
        return where;
    }

    // Makes the task's folder tree with its CONFIG.OLD and a data file in DATA.
    void MakeTaskFolder(const TaskRecord& task, std::string_view data = "data") {
        CreateTaskFolders(task);
        ASSERT_TRUE(FolderThere(task)) << task.FolderId;
        ASSERT_TRUE(WriteTaskCopy(task, FolderOf(task)));
        machine.WriteFile(FolderOf(task, kDataPath) + "A.03D", data);
    }

    void WriteTasks(const std::vector<TaskRecord>& tasks, std::int32_t current = 0, std::int32_t period = 0) {
        TaskList list;
        list.Tasks = tasks;
        list.CurrentTaskNumber = current;
        list.CurrentPeriod = period;
        ASSERT_TRUE(WriteTaskList(kUnitTaskList, list));
    }
    // Writes the tasks' folders and the list.
    void MakeTasks(const std::vector<TaskRecord>& tasks, std::int32_t current = 0, std::int32_t period = 0) {
        for (const TaskRecord& task : tasks) MakeTaskFolder(task);
        WriteTasks(tasks, current, period);
    }

    static void WriteSets(const std::vector<TaskSetRecord>& sets) { WriteTaskSets(Context().InstallRoot, sets); }

    static TaskList StoredList() {
        auto list = ReadTaskList(kUnitTaskList);
        EXPECT_TRUE(list.has_value());
        return list.value_or(TaskList{});
    }
    static std::vector<std::string> StoredIds() {
        std::vector<std::string> ids;
        for (const TaskRecord& task : StoredList().Tasks) ids.push_back(task.FolderId);
        return ids;
    }
    // Record 1 of the CONFIG.OLD in the task's folder.
    static std::optional<TaskRecord> StoredCopy(const TaskRecord& task) {
        r_open copy(kTaskCopyName, FolderOf(task), kAccessRead);
        std::array<std::uint8_t, kTaskRecordLength> bytes;
        if (!copy.IsOpen() || copy.ReadRecord(1, bytes.data()) != kTaskRecordLength) return std::nullopt;
        return TaskRecord::Decode(bytes.data());
    }
    std::string FileBytes(const std::string& winPath) const { return machine.ReadFile(winPath); }

    fs::path HomeTrash() const { return machine.Root() / "home-data" / "Trash"; }

private:
    std::optional<std::string> oldDataHome_;
};

// The operations' tests: their messages recorded, notices accepted.
class TaskMessagesTest : public TaskManagerTest {
protected:
    void SetUp() override {
        TaskManagerTest::SetUp();
        messages.AcceptNotices();
    }
    // The messages shown, in UTF-8, without the blanks that pad them.
    std::vector<std::string> Said() const {
        std::vector<std::string> said;
        for (const ShownMessage& shown : messages.Shown()) said.push_back(text::ToUtf8(shown.Trimmed()));
        return said;
    }

    MessageScript messages;
};

}  // namespace qv::test
