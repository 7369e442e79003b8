#pragma once
// The source dialogs as the aggregation program runs them: the fixture of the shared dialogs
// with the aggregation task HZ1 (2005, month 3) current in the context and a second aggregation
// task HZ2 (2006); CONFIG.QVF names the per-unit task ABC (2004) as its current one.

#include <filesystem>

#include "core/blocks/tests/SourceFixture.h"

namespace qv::test {

inline constexpr std::string_view kHz2Para = "C:\\HZ2.QH3\\PARA\\";
inline constexpr std::string_view kHz2Sing = "C:\\HZ2.QH3\\SING\\";

class AggSourceFixture : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        hz2 = MakeTask("汇总任务二", 'C', "HZ2", kPeriodMonthly, "2006");
        for (const char* f : {"PARA", "DATA", "SING"}) {
            std::filesystem::create_directories(machine.Drive('C') / "HZ2.QH3" / f);
        }
        WriteRecords("C:\\QV3\\", "CONFIG.QVH", kTaskRecordLength, {Encoded(hz), Encoded(hz2)}, 1, 3);
        TaskContext& context = Context();
        context.CurrentTaskNumber = 1;
        context.CurrentTask = hz;
        context.CurrentPeriod = 3;
        context.CurrentYearText = "2005";
        context.ParaFolder = kHzPara;
        context.DataFolder = "C:\\HZ1.QH3\\DATA\\";
        context.SingFolder = kHzSing;
        context.JstjFolder.clear();
        context.AnalFolder.clear();
        context.CodeFolder.clear();
    }

    TaskRecord hz2;
};

}  // namespace qv::test
