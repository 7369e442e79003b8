#pragma once
// Sumbrant's shell tests: the task dialogs' machine root with CONFIG.QVH, SET.QVH and .QH3 task
// folders, and the main window made as start-up makes it.

#include <memory>
#include <string>
#include <vector>

#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include "aggregation/core/context/AggregationTask.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "core/layout/TableParamRecord.h"
#include "platform/text/Gb2312.h"
#include "testing/TaskListBuilder.h"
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
    // The task "汇总甲" (HZA, monthly 2004) current in month 3, with `units` running units "单位n"
    // coded "Un".
    void WriteAggTaskWithUnits(int units) {
        WriteAggTasks({MakeTask("汇总甲", 'C', "HZA", kPeriodMonthly, "2004")}, 1, 3);
        ASSERT_NE(LoadAggregationTask(), 0);
        std::vector<RunningUnitRecord> records;
        for (int n = 1; n <= units; ++n) records.push_back({Gb("单位") + std::to_string(n), "U" + std::to_string(n), 0});
        ASSERT_TRUE(WriteRunningUnitFile(Context().ParaFolder, records));
    }
    // A table of structure 'N' of `type` ('X' fixed, 'F' floating).
    static TableParamRecord AggTable(std::string_view utf8Title, std::string_view number, char type, int rows,
                                     int columns) {
        TableParamRecord table;
        table.MainTitle = Gb(utf8Title);
        table.ReportNumber = std::string(number);
        table.Structure = 'N';
        table.Type = type;
        table.Rows = rows;
        table.Columns = columns;
        return table;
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
