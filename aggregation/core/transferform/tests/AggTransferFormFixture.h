/*
 * Builds a complete aggregation task on a test machine, so that each form test starts from the
 * same folders and table list. SetUp() fills the global context first, derives the task's folders
 * from it and then writes files into them. A test opens a form through the registered entries and
 * answers its dialogs by script, and TearDown() empties those entries again.
 */
#pragma once
// The aggregation task C:\HZ.QH3\ of 2004 (monthly, period 3, transfer mark XY) current with two
// tables in BT.HZB, floppy drives A: and B:, a shared folder C:\OUT\ in the in/out list, and the
// aggregation program's transfer forms in their entries.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aggregation/core/transferform/AggTransferForms.h"
#include "aggregation/shell/FormEntries.h"
#include "core/context/TaskContext.h"
#include "core/inout/InOutPaths.h"
#include "core/layout/TableParamRecord.h"
#include "core/tasks/TaskPaths.h"
#include "testing/FloppyDisks.h"
#include "testing/MachineRoot.h"
#include "testing/RecordingProgress.h"
#include "testing/ScriptedDialogs.h"
#include "platform/text/Gb2312.h"
#include "testing/TaskListBuilder.h"

namespace qv::test {

class AggTransferFormFixture : public MachineRootTest {
protected:
    void SetUp() override {
        TaskContext& context = Context();
        context.CurrentTaskNumber = 1;
        context.CurrentPeriod = 3;
        context.CurrentTask = MakeTask("汇总任务", 'C', "HZ", kPeriodMonthly, "2004");
        context.CurrentTask.TransferMark = "XY";
        context.CurrentYearText = "2004";
        // The three folders are derived from CurrentTask, so its fields must be set by now.
        AggTaskPaths(context.CurrentTask, context.ParaFolder, kParaPath);
        AggTaskPaths(context.CurrentTask, context.DataFolder, kDataPath);
        AggTaskPaths(context.CurrentTask, context.SingFolder, kSingPath);
        for (const char* folder : {"PARA", "DATA", "SING"}) std::filesystem::create_directories(machine.Drive('C') / "HZ.QH3" / folder);
        std::filesystem::create_directories(machine.Host(context.TempFolder));
        std::filesystem::create_directories(machine.Drive('C') / "OUT");
        machine.Drive('B');
        // A failure here leaves SetUp() at once, before the tables are written and the entries
        // registered.
        ASSERT_TRUE(WriteInOutPaths({"C:\\OUT\\"}));
        TableParamRecord first, second;
        first.MainTitle = Gb("汇总甲表");
        first.ReportNumber = "R1";
        first.Structure = 'Y';
        second.MainTitle = Gb("汇总乙表");
        second.ReportNumber = "R2";
        second.Structure = 'Y';
        // The order decides the rows the tests expect: R1 is listed as A, R2 as B.
        WriteItems(context.ParaFolder, kAggregationTableDirectory, kTableParamLength, std::vector<TableParamRecord>{first, second});
        sumbrant::RegisterAggTransferForms();
    }
    void TearDown() override {
        // The entries outlive a single test, so they are emptied lest a later one call them.
        sumbrant::Forms().MoveAggParameters = nullptr;
        sumbrant::Forms().MoveAggData = nullptr;
    }
    std::filesystem::path Para() const { return machine.Host(Context().ParaFolder); }
    std::filesystem::path Data() const { return machine.Host(Context().DataFolder); }

    ScriptedDialogs dialogs;
    // Built from the base class's machine, which is constructed before the members here.
    FloppyDisks floppy{machine};
    RecordingProgress progress;
};

}  // namespace qv::test
