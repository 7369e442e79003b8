/*
 * Gives a test its own machine root, writes the lists, sets and folders the task code works on,
 * and reads the stored results back. SetUp moves the trash under that root and TearDown restores
 * the environment, so a derived fixture that overrides either must call the one here as well.
 * MakeTasks builds the folders and then the list, while WriteTasks writes a list without making
 * folders for its tasks. StoredList, StoredIds and StoredCopy go back to the stored files, so a
 * test compares what was written and not what it passed in.
 */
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

namespace qv::test {

namespace fs = std::filesystem;

// The name alone is converted from UTF-8 to the program's GB text; the other fields are stored as
// given.
inline TaskRecord MakeTask(std::string_view utf8Name, char drive, std::string_view id, char kind,
                           std::string_view year, std::string_view setId = "",
                           std::int16_t location = kLocationDriveRoot) {
    TaskRecord task;
    task.Name = Gb(utf8Name);
    task.Drive = drive;
    task.FolderId = std::string(id);
    task.PeriodKind = kind;
    task.Year = std::string(year);
    task.SetId = std::string(setId);
    task.Location = location;
    return task;
}

inline TaskSetRecord MakeSet(std::string_view utf8Name, std::string_view id, char kind,
                             char mark = TaskSetRecord::kOnePerYear) {
    TaskSetRecord set;
    set.Name = Gb(utf8Name);
    set.SetId = std::string(id);
    set.PeriodKind = kind;
    set.Mark = mark;
    return set;
}

class TaskManagerTest : public MachineRootTest {
protected:
    void SetUp() override {
        // Done here and again in TearDown, so that a fault set by one test does not reach the
        // next.
        files::FaultInjector::Clear();
        fs::create_directories(machine.Drive('C') / "QV3" / "TEMP");
        // The value is copied before setenv runs, which may make the pointer from getenv invalid.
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
    // Callers append a file name to the result without a separator, so they count on the path
    // ending in one.
    static std::string FolderOf(const TaskRecord& task, int kind = kTaskFolderPath) {
        std::string path;
        UnitTaskPaths(task, path, kind);
        return path;
    }
    bool FolderThere(const TaskRecord& task) const { return fs::is_directory(Host(FolderOf(task))); }

    // Makes the task's folder tree with its CONFIG.OLD and a data file in DATA.
    void MakeTaskFolder(const TaskRecord& task, std::string_view data = "data") {
        // The tree comes first because the task copy and the data file go into it. A failed ASSERT
        // below returns from this helper only, so MakeTasks would go on to the next task.
        CreateTaskFolders(task);
        ASSERT_TRUE(FolderThere(task)) << task.FolderId;
        ASSERT_TRUE(WriteTaskCopy(task, FolderOf(task)));
        machine.WriteFile(FolderOf(task, kDataPath) + "A.03D", data);
    }

    // Task numbers count from 1 in list order: with tasks A and B, `current` 2 and `period` 3 make
    // B current in its period 3.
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

    void WriteSets(const std::vector<TaskSetRecord>& sets) {
        r_open file("SET.QVF", kModeCreate, kRecordVersion, kTypePlain, kTaskSetRecordLength, Context().InstallRoot);
        ASSERT_TRUE(file.IsOpen());
        std::array<std::uint8_t, kTaskSetRecordLength> bytes;
        // Record numbers start at 1, so sets[0] goes into record 1. The buffer is shared, so each
        // set is written before the next is encoded.
        for (std::size_t n = 0; n < sets.size(); ++n) {
            sets[n].Encode(bytes.data());
            ASSERT_EQ(file.WriteRecord(static_cast<std::int32_t>(n + 1), bytes.data()), kTaskSetRecordLength);
        }
    }

    static TaskList StoredList() {
        auto list = ReadTaskList(kUnitTaskList);
        // ASSERT cannot be used in a function that returns a value. A list that cannot be read
        // fails the test here, and the caller goes on with an empty one.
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
        // The open check stands first so that no read is tried on a file that did not open; a
        // record of any other length also gives nullopt.
        if (!copy.IsOpen() || copy.ReadRecord(1, bytes.data()) != kTaskRecordLength) return std::nullopt;
        return TaskRecord::Decode(bytes.data());
    }
    std::string FileBytes(const std::string& winPath) const { return machine.ReadFile(winPath); }

    // The desktop's trash is the folder Trash under $XDG_DATA_HOME, so this path must match the
    // value SetUp gives that variable.
    fs::path HomeTrash() const { return machine.Root() / "home-data" / "Trash"; }

private:
    // Empty when the variable was not set before the test; TearDown then removes it instead of
    // leaving it set to an empty text.
    std::optional<std::string> oldDataHome_;
};

}  // namespace qv::test
