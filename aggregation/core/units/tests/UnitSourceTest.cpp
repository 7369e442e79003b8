// What 读文件 takes: names and codes from a task's list or a unit block, texts from a block of
// another kind at its text position cut to 40 bytes, and damaged (a kind no block has among
// them), empty or oversized sources refused.

#include "aggregation/core/units/UnitSource.h"

#include "aggregation/core/units/RunningUnitRules.h"
#include "aggregation/core/units/tests/UnitsFixture.h"
#include "core/blocks/BlockFile.h"
#include "core/layout/CodeStructure.h"
#include "testing/TaskListBuilder.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UnitSourceTest : public test::UnitsFixture {
protected:
    std::vector<RunningUnitRecord> Taken(const UnitSourceFile& source) {
        const auto units = ReadUnitSource(source);
        EXPECT_TRUE(units.has_value()) << source.Name;
        return units.value_or(std::vector<RunningUnitRecord>{});
    }
    std::string temp = Context().TempFolder;
};

TEST_F(UnitSourceTest, UnitListsAndUnitBlocksGiveNamesAndCodes) {
    ASSERT_TRUE(WriteRunningUnitFile(test::kUnitsPara, {Unit("甲厂", "A", 3), Unit("乙厂[停]", "B")}));
    EXPECT_THAT(Taken({"YXDW.QVH", test::kUnitsPara, false}), ElementsAre(Unit("甲厂", "A"), Unit("乙厂[停]", "B")));

    ASSERT_TRUE(WriteRunningUnitWorkBlock(temp, {Unit("丙厂", "C")}));
    std::filesystem::rename(machine.Host(temp + "LSWJ"), machine.Host(temp + "U1.BLK"));
    EXPECT_THAT(Taken({"U1.BLK", temp, true}), ElementsAre(Unit("丙厂", "C")));
    // A browsed block is named by its whole path.
    EXPECT_THAT(Taken({temp + "U1.BLK", "", true}), ElementsAre(Unit("丙厂", "C")));
}

TEST_F(UnitSourceTest, OtherBlocksGiveTheTextAtTheirPositionCutTo40Bytes) {
    // Code meanings: the meaning at byte 10, no codes.
    test::WriteItems(temp, "M.BLK", kCodeMeaningLength,
                     std::vector<CodeMeaningRecord>{{"01", Gb("农业")}, {"02", Gb("工业")}}, kBlockCodeMeanings, 10);
    EXPECT_THAT(Taken({"M.BLK", temp, true}), ElementsAre(Unit("农业", ""), Unit("工业", "")));
    // A text of 50 bytes at byte 5 of a kindless block keeps its first 40 bytes.
    const std::string longText = Gb("一二三四五六七八九十一二三四五六七八九十一二三四五");
    test::WriteRecords(temp, "T.BLK", 80, {std::string(4, 'x') + longText}, 0, 5);
    const std::vector<RunningUnitRecord> cut = Taken({"T.BLK", temp, true});
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].Name, longText.substr(0, 40));
    EXPECT_EQ(cut[0].Code, "");
    const std::string odd = "a" + longText;
    test::WriteRecords(temp, "O.BLK", 80, {odd}, 5, 1);
    EXPECT_EQ(Taken({"O.BLK", temp, true}).at(0).Name, odd.substr(0, 39)) << "no half character";
    EXPECT_THAT(Said(), IsEmpty());
}

TEST_F(UnitSourceTest, DamagedEmptyAndOversizedSourcesGiveNothing) {
    const struct {
        const char* what;
        std::function<void()> write;
        std::vector<std::string> said;
    } cases[] = {
        {"missing", [] {}, {}},
        {"empty", [&] { test::WriteRecords(temp, "S.BLK", 52, {}, 11, 1); }, {}},
        {"text position 0", [&] { test::WriteRecords(temp, "S.BLK", 40, {"abc"}, 3, 0); },
         {"(C:\\QV3\\TEMP\\S.BLK)文件已损坏"}},
        {"text position beyond the record", [&] { test::WriteRecords(temp, "S.BLK", 40, {"abc"}, 3, 41); },
         {"(C:\\QV3\\TEMP\\S.BLK)文件已损坏"}},
        {"unit block of short records", [&] { test::WriteRecords(temp, "S.BLK", 30, {"abc"}, 11, 1); },
         {"(C:\\QV3\\TEMP\\S.BLK)文件已损坏"}},
        // A kind no block of the system has is a damaged header, not a block of texts.
        {"unit block of kind 65535", [&] { test::WriteItems(temp, "S.BLK", 52, std::vector{Unit("甲厂", "A")}, 65535, 1); },
         {"(C:\\QV3\\TEMP\\S.BLK)文件已损坏"}},
        {"block of kind 99", [&] { test::WriteRecords(temp, "S.BLK", 80, {"abc"}, 99, 1); },
         {"(C:\\QV3\\TEMP\\S.BLK)文件已损坏"}},
        {"1001 units", [&] { ASSERT_TRUE(WriteRunningUnitWorkBlock(temp, Numbered(1001))); std::filesystem::rename(machine.Host(temp + "LSWJ"), machine.Host(temp + "S.BLK")); },
         {"运行单位不能超过1000个"}},
    };
    for (const auto& c : cases) {
        messages.Clear();
        std::filesystem::remove(machine.Host(temp + "S.BLK"));
        c.write();
        EXPECT_FALSE(ReadUnitSource({"S.BLK", temp, true}).has_value()) << c.what;
        EXPECT_EQ(Said(), c.said) << c.what;
    }
}

}  // namespace
}  // namespace qv
