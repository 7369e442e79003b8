/*
 * Lets tests stage a base-table directory in any state, stale cell numbers included, run the code
 * under test on it and read the result back. A list of TableSpec becomes records through
 * WriteDirectory, and Records and FirstCells reopen the directory at each call, so they show what
 * is stored at that moment. SetUp has to run first, since the helpers take the PARA folder from
 * the current task.
 */
#pragma once
// A machine root with the current task of 2004 and helpers to lay out its base-table directory,
// write compiled formula files and compile formulas against the directory as it stands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/formula/cffx.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "testing/MachineRoot.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::test {

// rows x columns of a defined table; {} an undefined slot.
struct TableSpec {
    int rows = 0;
    int columns = 0;
    // Kept apart from the size, so Table(0, 0) still counts as defined.
    bool defined = false;
};
inline TableSpec Table(int rows, int columns) { return {rows, columns, true}; }
inline constexpr TableSpec kUndefined{};

class BaseTableFixture : public MachineRootTest {
protected:
    void SetUp() override { MakeUnitTaskCurrent(); }

    // BT.FHB with these tables, `codeFields` in user integer 2, numbers as given (0 when absent).
    void WriteDirectory(const std::vector<TableSpec>& specs, int codeFields = 3, std::vector<int> firstCells = {}) {
        std::vector<TableParamRecord> records;
        for (std::size_t i = 0; i < specs.size(); ++i) {
            TableParamRecord record;
            if (specs[i].defined) {
                record = BaseTable("表", specs[i].rows, specs[i].columns);
                // An undefined slot still uses up its place in firstCells: {1, 0, 27} gives the
                // third table 27.
                if (i < firstCells.size()) {
                    record.ValueA = static_cast<std::int16_t>(firstCells[i]);
                    // With 3 code fields, a table whose cells start at 7 gets 7 and 10. Neither
                    // number is checked against the table sizes, so a test can store wrong ones on
                    // purpose.
                    record.ValueB = static_cast<std::int16_t>(firstCells[i] + codeFields);
                }
            }
            records.push_back(record);
        }
        WriteBaseTables(records);
        r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessUpdate);
        ASSERT_TRUE(directory.IsOpen());
        directory.SetUserInt(kComputedCodeFieldsUserInt, codeFields);
    }

    static std::vector<TableParamRecord> Records() {
        std::vector<TableParamRecord> records;
        r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessRead);
        // Records count from 1, so table n is at index n - 1. A directory that does not open gives
        // an empty list, the same as one without records.
        for (int i = 1; directory.IsOpen() && i <= directory.RecordCount(); ++i) {
            TableParamRecord record;
            EXPECT_EQ(ReadTableParams(directory, i, record), 1);
            records.push_back(record);
        }
        return records;
    }

    static std::vector<int> FirstCells() {
        std::vector<int> cells;
        for (const TableParamRecord& record : Records()) {
            cells.push_back(record.ValueA);
        }
        return cells;
    }

    static void Resize(int n, int rows, int columns) {
        r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessUpdate);
        TableParamRecord record;
        ASSERT_EQ(ReadTableParams(directory, n, record), 1);
        // Only the size changes: the stored numbers stay stale until RenumberTableCells runs. With
        // B at 7 grown from 4x5 to 4x6, C keeps 27 until renumbering makes it 31.
        record.Rows = static_cast<std::int16_t>(rows);
        record.Columns = static_cast<std::int16_t>(columns);
        ASSERT_EQ(WriteTableParams(directory, n, record), 1);
    }

    // No separator is added, so kUnitTaskPara must end with one.
    std::string Para(std::string_view name) const { return std::string(kUnitTaskPara) + std::string(name); }
    void WritePara(std::string_view name, std::string_view bytes) const { machine.WriteFile(Para(name), bytes); }
    bool ParaExists(std::string_view name) const { return std::filesystem::exists(machine.Host(Para(name))); }
    std::string ReadPara(std::string_view name) const { return machine.ReadFile(Para(name)); }

    // Compiles each formula against the directory as it stands now.
    static std::vector<std::string> Compile(const std::vector<std::string>& sources, int kind) {
        cffx cx;
        cx.FormulaUse = kPerUnitFormulaUse;
        EXPECT_EQ(cx.LoadTableParameters(0, true), 1);
        EXPECT_EQ(cx.LoadCodeStructure(true), 1);  // a helper with a value: no ASSERT
        std::vector<std::string> compiled;
        for (std::string source : sources) {
            std::string output;
            EXPECT_EQ(cx.CompileFormula(source, output, kind), 1) << source;
            // Added even when compiling failed, so results keep the positions of their sources.
            compiled.push_back(output);
        }
        return compiled;
    }
};

}  // namespace qv::test
