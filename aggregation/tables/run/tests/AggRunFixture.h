#pragma once
// A monthly aggregation task in period 3 on drive D with its PARA and DATA folders: the table
// directory, headers, running units and the data files of the run written directly.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "testing/FolderCrashSweep.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/ReadFaultSweep.h"
#include "testing/RecordingProgress.h"
#include "testing/TaskListBuilder.h"
#include "platform/text/Gb2312.h"

namespace qv::test {

inline constexpr std::string_view kRunPara = "D:\\T1.QH3\\PARA\\";
inline constexpr std::string_view kRunData = "D:\\T1.QH3\\DATA\\";

// A table of BT.HZB: type letter (0: not defined), rows, columns.
struct RunTable {
    char Type;
    int Rows;
    int Columns;
};

// A record of a floating file: group field, text, values.
struct RunRecord {
    std::int32_t Field;
    std::string Text;
    std::vector<double> Values;
    bool operator==(const RunRecord&) const = default;
};

class AggRunFixture : public MachineRootTest {
protected:
    void SetUp() override {
        machine.Drive('D');
        std::filesystem::create_directories(machine.Host(kRunPara));
        std::filesystem::create_directories(machine.Host(kRunData));
        TaskContext& c = Context();
        c.ParaFolder = kRunPara;
        c.DataFolder = kRunData;
        c.CurrentYearText = "2004";
        c.CurrentTask.PeriodKind = kPeriodMonthly;
        c.CurrentPeriod = 3;
    }

    static void WriteTables(const std::vector<RunTable>& tables) {
        std::vector<TableParamRecord> records;
        for (const RunTable& t : tables) {
            TableParamRecord record;
            record.MainTitle = "T";
            record.Structure = t.Type == 0 ? 0 : 'N';
            record.Type = t.Type;
            record.Rows = static_cast<std::int16_t>(t.Rows);
            record.Columns = static_cast<std::int16_t>(t.Columns);
            records.push_back(record);
        }
        WriteItems(kRunPara, kAggregationTableDirectory, kTableParamLength, records);
    }

    // Units named "单位1", "单位2", ... with codes "U1", "U2", ...
    static void WriteUnits(int count) {
        std::vector<RunningUnitRecord> units;
        for (int n = 1; n <= count; ++n) units.push_back({Gb("单位") + std::to_string(n) + "[remark]", "U" + std::to_string(n), 0});
        ASSERT_TRUE(WriteRunningUnitFile(kRunPara, units));
    }

    // An F table's row header: one item per text, level "1" (or "0" for a caption row).
    static void WriteFloatingRows(std::string_view name, const std::vector<std::pair<std::string, std::string>>& items) {
        std::vector<HeaderRowItem> rows;
        for (const auto& [caption, level] : items) {
            HeaderRowItem item;
            item.Caption = caption;
            item.Number = level;
            rows.push_back(item);
        }
        WriteItems(kRunPara, name, kHeaderRowItemLength, rows);
    }

    static void WriteFloating(std::string_view name, char type, int values, const std::vector<RunRecord>& records) {
        FloatingTableFile file(type, values);
        for (const RunRecord& r : records) {
            const int i = file.AppendSubtotal(1, r.Text);
            file.SetGroupField(i, r.Field);
            for (std::size_t k = 0; k < r.Values.size(); ++k) file.SetValue(i, static_cast<int>(k), r.Values[k]);
        }
        ASSERT_TRUE(file.Write(name, kRunData));
    }

    static std::vector<RunRecord> ReadFloating(std::string_view name, char type) {
        FloatingTableFile file;
        EXPECT_EQ(file.Read(name, kRunData, type), FloatingTableFile::State::Open) << name;
        std::vector<RunRecord> records;
        for (int i = 0; i < file.Count(); ++i) {
            RunRecord r{file.GroupField(i), file.Text(i), {}};
            for (int k = 0; k < file.Values(); ++k) r.Values.push_back(file.Value(i, k));
            records.push_back(r);
        }
        return records;
    }

    // A fixed table's file of `units` records, unit n's record `cells(n)`.
    template <typename Cells>
    static void WriteFixed(std::string_view name, int rows, int columns, int units, Cells cells) {
        ASSERT_EQ(AggValueFile::Fit(rows, columns, units, name, kRunData), 1);
        AggValueFile file;
        ASSERT_EQ(file.Open(name, kRunData, true), AggValueFile::State::Open);
        for (int n = 1; n <= units; ++n) ASSERT_TRUE(file.WriteUnit(n, cells(n)));
        ASSERT_TRUE(file.Close());
    }

    static std::vector<double> ReadFixed(std::string_view name, int unit) {
        AggValueFile file;
        EXPECT_EQ(file.Open(name, kRunData, false), AggValueFile::State::Open) << name;
        std::vector<double> cells(static_cast<std::size_t>(file.Cells()));
        EXPECT_TRUE(file.ReadUnit(unit, cells)) << name;
        return cells;
    }

    // `run` cut by a power cut before each of its writes, flushes, second names and renames
    // (test::SweepFolders over DATA as it is now); DATA put back after. Returns the cut points.
    int CutAtEveryStep(const std::function<void()>& run) {
        const FolderImage data(machine.Host(kRunData));
        const int cuts = SweepFolders(machine, {std::string(kRunData)}, run);
        data.Restore();
        return cuts;
    }

    std::string Bytes(std::string_view name) const { return machine.ReadFile(std::string(kRunData) + std::string(name)); }
    bool Exists(std::string_view name) const {
        return std::filesystem::exists(machine.Host(std::string(kRunData) + std::string(name)));
    }

    MessageScript messages;
    RecordingProgress progress;
};

}  // namespace qv::test
