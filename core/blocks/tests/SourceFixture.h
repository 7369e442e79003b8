/*
 * Builds a small machine on drive C before a test runs: folders, two task lists and a task context
 * whose current task is the first record of CONFIG.QVF. SetUp makes the task records first,
 * because the lists are encoded from them, and then points the context at the ABC folders. A test
 * class derives from the fixture, makes table records with Table and stores them with WriteTables
 * before it calls the code that reads them.
 */
#pragma once
// Shared by the tests of the source dialogs and their copies: a machine root with two per-unit
// tasks (ABC of 2004, current, month 3; OTH of 2003) and one aggregation task (HZ1 of 2005,
// current in CONFIG.QVH), their folders made, and writers for their files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/TaskListBuilder.h"

namespace qv::test {

inline constexpr std::string_view kAbcPara = "C:\\ABC.QF3\\PARA\\";
inline constexpr std::string_view kAbcJstj = "C:\\ABC.QF3\\JSTJ\\";
inline constexpr std::string_view kAbcAnal = "C:\\ABC.QF3\\ANAL\\";
inline constexpr std::string_view kOthPara = "C:\\OTH.QF3\\PARA\\";
inline constexpr std::string_view kHzPara = "C:\\HZ1.QH3\\PARA\\";
inline constexpr std::string_view kHzSing = "C:\\HZ1.QH3\\SING\\";
inline constexpr std::string_view kTemp = "C:\\QV3\\TEMP\\";

class SourceFixture : public MachineRootTest {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // Faults are static state that outlives the fixture object. One left by an earlier test
        // could break the file work below, so they are cleared here and again in TearDown.
        files::FaultInjector::Clear();
        fs::create_directories(machine.Drive('C') / "QV3" / "TEMP");
        abc = MakeTask("本任务", 'C', "ABC", kPeriodMonthly, "2004");
        oth = MakeTask("他任务", 'C', "OTH", kPeriodMonthly, "2003");
        hz = MakeTask("汇总任务一", 'C', "HZ1", kPeriodMonthly, "2005");
        for (const char* f : {"PARA", "DATA", "CODE", "JSTJ", "ANAL"}) {
            fs::create_directories(machine.Drive('C') / "ABC.QF3" / f);
            fs::create_directories(machine.Drive('C') / "OTH.QF3" / f);
        }
        // The aggregation task's root ends in QH3, not QF3, and it gets SING in place of CODE,
        // JSTJ and ANAL.
        for (const char* f : {"PARA", "DATA", "SING"}) fs::create_directories(machine.Drive('C') / "HZ1.QH3" / f);
        // The order counts: abc is written first, so it is the task that CurrentTaskNumber 1
        // selects below.
        WriteRecords("C:\\QV3\\", "CONFIG.QVF", kTaskRecordLength, {Encoded(abc), Encoded(oth)}, 1, 3);
        WriteRecords("C:\\QV3\\", "CONFIG.QVH", kTaskRecordLength, {Encoded(hz)}, 1, 3);
        TaskContext& context = Context();
        // These fields repeat by hand what was given to MakeTask and the list: abc, month 3, year
        // 2004. A change on one side needs the same change on the other.
        context.CurrentTaskNumber = 1;
        context.CurrentTask = abc;
        context.CurrentPeriod = 3;
        context.CurrentYearText = "2004";
        context.ParaFolder = kAbcPara;
        context.JstjFolder = kAbcJstj;
        context.AnalFolder = kAbcAnal;
        context.DataFolder = "C:\\ABC.QF3\\DATA\\";
        context.CodeFolder = "C:\\ABC.QF3\\CODE\\";
    }
    void TearDown() override { files::FaultInjector::Clear(); }

    // Texts come in as UTF-8 and are stored through Gb, so expected values must go through Gb as
    // well. A type left out is stored as a zero byte.
    static TableParamRecord Table(std::string_view utf8Title, std::string_view number = "", char type = 0) {
        TableParamRecord table;
        table.MainTitle = Gb(utf8Title);
        table.ReportNumber = Gb(number);
        table.Structure = 'Y';
        table.Type = type;
        return table;
    }

    static void WriteTables(std::string_view folder, std::string_view directory,
                            const std::vector<TableParamRecord>& tables) {
        WriteItems(folder, directory, kTableParamLength, tables);
    }

    TaskRecord abc, oth, hz;
};

}  // namespace qv::test
