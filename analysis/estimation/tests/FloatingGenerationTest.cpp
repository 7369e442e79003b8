// Floating tables generated from unit databases: enterprises listed under the groups they meet
// in header order with their groups' head records, heads rolled up from the level below, the
// units kept, type C without the indent, compute formulas on every record, and a stop after a
// database that keeps the old result.

#include <gtest/gtest.h>

#include "analysis/estimation/tests/GenerationFixture.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "testing/MessageScript.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using test::ColumnItem;
using test::RowItem;
using test::UnitValues;

class FloatingGenerationTest : public test::GenerationTest {
protected:
    struct Row {
        std::string utf8Text;
        std::int32_t group;
        std::vector<double> values;
    };
    static void ExpectRecords(const FloatingResult& result, const std::vector<Row>& rows) {
        ASSERT_EQ(result.Records.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(text::ToUtf8(result.Records[i].Text), rows[i].utf8Text);
            EXPECT_EQ(result.Records[i].Group, rows[i].group);
            EXPECT_EQ(result.Records[i].Values, rows[i].values);
        }
    }
};

// Group A (level 1, head mark 1) over two level-2 groups: A lists nobody and shows their sum;
// each group lists the enterprises it met in the order met, one meeting two groups under both.
TEST_F(FloatingGenerationTest, GroupsListTheirEnterprisesUnderRolledUpHeads) {
    Table(1, test::EstimationTable('F', 1, 2, 0), {},
          {RowItem("A组", "1", 1), RowItem("说明", "0"), RowItem("B组", "2", 0), RowItem("C组", "2", 0)});
    Lines(1, {"[AA(1,1)]|[#005]|:", "[AA(2,1)]|[#004]|:"}, {"", "[#005]|[0]|>", ""});
    Units(tasks.Current, 3, "QY", {{1, 10}, {-2, 20}, {3, 30}});
    const auto result = Floating(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Type, 'F');
    EXPECT_EQ(result->ValueCount, 2);
    ExpectRecords(*result, {{"A组", -1, {6, 100}},
                            {"B组", -2, {4, 40}},
                            {"  单位1", 1, {1, 10}},
                            {"  单位3", 2, {3, 30}},
                            {"C组", -3, {2, 60}},
                            {"  单位1", 1, {1, 10}},
                            {"  单位2", 2, {-2, 20}},
                            {"  单位3", 3, {3, 30}}});
    r_open file("CSJG.001", Context().AnalFolder, kAccessRead);
    EXPECT_EQ(file.RecordLength(), 8 * 2 + 69);
    EXPECT_EQ(file.GetUserInt(2), 0);
    EXPECT_EQ(file.GetUserInt(3), 2);
    EXPECT_EQ(file.GetUserInt(4), 1);
    ExpectNothingLeft();
}

// Two units kept: of five enterprises meeting the group, the first two are listed and only
// they are in its totals; criteria beyond the last group feed nothing.
TEST_F(FloatingGenerationTest, UnitsKeptLimitsTheListAndTheTotals) {
    Table(1, test::EstimationTable('F', 1, 1, 0), {}, {RowItem("甲", "1")});
    Lines(1, {"[AA(1,1)]|[#005]|:"}, {"", ""});
    Units(tasks.Current, 3, "QY", {{1, 0}, {2, 0}, {4, 0}, {8, 0}, {16, 0}});
    const auto result = Floating(1, 2);
    ASSERT_TRUE(result);
    ExpectRecords(*result, {{"甲", -1, {3}}, {"  单位1", 1, {1}}, {"  单位2", 2, {2}}});
}

// Many enterprises met in turn by groups that interleave: each group still lists its own in the
// order met, straight after its head, as a plain walk over the units says.
TEST_F(FloatingGenerationTest, ManyInterleavedEnterprisesKeepTheirGroupsOrder) {
    Table(1, test::EstimationTable('F', 1, 1, 0), {}, {RowItem("甲", "1"), RowItem("乙", "2"), RowItem("丙", "3")});
    Lines(1, {"[AA(1,1)]|[#005]|:"}, {"[#005]|[0]|>", "[#005]|[0]|<", ""});
    constexpr int kUnits = 20'000;
    std::vector<UnitValues> units;
    for (int i = 1; i <= kUnits; ++i) units.push_back({i % 3 == 0 ? -i : i, 0});
    Units(tasks.Current, 3, "QY", units);
    const auto result = Floating(1);
    ASSERT_TRUE(result);

    const char* heads[] = {"甲", "乙", "丙"};
    auto meets = [](int group, double value) { return group == 0 ? value > 0 : group == 1 ? value < 0 : true; };
    std::vector<Row> rows;
    for (int g = 0; g < 3; ++g) {
        double sum = 0;
        std::vector<Row> listed;
        for (int i = 1; i <= kUnits; ++i) {
            const double value = units[static_cast<std::size_t>(i) - 1].first;
            if (!meets(g, value)) continue;
            sum += value;
            listed.push_back({"  单位" + std::to_string(i), static_cast<std::int32_t>(listed.size()) + 1, {value}});
        }
        rows.push_back({heads[g], -(g + 1), {sum}});
        rows.insert(rows.end(), listed.begin(), listed.end());
    }
    ASSERT_EQ(result->Records.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FloatingResultRecord& got = result->Records[i];
        if (text::ToUtf8(got.Text) == rows[i].utf8Text && got.Group == rows[i].group && got.Values == rows[i].values) {
            continue;
        }
        ADD_FAILURE() << "record " << i << ": " << text::ToUtf8(got.Text) << " " << got.Group << ", expected "
                      << rows[i].utf8Text << " " << rows[i].group;
        break;
    }
    ExpectNothingLeft();
}

// Every write (or file extension) of the run failing in turn: either the new result is made
// whole, or the run says so and the old result stays as it was.
TEST_F(FloatingGenerationTest, AFailingWriteKeepsTheOldResult) {
    Table(1, test::EstimationTable('F', 1, 1, 0), {}, {RowItem("甲", "1"), RowItem("乙", "2")});
    Lines(1, {"[AA(1,1)]|[#005]|:"}, {"[#005]|[0]|>", ""});
    Units(tasks.Current, 3, "QY", {{1, 0}, {-2, 0}, {3, 0}});
    ASSERT_TRUE(Floating(1));
    const std::string path = Context().AnalFolder + ResultFileName("CSJG", 1);
    const std::string old = machine.ReadFile(path);
    Units(tasks.Current, 3, "QY", {{4, 0}, {5, 0}, {-6, 0}, {7, 0}});
    files::FaultInjector::Clear();
    ASSERT_TRUE(Floating(1));
    const std::string made = machine.ReadFile(path);
    ASSERT_NE(made, old);
    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Truncate}) {
        machine.WriteFile(path, old);
        files::FaultInjector::Clear();
        ASSERT_TRUE(Floating(1));
        const int count = files::FaultInjector::Count(op);
        ASSERT_GT(count, 0);
        for (int nth = 1; nth <= count; ++nth) {
            SCOPED_TRACE(testing::Message() << (op == files::FileOp::Write ? "write " : "truncate ") << nth);
            machine.WriteFile(path, old);
            test::MessageScript messages;
            messages.AcceptNotices();
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const bool ok = Floating(1).has_value();
            files::FaultInjector::Clear();
            EXPECT_EQ(machine.ReadFile(path), ok ? made : old);
            if (!ok) EXPECT_FALSE(messages.Shown().empty()) << "the failure is told";
        }
    }
    ExpectNothingLeft();
}

// Type C: one column per enterprise, names without the indent, totals rounded with the rows'
// decimals; a compute formula applies to head and enterprise records alike.
TEST_F(FloatingGenerationTest, TypeCListsColumnsAndComputesEveryRecord) {
    Table(1, test::EstimationTable('C', 2, 1, 0),
          {ColumnItem("项目", 1, 'W', 20), ColumnItem("甲", 1, 'F', 12, 0), ColumnItem("乙", 1, 'N', 12, 0)},
          {RowItem("一", "1", 2), RowItem("二", "2", 0)});
    Lines(1, {"[AA(1,1)]|[#005]|:"}, {"[#005]|[0]|>", "[#005]|[0]|<"}, {"[AA(2,1)]|[AA(1,1)]|[AA(1,1)]|+|:"});
    Units(tasks.Current, 3, "QY", {{1.114, 0}, {-2.5, 0}, {1.112, 0}});
    const auto result = Floating(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Type, 'C');
    ExpectRecords(*result, {{"甲", -1, {2.23, 4}},
                            {"单位1", 1, {1.114, 2}},
                            {"单位3", 2, {1.112, 2}},
                            {"乙", -2, {-2.5, -5}},
                            {"单位2", 1, {-2.5, -5}}});
    r_open file("CSJG.001", Context().AnalFolder, kAccessRead);
    EXPECT_EQ(file.GetUserInt(2), 2);
    EXPECT_EQ(file.GetUserInt(3), 0);
}

// A stop after a database: no result, the old one kept, no work file.
TEST_F(FloatingGenerationTest, AStopAfterADatabaseKeepsTheOldResult) {
    class StopAtLook final : public Progress {
    public:
        void Start(std::string_view, int, bool) override {}
        bool Step(int steps) override { return steps != 0; }
        void End() override {}
    } stop;
    Table(1, test::EstimationTable('F', 1, 1, 0), {}, {RowItem("甲", "1")});
    Lines(1, {"[AA(1,1)]|[#005]|:"}, {""});
    Units(tasks.Current, 3, "QY", {{1, 0}});
    FloatingResult old;
    old.ValueCount = 1;
    old.Records.push_back({Gb("旧"), -1, {9}});
    ASSERT_TRUE(WriteFloatingResult("CSJG.001", Context().AnalFolder, old));
    run.Begin();
    run.Settings.ResultName = {'C', 'S', 'J', 'G'};
    FloatingTableGeneration work(1, 0);
    EXPECT_FALSE(run.GenerateTable(1, {"QY.043"}, stop, true, &work));
    run.DeleteWorkFiles();
    const auto kept = ReadFloatingResult("CSJG.001", Context().AnalFolder);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->Records.size(), 1u);
    EXPECT_EQ(kept->Records[0].Values, std::vector<double>{9});
    ExpectNothingLeft();
}

// Headers from outside: levels that are no number, negative or huge, and 5000 groups.
TEST_F(FloatingGenerationTest, DamagedAndLargeHeadersAreReadSafely) {
    Table(1, test::EstimationTable('F', 1, 1, 0), {},
          {RowItem("甲", "abc"), RowItem("乙", "-5", 1), RowItem("丙", "999999", 1), RowItem("丁", "2")});
    Lines(1, {"[AA(1,1)]|[#005]|:"}, {"", "", "", ""});
    Units(tasks.Current, 3, "QY", {{2, 0}});
    const auto result = Floating(1);
    ASSERT_TRUE(result);
    ExpectRecords(*result, {{"甲", -1, {2}}, {"  单位1", 1, {2}}, {"乙", -2, {2}}, {"丙", -3, {2}}, {"丁", -4, {2}},
                            {"  单位1", 1, {2}}});

    std::vector<HeaderColumnItem> many{ColumnItem("项目", 1, 'W', 20)};
    for (int g = 1; g <= 5000; ++g) many.push_back(ColumnItem("G" + std::to_string(g), 1 + g % 7, 'F', 12));
    Table(2, test::EstimationTable('C', 1, 1, 0), many, {RowItem("一", "1")});
    Lines(2, {"[AA(1,1)]|[#005]|:"}, {"[1]", ""});
    const auto wide = Floating(2);
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->Records.size(), 5001u);
    EXPECT_EQ(wide->Records[0].Group, -1);
    EXPECT_EQ(wide->Records[1].Group, -2);
    EXPECT_EQ(wide->Records[2].Group, 1) << "the second group lists the enterprise";
    EXPECT_EQ(wide->Records.back().Group, -5000);
}

}  // namespace
}  // namespace qv
