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
#include "testing/TaskListBuilder.h"

namespace qv::test {

// The shell tests' short names for the shared builders.
inline TaskRecord Task(std::string_view utf8Name, char drive, std::string_view id, char kind, std::string_view year,
                       std::string_view setId = "") {
    return MakeTask(utf8Name, drive, id, kind, year, setId);
}
inline TaskSetRecord Set(std::string_view utf8Name, std::string_view id, char kind) { return MakeSet(utf8Name, id, kind); }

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

    static void WriteSets(const std::vector<TaskSetRecord>& sets) { WriteTaskSets(Context().InstallRoot, sets); }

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
