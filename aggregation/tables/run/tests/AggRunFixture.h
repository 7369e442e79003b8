#pragma once
// A monthly aggregation task in period 3 on drive D with its PARA and DATA folders: the table
// directory, headers, running units and the data files of the run written directly.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/PageMessages.h"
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

// A progress that runs `during` at the `at`th step of a run, while its units are read: another
// program at work on a file the run rewrites.
class ProgressDuring : public RecordingProgress {
public:
    bool Step(int steps = 1) override {
        if (during && ++calls_ == at) std::exchange(during, nullptr)();
        return RecordingProgress::Step(steps);
    }
    int at = 1;
    std::function<void()> during;

private:
    int calls_ = 0;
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
        ASSERT_TRUE(SaveFloating(name, type, values, records));
    }
    // The same as a floating table's editor saves it: false when not written.
    static bool SaveFloating(std::string_view name, char type, int values, const std::vector<RunRecord>& records) {
        FloatingTableFile file(type, values);
        for (const RunRecord& r : records) {
            const int i = file.AppendSubtotal(1, r.Text);
            file.SetGroupField(i, r.Field);
            for (std::size_t k = 0; k < r.Values.size(); ++k) file.SetValue(i, static_cast<int>(k), r.Values[k]);
        }
        return file.Write(name, kRunData);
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

    // Another program writing unit n of the value file `name` as the table editor does: true when
    // its open was refused as a file in use (not read), false when it opened and wrote.
    static bool RefusedToAnotherProgram(std::string_view name, int unit, const std::vector<double>& cells) {
        AggValueFile other;
        const AggValueFile::State opened = other.Open(name, kRunData, true);
        if (opened != AggValueFile::State::Open) return opened == AggValueFile::State::Damaged && other.NotRead();
        EXPECT_TRUE(other.WriteUnit(unit, cells));
        EXPECT_TRUE(other.Close());
        return false;
    }
    // Whether the value file `name` opens for writing: no run holds it.
    static bool LetGo(std::string_view name) {
        AggValueFile file;
        return file.Open(name, kRunData, true) == AggValueFile::State::Open && file.Close();
    }

    // `run` (true when it ended as refused) while another program holds the value file `held`
    // open for writing, `other` another file the run rewrites: the run ends before anything is
    // started, naming `held` as in use (never as a file that did not read); both files stay as
    // they were and the run lets go of `other`.
    void ExpectRefusedWhileHeld(std::string_view held, std::string_view other, const std::function<bool()>& run) {
        const std::string heldBytes = Bytes(held);
        const std::string otherBytes = Bytes(other);
        AggValueFile holder;
        ASSERT_EQ(holder.Open(held, kRunData, true), AggValueFile::State::Open);
        messages.AcceptNotices();
        EXPECT_TRUE(run());
        EXPECT_TRUE(progress.starts.empty()) << "nothing started";
        EXPECT_EQ(messages.TrimmedTextsUtf8(),
                  std::vector<std::string>{text::ToUtf8(std::string(kRunData) + std::string(held) +
                                                        Gb("正被其它程序使用,没有写入!"))});
        EXPECT_TRUE(holder.Close());
        EXPECT_EQ(Bytes(held), heldBytes);
        EXPECT_EQ(Bytes(other), otherBytes);
        EXPECT_TRUE(LetGo(other)) << "let go";
    }

    MessageScript messages;
    RecordingProgress progress;
};

}  // namespace qv::test
