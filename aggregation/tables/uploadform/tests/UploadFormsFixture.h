#pragma once
// The upload forms' tests: two monthly aggregation tasks of CONFIG.QVH on drive C in period 3,
// the first current, each with a 2 x 3 fixed table A and an F table B of 2 values, and three
// running units (the second without a code); the first task holds data, the second none. Drive
// A: is the machine root's floppy.

#include <filesystem>
#include <string>
#include <vector>

#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/shell/tests/SumbrantFixture.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/layout/TableParamRecord.h"
#include "testing/FloppyDisks.h"
#include "testing/FormTest.h"

namespace qv::test {

class UploadFormsTest : public SumbrantTest {
protected:
    void SetUp() override {
        SumbrantTest::SetUp();
        tasks = {MakeTask("汇总甲", 'C', "HZA", kPeriodMonthly, "2004"), MakeTask("汇总乙", 'C', "HZB", kPeriodMonthly, "2004")};
        WriteAggTasks(tasks, 1, 3);
        for (int t = 0; t < 2; ++t) {
            UseTask(t);
            WriteItems(Context().ParaFolder, kAggregationTableDirectory, kTableParamLength, TableRecords());
            ASSERT_TRUE(WriteRunningUnitFile(Context().ParaFolder,
                                             {{Gb("一厂"), "U1", 0}, {Gb("二 厂[备注]"), "", 0}, {Gb("三厂"), "U3", 0}}));
        }
        UseTask(0);
        ASSERT_EQ(AggValueFile::Fit(2, 3, 3, "HZBDATA.03A", Context().DataFolder), 1);
        AggValueFile values;
        ASSERT_EQ(values.Open("HZBDATA.03A", Context().DataFolder, true), AggValueFile::State::Open);
        for (int n = 1; n <= 3; ++n) ASSERT_TRUE(values.WriteUnit(n, Cells(n)));
        ASSERT_TRUE(values.Close());
        for (int n = 1; n <= 2; ++n) {
            FloatingTableFile file('F', 2);
            file.AppendSubtotal(1, "G");
            file.SetValue(file.AppendSubtotal(1, "E"), 0, n * 1.5);
            ASSERT_TRUE(file.Write(FloatingTableFile::Name('F', n, 3, 'B'), Context().DataFolder));
        }
    }

    // The tables of BT.HZB: A fixed 2 x 3, B floating of 2 values.
    static std::vector<TableParamRecord> TableRecords() {
        const auto table = [](const char* title, const char* number, char type, std::int16_t rows, std::int16_t columns) {
            TableParamRecord record;
            record.MainTitle = Gb(title);
            record.ReportNumber = number;
            record.Structure = 'N';
            record.Type = type;
            record.Rows = rows;
            record.Columns = columns;
            return record;
        };
        return {table("工业表", "H01", 'X', 2, 3), table("名单", "H02", 'F', 1, 2)};
    }
    // Makes task t (from 0) current.
    void UseTask(int t) {
        WriteAggTasks(tasks, t + 1, 3);
        LoadAggregationTask();
    }
    static std::vector<double> Cells(int n) {
        std::vector<double> cells;
        for (int i = 1; i <= 6; ++i) cells.push_back(n * 100 + i + 0.5);
        return cells;
    }
    static std::vector<double> UnitValues(int n) {
        AggValueFile values;
        EXPECT_EQ(values.Open("HZBDATA.03A", Context().DataFolder, false), AggValueFile::State::Open);
        std::vector<double> cells(6);
        EXPECT_TRUE(values.ReadUnit(n, cells));
        return cells;
    }
    std::string DataFile(std::string_view name) const { return machine.ReadFile(Context().DataFolder + std::string(name)); }
    static void Mark(TMyStringGrid& grid, const std::vector<int>& rows) {
        grid.ClearMark();
        int order = 0;
        for (int row : rows) grid.SetXzMark(row - 1, ++order);
    }

    std::vector<TaskRecord> tasks;
};

}  // namespace qv::test
