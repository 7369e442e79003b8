/*
 * Tests CopyTitlesFrom, which takes titles, structure and type from a stored table into the
 * caller's record and leaves the record's sizes and values. Each test writes its directories,
 * takes SourceTasks::Current and then calls the function on a fresh Caller record, whose filler
 * shows what changed. One test covers copies that succeed, the other calls that return 0 and must
 * leave the record as it was.
 */
#include "core/blocks/TitleSource.h"

#include <gtest/gtest.h>

#include "core/blocks/tests/SourceFixture.h"

namespace qv {
namespace {

class TitleSourceTest : public test::SourceFixture {
protected:
    // The filler differs from the source table, 12 rows against 40 and 5 columns against 9, so
    // sizes copied by mistake would show. Type X is no expected result, so a type left alone would
    // show too.
    static TableParamRecord Caller() {
        TableParamRecord record;
        record.MainTitle = "OLD";
        record.Type = 'X';
        record.Rows = 12;
        record.Columns = 5;
        record.ValueA = 1000;
        record.ValueB = 11000;
        return record;
    }
};

TEST_F(TitleSourceTest, TitlesComeFromTheTableAndSizesStay) {
    TableParamRecord source = Table("资产负债表", "会01", 'H');
    source.Subtitle = Gb("副");
    source.CompilingUnit = Gb("单位");
    source.MoneyUnit = Gb("元");
    source.Rows = 40;
    source.Columns = 9;
    source.ValueA = 3;
    WriteTables(test::kHzPara, "BT.HZB", {source});
    WriteTables(test::kAbcAnal, "BT.CSB", {Table("测算", "", 'C')});
    const SourceTasks tasks = SourceTasks::Current();
    // The type depends on both kinds: the source's H becomes L for caller 30, Y for 10 and a zero
    // byte for 20, while 30 to 30 keeps the source's C.
    const struct {
        int chosen, caller;
        char type;
    } cases[] = {{40, 30, 'L'}, {40, 10, 'Y'}, {40, 20, 0}, {30, 30, 'C'}};
    for (const auto& c : cases) {
        TableParamRecord record = Caller();
        ASSERT_EQ(CopyTitlesFrom(tasks, c.chosen, 1, c.caller, record), 1);
        EXPECT_EQ(record.Type, c.type) << c.chosen << " -> " << c.caller;
        EXPECT_EQ(record.Rows, 12);
        EXPECT_EQ(record.Columns, 5);
        EXPECT_EQ(record.ValueA, 1000);
        EXPECT_EQ(record.ValueB, 11000);
        EXPECT_EQ(record.Structure, 'Y');
    }
    TableParamRecord record = Caller();
    CopyTitlesFrom(tasks, 40, 1, 30, record);
    EXPECT_EQ(record.MainTitle, Gb("资产负债表"));
    EXPECT_EQ(record.Subtitle, Gb("副"));
    EXPECT_EQ(record.ReportNumber, Gb("会01"));
    EXPECT_EQ(record.CompilingUnit, Gb("单位"));
    EXPECT_EQ(record.MoneyUnit, Gb("元"));
}

TEST_F(TitleSourceTest, AnUnreadableDirectoryOrRecordLeavesTheRecord) {
    // One table only, so rows 0 and 2 of kind 10 below lie on either side of the valid row 1.
    WriteTables(test::kAbcPara, "BT.FHB", {Table("甲")});
    test::WriteRecords(std::string(test::kAbcJstj), "BT.JBB", 100, {"short"});
    SourceTasks tasks = SourceTasks::Current();
    // No such table or directory leaves it silently; a damaged directory is named.
    test::MessageScript messages;
    messages.AcceptNotices();
    // Of these five calls only the one for kind 20 meets the damaged BT.JBB, hence exactly one
    // message afterwards.
    for (const auto& [kind, row] : std::vector<std::pair<int, int>>{{10, 2}, {10, 0}, {20, 1}, {30, 1}, {50, 1}}) {
        TableParamRecord record = Caller();
        EXPECT_EQ(CopyTitlesFrom(tasks, kind, row, 10, record), 0) << kind << " " << row;
        EXPECT_EQ(record, Caller());
    }
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), "(" + std::string(test::kAbcJstj) + Gb("BT.JBB)文件已损坏"));
    // With an empty aggregation task, kind 40 has no directory to read from and must fail like the
    // rest.
    tasks.SetAggTask(TaskRecord{});
    TableParamRecord record = Caller();
    EXPECT_EQ(CopyTitlesFrom(tasks, 40, 1, 10, record), 0);
    EXPECT_EQ(record, Caller());
}

}  // namespace
}  // namespace qv
