#pragma once
// Sumbrant's shell tests: the task dialogs' machine root with CONFIG.QVH, SET.QVH and .QH3 task
// folders, and the main window made as start-up makes it.

#include <memory>
#include <string>
#include <vector>

#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include "aggregation/core/context/AggregationTask.h"
#include "aggregation/shell/FormEntries.h"
#include "aggregation/shell/TQVH.h"
#include "core/taskmgr/tests/TaskFormsFixture.h"
#include "platform/ui/TApplication.h"

namespace qv::test {

class SumbrantTest : public TaskFormsTest {
protected:
    void SetUp() override {
        TaskFormsTest::SetUp();
        sumbrant::Forms() = sumbrant::FormEntries{};
    }
    void TearDown() override {
        window.reset();
        sumbrant::QVH = nullptr;
        sumbrant::Forms() = sumbrant::FormEntries{};
        TaskFormsTest::TearDown();
    }

    static std::string AggFolder(const TaskRecord& task, int kind = kTaskFolderPath) {
        std::string path;
        AggTaskPaths(task, path, kind);
        return path;
    }
    // Writes CONFIG.QVH with the tasks, making the folders of those on drive C.
    void WriteAggTasks(const std::vector<TaskRecord>& tasks, std::int32_t current, std::int32_t period) {
        for (const TaskRecord& task : tasks) {
            if (task.Drive == 'C') CreateAggTaskFolders(task);
        }
        TaskList list;
        list.Tasks = tasks;
        list.CurrentTaskNumber = current;
        list.CurrentPeriod = period;
        ASSERT_TRUE(WriteTaskList(kAggTaskList, list));
    }
    static void WriteAggSets(const std::vector<TaskSetRecord>& sets) {
        WriteItems(Context().InstallRoot, "SET.QVH", kTaskSetRecordLength, sets);
    }
    static TaskList StoredAggList() {
        auto list = ReadTaskList(kAggTaskList);
        EXPECT_TRUE(list.has_value());
        return list.value_or(TaskList{});
    }

    sumbrant::TQVH& MakeWindow() {
        window.reset();
        window = ui::NewForm<sumbrant::TQVH>();
        sumbrant::QVH = window.get();
        return *window;
    }
    sumbrant::TQVH& ShowWindow() {
        MakeWindow().Show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    static QMenu& Menu(QWidget& main, const char* name) {
        auto* menu = main.findChild<QMenu*>(name);
        if (menu == nullptr) throw ScriptError(name);
        return *menu;
    }
    // Chooses an item of a pop-up menu as a person does: the menu closes, then the item runs.
    static void Choose(QMenu& menu, const char* item) {
        QAction* action = menu.findChild<QAction*>(item);
        ASSERT_NE(action, nullptr) << item;
        ASSERT_TRUE(menu.isVisible()) << item;
        menu.hide();
        action->trigger();
    }
    static std::string Utf8(const std::string& gb) { return text::ToUtf8(gb); }

    std::unique_ptr<sumbrant::TQVH> window;
};

}  // namespace qv::test
