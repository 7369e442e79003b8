#pragma once
// A machine root with the install root C:\QV3\ (or on the program's drive), task lists and task
// folders, and the scripted dialog seam; the main window and picker made as start-up makes them.

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QtWidgets/QApplication>

#include "core/context/TaskContext.h"
#include "core/context/TaskRecord.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskList.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {

inline TaskRecord Task(std::string_view utf8Name, char drive, std::string_view id, char kind, std::string_view year,
                       std::string_view setId = "") {
    TaskRecord task;
    task.Name = Gb(utf8Name);
    task.Drive = drive;
    task.FolderId = std::string(id);
    task.PeriodKind = kind;
    task.Year = std::string(year);
    task.SetId = std::string(setId);
    return task;
}

inline TaskSetRecord Set(std::string_view utf8Name, std::string_view id, char kind) {
    TaskSetRecord set;
    set.Name = Gb(utf8Name);
    set.SetId = std::string(id);
    set.PeriodKind = kind;
    set.Mark = TaskSetRecord::kOnePerYear;
    return set;
}

class ShellTest : public MachineRootTest {
protected:
    void SetUp() override { std::filesystem::create_directories(machine.Drive('C') / "QV3" / "TEMP"); }

    // Writes CONFIG.QVF in the install root on drive C and makes the folders of the tasks on
    // `present` drives.
    void WriteTasks(const std::vector<TaskRecord>& tasks, std::int32_t current, std::int32_t period,
                    std::string_view present = "C") {
        for (const TaskRecord& task : tasks) {
            if (present.find(task.Drive) != std::string_view::npos) MakeTaskFolder(task);
        }
        TaskList list;
        list.Tasks = tasks;
        list.CurrentTaskNumber = current;
        list.CurrentPeriod = period;
        ASSERT_TRUE(WriteTaskList(kUnitTaskList, list));
    }
    void MakeTaskFolder(const TaskRecord& task) {
        std::filesystem::create_directories(machine.Drive(task.Drive) / (task.FolderId + ".QF3"));
    }

    void WriteSets(const std::vector<TaskSetRecord>& sets) {
        r_open file("SET.QVF", kModeCreate, kRecordVersion, kTypePlain, kTaskSetRecordLength, Context().InstallRoot);
        ASSERT_TRUE(file.IsOpen());
        std::array<std::uint8_t, kTaskSetRecordLength> bytes;
        for (std::size_t n = 0; n < sets.size(); ++n) {
            sets[n].Encode(bytes.data());
            ASSERT_EQ(file.WriteRecord(static_cast<std::int32_t>(n + 1), bytes.data()), kTaskSetRecordLength);
        }
    }

    // CONFIG.QVF as it stands.
    static TaskList StoredList() {
        auto list = ReadTaskList(kUnitTaskList);
        EXPECT_TRUE(list.has_value());
        return list.value_or(TaskList{});
    }

    static void ProcessEvents() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    ScriptedDialogs dialogs;
};

}  // namespace qv::test
