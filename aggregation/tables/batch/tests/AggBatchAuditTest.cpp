// The batch audit: marked units of a floating table audited under their names with rules and
// group totals, line for line as the report lays them out; units with nothing found get
// "全部正确"; fixed tables with and without the previous period's record; the inter-table rules;
// a rule file that is not compiled and a report that cannot be made stop before any unit; a read
// that fails ends the run, no unit audited from zeros.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/batch/tests/AggBatchFixture.h"
#include "platform/clock/Clock.h"
#include "platform/files/FileIo.h"
#include "platform/messagebox/MessageBox.h"

namespace qv {
namespace {

using test::kRunData;
using test::kRunPara;

class AggBatchAuditTest : public test::AggBatchFixture {};

const std::string kEquals(80, '=');
const std::string kDashes(80, '-');

TEST_F(AggBatchAuditTest, UnitsOfAFloatingTableAreAuditedUnderTheirNamesLineForLine) {
    // Table B: F, two columns. 收入合计 sums 甲 and 乙; 甲 and 乙 sum their enterprises.
    WriteTables({{'X', 2, 2}, {'F', 1, 2}});
    WriteUnits(8);
    WriteFloatingHeader('B', {{"收入 合计", 1, 2}, {"甲", 2, 0}, {"乙", 2, 0}});
    WriteAuditRules('B', {{"B(2)<=B(1)", "支出不大于收入", "B(1);B(2)"}});
    WriteFloating("HZBF003.03B", 'F', 2,
                  {{-1, Gb("收入合计"), {10, 4}},
                   {-2, Gb("甲"), {6, 2}},
                   {1, Gb("企业一"), {6, 2}},
                   {-3, Gb("乙"), {4, 2}},
                   {1, Gb("企业二"), {3, 5}}});
    WriteFloating("HZBF007.03B", 'F', 2,
                  {{-1, Gb("收入合计"), {9, 1}}, {-2, Gb("甲"), {9, 1}}, {1, Gb("企业"), {9, 1}}, {-3, Gb("乙"), {0, 0}}});
    // Unit 5 is not marked: its faults must not show.
    WriteFloating("HZBF005.03B", 'F', 2, {{-1, "X", {1, 99}}});

    const FixedClock clock({2004, 3, 15, 9, 5, 0});
    ASSERT_EQ(RunAggBatchAudit({{3, 7}, {2}, ""}, progress), AggBatchOutcome::Done);

    const std::vector<std::string> expected = {
        "",
        kEquals,
        "  单位:单位3 [2004年3月15日 09:05]",
        kDashes,
        "  T",
        "    企业二: 支出不大于收入",
        "      B(1)=3  B(2)=5  ",
        "    1栏乙=基层数之和",
        "    乙: 4    累计: 3    差额: 1",
        "    2栏乙=基层数之和",
        "    乙: 2    累计: 5    差额: -3",
        kEquals,
        "",
        "",
        "",
        kEquals,
        "  单位:单位7 [2004年3月15日 09:05]",
        kDashes,
        kDashes,
        "  全部正确",
        kEquals,
        "",
        "",
    };
    EXPECT_EQ(ReportLines(), expected);
    ASSERT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(text::ToUtf8(progress.starts[0].text), "汇总数据审核");
    EXPECT_EQ(progress.starts[0].total, 2);
    EXPECT_EQ(progress.steps, 2);
    EXPECT_EQ(progress.ends, 1);
}

TEST_F(AggBatchAuditTest, SubtotalsAreCheckedAgainstTheirSubItemsAndMissingOnesAgainstZeros) {
    WriteTables({{'F', 1, 1}});
    WriteUnits(1);
    // 合计 (2 children) over 甲 and 乙; 其他 (-1) over 丙. The file lacks 丙's subtotal.
    WriteFloatingHeader('A', {{"合计", 1, 2}, {"甲", 2, 0}, {"乙", 2, 0}, {"其他", 1, -1}, {"丙", 2, 0}});
    WriteFloating("HZBF001.03A", 'F', 1,
                  {{-1, "", {7}}, {-2, "", {2}}, {1, "e", {2}}, {-3, "", {3}}, {1, "e", {3}}, {-4, "", {1}}});
    const FixedClock clock({2004, 3, 15, 9, 5, 0});
    ASSERT_EQ(RunAggBatchAudit({{1}, {1}, ""}, progress), AggBatchOutcome::Done);
    const std::vector<std::string> lines = ReportLines();
    const std::vector<std::string> body(lines.begin() + 4, lines.end() - 3);
    EXPECT_EQ(body, (std::vector<std::string>{
                        "  T",
                        "    1栏合计=甲+乙",
                        "    合计: 7    累计: 5    差额: -2",
                    }))
        << "丙 without its record reads 0, so 其他 (1) is at least its sum";
}

TEST_F(AggBatchAuditTest, FixedTablesReadThePreviousPeriodAndRulesWithoutItAreNamed) {
    WriteTables({{'X', 2, 2}});
    WriteUnits(2);
    WriteAuditRules('A', {{"A(1,1)>=A0(1,1)", "不小于上期", ""},
                          {"A(2,1)=A(1,1)+A(1,2)", "合计", "A(2,1);A(1,1)+A(1,2)"}});
    WriteAuditRules('@', {{"A(1,1)<100", "表间检查", ""}});
    WriteFixed("HZBDATA.03A", 2, 2, 2, [](int n) {
        return n == 1 ? std::vector<double>{150, 20, 160, 0} : std::vector<double>{1, 2, 3, 0};
    });
    // Only unit 1 has a record in the previous period.
    WriteFixed("HZBDATA.02A", 2, 2, 1, [](int) { return std::vector<double>{100, 0, 0, 0}; });

    const FixedClock clock({2004, 3, 15, 9, 5, 0});
    ASSERT_EQ(RunAggBatchAudit({{1, 2}, {0, 1}, ""}, progress), AggBatchOutcome::Done);
    const std::vector<std::string> expected = {
        "", kEquals, "  单位:单位1 [2004年3月15日 09:05]", kDashes,
        "  T: 合计",
        "    A(2,1)=160  A(1,1)+A(1,2)=170  ",
        "  表间: 表间检查",
        "    表间检查",
        kEquals, "", "",
        "", kEquals, "  单位:单位2 [2004年3月15日 09:05]", kDashes,
        "  T: 第1条公式缺上期数据,未审核",
        kEquals, "", "",
    };
    EXPECT_EQ(ReportLines(), expected);
    EXPECT_EQ(progress.starts.at(0).total, 4);
}

// A fixed table's units are read a block at a time and audited. A block that did not read whole
// came back as zeros and was audited as the units' figures, its units reported against rules
// their records hold. Each read failing in turn now ends the run with "<file>读文件错!", no report shown, or audits every unit
// from its own figures.
TEST_F(AggBatchAuditTest, EachReadFailingInTurnEndsTheRunOrAuditsTheUnitsAsTheyAre) {
    constexpr int kRows = 100, kColumns = 80, kUnits = 40;  // 64,000 bytes a unit: three blocks
    WriteTables({{'X', kRows, kColumns}});
    WriteUnits(kUnits);
    WriteAuditRules('A', {{"A(1,1)>0", "正数", ""}});
    WriteFixed("HZBDATA.03A", kRows, kColumns, kUnits, [](int n) {
        std::vector<double> cells(kRows * kColumns);
        for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = n * 100000.0 + static_cast<double>(i) + 1;
        return cells;
    });
    std::vector<int> all;
    for (int n = 1; n <= kUnits; ++n) all.push_back(n);
    bool someUnread = false;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        messages.Clear();
        messages.AcceptNotices();
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        const AggBatchOutcome outcome = RunAggBatchAudit({all, {1}, ""}, progress);
        const int done = files::FaultInjector::Count(files::FileOp::Read);
        files::FaultInjector::Clear();
        const std::vector<std::string> said = messages.TrimmedTextsUtf8();
        if (outcome == AggBatchOutcome::Unread) {
            someUnread = true;
            ASSERT_EQ(said.size(), 1U);
            EXPECT_TRUE(said[0].ends_with("HZBDATA.03A读文件错!")) << said[0];
        }
        if (ReportExists()) {
            int rightUnits = 0;
            for (const std::string& line : ReportLines()) {
                ASSERT_EQ(line.find("正数"), std::string::npos) << "a unit audited from zeros: " << line;
                rightUnits += line == "  全部正确" ? 1 : 0;
            }
            if (outcome == AggBatchOutcome::Done) EXPECT_EQ(rightUnits, kUnits);
        }
        if (done < nth) {
            EXPECT_EQ(outcome, AggBatchOutcome::Done);
            break;
        }
    }
    EXPECT_TRUE(someUnread);
}

TEST_F(AggBatchAuditTest, ARuleFileThatIsNotCompiledEndsTheAuditBeforeTheReport) {
    WriteTables({{'X', 2, 2}, {'F', 1, 2}});
    WriteUnits(2);
    const struct {
        const char* what;
        std::string source;
        std::vector<int> tables;
        int answer;
        std::string question;
    } cases[] = {
        {"a table's, answered Yes", "HZBRLT.04B", {1, 2}, ui::mrYes, "B表审核公式可能有错,请检查"},
        {"a table's, answered No", "HZBRLT.04B", {2}, ui::mrNo, "B表审核公式可能有错,请检查"},
        {"the inter-table page's", "HZBRLT.04@", {0, 1}, ui::mrYes, "表间审核公式可能有错,请检查"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        machine.WriteFile(std::string(kRunPara) + c.source, "A(1,1)>0\r\n");
        messages.Answer(c.answer);
        EXPECT_EQ(RunAggBatchAudit({{1}, c.tables, ""}, progress), AggBatchOutcome::Ended);
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{c.question});
        EXPECT_FALSE(ReportExists());
        EXPECT_TRUE(progress.starts.empty());
        std::filesystem::remove(machine.Host(std::string(kRunPara) + c.source));
    }
    // A table with neither file is audited for nothing and still gets its unit's block.
    ASSERT_EQ(RunAggBatchAudit({{2}, {1}, ""}, progress), AggBatchOutcome::Done);
    EXPECT_EQ(ReportLines().at(5), "  全部正确");
}

TEST_F(AggBatchAuditTest, AReportThatCannotBeMadeStopsBeforeAnyUnit) {
    WriteTables({{'X', 2, 2}});
    WriteUnits(1);
    std::filesystem::remove_all(machine.Host(Context().TempFolder));
    messages.AcceptNotices();
    EXPECT_EQ(RunAggBatchAudit({{1}, {1}, ""}, progress), AggBatchOutcome::NoReport);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"硬盘错误/硬盘没有空间"});
    EXPECT_TRUE(progress.starts.empty());
}

TEST_F(AggBatchAuditTest, FloatingTablesArePassedOverForAStatisticsResult) {
    WriteTables({{'F', 1, 1}});
    WriteUnits(1);
    WriteFloatingHeader('A', {{"甲", 1, 0}});
    WriteFloating("HZBF001.03A", 'F', 1, {{-1, "", {5}}});
    ASSERT_EQ(RunAggBatchAudit({{1}, {1}, "01-03"}, progress), AggBatchOutcome::Done);
    EXPECT_EQ(ReportLines().at(5), "  全部正确");
    ASSERT_EQ(RunAggBatchAudit({{1}, {1}, ""}, progress), AggBatchOutcome::Done);
    EXPECT_EQ(ReportLines().at(5), "    1栏甲=基层数之和");
}

}  // namespace
}  // namespace qv
