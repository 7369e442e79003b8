#pragma once
// A machine root with a monthly aggregation task in period 5 whose PARA and DATA folders exist,
// and a compiler whose tables are set by hand: A 3 x 2, B 5 x 5, C floating with 4 columns.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "core/context/TaskContext.h"
#include "core/formula/tests/FormulaFixture.h"
#include "core/layout/TableParamRecord.h"
#include "testing/MachineRoot.h"
#include "testing/TaskListBuilder.h"

namespace qv::test {

inline constexpr std::string_view kAggPara = "C:\\T.QH3\\PARA\\";
inline constexpr std::string_view kAggData = "C:\\T.QH3\\DATA\\";

// One table of BT.HZB: structure letter (0 not defined), type letter, rows, columns.
struct DirectoryEntry {
    char Structure;
    char Type;
    int Rows;
    int Columns;
};

class AggFormulaFixture : public MachineRootTest {
protected:
    void SetUp() override {
        for (const char* folder : {"PARA", "DATA"}) {
            std::filesystem::create_directories(machine.Drive('C') / "T.QH3" / folder);
        }
        Context().ParaFolder = kAggPara;
        Context().DataFolder = kAggData;
        SetPeriod(5);
        cx.Tables[0] = {3, 2};
        cx.Tables[1] = {5, 5};
        cx.Tables[2] = {4, 1};
    }

    // Period 0 makes the task annual; any other a monthly task in that period.
    static void SetPeriod(int period) {
        Context().CurrentTask.PeriodKind = period == 0 ? kPeriodAnnual : kPeriodMonthly;
        Context().CurrentPeriod = period;
    }

    static void WriteDirectory(const std::vector<DirectoryEntry>& entries) {
        std::vector<TableParamRecord> tables;
        for (const DirectoryEntry& e : entries) {
            TableParamRecord table;
            table.MainTitle = "T";
            table.Structure = e.Structure;
            table.Type = e.Type;
            table.Rows = static_cast<std::int16_t>(e.Rows);
            table.Columns = static_cast<std::int16_t>(e.Columns);
            tables.push_back(table);
        }
        WriteItems(kAggPara, kAggregationTableDirectory, kTableParamLength, tables);
    }

    // The compiled text in readable form, or "error N".
    std::string Compile(std::string source, int kind) {
        std::string output = "junk";
        const int ok = CompileAggFormula(cx, source, output, kind);
        EXPECT_EQ(ok == 1, cx.ErrorState() == 0) << source;
        return ok == 1 ? Readable(output) : "error " + std::to_string(cx.ErrorState());
    }

    AggFormulaCompiler cx;
};

}  // namespace qv::test
